/*
 * Converts colours to and from the settings' text by packing them as 00BBGGRR integers. Named
 * colours are looked up first, with hexadecimal or decimal numbers as the fallback. Alpha is
 * dropped on the way out, and every colour read back is opaque.
 */
#include "colortext.h"

#include <array>

namespace {

struct NamedColor
{
    const char* name;
    quint32 bgr; // 00BBGGRR
};

// First name wins when writing; the aliases after it are only read.
constexpr std::array<NamedColor, 23> namedColors{{
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},  {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},   {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},    {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},  {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},  {"clMedGray", 0xA4A0A0},    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080}, {"clGrey", 0x808080},
}};

// Red goes to the low byte: QColor(255, 0, 0) packs to 0x0000FF, which is written as "clRed".
quint32 toBgr(const QColor& c)
{
    return static_cast<quint32>(c.red()) | (static_cast<quint32>(c.green()) << 8) |
           (static_cast<quint32>(c.blue()) << 16);
}

QColor fromBgr(quint32 v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

} // namespace

QString colorToText(const QColor& color)
{
    const quint32 bgr = toBgr(color);
    // clLtGray, clDkGray and clGrey share values with clSilver and clGray, which come first, so
    // they are never written.
    for (const NamedColor& n : namedColors)
        if (n.bgr == bgr) return QString::fromLatin1(n.name);
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> colorFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (const NamedColor& n : namedColors)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return fromBgr(n.bgr);
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$'))) {
        // Takes "$" and up to eight digits; a lone "$" leaves no digits and fails the conversion.
        if (t.size() > 9) return std::nullopt;
        v = t.mid(1).toLongLong(&ok, 16);
    } else {
        // Example: "16711680" is 0xFF0000, which reads as blue.
        v = t.toLongLong(&ok, 10);
    }
    // The high byte marks system colours, which a stored accent never is.
    if (!ok || v < 0 || v > 0xFFFFFF) return std::nullopt;
    return fromBgr(static_cast<quint32>(v));
}
