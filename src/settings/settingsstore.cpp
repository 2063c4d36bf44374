/*
 * Reads and writes the per-user settings through a QSettings that each open creates afresh and
 * close flushes and drops. On a closed store every read gives an empty result and every write does
 * nothing. The Key overloads turn the table entries of settings.h into names and defaults. The
 * free functions outside and install each run one whole open, use and close cycle.
 */
#include "settingsstore.h"

#include "colortext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
QString registryPath()
{
    return QStringLiteral("HKEY_CURRENT_USER\\") + SettingsStore::registryKey();
}

// Whether the key exists, asked without creating it (QSettings would).
bool keyExists()
{
    HKEY key = nullptr;
    const std::wstring name = SettingsStore::registryKey().toStdWString();
    // Opening for reading never creates the key. The handle is closed at once, because only
    // whether the open succeeded matters.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
#endif

} // namespace

QString SettingsStore::registryKey()
{
    const QString chosen = qEnvironmentVariable("OBRAVIX_SETTINGS_KEY");
    // keyPath + 1 skips the leading backslash, since registryPath already joins the root and the
    // key with one.
    return chosen.isEmpty() ? QString::fromLatin1(keyPath + 1) : chosen;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

QString SettingsStore::location()
{
#ifdef Q_OS_WIN
    return registryPath();
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Obravix/Dararozuru Obravix.ini");
#endif
}

bool SettingsStore::openRead()
{
    // Closing first writes out and releases any key this store still held before the new handle
    // replaces it.
    close();
#ifdef Q_OS_WIN
    if (!keyExists()) return false;
    settings = std::make_unique<QSettings>(registryPath(), QSettings::NativeFormat);
#else
    const QFileInfo file(location());
    if (!file.isFile() || !file.isReadable()) return false;
    settings = std::make_unique<QSettings>(file.filePath(), QSettings::IniFormat);
    // A file that QSettings cannot read leaves the store closed, so isOpen() also reports the
    // failure.
    if (settings->status() == QSettings::AccessError) {
        settings.reset();
        return false;
    }
#endif
    return true;
}

bool SettingsStore::openWrite()
{
    close();
#ifdef Q_OS_WIN
    settings = std::make_unique<QSettings>(registryPath(), QSettings::NativeFormat);
#else
    // The folder may not exist on a first run, and without it QSettings could not write the file.
    QDir().mkpath(QFileInfo(location()).path());
    settings = std::make_unique<QSettings>(location(), QSettings::IniFormat);
#endif
    return settings->isWritable();
}

bool SettingsStore::removeKey()
{
#ifdef Q_OS_WIN
    const std::wstring name = registryKey().toStdWString();
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, name.c_str());
    // A key that is already absent counts as removed, so the call can be repeated.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
    // The tree's values and subkeys are gone; the key itself goes last.
    const LSTATUS key = RegDeleteKeyW(HKEY_CURRENT_USER, name.c_str());
    return key == ERROR_SUCCESS || key == ERROR_FILE_NOT_FOUND;
#else
    // Also true when the file never existed.
    return QFile::remove(location()) || !QFileInfo::exists(location());
#endif
}

void SettingsStore::close()
{
    // sync writes pending changes to the registry or file before the object is destroyed.
    if (settings) settings->sync();
    settings.reset();
}

bool SettingsStore::hasValue(const QString& name) const
{
    return settings && settings->contains(name);
}

QString SettingsStore::readText(const QString& name) const
{
    if (!settings) return {};
    const QVariant v = settings->value(name);
    return v.isValid() ? v.toString() : QString();
}

std::optional<bool> SettingsStore::readBool(const QString& name) const
{
    if (!settings || !settings->contains(name)) return std::nullopt;
    const QVariant v = settings->value(name);
    // A DWORD arrives as an integer from the registry and as text from an INI file.
    bool ok = false;
    // Going through text covers both forms. The integer 1 becomes "1", and " 2 " trims to 2 and
    // reads as true, while "true" is not an integer and gives nullopt.
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n != 0;
}

bool SettingsStore::readBool(const QString& name, bool fallback) const
{
    return readBool(name).value_or(fallback);
}

std::optional<QColor> SettingsStore::readColor(const QString& name) const
{
    if (!hasValue(name)) return std::nullopt;
    return colorFromText(readText(name));
}

void SettingsStore::writeText(const QString& name, const QString& value)
{
    if (settings) settings->setValue(name, value);
}

void SettingsStore::writeBool(const QString& name, bool value)
{
    if (settings) settings->setValue(name, value ? 1 : 0);
}

QString SettingsStore::readText(settings::Key key) const
{
    return readText(settings::name(key));
}

bool SettingsStore::readBool(settings::Key key) const
{
    // Example: a missing checkupdate reads as false, since its default text is "0".
    return readBool(settings::name(key), settings::defaultText(key) == QLatin1String("1"));
}

std::optional<QColor> SettingsStore::readColor(settings::Key key) const
{
    return readColor(settings::name(key));
}

void SettingsStore::writeText(settings::Key key, const QString& value)
{
    writeText(settings::name(key), value);
}

void SettingsStore::writeBool(settings::Key key, bool value)
{
    writeBool(settings::name(key), value);
}

QString SettingsStore::outsideValue(settings::Key key) const
{
    const QString stored = readText(key);
    return stored.isEmpty() ? settings::defaultText(key) : stored;
}

namespace settings {

QString outside(Key key)
{
    SettingsStore store;
    // When the key does not exist, openRead fails and the store stays closed. readText then gives
    // empty text, so the table's default is returned.
    store.openRead();
    return store.outsideValue(key);
}

bool install(const QString& installPath)
{
    SettingsStore store;
    if (!store.openWrite()) return false;
    store.writeText(Key::Path, installPath);
    for (Key key : {Key::CheckUpdate, Key::InfUpdate, Key::Color1, Key::Color2}) {
        // Colours take the else branch and are stored as their default text, such as "$00CECECE".
        if (store.hasValue(name(key))) continue;
        // Booleans as the numbers they are (a DWORD in the registry).
        if (entry(key).type == Type::Bool)
            store.writeBool(key, defaultText(key) == QLatin1String("1"));
        else
            store.writeText(key, defaultText(key));
    }
    return true;
}

} // namespace settings
