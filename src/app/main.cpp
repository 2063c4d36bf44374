#include "app/startup.h"
#include "widgets/desktopplatform.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::DesktopPlatform desktop;
    platform::install(&desktop);
    platform::installPortugueseTranslations();
    Startup::loadFonts();

    Startup startup;
    if (!startup.prepare()) return startup.exitCode();
    startup.showMainWindow();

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
