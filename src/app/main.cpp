#include "app/startup.h"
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

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::DesktopPlatform desktop;
    // For tests that start this executable on a damaged installation: the
    // boxes go to standard error instead of waiting for a click no one makes.
    platform::UnattendedPlatform unattended(desktop);
    const bool noOne = platform::UnattendedPlatform::requested();
    platform::install(noOne ? static_cast<platform::Platform*>(&unattended) : &desktop);
    platform::installPortugueseTranslations();
    Startup::loadFonts();
    // Unzipped and started for the first time: its installation is beside it.
    adoptInstallationBeside(QCoreApplication::applicationDirPath());

    Startup startup;
    if (!startup.prepare()) return startup.exitCode();
    startup.showMainWindow();
    MainWindow* main = startup.windows().frmPrincipal;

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
    const QString shot = qEnvironmentVariable("OBRAVIX_SCREENSHOT");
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
