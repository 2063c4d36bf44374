/*
 * Turns favourites into a plain text, RTF or HTML document. target() picks the format and file
 * name from the chosen name and the filter index. header, favorite and footer give the UTF-8 bytes
 * of each part, with CR LF line ends. ExportFile writes the parts in order: the header at open,
 * one add per favourite, then the footer at commit; cancel drops what was written.
 */
#include "favoritesexport.h"

#include <algorithm>

namespace favoritesexport {

namespace {

const QByteArray crlf = QByteArrayLiteral("\r\n");

// Indexed by the value of Format, in the same order as filter().
const char* const extensions[] = {".txt", ".rtf", ".html"};

QByteArray lines(std::initializer_list<QString> texts)
{
    QByteArray out;
    for (const QString& t : texts)
        out += t.toUtf8() + crlf;
    return out;
}

} // namespace

QString filter()
{
    return QStringLiteral("Arquivo de texto|*.txt|Arquivo RTF|*.rtf|Arquivo HTML|*.html");
}

QString extension(const QString& fileName)
{
    // Either kind of slash counts. A dot marks an extension only when it comes after the last
    // slash, so "C:\dir.v2\lista" has no extension and "lista." has ".".
    const qsizetype separator =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > separator ? fileName.mid(dot) : QString();
}

Target target(const QString& chosen, int filterIndex)
{
    const QString ext = extension(chosen);
    // A known extension wins over the filter: "a.html" with filter index 0 is written as HTML.
    for (int f = 0; f < 3; ++f)
        if (ext == QLatin1String(extensions[f])) return {chosen, Format(f)};
    const int f = std::clamp(filterIndex, 0, 2);
    Target t{chosen, Format(f)};
    // An unknown extension is kept and the filter decides the format: "x.doc" with index 1 stays
    // "x.doc" and is written as RTF.
    if (ext.isEmpty())
        t.fileName += QLatin1String(extensions[f]);
    else if (ext == QLatin1String(".")) // "lista." names no extension either
        t.fileName += QLatin1String(extensions[f] + 1);
    return t;
}

QString rtfText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' || c == u'\n') {
            // A CR LF pair counts as one break, and so does a lone CR or LF.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            out += QLatin1String("\\line ");
        } else if (c == u'\t') {
            out += QLatin1String("\\tab ");
        } else if (c < 0x20 || c == 0x7f) {
            // other control characters have no meaning in a definition
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            out += QLatin1Char('\\');
            out += QChar(c);
        } else if (c < 0x80) {
            out += QChar(c);
        } else {
            // RTF takes a signed 16-bit number; characters beyond the basic
            // plane arrive here as their two surrogates, which is how RTF
            // writes them too. "?" is the fall-back for readers without \u.
            out += QStringLiteral("\\u%1?").arg(int(qint16(c)));
        }
    }
    return out;
}

QString htmlText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\r':
            // As in rtfText, a CR LF pair makes one <br>.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            out += QLatin1String("<br>");
            break;
        case u'\n':
            out += QLatin1String("<br>");
            break;
        case u'\t':
            out += c;
            break;
        default:
            // NUL, the other C0 controls, DEL and the C1 controls are not allowed
            // in HTML text: each becomes U+FFFD, so it stays visible.
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                out += QChar(QChar::ReplacementCharacter);
            else
                out += c;
        }
    }
    return out;
}

QByteArray header(Format format)
{
    switch (format) {
    case Format::Text:
        return {};
    case Format::Rtf:
        // Declares font f0, which every favourite's RTF selects.
        return lines({QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times New Roman;}}")});
    case Format::Html:
        return lines(
            {QStringLiteral("<html>"), QStringLiteral("<head>"),
             QStringLiteral("  <meta charset=\"UTF-8\">"),
             QStringLiteral("  <meta name=\"title\" content=\"Dicionário Obravix Desktop\">"),
             QStringLiteral("  <title>Dicionário Obravix Desktop</title>"),
             QStringLiteral("</head>"), QStringLiteral("<body>")});
    }
    // Reached only by a value outside the three formats, which target() never gives because it
    // clamps the index.
    return {};
}

QByteArray favorite(Format format, const QString& nome, const QString& significado)
{
    switch (format) {
    case Format::Text:
        // Name, then meaning, then a line holding one space that separates favourites.
        return lines({nome, significado, QStringLiteral(" ")});
    case Format::Rtf:
        // fs24 is 12 points, since RTF counts in half-points; b sets the name in bold and b0 turns
        // bold off for the meaning.
        return lines({QStringLiteral("\\f0\\fs24\\b ") + rtfText(nome) + QStringLiteral("\\line"),
                      QStringLiteral("\\f0\\fs24\\b0 ") + rtfText(significado) +
                          QStringLiteral("\\line\\line")});
    case Format::Html:
        return lines({QStringLiteral("<h1>") + htmlText(nome) + QStringLiteral("</h1>"),
                      QStringLiteral("<p>") + htmlText(significado) + QStringLiteral("</p>")});
    }
    return {};
}

QByteArray footer(Format format)
{
    switch (format) {
    case Format::Text:
        return {};
    case Format::Rtf:
        return lines({QStringLiteral("}")});
    case Format::Html:
        return lines({QStringLiteral("</body>"), QStringLiteral("</html>")});
    }
    return {};
}

bool ExportFile::open(const QString& fileName, Format f)
{
    // Stored first, since add and commit build their parts from it.
    format = f;
    file.setFileName(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The header goes in at once, so an export with no favourites is still a complete document.
    return write(header(format));
}

bool ExportFile::add(const QString& nome, const QString& significado)
{
    return write(favorite(format, nome, significado));
}

bool ExportFile::commit()
{
    // If the footer cannot be written, commit is never reached.
    return write(footer(format)) && file.commit();
}

void ExportFile::cancel()
{
    if (!file.isOpen()) return; // a failed commit has already removed it
    file.cancelWriting();
    file.commit(); // with writing cancelled this only removes the temporary file
}

bool ExportFile::write(const QByteArray& bytes)
{
    // A short write counts as a failure.
    return file.write(bytes) == bytes.size();
}

} // namespace favoritesexport
