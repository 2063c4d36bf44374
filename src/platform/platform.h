#pragma once

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QWidget;

namespace platform {

enum class Icon
{
    None,
    Information,
    Warning,
    Error,
    Confirmation
};

// What the user picked in a save dialog; an empty fileName means cancelled.
struct SaveChoice
{
    QString fileName;
    int filterIndex = 0; // 0-based index into the filter list
};

// While it lives, nobody can write, rename or delete the file it holds; reading
// and starting it stay possible.
class FileHold
{
public:
    virtual ~FileHold() = default;
};

// The services the program needs from the desktop it runs on. Everything that
// would block a test (modal boxes, sleeps) or depend on the machine (clock,
// screen, shell) goes through here, so tests can script it.
class Platform
{
public:
    virtual ~Platform() = default;

    // Modal box with one OK button.
    virtual void message(const QString& caption, const QString& text, Icon icon) = 0;
    // Modal box with the buttons "Sim" and "Não"; true only for "Sim".
    virtual bool question(const QString& caption, const QString& text, Icon icon) = 0;
    // filter uses the "Name|*.ext|Name|*.ext" notation.
    virtual SaveChoice saveFileName(QWidget* parent, const QString& filter) = 0;

    virtual void sleep(int ms) = 0;
    virtual qint64 tickCount() = 0;
    // The local date and time, for what is kept by the calendar (the study's
    // review days).
    virtual QDateTime now() = 0;

    virtual QSize screenSize() = 0;
    virtual QRect workArea() = 0;

    // Shell "open" of a file or an address. False when the file is missing or
    // nothing could be started for it; what the opened program does later is
    // not known.
    virtual bool shellOpen(const QString& target, const QString& parameters = {}) = 0;
    // Whether the maker's update installer, a Windows program, can run here.
    virtual bool canRunInstaller() = 0;
    // Holds file so that what is checked while the hold lives is what starts. Null
    // when the file cannot be held: it is missing, open for writing elsewhere, or the
    // system offers no such hold.
    virtual std::unique_ptr<FileHold> holdFile(const QString& file) = 0;
    virtual void processEvents() = 0;
};

// The platform in use. Defaults to none; the program installs the desktop one
// at start, tests install a scripted one.
Platform& current();
void install(Platform* p);

// The folder of the user's own data (the study file, the recent entries):
// the one OBRAVIX_DATA_DIR names, else the system's per-user application data
// folder. Tests running side by side name one each, which on Windows nothing
// else can do (the user's folders come from the system, whatever HOME says).
QString userDataFolder();

} // namespace platform
