#include "favoritesbackup.h"

namespace favoritesbackup {

namespace {

const QByteArray prefix = QByteArrayLiteral("INSERT OR IGNORE INTO favoritos VALUES (\"");
const QByteArray separator = QByteArrayLiteral("\", \"");
const QByteArray suffix = QByteArrayLiteral("\");");

QByteArray quoted(const QString& value)
{
    QByteArray v = value.toUtf8();
    v.replace('"', QByteArrayLiteral("\"\""));
    return v;
}

class Reader
{
public:
    explicit Reader(const QByteArray& data) : data(data) {}

    bool atEnd() const { return pos >= data.size(); }

    void skipBlank()
    {
        while (pos < data.size() && (data[pos] == ' ' || data[pos] == '\t' || data[pos] == '\r' ||
                                     data[pos] == '\n'))
            ++pos;
    }

    bool expect(const QByteArray& text)
    {
        if (data.mid(pos, text.size()) != text)
            return false;
        pos += text.size();
        return true;
    }

    // Reads up to the closing quote (not consumed); a doubled quote is one quote.
    bool value(QString* out)
    {
        QByteArray v;
        while (pos < data.size()) {
            const char c = data[pos];
            if (c == '"') {
                if (pos + 1 < data.size() && data[pos + 1] == '"') {
                    v.append('"');
                    pos += 2;
                    continue;
                }
                *out = QString::fromUtf8(v);
                return true;
            }
            v.append(c);
            ++pos;
        }
        return false;
    }

    // After a statement that is not ours: go on at the next line.
    void skipLine(qsizetype from)
    {
        const qsizetype nl = data.indexOf('\n', from);
        pos = nl < 0 ? data.size() : nl + 1;
    }

    qsizetype pos = 0;

private:
    const QByteArray& data;
};

} // namespace

QByteArray line(const Favorite& f)
{
    return prefix + quoted(f.nome) + separator + quoted(f.slug) + separator + quoted(f.significado) +
           suffix + QByteArrayLiteral("\r\n");
}

Parsed parse(const QByteArray& file)
{
    Parsed out;
    Reader r(file);
    // A UTF-8 byte order mark is harmless; anything else must be a statement.
    if (file.startsWith("\xEF\xBB\xBF"))
        r.pos = 3;
    for (r.skipBlank(); !r.atEnd(); r.skipBlank()) {
        const qsizetype start = r.pos;
        Favorite f;
        const bool ok = r.expect(prefix) && r.value(&f.nome) && r.expect(separator) &&
                        r.value(&f.slug) && r.expect(separator) && r.value(&f.significado) &&
                        r.expect(suffix);
        // Only blanks may follow a statement on its line.
        bool lineEnds = ok;
        if (ok) {
            while (!r.atEnd() && (file[r.pos] == ' ' || file[r.pos] == '\t' || file[r.pos] == '\r'))
                ++r.pos;
            lineEnds = r.atEnd() || file[r.pos] == '\n';
        }
        if (ok && lineEnds) {
            out.favorites.append(f);
        } else {
            ++out.skipped;
            r.skipLine(start);
        }
    }
    return out;
}

} // namespace favoritesbackup
