// Renders every window of the program on an installation to PNG files,
// offscreen, so anyone can look at them without clicking through.
// Usage: obravix-screenshots INSTALL-FOLDER OUTPUT-FOLDER
#include "app/forms.h"
#include "app/startup.h"
#include "app/unsplash.h"
#include "data/undata.h"
#include "dialogs/unabout.h"
#include "dialogs/unconfig.h"
#include "dialogs/unfeedback.h"
#include "dialogs/unimage.h"
#include "dialogs/unupdate.h"
#include "export/favoritesexport.h"
#include "mainwindow/unprincipal.h"
#include "platform/scriptedplatform.h"
#include "quiz/unquiz.h"
#include "settings/settingsstore.h"
#include "widgets/desktopplatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

void save(QWidget* w, const QDir& out, const QString& name)
{
    const QString file = out.filePath(name + QStringLiteral(".png"));
    w->grab().save(file, "PNG");
    std::printf("%s\n", qPrintable(file));
}

// Calls act with the next modal window once it is up and painted. Looked for
// every tenth of a second, for up to a minute: where the program is slow to
// get there (under wine) it comes late.
void whenModal(std::function<void(QWidget*)> act, int triesLeft = 600)
{
    QTimer::singleShot(100, qApp, [act, triesLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (triesLeft > 0) whenModal(act, triesLeft - 1);
            return;
        }
        QTimer::singleShot(200, modal, [act, modal] { act(modal); });
    });
}

void shootDialog(QDialog* dialog, const QDir& out, const QString& name)
{
    if (!dialog) return;
    // A modal dialog is shown, grabbed and closed from inside its own loop.
    QTimer::singleShot(200, dialog, [dialog, &out, name] {
        save(dialog, out, name);
        dialog->reject();
    });
    dialog->exec();
}

// The quiz's warning as the desktop shows it: the real box, grabbed from
// inside its loop and laid over the quiz where it stands.
void shootQuizWarning(TfrmQuiz* quiz, platform::Platform& scripted, const QDir& out)
{
    platform::DesktopPlatform desktop;
    platform::install(&desktop);
    quiz->show();
    quiz->activateWindow();
    QApplication::processEvents();
    quiz->findChild<QAbstractButton*>(QStringLiteral("SpeedButton2"))->click();
    whenModal([quiz, &out](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        QPixmap shot = quiz->grab();
        QPainter painter(&shot);
        painter.drawPixmap(box->frameGeometry().topLeft() - quiz->frameGeometry().topLeft(),
                           box->grab());
        painter.end();
        const QString file = out.filePath(QStringLiteral("quiz-aviso.png"));
        shot.save(file, "PNG");
        std::printf("%s\n", qPrintable(file));
        box->buttons().first()->click();
    });
    quiz->findChild<QAbstractButton*>(QStringLiteral("Button4"))->click();
    quiz->hide();
    platform::install(&scripted);
}

// The whole screen with every visible window where it stands, the modal box
// on top, so the picture shows where the windows appear and not only what.
void saveScreen(const QDir& out, const QString& name)
{
    QPixmap screen(QGuiApplication::primaryScreen()->geometry().size());
    screen.fill(QColor(0x2b, 0x2b, 0x2b));
    QPainter painter(&screen);
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != modal)
            painter.drawPixmap(w->frameGeometry().topLeft(), w->grab());
    if (modal) painter.drawPixmap(modal->frameGeometry().topLeft(), modal->grab());
    painter.end();
    const QString file = out.filePath(name + QStringLiteral(".png"));
    screen.save(file, "PNG");
    std::printf("%s\n", qPrintable(file));
}

// Answers the next modal box or dialog once it is up: the screen is saved
// with it, then it is closed.
void shootNextModal(const QDir& out, const QString& name)
{
    whenModal([&out, name](QWidget* modal) {
        saveScreen(out, name);
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->buttons().first()->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
}

// The start-up on an installation whose database is not a database: the real
// message box over the splash, both where the desktop puts them.
void shootDatabaseError(const QDir& out)
{
    QTemporaryDir damaged;
    QDir(damaged.path()).mkpath(QStringLiteral("data"));
    QFile db(damaged.filePath(QStringLiteral("data/dobravix.data")));
    if (!db.open(QIODevice::WriteOnly)) return;
    db.write("isto n\xc3\xa3o \xc3\xa9 um banco de dados\n");
    db.close();
    settings::install(damaged.path());
    platform::DesktopPlatform desktop;
    platform::install(&desktop);
    shootNextModal(out, QStringLiteral("erro-banco-de-dados"));
    Startup startup;
    startup.prepare();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: obravix-screenshots PASTA-DA-INSTALACAO PASTA-DE-SAIDA\n");
        return 2;
    }
    const QString install = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QDir out(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
    out.mkpath(QStringLiteral("."));

    // Settings of our own, never the user's: a test-mode file, or on Windows
    // a key of the tool's own, gone when it ends.
    QStandardPaths::setTestModeEnabled(true);
#ifdef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("OBRAVIX_SETTINGS_KEY"))
        qputenv("OBRAVIX_SETTINGS_KEY", "SOFTWARE\\Obravix screenshots");
    std::atexit([] { SettingsStore::removeKey(); });
#endif
    SettingsStore::removeKey();
    settings::install(install);
    QDir::setCurrent(install);

    platform::installPortugueseTranslations();
    Startup::loadFonts();
    shootDatabaseError(out);
    settings::install(install);

    platform::ScriptedPlatform scripted; // no real pauses, no boxes
    // The scripted screen is the one the pictures are drawn on.
    scripted.screen = QGuiApplication::primaryScreen()->geometry().size();
    scripted.work = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TfrmSplash splash;
        splash.setStep(QStringLiteral("Carregando banco de dados..."), 180);
        splash.show();
        QApplication::processEvents();
        save(&splash, out, QStringLiteral("splash"));
        saveScreen(out, QStringLiteral("splash-na-tela"));
    }
    Startup startup;
    if (!startup.prepare()) {
        std::fprintf(stderr, "a inicialização falhou: %s\n",
                     qPrintable(scripted.messageTexts().join(QStringLiteral(" | "))));
        return 1;
    }
    startup.showMainWindow();
    QApplication::processEvents();
    Forms& f = startup.windows();
    save(f.frmPrincipal, out, QStringLiteral("principal-inicio"));

    // The entry panel with the first entry that has a picture.
    Dataset* entries = f.DataModule1->SQLQuery1;
    for (int row = 0; row < entries->recordCount(); ++row) {
        if (!entries->value(row, entries->fieldIndex(QStringLiteral("imagem"))).isEmpty()) {
            entries->moveTo(row);
            break;
        }
    }
    QApplication::processEvents();
    save(f.frmPrincipal, out, QStringLiteral("principal-verbete"));

    // The forgiving search: a list found only without accents and blanks,
    // then a slip that finds nothing but suggestions.
    auto* search = f.frmPrincipal->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    search->setText(QStringLiteral("agua do"));
    QApplication::processEvents();
    save(f.frmPrincipal, out, QStringLiteral("principal-aproximado"));
    search->setText(QStringLiteral("abobda"));
    QApplication::processEvents();
    save(f.frmPrincipal, out, QStringLiteral("principal-sugestoes"));
    search->clear();
    QApplication::processEvents();

    const std::pair<const char*, QDialog*> dialogs[] = {
        {"configuracoes", f.frmConfig}, {"reportar-erro", f.frmFeedBack}, {"sobre", f.frmAbout},
        {"atualizacao", f.frmUpdate},   {"imagem", f.frmImage},           {"quiz", f.frmQuiz},
    };
    for (const auto& [name, dialog] : dialogs)
        shootDialog(dialog, out, QString::fromLatin1(name));
    shootQuizWarning(f.frmQuiz, scripted, out);

    // Qt's own file dialog, as the export opens it.
    {
        platform::DesktopPlatform desktop;
        platform::install(&desktop);
        shootNextModal(out, QStringLiteral("salvar-favoritos"));
        desktop.saveFileName(f.frmPrincipal, favoritesexport::filter());
        platform::install(&scripted);
    }

    // A dark swatch previewed on the main window shows the other side of the
    // contrast rule; "Cancelar" puts the stored colours back.
    QTimer::singleShot(200, f.frmConfig, [&f, &out] {
        f.frmConfig->findChild<QAbstractButton*>(QStringLiteral("SpeedButton2"))->click();
        QApplication::processEvents();
        save(f.frmPrincipal, out, QStringLiteral("principal-destaque"));
        f.frmConfig->findChild<QAbstractButton*>(QStringLiteral("SpeedButton12"))->click();
    });
    f.frmConfig->exec();
    return 0;
}
