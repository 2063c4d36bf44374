/*
 * Encodes bytes for form bodies and joins name=value pairs with "&". formBody turns each side into
 * UTF-8 and passes it through formEncode, which keeps the bytes keptAsIs accepts and writes every
 * other byte as "%" and two upper-case hex digits.
 */
#include "formencoding.h"

namespace {

bool keptAsIs(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case ',':
    case '-':
    case '.':
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray formEncode(QByteArrayView utf8)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // The worst case is every byte escaped: 4 input bytes give at most 12 output bytes.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (keptAsIs(c)) {
            out += c;
        } else {
            // Unsigned, so a UTF-8 byte above 0x7F indexes the table in 0..15: 0xC3 gives "%C3".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

QByteArray formBody(const QList<FormField>& fields)
{
    QByteArray body;
    for (const FormField& field : fields) {
        // "&" goes only between pairs; an empty list gives an empty body.
        if (!body.isEmpty()) body += '&';
        body += formEncode(field.name.toUtf8());
        body += '=';
        body += formEncode(field.value.toUtf8());
    }
    return body;
}
