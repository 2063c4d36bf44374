/*
 * Builds an entry's share addresses by joining fixed address pieces, the hosts that
 * Hosts::fromSettings reads and checks, and the entry's fields after trimming. Each piece is
 * escaped for how deep it is nested: the term goes through rawTerm in the tweet text and through
 * PercentEncode in the pin description. Hosts inside an already encoded redirect get their dots
 * encoded once or twice by dotEncoded.
 */
#include "sharelinks.h"

#include "lookup/lookupsql.h"
#include "settings/settingsstore.h"

#include <QRegularExpression>

namespace share {

namespace {

// Every entry field goes through lookup::trimControls before it joins a link.
QString T(const QString& text)
{
    return lookup::trimControls(text);
}

// The term goes into the tweet text as it is; only the characters that would
// end or bend the address (a new key, a fragment, an escape, a blank) are
// escaped so the whole term arrives.
QString rawTerm(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // For example "C&A" becomes "C%26A" and "50%" becomes "50%25"; every other character is
        // copied unchanged.
        case '&':
            out += QStringLiteral("%26");
            break;
        case '#':
            out += QStringLiteral("%23");
            break;
        case '%':
            out += QStringLiteral("%25");
            break;
        case '+':
            out += QStringLiteral("%2B");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Replaces every "." with dot, so "a.b" with "%2E" gives "a%2Eb"; host is taken by value, so the
// caller's string is not changed.
QString dotEncoded(QString host, const QString& dot)
{
    return host.replace(QLatin1Char('.'), dot);
}

// Keeps value only when the whole of it matches shape, since both patterns are anchored with ^ and
// $. Otherwise the key's default text is used, so a rejected setting is replaced rather than
// joined into a link.
QString checked(const QString& value, settings::Key key, const QRegularExpression& shape)
{
    return shape.match(value).hasMatch() ? value : settings::defaultText(key);
}

} // namespace

QString PercentEncode(const QString& text)
{
    // A byte outside the kept set becomes three characters, hence the reserve of three per byte;
    // "é" (UTF-8 C3 A9) becomes "%C3%A9" and a space "%20".
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const bool kept = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                          (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '/' || b == ':' ||
                          b == '_' || b == '~';
        if (kept) {
            out += QLatin1Char(char(b));
        } else {
            out += QLatin1Char('%');
            // The high nibble and then the low nibble index the upper-case digits, so byte 0x2B
            // gives "%2B".
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        }
    }
    return out;
}

Hosts Hosts::fromSettings()
{
    // A host is one letter or digit, or up to 254 characters that start and end with one and have
    // only letters, digits, "." and "-" between, followed by an optional ":" and 1 to 5 digits.
    static const QRegularExpression host(
        QStringLiteral(R"(^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,252}[A-Za-z0-9])?(?::[0-9]{1,5})?$)"));
    static const QRegularExpression guid(QStringLiteral(R"(^[A-Za-z0-9_-]{14}$)"));
    // The store is opened for reading before the lambda's outsideValue calls use it.
    SettingsStore store;
    store.openRead();
    auto hostOf = [&](settings::Key key) { return checked(store.outsideValue(key), key, host); };
    using settings::Key;
    // The braces fill Hosts in declaration order, so these keys must stay in the order of its
    // fields.
    return {hostOf(Key::SiteHost),
            hostOf(Key::ShortSiteHost),
            hostOf(Key::FacebookHost),
            hostOf(Key::TwitterHost),
            hostOf(Key::LinkedInHost),
            hostOf(Key::PinterestHost),
            checked(store.outsideValue(Key::PinterestGuid), Key::PinterestGuid, guid)};
}

QString facebookLink(const Hosts& h, const Entry& e)
{
    // The site address sits inside the u parameter, so its "://" and "/" are written already
    // encoded.
    return QStringLiteral("https://") + h.facebook +
           QStringLiteral("/sharer/sharer.php?u=http%3A%2F%2F") + h.site +
           QStringLiteral("%2Fdicionario%2Fo-que-e-") + T(e.slug) +
           QStringLiteral(".html&display=page&ref=plugin&src=like");
}

QString twitterLink(const Hosts& h, const Entry& e)
{
    // The fixed text around the term goes through PercentEncode, but the term itself only through
    // rawTerm; the url parameter follows unencoded.
    return QStringLiteral("https://") + h.twitter +
           QStringLiteral("/intent/tweet?ref_src=twsrc%5Etfw&text=") +
           PercentEncode(QStringLiteral("O que é ")) + rawTerm(T(e.nome)) +
           PercentEncode(QStringLiteral(" | Dicionário Obravix")) +
           QStringLiteral("&tw_p=tweetbutton&url=http://") + h.shortSite +
           QStringLiteral("/dararozuru/o-que-e-") + T(e.slug) + QStringLiteral(".html");
}

QString linkedInLink(const Hosts& h, const Entry& e)
{
    // The site sits in a value that is encoded again inside session_redirect, so its dots are
    // encoded twice ("%252E"). The redirect's own host is encoded once ("%2E").
    const QString site = dotEncoded(h.site, QStringLiteral("%252E"));
    const QString slug = T(e.slug);
    return QStringLiteral("https://") + h.linkedIn +
           QStringLiteral("/uas/connect/user-signin?session_redirect=https%3A%2F%2F") +
           dotEncoded(h.linkedIn, QStringLiteral("%2E")) +
           QStringLiteral("%2Fcws%2Fshare%3Fxd_origin_host%3Dhttp%253A%252F%252F") + site +
           QStringLiteral("%26original_referer%3Dhttp%253A%252F%252F") + site +
           QStringLiteral("%252Fdicionario%252Fo-que-e-") + slug +
           QStringLiteral("%252Ehtml%26lang%3Dpt_BR%26url%3Dhttp%253A%252F%252F") + site +
           QStringLiteral("%252Fdicionario%252Fo-que-e-") + slug +
           QStringLiteral("%252Ehtml%26isFramed%3Dfalse%26token%3D%26_ts%3D1450618952630%252E4731");
}

QString pinterestLink(const Hosts& h, const Entry& e)
{
    // next carries the pin address encoded once, and inside it url and media carry the site
    // encoded twice; only the description goes through PercentEncode.
    return QStringLiteral("https://") + h.pinterest +
           QStringLiteral("/join/?next=/pin/create/button/%3Fguid%3D") + h.pinterestGuid +
           QStringLiteral("%26url%3Dhttp%253A%252F%252F") + h.site +
           QStringLiteral("%252Fdicionario%252Fo-que-e-") + T(e.slug) +
           QStringLiteral(".html%26media%3Dhttp%253A%252F%252F") + h.site +
           QStringLiteral("%252Fdicionario%252Fimages%252F") + T(e.imagem) +
           QStringLiteral("%26description%3D") + PercentEncode(T(e.nome));
}

} // namespace share
