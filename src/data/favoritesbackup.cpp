/*
 * Writes and reads the favourites backup, one fixed-form statement per favourite. Reader pulls the
 * device in chunks into a buffer, with pos marking the first unread byte. next() skips blank lines
 * and tries statement() at pos, which matches the literal prefix, separators and suffix around
 * three value() calls. A line that does not match is counted and skipped. Consumed bytes are
 * dropped only in hasNext(), once more than one chunk lies behind pos.
 */
#include "favoritesbackup.h"

#include "sqlite/utf8text.h"

#include <QBuffer>

namespace favoritesbackup {

namespace {

const QByteArray prefix = QByteArrayLiteral("INSERT OR IGNORE INTO favoritos VALUES (\"");
const QByteArray separator = QByteArrayLiteral("\", \"");
const QByteArray suffix = QByteArrayLiteral("\");");
const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr qsizetype chunk = 64 * 1024;

QByteArray quoted(const QString& value)
{
    QByteArray v = value.toUtf8();
    // Example: a"b is written as a""b, which value() reads back as a"b.
    v.replace('"', QByteArrayLiteral("\"\""));
    return v;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

QByteArray line(const Favorite& f)
{
    return prefix + quoted(f.nome) + separator + quoted(f.slug) + separator +
           quoted(f.significado) + suffix + QByteArrayLiteral("\r\n");
}

Reader::Reader(QIODevice* device) : device(device)
{
    // A UTF-8 byte order mark at the very start is the file's, not a value's.
    if (fill(3) && buffer.startsWith(byteOrderMark)) pos = 3;
}

bool Reader::fill(qsizetype need)
{
    while (buffer.size() - pos < need && !eof) {
        const QByteArray more = device->read(chunk);
        if (more.isEmpty()) {
            eof = true;
            // An empty read before the end is a read error.
            if (!device->atEnd()) ok = false;
        }
        buffer.append(more);
    }
    return buffer.size() - pos >= need;
}

bool Reader::hasNext()
{
    // What is behind pos is done with. Dropped only here: a statement being read
    // holds indices into the buffer that a shift would invalidate.
    if (pos > chunk) {
        buffer.remove(0, pos);
        pos = 0;
    }
    return has(pos);
}

bool Reader::value(qsizetype* i, QString* out)
{
    QByteArray v;
    // The scan stops maxStatement bytes past pos, so an unclosed quote fails the statement instead
    // of pulling the rest of the file into the buffer.
    for (qsizetype at_ = *i; at_ - pos < maxStatement && has(at_); ++at_) {
        const char c = buffer[at_];
        if (c == '"') {
            // A doubled quote adds one quote and skips its partner; a single quote ends the value
            // with *i left on it, because separator and suffix both begin with that quote.
            if (has(at_ + 1) && buffer[at_ + 1] == '"') {
                v.append('"');
                ++at_;
                continue;
            }
            *out = utf8Text(v);
            *i = at_;
            return true;
        }
        v.append(c);
    }
    return false;
}

bool Reader::statement(Favorite* f, qsizetype* end)
{
    qsizetype i = pos;
    const auto expect = [&](const QByteArray& text) {
        if (!fill(i - pos + text.size()) ||
            QByteArrayView(buffer).sliced(i, text.size()) != QByteArrayView(text))
            return false;
        i += text.size();
        return true;
    };
    if (!(expect(prefix) && value(&i, &f->nome) && expect(separator) && value(&i, &f->slug) &&
          expect(separator) && value(&i, &f->significado) && expect(suffix)))
        return false;
    // Only blanks may follow a statement on its line.
    while (has(i) && isBlank(buffer[i]))
        ++i;
    if (!has(i)) {
        *end = i;
        return true;
    }
    if (buffer[i] == '\n') {
        *end = i + 1;
        return true;
    }
    if (buffer[i] == '\r') {
        *end = has(i + 1) && buffer[i + 1] == '\n' ? i + 2 : i + 1;
        return true;
    }
    return false;
}

void Reader::skipLine()
{
    while (hasNext()) {
        const char c = buffer[pos++];
        if (c == '\n') return;
        if (c == '\r') {
            if (has(pos) && buffer[pos] == '\n') ++pos;
            return;
        }
    }
}

bool Reader::next(Favorite* favorite)
{
    for (;;) {
        // Blank lines between statements are no statements.
        while (hasNext() && (isBlank(buffer[pos]) || buffer[pos] == '\r' || buffer[pos] == '\n'))
            ++pos;
        if (!hasNext()) return false;
        qsizetype end = 0;
        Favorite f;
        if (statement(&f, &end)) {
            // pos moves past the statement and its line end only on success; on failure it still
            // marks the line start for skipLine().
            pos = end;
            *favorite = std::move(f);
            return true;
        }
        ++skippedCount;
        skipLine();
    }
}

Parsed parse(const QByteArray& file)
{
    // QBuffer takes a non-const array, hence the copy.
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Reader reader(&buffer);
    Parsed out;
    Favorite f;
    while (reader.next(&f))
        out.favorites.append(f);
    out.skipped = reader.skipped();
    return out;
}

} // namespace favoritesbackup
