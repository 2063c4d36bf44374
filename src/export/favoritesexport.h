#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// The favourites export: the three file formats and the rules that pick one
// from the name and filter the user chose. No widgets here, so every byte can
// be checked directly.
namespace favoritesexport {

enum class Format
{
    Text,
    Rtf,
    Html
};

// The save dialog's filter list, in the order of Format.
QString filter();

// The file to write and its format. A name whose extension is exactly ".txt",
// ".rtf" or ".html" keeps its format; any other name gets the format of the
// filter, plus that filter's extension when it has none. Otherwise a name such
// as "lista" or "lista.TXT" would match no format and the file would be empty.
struct Target
{
    QString fileName;
    Format format = Format::Text;
    bool operator==(const Target&) const = default;
};
Target target(const QString& chosen, int filterIndex);

// The extension of a file name: from its last "." to the end, empty when the
// part after the last folder separator has no dot.
QString extension(const QString& fileName);

// Text as RTF: "\", "{" and "}" escaped, line breaks as \line, everything
// outside ASCII as \uN? (so accents never depend on an ANSI code page).
QString rtfText(const QString& text);
// Text as HTML: & < > " as entities and line breaks as <br>, so the page
// shows exactly the text.
QString htmlText(const QString& text);

// The lines before the first favourite, for one favourite, and after the last
// one; every line ends with CR LF.
QByteArray header(Format format);
QByteArray favorite(Format format, const QString& nome, const QString& significado);
QByteArray footer(Format format);

// Writes an export under a temporary name and puts it in place only when it
// is complete, so a failure never leaves a half file under the chosen name.
class ExportFile
{
public:
    // Creates the temporary file and writes the header.
    bool open(const QString& fileName, Format format);
    bool add(const QString& nome, const QString& significado);
    // Writes the footer and renames the file into place.
    bool commit();
    // Drops the temporary file.
    void cancel();
    QString errorString() const { return file.errorString(); }

private:
    bool write(const QByteArray& bytes);

    QSaveFile file;
    Format format = Format::Text;
};

} // namespace favoritesexport
