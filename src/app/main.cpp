#include "app/allocator.h"
#include "app/handover.h"
#include "app/startup.h"
#include "cli/commandline.h"
#include "cli/termlookup.h"
#include "instance/singleinstance.h"
#include "mainwindow/mainwindow.h"
#include "platform/unattendedplatform.h"
#include "widgets/desktopplatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <optional>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Calls then once the main window is on the screen: shown, and put up by the
// display (the wait for that is bounded). A window closed before the display
// had mapped it left the program running under wine, its windows gone and its
// loop never ending.
void whenOnScreen(QWidget* window, std::function<void()> then)
{
    auto* poll = new QTimer(window);
    poll->setInterval(10);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, waited, then] {
        const QWindow* handle = window->windowHandle();
        if (window->isVisible() && handle && !handle->isExposed() && waited.elapsed() < 10000)
            return;
        poll->stop();
        then();
    });
    poll->start();
}

#ifdef Q_OS_WIN
// A windowed program has no console of its own: started from one, it writes
// there what is not redirected elsewhere.
void writeToParentConsole()
{
    const bool outFree = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN;
    const bool errFree = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN;
    if ((!outFree && !errFree) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (outFree && !std::freopen("CONOUT$", "w", stdout)) return;
    if (errFree && !std::freopen("CONOUT$", "w", stderr)) return;
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    allocator::settle();
    // What needs no window is answered before one could be made, so that it
    // needs no display.
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        const commandline::Request asked = commandline::parse(arguments);
#ifdef Q_OS_WIN
        if (asked.kind != commandline::Request::Kind::Window) writeToParentConsole();
#endif
        switch (asked.kind) {
        case commandline::Request::Kind::Help:
            std::fputs(commandline::usage, stdout);
            std::fputs(commandline::options, stdout);
            return 0;
        case commandline::Request::Kind::Wrong:
            std::fprintf(stderr, "obravix: %s\n\n%s%s", asked.problem.toUtf8().constData(),
                         commandline::usage, commandline::options);
            return 2;
        case commandline::Request::Kind::Lookup: {
            const QCoreApplication core(argc, argv);
            return termlookup::run(asked.term, stdout, stderr);
        }
        case commandline::Request::Kind::Window:
            break;
        }
    }

    QApplication app(argc, argv);
    // Read again now that Qt has taken its own options (-platform NAME).
    const commandline::Request request = commandline::parse(QApplication::arguments().mid(1));
    for (const QString& option : request.unknown)
        std::fprintf(stderr, "obravix: opção desconhecida, ignorada: %s\n",
                     option.toLocal8Bit().constData());
    platform::DesktopPlatform desktop;
    // For tests that start this executable on a damaged installation: the
    // boxes go to standard error instead of waiting for a click no one makes.
    platform::UnattendedPlatform unattended(desktop);
    const bool noOne = platform::UnattendedPlatform::requested();
    platform::install(noOne ? static_cast<platform::Platform*>(&unattended) : &desktop);
    platform::installPortugueseTranslations();
    const QString shot = qEnvironmentVariable("OBRAVIX_SCREENSHOT");

    // One program at a time: a program already running for this user takes
    // the request and this one ends. The runs of tests and tools stay out of
    // the user's program, unless a test names a socket of its own.
    std::optional<instance::Server> server;
    if ((!noOne && shot.isEmpty()) || instance::nameGiven()) {
        server.emplace(instance::socketName());
        QString why;
        switch (instance::start(*server, request.term, &why)) {
        case instance::Start::HandedOver:
            return 0;
        case instance::Start::Alone:
            std::fprintf(stderr, "obravix: %s\n", why.toLocal8Bit().constData());
            server.reset();
            break;
        case instance::Start::Listening:
            break;
        }
    }

    // A second start while this one starts: its term is shown once the
    // window is up.
    std::optional<QString> early;
    if (server)
        QObject::connect(&*server, &instance::Server::requested, [&early](const QString& term) {
            if (!term.isEmpty()) early = term;
        });

    Startup::loadFonts();
    // Unzipped and started for the first time: its installation is beside it.
    adoptInstallationBeside(QCoreApplication::applicationDirPath());

    Startup startup;
    if (!startup.prepare()) return startup.exitCode();
    startup.showMainWindow();
    MainWindow* main = startup.windows().frmPrincipal;
    handover::showTerm(main, request.term);
    if (server) {
        QObject::disconnect(&*server, &instance::Server::requested, nullptr, nullptr);
        if (early) handover::showTerm(main, *early);
        handover::follow(*server, main);
    }

    if (noOne) {
        // Up and on the screen is all such a test asks; then the program ends.
        whenOnScreen(main, [main] {
            if (main->isVisible()) std::printf("janela principal exibida\n");
            // And what the start showed beside it, such as the release notes
            // after an update.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != main && w->isVisible() && !w->windowTitle().isEmpty())
                    std::printf("janela exibida: %s\n", w->windowTitle().toUtf8().constData());
            std::fflush(stdout);
            QApplication::closeAllWindows();
        });
    }

    // Used by the run script on a machine without a display: save what the
    // screen shows once the main window has been up a moment, then end.
    if (!shot.isEmpty()) {
        whenOnScreen(main, [shot, main] {
            QTimer::singleShot(1500, main, [shot] {
                QApplication::primaryScreen()->grabWindow(0).save(shot, "PNG");
                QApplication::closeAllWindows();
            });
        });
    }
    return QApplication::exec();
}
