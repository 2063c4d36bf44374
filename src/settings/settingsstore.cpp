#include "settingsstore.h"

#include "colortext.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

#ifdef Q_OS_WIN
QString registryPath()
{
    return QStringLiteral("HKEY_CURRENT_USER") + QString::fromLatin1(SettingsStore::keyPath);
}
#endif

} // namespace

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
    close();
#ifdef Q_OS_WIN
    QSettings parent(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Obravix"),
                     QSettings::NativeFormat);
    if (!parent.childGroups().contains(QStringLiteral("Dararozuru Obravix"), Qt::CaseInsensitive))
        return false;
    settings = std::make_unique<QSettings>(registryPath(), QSettings::NativeFormat);
#else
    const QFileInfo file(location());
    if (!file.isFile() || !file.isReadable()) return false;
    settings = std::make_unique<QSettings>(file.filePath(), QSettings::IniFormat);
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
    QDir().mkpath(QFileInfo(location()).path());
    settings = std::make_unique<QSettings>(location(), QSettings::IniFormat);
#endif
    return settings->isWritable();
}

void SettingsStore::close()
{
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
    store.openRead();
    return store.outsideValue(key);
}

bool install(const QString& installPath)
{
    SettingsStore store;
    if (!store.openWrite()) return false;
    store.writeText(Key::Path, installPath);
    for (Key key : {Key::CheckUpdate, Key::InfUpdate, Key::Color1, Key::Color2})
        if (!store.hasValue(name(key))) store.writeText(name(key), defaultText(key));
    return true;
}

} // namespace settings
