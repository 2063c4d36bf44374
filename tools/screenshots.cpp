// Renders every window of the program on an installation to PNG files,
// offscreen, so anyone can look at them without clicking through, and checks
// what a picture alone would not tell for sure (margins, calm backgrounds).
// Usage: obravix-screenshots INSTALL-FOLDER OUTPUT-FOLDER
// Exit status: 0 all saved and checked, 1 a check failed or a box nobody
// expected came up, 2 usage, 3 the run took longer than its bound.
#include "app/forms.h"
#include "app/splash.h"
#include "app/startup.h"
#include "data/dictionary.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/configdialog.h"
#include "dialogs/feedbackdialog.h"
#include "dialogs/pictureviewer.h"
#include "dialogs/whatsnewdialog.h"
#include "export/favoritesexport.h"
#include "history/recententries.h"
#include "lookup/searchindex.h"
#ifndef Q_OS_WIN
#include "launcher/userinstall.h"
#endif
#include "mainwindow/mainwindow.h"
#include "platform/scriptedplatform.h"
#include "quiz/quizwindow.h"
#include "settings/settingsstore.h"
#include "settings/textcolor.h"
#include "study/studyfile.h"
#include "widgets/desktopplatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// The screen the pictures are drawn on: the largest the main window takes.
// The offscreen platform's own is smaller than the program's minimum, and the
// start-up would refuse it with a box.
constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;

// Longer than any run takes on a loaded machine; past it the run has hung.
constexpr int boundSeconds = 180;

QStringList saved;
QStringList failures;

void fault(const QString& what)
{
    failures.append(what);
    std::fprintf(stderr, "verificação falhou: %s\n", qPrintable(what));
}

void save(const QPixmap& picture, const QDir& out, const QString& name)
{
    const QString file = out.filePath(name + QStringLiteral(".png"));
    if (!picture.save(file, "PNG")) {
        fault(QStringLiteral("não foi possível gravar ") + file);
        return;
    }
    saved.append(name);
    std::printf("%s\n", qPrintable(file));
    std::fflush(stdout);
}

void save(QWidget* w, const QDir& out, const QString& name)
{
    save(w->grab(), out, name);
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
    save(screen, out, name);
}

// Closes a modal window the way its user would: a box by its first button,
// a dialog by Cancel.
void answer(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && !box->buttons().isEmpty())
        box->buttons().first()->click();
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// Every modal window that comes up is dealt with: the one a step expects by
// that step's action, any other saved as "inesperado-N", answered and counted
// as a fault. Nothing waits on a window nobody closes, whenever it opens.
class ModalWatch : public QObject
{
public:
    explicit ModalWatch(const QDir& out) : out(out)
    {
        // Runs inside every modal loop as well as the main one.
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, &ModalWatch::look);
        timer.start();
    }

    // The next modal window is this step's; it runs once the window has been
    // up for a moment, long enough to be painted.
    void expect(std::function<void(QWidget*)> action) { expected = std::move(action); }
    bool pending() const { return bool(expected); }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (modal != current) {
            current = modal;
            since.start();
        }
        if (since.elapsed() < 150) return;
        if (expected) {
            auto action = std::move(expected);
            expected = nullptr;
            action(modal);
            return;
        }
        ++unexpected;
        fault(QStringLiteral("uma janela inesperada apareceu: \"%1\"").arg(modal->windowTitle()));
        saveScreen(out, QStringLiteral("inesperado-%1").arg(unexpected));
        answer(modal);
    }

    QDir out;
    QTimer timer;
    std::function<void(QWidget*)> expected;
    QPointer<QWidget> current;
    QElapsedTimer since;
    int unexpected = 0;
};

// Ends the process if the run outlives its bound, whatever the program's
// thread is doing (a blocking wait, a loop of its own).
class Watchdog
{
public:
    explicit Watchdog(int seconds)
        : thread([this, seconds] {
              std::unique_lock lock(mutex);
              if (!done.wait_for(lock, std::chrono::seconds(seconds), [this] { return over; })) {
                  std::fprintf(stderr, "obravix-screenshots: sem terminar após %d s\n", seconds);
                  std::_Exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex);
            over = true;
        }
        done.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool over = false;
    std::thread thread;
};

// The offscreen platform with a screen of the size above, unless the caller
// chose a platform or a screen of their own.
void chooseScreen(QTemporaryDir& folder)
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty() && chosen != "offscreen") return;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,"
                           "\"height\":%2,\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1.0}]}")
                .arg(screenWidth)
                .arg(screenHeight)
                .toUtf8());
    f.close();
    // Qt splits the platform's arguments at colons: a Windows path is named
    // from the current folder, whose drive it shares (the temporary folder's).
    QString named = config;
#ifdef Q_OS_WIN
    named = QDir::current().relativeFilePath(config);
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(named));
}

void shootDialog(ModalWatch& watch, QDialog* dialog, const QDir& out, const QString& name,
                 const std::function<void(QDialog*)>& check = {})
{
    if (!dialog) return;
    watch.expect([dialog, &out, name, check](QWidget* modal) {
        if (modal != dialog) {
            fault(QStringLiteral("em vez de %1 apareceu \"%2\"").arg(name, modal->windowTitle()));
            saveScreen(out, QStringLiteral("inesperado-") + name);
            answer(modal);
            return;
        }
        save(dialog, out, name);
        if (check) check(dialog);
        dialog->reject();
    });
    dialog->exec();
}

// The quiz's warning as the desktop shows it: the real box, grabbed from
// inside its loop and laid over the quiz where it stands.
void shootQuizWarning(ModalWatch& watch, QuizWindow* quiz, platform::Platform& scripted,
                      const QDir& out)
{
    platform::DesktopPlatform desktop;
    platform::install(&desktop);
    quiz->show();
    quiz->activateWindow();
    QApplication::processEvents();
    quiz->findChild<QAbstractButton*>(QStringLiteral("SpeedButton2"))->click();
    watch.expect([quiz, &out](QWidget* modal) {
        QPixmap shot = quiz->grab();
        QPainter painter(&shot);
        painter.drawPixmap(modal->frameGeometry().topLeft() - quiz->frameGeometry().topLeft(),
                           modal->grab());
        painter.end();
        save(shot, out, QStringLiteral("quiz-aviso"));
        answer(modal);
    });
    quiz->findChild<QAbstractButton*>(QStringLiteral("Button4"))->click();
    quiz->hide();
    platform::install(&scripted);
}

// The start-up on an installation whose database is not a database: the real
// message box over the splash, both where the desktop puts them.
void shootDatabaseError(ModalWatch& watch, const QDir& out)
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
    watch.expect([&out](QWidget* modal) {
        saveScreen(out, QStringLiteral("erro-banco-de-dados"));
        answer(modal);
    });
    Startup startup;
    startup.prepare();
    if (watch.pending()) fault(QStringLiteral("o erro do banco de dados não apareceu"));
    watch.expect({});
}

// ---- Checks of what the pictures show

// Where a label draws its text, in the coordinates of `in`.
QRect textRect(const QLabel* label, const QWidget* in)
{
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect r = label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
    return QRect(label->mapTo(in, r.topLeft()), r.size());
}

// The about box: the title clear of the edge, the notice in a line or two of
// the box's width, and no empty band above "OK".
void checkAbout(QDialog* about)
{
    constexpr int margin = 16;
    const auto* title = about->findChild<QLabel*>(QStringLiteral("Label1"));
    const auto* notice = about->findChild<QLabel*>(QStringLiteral("Label8"));
    const auto* ok = about->findChild<QWidget*>(QStringLiteral("SpeedButton11"));
    if (!title || !notice || !ok) {
        fault(QStringLiteral("sobre: controles ausentes"));
        return;
    }
    const QRect titleText = textRect(title, about);
    if (titleText.right() > about->width() - 1 - margin)
        fault(QStringLiteral("sobre: o título termina a %1 px da borda direita")
                  .arg(about->width() - 1 - titleText.right()));
    const QRect noticeText = textRect(notice, about);
    const int lines = noticeText.height() / notice->fontMetrics().lineSpacing();
    if (lines > 2 || notice->width() < about->width() * 2 / 3)
        fault(QStringLiteral("sobre: o aviso ocupa %1 linhas numa coluna de %2 px")
                  .arg(lines)
                  .arg(notice->width()));
    int contentBottom = 0;
    for (const QWidget* w : about->findChildren<QWidget*>()) {
        if (w == ok || !w->isVisible()) continue;
        const auto* l = qobject_cast<const QLabel*>(w);
        contentBottom =
            std::max(contentBottom, l ? textRect(l, about).bottom() : w->geometry().bottom());
    }
    if (ok->y() - contentBottom > 48)
        fault(QStringLiteral("sobre: %1 px vazios acima do OK").arg(ok->y() - contentBottom));
}

// Colours of a picture within a rectangle.
QList<QColor> colorsIn(const QImage& image, const QRect& r)
{
    QList<QColor> out;
    const QRect inside = r.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            out.append(image.pixelColor(x, y));
    return out;
}

// The what's-new header: the title and "Desktop" inside the header with their
// margins, each on a calm part of the background picture (no line or shape of
// it stands out behind the letters) that its colour reads on.
void checkWhatsNew(QDialog* whatsNew)
{
    constexpr int margin = 12;
    const auto* header = whatsNew->findChild<QWidget*>(QStringLiteral("Panel1"));
    auto* background = whatsNew->findChild<QWidget*>(QStringLiteral("Image2"));
    if (!header || !background) {
        fault(QStringLiteral("novidades: controles ausentes"));
        return;
    }
    // The picture alone, without the texts over it.
    const QImage picture = background->grab().toImage();
    for (const char* name : {"Label1", "Label2"}) {
        const auto* label = whatsNew->findChild<QLabel*>(QLatin1String(name));
        if (!label) continue;
        const QRect text = textRect(label, header);
        if (text.left() < margin || text.right() > header->width() - 1 - margin || text.top() < 4 ||
            text.bottom() > header->height() - 1 - 4)
            fault(QStringLiteral("novidades: \"%1\" sem margem no cabeçalho (%2,%3 %4x%5)")
                      .arg(label->text())
                      .arg(text.x())
                      .arg(text.y())
                      .arg(text.width())
                      .arg(text.height()));
        const QList<QColor> behind = colorsIn(picture, text.adjusted(-2, -2, 2, 2));
        if (behind.isEmpty()) continue;
        const QColor ink = label->palette().color(QPalette::WindowText);
        double spread = 1, weakest = 21;
        for (const QColor& a : behind) {
            spread = std::max(spread, textcolor::contrastRatio(a, behind.first()));
            weakest = std::min(weakest, textcolor::contrastRatio(a, ink));
        }
        if (spread > 1.35 || weakest < textcolor::readableRatio)
            fault(QStringLiteral("novidades: \"%1\" sobre um fundo agitado (variação %2:1, "
                                 "contraste mínimo %3:1)")
                      .arg(label->text())
                      .arg(spread, 0, 'f', 2)
                      .arg(weakest, 0, 'f', 2));
    }
}

#ifndef Q_OS_WIN
// The launcher's box when it cannot prepare a user's folder (Linux: on Windows
// the program has no launcher).
void shootLauncherFailure(ModalWatch& watch, const QDir& out)
{
    platform::DesktopPlatform desktop;
    watch.expect([&out](QWidget* modal) {
        saveScreen(out, QStringLiteral("inicializador-erro"));
        answer(modal);
    });
    userinstall::showFailure(
        desktop,
        QStringLiteral("Não foi possível criar a pasta /home/leitor/.local/share/obravix/data."));
    if (watch.pending()) fault(QStringLiteral("a mensagem do inicializador não apareceu"));
    watch.expect({});
}
#endif

// Three weeks of a student's runs of "Significado / Nome" on the first entries
// of the dictionary, improving; yesterday's misses are due today, so the
// chooser shows its review count.
void writeStudyHistory(const Dictionary* entries, const QDate& today)
{
    QFile::remove(study::StudyFile::defaultPath());
    study::StudyFile file(study::StudyFile::defaultPath());
    if (file.open() != study::StudyFile::Opened::Ok) fault(QStringLiteral("arquivo de estudo"));
    const int count = std::min(entries->entryCount(), 12);
    const int rights[] = {4, 5, 3, 6, 6, 5, 7, 8, 7, 9, 8, 9};
    for (int run = 0; run < 12; ++run) {
        const QDate day = today.addDays(run - 12);
        const qint64 id = file.startRun(QDateTime(day, QTime(19, 30)), 2, 10, false);
        for (int q = 0; q < 10; ++q) {
            const int row = (run * 3 + q) % count;
            const Entry e = entries->entryAt(row);
            file.recordAnswer(id, 2, e.nome, e.significado, q < rights[run], day);
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: obravix-screenshots PASTA-DA-INSTALACAO PASTA-DE-SAIDA\n");
        return 2;
    }
    Watchdog watchdog(boundSeconds);
    QTemporaryDir scratch;
    chooseScreen(scratch);
    QApplication app(argc, argv);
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
    ModalWatch watch(out);
    shootDatabaseError(watch, out);
#ifndef Q_OS_WIN
    shootLauncherFailure(watch, out);
#endif
    settings::install(install);
    // The "Recentes" list of this run only, as the pictures below fill it.
    QFile::remove(RecentEntries::defaultPath());

    platform::ScriptedPlatform scripted; // no real pauses, no boxes
    // The scripted screen is the one the pictures are drawn on.
    scripted.screen = QGuiApplication::primaryScreen()->geometry().size();
    scripted.work = QGuiApplication::primaryScreen()->availableGeometry();
    {
        Splash splash;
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
    if (!scripted.messageTexts().isEmpty())
        fault(QStringLiteral("a inicialização mostrou: ") +
              scripted.messageTexts().join(QStringLiteral(" | ")));
    startup.showMainWindow();
    QApplication::processEvents();
    Forms& f = startup.windows();
    save(f.frmPrincipal, out, QStringLiteral("principal-inicio"));

    // The entry panel with the first entry that has a picture.
    Dictionary* entries = f.dictionary;
    for (int row = 0; row < entries->entryCount(); ++row) {
        if (!entries->entryAt(row).imagem.isEmpty()) {
            entries->moveToRow(row);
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

    // A definition naming other entries of the dictionary: its links.
    sqlite3* db = entries->database().handle();
    int mostLinks = 0;
    for (int row = 0; row < entries->entryCount(); ++row) {
        const Entry e = entries->entryAt(row);
        const int links = int(SearchIndex::links(db, e.significado, e.nome).size());
        if (links > mostLinks) {
            mostLinks = links;
            entries->moveToRow(row);
        }
    }
    if (mostLinks == 0) fault(QStringLiteral("nenhuma definição com termos ligados"));
    QApplication::processEvents();
    save(f.frmPrincipal, out, QStringLiteral("principal-ligacoes"));

    // The search in definitions, its count in the status bar.
    f.frmPrincipal->findChild<QAbstractButton*>(QStringLiteral("SpeedButton38"))->click();
    f.frmPrincipal->findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->click();
    if (!SearchIndex::prepareDefinitions(db)) fault(QStringLiteral("busca nas definições"));
    search->setText(QStringLiteral("laje"));
    QApplication::processEvents();
    save(f.frmPrincipal, out, QStringLiteral("principal-definicoes"));
    f.frmPrincipal->findChild<QAbstractButton*>(QStringLiteral("SpeedButton49"))->click();
    search->clear();
    QApplication::processEvents();
    // The "Recentes" list open over the window, after a few entries viewed.
    for (int row : {7, 3, 12, 5})
        if (row < entries->entryCount()) {
            entries->moveToRow(row);
            QApplication::processEvents();
        }
    f.frmPrincipal->findChild<QAbstractButton*>(QStringLiteral("SpeedButtonRecentes"))->click();
    QApplication::processEvents();
    if (QWidget* recent = f.frmPrincipal->findChild<QWidget*>(QStringLiteral("PanelRecentes"));
        recent && recent->isVisible()) {
        QPixmap shot = f.frmPrincipal->grab();
        QPainter painter(&shot);
        painter.drawPixmap(recent->pos() - f.frmPrincipal->pos(), recent->grab());
        painter.end();
        save(shot, out, QStringLiteral("principal-recentes"));
        recent->close();
    } else {
        fault(QStringLiteral("a lista \"Recentes\" não abriu"));
    }

    shootDialog(watch, f.frmConfig, out, QStringLiteral("configuracoes"));
    // The report about the entry on screen, as the main window opens it.
    f.frmFeedBack->setEntry(entries->currentEntry());
    shootDialog(watch, f.frmFeedBack, out, QStringLiteral("reportar-erro"));
    shootDialog(watch, f.frmAbout, out, QStringLiteral("sobre"), checkAbout);
    shootDialog(watch, f.frmUpdate, out, QStringLiteral("atualizacao"), checkWhatsNew);
    shootDialog(watch, f.frmImage, out, QStringLiteral("imagem"));
    writeStudyHistory(entries, scripted.now().date());
    shootDialog(watch, f.frmQuiz, out, QStringLiteral("quiz"));
    // The progress page of the kind with a history.
    watch.expect([&f, &out](QWidget*) {
        f.frmQuiz->findChild<QAbstractButton*>(QStringLiteral("ButtonProgresso"))->click();
        f.frmQuiz->findChild<QComboBox*>(QStringLiteral("ComboBoxTipo"))->setCurrentIndex(1);
        QApplication::processEvents();
        save(f.frmQuiz, out, QStringLiteral("quiz-progresso"));
        f.frmQuiz->reject();
    });
    f.frmQuiz->exec();
    // A question whose answers are long texts between lines.
    watch.expect([&f, &out](QWidget*) {
        f.frmQuiz->findChild<QAbstractButton*>(QStringLiteral("SpeedButton6"))->click();
        QApplication::processEvents();
        save(f.frmQuiz, out, QStringLiteral("quiz-nome-significado"));
        f.frmQuiz->reject();
    });
    f.frmQuiz->exec();
    shootQuizWarning(watch, f.frmQuiz, scripted, out);

    // Qt's own file dialog, as the export opens it.
    {
        platform::DesktopPlatform desktop;
        platform::install(&desktop);
        watch.expect([&out](QWidget* modal) {
            saveScreen(out, QStringLiteral("salvar-favoritos"));
            answer(modal);
        });
        desktop.saveFileName(f.frmPrincipal, favoritesexport::filter());
        platform::install(&scripted);
    }

    // A dark swatch previewed on the main window shows the other side of the
    // contrast rule, the orange one a colour too light for white text;
    // "Cancelar" puts the stored colours back.
    watch.expect([&f, &out](QWidget*) {
        const auto preview = [&f, &out](const char* swatch, const QString& name) {
            f.frmConfig->findChild<QAbstractButton*>(QLatin1String(swatch))->click();
            QApplication::processEvents();
            save(f.frmPrincipal, out, name);
        };
        preview("SpeedButton2", QStringLiteral("principal-destaque"));
        preview("SpeedButton6", QStringLiteral("principal-destaque-laranja"));
        f.frmConfig->findChild<QAbstractButton*>(QStringLiteral("SpeedButton12"))->click();
    });
    f.frmConfig->exec();

    const QStringList expected{"erro-banco-de-dados",
                               "splash",
                               "splash-na-tela",
                               "principal-inicio",
                               "principal-verbete",
                               "principal-aproximado",
                               "principal-sugestoes",
                               "principal-ligacoes",
                               "principal-definicoes",
                               "principal-recentes",
                               "configuracoes",
                               "reportar-erro",
                               "sobre",
                               "atualizacao",
                               "imagem",
                               "quiz",
                               "quiz-progresso",
                               "quiz-nome-significado",
                               "quiz-aviso",
                               "salvar-favoritos",
                               "principal-destaque",
                               "principal-destaque-laranja"};
    for (const QString& name : expected)
        if (!saved.contains(name)) fault(name + QStringLiteral(".png não foi gravada"));
    return failures.isEmpty() ? 0 : 1;
}
