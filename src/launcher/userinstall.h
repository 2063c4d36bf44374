#pragma once

#include <QString>

namespace platform {
class Platform;
}

// The per-user side of an installation on Linux. The installed data is
// read-only and shared; each user gets a folder of their own holding what the
// program changes (the database with the favourites, and update/), beside links
// to what it only reads (media/, docs/). The program is started in that
// folder, with the settings pointing at it, as the installer would leave them.
namespace userinstall {

// The user's folder: "obravix" in the user's data folder ($XDG_DATA_HOME, or
// ~/.local/share).
QString userFolder();

struct Outcome
{
    bool ok = false;
    // Why not, in Portuguese, for the terminal or the journal.
    QString error;
    // The user's copy of the database was made now, from the installed one.
    bool copied = false;
    // The installed data is newer than the user's copy: the favourites were
    // saved to the update folder's backup and the copy replaced, so the next
    // start restores them and shows what is new.
    bool upgraded = false;
};

// Makes or brings up to date the user's folder from the installed data.
Outcome prepare(const QString& installed, const QString& user);

// Writes the settings as the installer does (the path always, the other
// values only where absent); after an upgrade also marks that an update has
// just been installed.
bool writeSettings(const QString& user, bool upgraded);

// Tells why the user's folder could not be prepared or the program could not
// be started: always on standard error, for the terminal or the journal, and
// in a message box on the platform when one is given (showFailure).
void reportFailure(platform::Platform* platform, const QString& reason);
void showFailure(platform::Platform& platform, const QString& reason);

// The data version of a dictionary database, read without writing to it;
// -1 when it cannot be read.
int dataVersion(const QString& databaseFile);

} // namespace userinstall
