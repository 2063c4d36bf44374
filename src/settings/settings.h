#pragma once

#include <QString>

// Every value of the settings key: its name, its type and the value that
// stands in where it is absent. One table, read by the store, the installer
// settings writer and the tests.
namespace settings {

enum class Type
{
    Text,
    Bool,
    Color
};

enum class Key
{
    Path,
    CheckUpdate,
    InfUpdate,
    Color1,
    Color2,
    // Outside parties: hosts, addresses and installer details.
    WebServiceHost,
    ContactEmail,
    SiteHost,
    ShortSiteHost,
    FacebookHost,
    TwitterHost,
    LinkedInHost,
    PinterestHost,
    PinterestGuid,
    InstallerParameter,
    InstallerPublisher,
    InstallerCaFile,
    InstallerMaxMiB,
    RestoredBackup,
};

struct Entry
{
    Key key;
    const char* name;
    Type type;
    // Text of the default as it would be stored ("0"/"1" for booleans).
    const char* defaultValue;
};

inline constexpr Entry table[] = {
    {Key::Path, "path", Type::Text, ""},
    {Key::CheckUpdate, "checkupdate", Type::Bool, "0"},
    {Key::InfUpdate, "infupdate", Type::Bool, "0"},
    {Key::Color1, "color1", Type::Color, "$00CECECE"},
    {Key::Color2, "color2", Type::Color, "$00AEAFAF"},
    {Key::WebServiceHost, "WebServiceHost", Type::Text, "www.obravix.com.br"},
    {Key::ContactEmail, "ContactEmail", Type::Text, "contato@obravix.com.br"},
    {Key::SiteHost, "SiteHost", Type::Text, "www.obravix.com.br"},
    {Key::ShortSiteHost, "ShortSiteHost", Type::Text, "obravix.com.br"},
    {Key::FacebookHost, "FacebookHost", Type::Text, "www.facebook.com"},
    {Key::TwitterHost, "TwitterHost", Type::Text, "twitter.com"},
    {Key::LinkedInHost, "LinkedInHost", Type::Text, "www.linkedin.com"},
    {Key::PinterestHost, "PinterestHost", Type::Text, "www.pinterest.com"},
    {Key::PinterestGuid, "PinterestGuid", Type::Text, "Obravix_Dic-01"},
    {Key::InstallerParameter, "InstallerParameter", Type::Text, "/PASSWORD=kwo7"},
    {Key::InstallerPublisher, "InstallerPublisher", Type::Text, "Obravix"},
    // A PEM file of extra roots trusted for the installer's signature.
    {Key::InstallerCaFile, "InstallerCaFile", Type::Text, ""},
    // The largest installer downloaded, in mebibytes: far above any data
    // version's installer, yet a server cannot fill the disk.
    {Key::InstallerMaxMiB, "InstallerMaxMiB", Type::Text, "1024"},
    // The favourites backup last restored but not removable, so it is not restored twice.
    {Key::RestoredBackup, "RestoredBackup", Type::Text, ""},
};

constexpr const Entry& entry(Key key)
{
    for (const Entry& e : table)
        if (e.key == key) return e;
    return table[0];
}

inline QString name(Key key)
{
    return QString::fromLatin1(entry(key).name);
}

inline QString defaultText(Key key)
{
    return QString::fromUtf8(entry(key).defaultValue);
}

} // namespace settings
