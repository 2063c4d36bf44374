#include "desktopplatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTranslator>
#include <QUrl>
#include <QWindow>

#ifdef Q_OS_WIN
#include <QDir>
#include <windows.h>
#endif

namespace platform {

namespace {
// Qt 6 moved the file dialog's type names ("Folder", "%1 File") to a context
// of their own, which the translations Debian ships still file under the old
// one: those are looked up where they are.
class MovedContexts final : public QTranslator
{
public:
    MovedContexts(const QTranslator* qt, QObject* parent) : QTranslator(parent), qt(qt) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        QString text = qt->translate("QFileDialog", source, disambiguation, n);
        if (text.isEmpty()) text = qt->translate("QFileDialog", source, nullptr, n);
        return text;
    }

private:
    const QTranslator* qt;
};
} // namespace

bool installPortugueseTranslations()
{
    // Sizes and numbers in Qt's dialogs follow the program's language.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    QCoreApplication::installTranslator(new MovedContexts(qt, qt));
    return true;
}

namespace {
QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Confirmation:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// No child of the window it speaks for, whose style sheet would reach it (the
// quiz's dark one hid the text); kept above that window instead, which gets
// its focus back also where no window manager activates it again.
void runBox(QMessageBox& box)
{
    const QPointer<QWidget> owner = QApplication::activeWindow();
    const QPointer<QWidget> focused = QApplication::focusWidget();
    if (owner) {
        box.winId();
        box.windowHandle()->setTransientParent(owner->windowHandle());
    }
    box.exec();
    if (!owner || !owner->isVisible()) return;
    owner->activateWindow();
    if (focused && focused->window() == owner) focused->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace

DesktopPlatform::DesktopPlatform()
{
    clock.start();
}

void DesktopPlatform::message(const QString& caption, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    runBox(box);
}

bool DesktopPlatform::question(const QString& caption, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton);
    QPushButton* yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    runBox(box);
    return box.clickedButton() == yes;
}

QStringList qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out.append(parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    return out;
}

SaveChoice DesktopPlatform::saveFileName(QWidget* parent, const QString& filter)
{
    const QStringList filters = qtFilters(filter);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setNameFilters(filters);
    // The name as typed gets the chosen filter's extension before the dialog
    // asks about replacing a file, so the question is about the file written.
    const auto suffixOf = [](const QString& nameFilter) {
        static const QRegularExpression ext(QStringLiteral(R"(\*\.([A-Za-z0-9]+))"));
        const QRegularExpressionMatch m = ext.match(nameFilter);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    if (!filters.isEmpty()) dialog.setDefaultSuffix(suffixOf(filters.first()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& f) { dialog.setDefaultSuffix(suffixOf(f)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().first(),
            static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}

void DesktopPlatform::sleep(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

qint64 DesktopPlatform::tickCount()
{
    return clock.elapsed();
}

QSize DesktopPlatform::screenSize()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize();
}

QRect DesktopPlatform::workArea()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

bool DesktopPlatform::shellOpen(const QString& target, const QString& parameters)
{
    if (parameters.isEmpty()) {
        if (target.contains(QStringLiteral("://")))
            return QDesktopServices::openUrl(QUrl(target, QUrl::TolerantMode));
        // Reported here: the desktop would hand a missing file to a viewer
        // that fails on its own, after we have returned.
        const QFileInfo file(target);
        if (!file.exists()) return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
    }
    // A program with parameters; arguments are passed as a list, never through a shell.
    return QProcess::startDetached(target, QProcess::splitCommand(parameters));
}

bool DesktopPlatform::canRunInstaller()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

#ifdef Q_OS_WIN
namespace {

class WindowsFileHold final : public FileHold
{
public:
    explicit WindowsFileHold(HANDLE handle) : handle(handle) {}
    ~WindowsFileHold() override { CloseHandle(handle); }
    Q_DISABLE_COPY_MOVE(WindowsFileHold)

private:
    HANDLE handle;
};

} // namespace
#endif

std::unique_ptr<FileHold> DesktopPlatform::holdFile(const QString& file)
{
#ifdef Q_OS_WIN
    // Shared for reading only: the check and the process start may open it, but
    // opening it for writing, renaming or deleting it fails until the hold ends.
    const std::wstring path = QDir::toNativeSeparators(file).toStdWString();
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WindowsFileHold>(handle);
#else
    Q_UNUSED(file)
    return nullptr;
#endif
}

void DesktopPlatform::processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace platform
