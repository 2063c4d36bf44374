// The LIKE rule the search index matches with, against SQLite's own LIKE on
// the same texts: wildcards, ASCII case, bytes beyond ASCII (valid or not)
// and NUL, where both stop reading.

#include "data/database.h"
#include "lookup/sqlitelike.h"

#include <QRandomGenerator>
#include <QTest>
#include <sqlite3.h>

// The test object owns one in-memory Database for the whole run: initTestCase opens it before any
// other slot runs, and every LIKE query here is prepared on its handle.
class TestSqliteLike : public QObject
{
    Q_OBJECT
    Database db;

    // SQLite's answer to `text LIKE pattern`, both bound as texts byte for byte.
    bool sqliteLike(Statement& st, const QByteArray& text, const QByteArray& pattern)
    {
        // One prepared statement serves many pairs, so it is reset before each new bind. A failed
        // bind or a step without a row aborts the run through qFatal, so it cannot be read as a
        // plain non-match.
        st.reset();
        if (!st.bind({text, pattern}) || st.step() != SQLITE_ROW) qFatal("LIKE did not run");
        // SQLite's LIKE yields the integer 1 or 0, so only 1 counts as a match.
        return st.integer(0) == 1;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(db.openMemory()); }

    void agreesWithSqlite_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("matches");
        // Each row is named, then gives pattern, text and the answer both sides must give; the
        // lambda keeps the column order fixed.
        auto row = [](const char* name, QByteArray pattern, QByteArray text, bool matches) {
            QTest::newRow(name) << pattern << text << matches;
        };
        // Wildcards.
        row("empty, empty", "", "", true);
        // An empty pattern matches only an empty text; a lone % matches any text, the empty one
        // included.
        row("empty, text", "", "a", false);
        row("% alone, empty", "%", "", true);
        row("% alone, text", "%", "viga", true);
        row("%% alone", "%%", "viga", true);
        row("prefix", "vi%", "viga", true);
        row("prefix, longer", "vigas%", "viga", false);
        row("suffix", "%ga", "viga", true);
        row("suffix, not at the end", "%ig", "viga", false);
        row("inside", "%ig%", "viga", true);
        row("two runs", "v%g%", "viga", true);
        row("runs out of order", "%g%i", "viga", false);
        row("_ one character", "v_ga", "viga", true);
        row("_ not zero characters", "v_ga", "vga", false);
        row("_ alone, empty", "_", "", false);
        // `_` needs exactly one character, so `%_` fails on an empty text but matches any text of
        // one or more characters.
        row("%_, empty", "%_", "", false);
        row("%_%, one character", "%_%", "x", true);
        row("% then _ at the end", "%_", "ab", true);
        row("whole, shorter text", "viga", "vig", false);
        row("whole, longer text", "viga", "vigas", false);
        // A blank and a single quote are plain literal characters to LIKE.
        row("blank and quote", "caixa d'%", "caixa d'água", true);
        // ASCII letters fold, others do not.
        row("capitals in text", "viga", "VIGA", true);
        row("capitals in pattern", "VI%", "viga", true);
        row("capitals after %", "%GA", "viga", true);
        // Only the ASCII letters A to Z fold. These two-byte sequences differ in their second byte
        // and stay different.
        row("ç is not Ç", "\xc3\xa7", "\xc3\x87", false);
        row("%ç% is not Ç", "%\xc3\xa7%",
            "a\xc3\x87"
            "b",
            false);
        row("%ç% finds ç", "%\xc3\xa7%",
            "a\xc3\xa7"
            "b",
            true);
        row("ß is not SS", "\xc3\x9f", "SS", false);
        row("K is not the Kelvin sign", "k", "\xe2\x84\xaa", false);
        // A character beyond ASCII is one character, whatever its length.
        row("_ takes ç", "_", "\xc3\xa7", true);
        row("__ is not ç", "__", "\xc3\xa7", false);
        row("_ takes €", "_", "\xe2\x82\xac", true);
        row("_ takes an emoji", "_", "\xf0\x9f\x98\x80", true);
        row("_ after a run of %", "%_", "\xf0\x9f\x98\x80", true);
        row("prefix with accent", "bet\xc3\xa3%", "bet\xc3\xa3o", true);
        // Bytes that are not valid UTF-8, as a file may hold them.
        row("lone continuation byte is a character", "_", "\x80", true);
        // A lead byte followed by continuation bytes reads as one character, even with more
        // continuations than it needs. So `_` takes all three bytes here and `__` finds nothing
        // for its second `_`.
        row("lead byte takes its continuations", "_", "\xc3\xa7\xa7", true);
        row("lead byte takes its continuations, __", "__", "\xc3\xa7\xa7", false);
        row("lead byte without continuation", "_", "\xc3", true);
        row("byte FF", "\xff", "\xff", true);
        // The rows name the invalid sequences that both sides read as U+FFFD, so a pattern holding
        // U+FFFD matches them.
        row("overlong NUL reads as U+FFFD", "\xef\xbf\xbd", "\xc0\x80", true);
        row("surrogate reads as U+FFFD", "\xef\xbf\xbd", "\xed\xa0\x80", true);
        row("U+FFFE reads as U+FFFD", "%\xef\xbf\xbd", "a\xef\xbf\xbe", true);
        // Both texts end at their first NUL.
        row("NUL ends the text", "ab", QByteArray("ab\0cd", 5), true);
        row("NUL ends the text, % after", "ab%", QByteArray("ab\0cd", 5), true);
        row("NUL hides the rest of the text", "%cd", QByteArray("ab\0cd", 5), false);
        // The pattern also stops at its first NUL. "ab\0%" acts as "ab", so it no longer matches
        // "abc".
        row("NUL ends the pattern", QByteArray("ab\0x", 4), "ab", true);
        row("NUL ends the pattern, text longer", QByteArray("ab\0%", 4), "abc", false);
        // A NUL first makes the text empty, so `%` matches and `_` has no character to take.
        row("NUL first in the text", "%", QByteArray("\0a", 2), true);
        row("NUL first in the text, _", "_", QByteArray("\0a", 2), false);
    }

    void agreesWithSqlite()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, text);
        QFETCH(bool, matches);
        // The statement is prepared for each data row. ?1 is the text and ?2 the pattern, in the
        // same order as the bind in sqliteLike.
        Statement st(db.handle(), QStringLiteral("SELECT ?1 LIKE ?2"));
        QVERIFY(st.isValid());
        // Both sides are compared with the fixed answer, not only with each other. A row therefore
        // also pins what SQLite itself does.
        QCOMPARE(sqliteLike(st, text, pattern), matches);
        // match takes the pattern first and the text second, as C strings. constData stops at the
        // first NUL, so match sees the same cut the NUL rows expect from SQLite.
        QCOMPARE(sqlitelike::match(pattern.constData(), text.constData()), matches);
    }

    void foldAscii_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("folded");
        // These rows cover the two ends of A to Z, the bytes just outside it ('@' before 'A', '['
        // after 'Z'), a wildcard, and bytes of 0x80 and above, which must come back unchanged.
        QTest::newRow("A") << int('A') << int('a');
        QTest::newRow("Z") << int('Z') << int('z');
        QTest::newRow("a") << int('a') << int('a');
        QTest::newRow("@ before A") << int('@') << int('@');
        QTest::newRow("[ after Z") << int('[') << int('[');
        QTest::newRow("%") << int('%') << int('%');
        QTest::newRow("lead of Ç") << 0xC3 << 0xC3;
        QTest::newRow("continuation of Ç") << 0x87 << 0x87;
    }

    void foldAscii()
    {
        QFETCH(int, byte);
        QFETCH(int, folded);
        // The int column goes back to an unsigned char, the type foldAscii takes; bytes such as
        // 0xC3 then stay positive.
        QCOMPARE(int(sqlitelike::foldAscii(static_cast<unsigned char>(byte))), folded);
    }

    // Many random texts and patterns over an alphabet of awkward pieces.
    void randomTextsAgree()
    {
        // Each piece is joined as a whole, but neighbours can still form new sequences across
        // piece borders, for example a lone lead byte followed by a continuation byte. That tests
        // how invalid and valid bytes meet.
        const QList<QByteArray> alphabet = {"a",
                                            "A",
                                            "b",
                                            "Z",
                                            "z",
                                            "%",
                                            "_",
                                            "'",
                                            " ",
                                            "\xc3\xa7",
                                            "\xc3\x87",
                                            "\xc3\xa1",
                                            "\xe2\x82\xac",
                                            "\xf0\x9f\x98\x80",
                                            "\xef\xbf\xbd",
                                            "\xef\xbf\xbe",
                                            "\xed\xa0\x80",
                                            "\xc0\x80",
                                            "\x80",
                                            "\xc3",
                                            "\xff",
                                            "\xfe\x80\x80"};
        // The fixed seed makes every run draw the same 40000 pairs, so a failure repeats exactly.
        QRandomGenerator rng(99);
        auto randomText = [&](int max) {
            QByteArray t;
            // bounded(max + 1) gives 0 to max pieces, so empty texts and patterns occur: up to 8
            // pieces for a text and 5 for a pattern.
            const int n = int(rng.bounded(max + 1));
            for (int i = 0; i < n; ++i)
                t += alphabet.at(int(rng.bounded(int(alphabet.size()))));
            return t;
        };
        Statement st(db.handle(), QStringLiteral("SELECT ?1 LIKE ?2"));
        QVERIFY(st.isValid());
        int matches = 0;
        for (int i = 0; i < 40000; ++i) {
            const QByteArray text = randomText(8);
            QByteArray pattern = randomText(5);
            // text.left cuts at a byte, not a piece, so it may split a multi-byte piece and leave
            // a lone lead byte before the `%`.
            if (i % 3 == 0) // derive patterns from the text so many of them match
                pattern = text.left(int(rng.bounded(text.size() + 1))) + "%";
            const bool expected = sqliteLike(st, text, pattern);
            // The bool adds 0 or 1, counting SQLite's matches.
            matches += expected;
            // Both values are printed as spaced hex, because they may hold invalid UTF-8,
            // wildcards or quotes that would not print readably.
            if (sqlitelike::match(pattern.constData(), text.constData()) != expected)
                QFAIL(qPrintable(QStringLiteral("'%1' LIKE '%2' should be %3")
                                     .arg(QString::fromLatin1(text.toHex(' ')),
                                          QString::fromLatin1(pattern.toHex(' ')))
                                     .arg(expected)));
        }
        // Random patterns seldom match. The count proves enough matching cases were compared, at
        // least a tenth of the 40000, so agreement is not just on non-matches.
        QVERIFY(matches > 4000);
    }
};

// A GUI-less main is enough, because these tests create no widgets.
QTEST_GUILESS_MAIN(TestSqliteLike)
#include "test_sqlitelike.moc"
