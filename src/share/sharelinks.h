#pragma once

#include <QByteArray>
#include <QString>

// The four share links of an entry, joined piece by piece from fixed texts,
// the hosts of the settings and the entry's fields.
namespace share {

// Byte by byte over UTF-8: ASCII letters, digits and - . / : _ ~ are copied,
// every other byte becomes %XX in upper-case hex. Unlike the web service's form
// encoding, "/" and ":" stay and "!$'()*," do not.
QString PercentEncode(const QString& text);

// The outside hosts; a value that is no plain host name (letters, digits,
// "-" and ".", an optional ":port") falls back to its built-in default.
struct Hosts
{
    QString site;
    QString shortSite;
    QString facebook;
    QString twitter;
    QString linkedIn;
    QString pinterest;
    QString pinterestGuid; // 14 of letters, digits, "_" and "-"

    // Read from the settings key, with the table's defaults.
    static Hosts fromSettings();
};

// Fields of the current entry as the entries query gives them.
struct Entry
{
    QString nome;
    QString slug;
    QString imagem;
};

QString facebookLink(const Hosts& hosts, const Entry& entry);
QString twitterLink(const Hosts& hosts, const Entry& entry);
QString linkedInLink(const Hosts& hosts, const Entry& entry);
QString pinterestLink(const Hosts& hosts, const Entry& entry);

} // namespace share
