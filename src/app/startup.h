#pragma once

#include "forms.h"

#include <QString>
#include <memory>

class Splash;

// A program unpacked together with its installation (the Windows zip): when
// the settings name no installation yet (no key, no path, or a folder that is
// gone), programFolder becomes the installation if it holds the dictionary,
// its settings are written as the installer would write them and it becomes
// the current folder. True when it did so.
bool adoptInstallationBeside(const QString& programFolder);

// The start-up sequence: splash steps, screen check, creation of the data
// module and every window, data version, settings, favourites restore, stale
// manifest removal and the update check. Owns what it creates.
class Startup
{
public:
    Startup();
    ~Startup();

    // Runs everything up to closing the splash. True when the message loop
    // should show the main window; otherwise exitCode() says how to end.
    bool prepare();
    int exitCode() const { return code; }
    // Shows the main window, which runs its show handler.
    void showMainWindow();

    Forms& windows() { return created; }

    // Paths formed from the install path.
    QString manifestPath() const;
    QString backupPath() const;

    static void loadFonts();

private:
    void step(const QString& caption, int barWidth, int pauseMs);
    bool createWindows();
    void restoreFavorites();
    void fail(int exitCode);

    Forms created;
    std::unique_ptr<Splash> splash;
    QString installPath;
    bool checkUpdate = false;
    bool showWhatsNew = false;
    bool showMain = true;
    int code = 0;
    int installedVersion = 0;
};
