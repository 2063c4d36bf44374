/*
 * Keeps the program's settings in the Windows registry under the current user or, on other
 * systems, in an INI file under the generic config folder, through one QSettings that
 * SettingsStore holds. Reads and writes do nothing until openRead or openWrite has succeeded. Each
 * open first closes the previous QSettings, and closing syncs it. Missing values become empty text
 * or an empty optional, and outsideValue falls back to a built-in table when the stored text is
 * empty. settings::install and settings::outside each open a store of their own for one task.
 */
#include "settingsstore.h"

#include "colortext.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A setting's name paired with its built-in text, returned by builtInOutsideValue when the stored
// settings give no text for that name.
struct OutsideDefault
{
    const char* name;
    const char* value;
};

// Searched from the top by exact, case-sensitive name; a name not listed yields empty text.
constexpr OutsideDefault outsideDefaults[] = {
    {"WebServiceHost", "www.obravix.com.br"},
    {"ContactEmail", "contato@obravix.com.br"},
    {"SiteHost", "www.obravix.com.br"},
    {"ShortSiteHost", "obravix.com.br"},
    {"FacebookHost", "www.facebook.com"},
    {"TwitterHost", "twitter.com"},
    {"LinkedInHost", "www.linkedin.com"},
    {"PinterestHost", "www.pinterest.com"},
    {"PinterestGuid", "Obravix_Dic-01"},
    {"InstallerParameter", "/PASSWORD=kwo7"},
    {"InstallerPublisher", "Obravix"},
};

#ifdef Q_OS_WIN
// Every Windows open, for reading or writing, goes through this one key under the current user.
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
    // GenericConfigLocation is per user, for example ~/.config on Linux, so each user has a
    // separate INI file.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Obravix/Dararozuru Obravix.ini");
#endif
}

bool SettingsStore::openRead()
{
    // Closing first syncs and drops any QSettings still open, so a failed open leaves the store
    // closed and every read answers empty.
    close();
#ifdef Q_OS_WIN
    QSettings parent(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Obravix"), QSettings::NativeFormat);
    // The parent's groups are compared without case, so reading never creates the key. An absent
    // key gives false, the same as a missing INI file.
    if (!parent.childGroups().contains(QStringLiteral("Dararozuru Obravix"), Qt::CaseInsensitive))
        return false;
    settings = std::make_unique<QSettings>(registryPath(), QSettings::NativeFormat);
#else
    const QFileInfo file(location());
    // When the file is missing or unreadable, no QSettings is made. The store stays closed and
    // hasValue, readText and readBool report nothing.
    if (!file.isFile() || !file.isReadable())
        return false;
    settings = std::make_unique<QSettings>(file.filePath(), QSettings::IniFormat);
    // An access error drops the object, so a caller that gets false never reads from a half-open
    // store.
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
    // The folder may not exist before the first write. mkpath's result is ignored because
    // isWritable reports the outcome.
    QDir().mkpath(QFileInfo(location()).path());
    settings = std::make_unique<QSettings>(location(), QSettings::IniFormat);
#endif
    // When this returns false, the QSettings stays open and later writes still go to it.
    return settings->isWritable();
}

void SettingsStore::close()
{
    // Pending writes reach the registry or file here, before the object is destroyed.
    if (settings)
        settings->sync();
    settings.reset();
}

bool SettingsStore::hasValue(const QString& name) const
{
    return settings && settings->contains(name);
}

QString SettingsStore::readText(const QString& name) const
{
    if (!settings)
        return {};
    const QVariant v = settings->value(name);
    // A missing key gives a null QString, which callers such as outsideValue treat as absent.
    return v.isValid() ? v.toString() : QString();
}

std::optional<bool> SettingsStore::readBool(const QString& name) const
{
    if (!settings || !settings->contains(name))
        return std::nullopt;
    const QVariant v = settings->value(name);
    // A DWORD arrives as an integer from the registry and as text from an INI file.
    bool ok = false;
    // Going through text covers both stores. A stored 1 or " 1 " reads as true and 0 reads as
    // false, but text such as "true" does not parse and gives an empty optional.
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n != 0;
}

bool SettingsStore::readBool(const QString& name, bool fallback) const
{
    // A missing key and an unparsable value both give the fallback.
    return readBool(name).value_or(fallback);
}

std::optional<QColor> SettingsStore::readColor(const QString& name) const
{
    if (!hasValue(name))
        return std::nullopt;
    // The key is present here, so even an empty stored text reaches colorFromText rather than
    // giving an empty optional.
    return colorFromText(readText(name));
}

void SettingsStore::writeText(const QString& name, const QString& value)
{
    // A write on a closed store is dropped without any report.
    if (settings)
        settings->setValue(name, value);
}

void SettingsStore::writeBool(const QString& name, bool value)
{
    if (settings)
        settings->setValue(name, value ? 1 : 0);
}

QString SettingsStore::builtInOutsideValue(const QString& name)
{
    for (const OutsideDefault& d : outsideDefaults)
        if (name == QLatin1String(d.name))
            return QString::fromUtf8(d.value);
    return {};
}

QString SettingsStore::outsideValue(const QString& name) const
{
    const QString stored = readText(name);
    // An empty stored value counts as absent, so blanking a setting brings back its built-in
    // value. A name with neither gives empty text.
    return stored.isEmpty() ? builtInOutsideValue(name) : stored;
}

namespace settings {

QString outside(const QString& name)
{
    SettingsStore store;
    // The result is not checked: a failed open makes readText empty, and the built-in value
    // answers.
    store.openRead();
    return store.outsideValue(name);
}

bool install(const QString& installPath)
{
    SettingsStore store;
    // Nothing is written when the store cannot be written; the caller then gets false.
    if (!store.openWrite())
        return false;
    // The path is always overwritten. The flags and colours below are written only when absent, so
    // a reinstall keeps the user's choices.
    store.writeText(QStringLiteral("path"), installPath);
    // Both update flags start as false on a fresh installation.
    for (const char* flag : {"checkupdate", "infupdate"})
        if (!store.hasValue(QLatin1String(flag)))
            store.writeBool(QLatin1String(flag), false);
    if (!store.hasValue(QStringLiteral("color1")))
        store.writeText(QStringLiteral("color1"), QStringLiteral("$00CECECE"));
    if (!store.hasValue(QStringLiteral("color2")))
        store.writeText(QStringLiteral("color2"), QStringLiteral("$00AEAFAF"));
    return true;
}

} // namespace settings
