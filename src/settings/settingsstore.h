#pragma once

#include "settings.h"

#include <QColor>
#include <QString>
#include <memory>
#include <optional>

class QSettings;

// One use of the per-user settings key: open it, read or write, close it.
// Nothing is cached between uses, so a value written by one dialog is seen by
// the next reader at once. On Windows the key lives in the registry under
// HKEY_CURRENT_USER; elsewhere it is an INI file in the user's config folder.
class SettingsStore
{
public:
    static constexpr const char* keyPath = "\\SOFTWARE\\Obravix\\Dararozuru Obravix";

    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Fails when the key does not exist; never creates it.
    bool openRead();
    // Creates the key when missing.
    bool openWrite();
    void close();
    bool isOpen() const { return settings != nullptr; }

    // Missing value reads as empty text.
    QString readText(const QString& name) const;
    // nullopt when missing or not 0/1-like integer data.
    std::optional<bool> readBool(const QString& name) const;
    bool readBool(const QString& name, bool fallback) const;
    // nullopt when missing or not colour text.
    std::optional<QColor> readColor(const QString& name) const;
    bool hasValue(const QString& name) const;

    void writeText(const QString& name, const QString& value);
    void writeBool(const QString& name, bool value);

    // The same, by the key's entry in the settings table; a missing boolean
    // reads as the table's default.
    QString readText(settings::Key key) const;
    bool readBool(settings::Key key) const;
    std::optional<QColor> readColor(settings::Key key) const;
    void writeText(settings::Key key, const QString& value);
    void writeBool(settings::Key key, bool value);

    // Values that name outside parties (hosts, addresses, installer details):
    // read from the same key, with the table's default where absent or empty.
    QString outsideValue(settings::Key key) const;

    // Where the key lives on this machine (the INI file outside Windows).
    static QString location();
    // The key below HKEY_CURRENT_USER on Windows: keyPath, or the one the
    // environment variable OBRAVIX_SETTINGS_KEY names (each test has its own,
    // so the user's settings are never touched).
    static QString registryKey();
    // Deletes the whole key (the file outside Windows), for tests and tools
    // that start from no settings; the program itself never does. True when
    // it is gone.
    static bool removeKey();

private:
    std::unique_ptr<QSettings> settings;
};

namespace settings {
// Opens the key, reads one outside-party value (or its built-in value), closes.
QString outside(Key key);
// What the installer writes: the install path always; checkupdate and
// infupdate off and the design accent colours only where absent, so a
// user's own choices survive a reinstall.
bool install(const QString& installPath);
} // namespace settings
