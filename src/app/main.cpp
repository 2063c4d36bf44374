#include "app/startup.h"
#include "mainwindow/unprincipal.h"
#include "platform/unattendedplatform.h"
#include "widgets/desktopplatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>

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

    if (noOne) {
        // Up and on the screen is all such a test asks; then the program ends.
        // The display must have put the window up first (the wait is bounded):
        // a window closed before it was mapped left the program hanging under
        // wine, its windows gone and its loop never ending.
        auto* poll = new QTimer(&app);
        poll->setInterval(10);
        QElapsedTimer waited;
        waited.start();
        QObject::connect(poll, &QTimer::timeout, &app, [&startup, poll, waited] {
            TfrmPrincipal* main = startup.windows().frmPrincipal;
            const QWindow* window = main->windowHandle();
            if (main->isVisible() && window && !window->isExposed() && waited.elapsed() < 10000)
                return;
            poll->stop();
            if (main->isVisible()) std::printf("janela principal exibida\n");
            std::fflush(stdout);
            QApplication::closeAllWindows();
        });
        poll->start();
    }

    // Used by the run script on a machine without a display: save what the
    // screen shows once the main window is up, then end.
    const QString shot = qEnvironmentVariable("OBRAVIX_SCREENSHOT");
    if (!shot.isEmpty()) {
        QTimer::singleShot(1500, &app, [shot] {
            QApplication::primaryScreen()->grabWindow(0).save(shot, "PNG");
            QApplication::closeAllWindows();
        });
    }
    return QApplication::exec();
}
