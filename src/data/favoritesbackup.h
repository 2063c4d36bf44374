#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// The favourites backup file written before an update and read back at the
// next start. Each favourite is one line of the form
//   INSERT OR IGNORE INTO favoritos VALUES ("nome", "slug", "significado");
// ending in CR LF, values in double quotes with inner double quotes doubled.
// The file is never run as SQL: the reader accepts exactly this form and
// hands back the values, so a tampered file cannot do anything else.
namespace favoritesbackup {

struct Favorite
{
    QString nome;
    QString slug;
    QString significado;
    bool operator==(const Favorite&) const = default;
};

QByteArray line(const Favorite& favorite);

// Reads a backup as a stream: memory stays bounded whatever the file's size.
// Lines end in CR LF, LF or CR; a value may hold line breaks of its own. A
// line of any other form is skipped and counted, as is a statement longer
// than maxStatement bytes. Invalid UTF-8 reads as U+FFFD.
class Reader
{
public:
    static constexpr qsizetype maxStatement = 16 * 1024 * 1024;

    explicit Reader(QIODevice* device);
    // The next favourite; false at the end of the file.
    bool next(Favorite* favorite);
    int skipped() const { return skippedCount; }
    // False when the device failed while it was read.
    bool readOk() const { return ok; }

private:
    bool fill(qsizetype need); // at least need bytes from pos on, unless the file ends
    bool has(qsizetype i) { return fill(i - pos + 1); }
    bool hasNext(); // has(pos), after dropping what is behind pos
    bool statement(Favorite* f, qsizetype* end);
    bool value(qsizetype* i, QString* out);
    void skipLine();

    QIODevice* device;
    QByteArray buffer;
    qsizetype pos = 0;
    bool eof = false;
    bool ok = true;
    int skippedCount = 0;
};

struct Parsed
{
    QList<Favorite> favorites;
    int skipped = 0; // statements of any other form
};

// The whole of a backup held in memory, through the same reader.
Parsed parse(const QByteArray& file);

} // namespace favoritesbackup
