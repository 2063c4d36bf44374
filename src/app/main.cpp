#include "app/startup.h"
#include "mainwindow/unprincipal.h"
#include "platform/unattendedplatform.h"
#include "widgets/desktopplatform.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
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

    Startup startup;
    if (!startup.prepare()) return startup.exitCode();
    startup.showMainWindow();

    if (noOne) {
        // Up and showing is all such a test asks; then the program ends.
        QTimer::singleShot(0, &app, [&startup] {
            QWidget* main = startup.windows().frmPrincipal;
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
