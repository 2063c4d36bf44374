/*
 * Tests the favourites export at two levels: the export functions and the ExportFile writer called
 * directly, and the whole program window driven through a scripted platform that answers save
 * dialogs and questions. The direct tests compare each format byte for byte with expectedBytes,
 * check the RTF and HTML escaping rules, and read written files back through a small RTF reader,
 * Qt's HTML reader and a headless LibreOffice conversion. ExportFile is used as open, one add per
 * favourite, then commit or cancel, and the tests check that the destination changes only on
 * commit. The window tests launch a sample program, script the dialog choice and the answer, click
 * the export button and inspect the recorded events, the files, the entry list and the scanning
 * flag.
 */
#include "export/favoritesexport.h"
#include "mainwindow/favoritespanel.h"
#include "platform/scriptedplatform.h"
#include "support/fixture.h"
#include "support/program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <cctype>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using favoritesexport::Format;

// Registers the enum with Qt's meta-type system so addColumn and QFETCH can carry it as a
// data-driven column.
Q_DECLARE_METATYPE(favoritesexport::Format)

namespace {

// A term and its definition in the order ExportFile::add takes them; write feeds a list of these
// to the writer.
struct Fav
{
    QString nome, significado;
};

const QList<Fav> twoFavorites = {
    {QStringLiteral("Caixa d'água"), QStringLiteral("Reservatório que guarda a água.")},
    {QStringLiteral("Viga"), QStringLiteral("Peça estrutural.")},
};

// The same two favourites in each format, byte for byte.
QByteArray expectedBytes(Format format)
{
    switch (format) {
    // Text: term line, definition line, then a line holding a single space, each ended by CR LF
    // and encoded as UTF-8.
    case Format::Text:
        return QStringLiteral("Caixa d'água\r\nReservatório que guarda a água.\r\n \r\n"
                              "Viga\r\nPeça estrutural.\r\n \r\n")
            .toUtf8();
    case Format::Rtf:
        return QByteArrayLiteral(
            "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times New Roman;}}\r\n"
            "\\f0\\fs24\\b Caixa d'\\u225?gua\\line\r\n"
            "\\f0\\fs24\\b0 Reservat\\u243?rio que guarda a \\u225?gua.\\line\\line\r\n"
            "\\f0\\fs24\\b Viga\\line\r\n"
            "\\f0\\fs24\\b0 Pe\\u231?a estrutural.\\line\\line\r\n"
            "}\r\n");
    // HTML: a fixed head with a UTF-8 charset and a title, then an h1 per term and a p per
    // definition; accents stay as UTF-8 letters rather than entities.
    case Format::Html:
        return QStringLiteral("<html>\r\n<head>\r\n  <meta charset=\"UTF-8\">\r\n"
                              "  <meta name=\"title\" content=\"Dicionário Obravix Desktop\">\r\n"
                              "  <title>Dicionário Obravix Desktop</title>\r\n</head>\r\n<body>\r\n"
                              "<h1>Caixa d'água</h1>\r\n<p>Reservatório que guarda a água.</p>\r\n"
                              "<h1>Viga</h1>\r\n<p>Peça estrutural.</p>\r\n"
                              "</body>\r\n</html>\r\n")
            .toUtf8();
    }
    // Reached only for a value outside the three cases; the empty result then fails any comparison
    // with a written file.
    return {};
}

// A term and a definition with everything that could break a format.
const QString trickyNome = QStringLiteral("Tijolo <maciço> & \"cerâmico\" {10\\20}");
// Together with trickyNome this holds angle brackets, an ampersand, quotes, braces, a backslash, a
// character outside the BMP (two UTF-16 units) and a CR LF, so every escape and line-break rule of
// each format is exercised.
const QString trickySignificado =
    QStringLiteral("Bloco < 5 kg & {leve} \\ fácil de assentar 🧱.\r\nSegunda linha: ação.");

// The "<missing>" marker makes a comparison with expected bytes fail with readable output instead
// of matching an empty array.
QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Drives ExportFile in its required order: open, one add per favourite, then commit; it returns
// false at the first failing step, so true means every step succeeded.
bool write(const QString& file, Format format, const QList<Fav>& favs)
{
    favoritesexport::ExportFile out;
    if (!out.open(file, format)) return false;
    for (const Fav& f : favs)
        if (!out.add(f.nome, f.significado)) return false;
    return out.commit();
}

// A small RTF reader: enough of the language to take back what the export
// writes (groups, destinations, escapes, \line, \par, \tab, \uN with one
// fall-back character) and nothing that would hide a fault in it.
QString rtfToText(const QByteArray& rtf)
{
    QString out;
    int skipDepth = -1; // inside a destination group such as the font table
    int depth = 0;
    int skipFallback = 0;
    qsizetype i = 0;
    const auto put = [&](QChar c) {
        if (skipDepth >= 0) return;
        if (skipFallback > 0) {
            --skipFallback;
            return;
        }
        out += c;
    };
    // Each pass handles one character or one whole control sequence.
    while (i < rtf.size()) {
        const char c = rtf.at(i);
        if (c == '{') {
            ++depth;
            ++i;
            // A group opening with \fonttbl or \* is a destination; skipDepth records its depth,
            // and only the outermost such group is recorded because skipDepth must still be
            // negative.
            if (skipDepth < 0 &&
                (rtf.mid(i).startsWith("\\fonttbl") || rtf.mid(i).startsWith("\\*")))
                skipDepth = depth;
        } else if (c == '}') {
            // Only the brace that closes the recorded group ends skipping; nested groups inside it
            // close at greater depth.
            if (depth == skipDepth) skipDepth = -1;
            --depth;
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i; // plain line ends mean nothing in RTF
        } else if (c == '\\') {
            ++i;
            const char n = i < rtf.size() ? rtf.at(i) : '\0';
            // A backslash before a non-letter is a control symbol and the symbol itself is output,
            // which turns \\, \{ and \} back into \, { and }.
            if (!std::isalpha(static_cast<unsigned char>(n))) {
                put(QLatin1Char(n));
                ++i;
                continue;
            }
            QByteArray word;
            while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf.at(i))))
                word += rtf.at(i++);
            QByteArray number;
            if (i < rtf.size() &&
                (rtf.at(i) == '-' || std::isdigit(static_cast<unsigned char>(rtf.at(i)))))
                number += rtf.at(i++);
            while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf.at(i))))
                number += rtf.at(i++);
            if (i < rtf.size() && rtf.at(i) == ' ')
                ++i; // the delimiter belongs to the control word
            // \line and \par both become one newline.
            if (word == "line" || word == "par") {
                put(QLatin1Char('\n'));
            } else if (word == "tab") {
                put(QLatin1Char('\t'));
            } else if (word == "u") {
                // Negative parameters are signed 16-bit code units; adding 65536 recovers them,
                // e.g. -3 gives 65533 and -10178 gives 55358, the first half of a surrogate pair.
                // Other words such as \rtf1, \b or \fs24 produce no output.
                int v = number.toInt();
                if (v < 0) v += 65536;
                put(QChar(char16_t(v)));
                skipFallback = 1;
            }
        } else {
            put(QLatin1Char(c)); // the export writes only ASCII outside \u
            ++i;
        }
    }
    return out;
}

// The two favourites above as rows of the table, stored out of slug order.
const QList<dictionary::Favorite> storedFavorites = {
    {QStringLiteral("Viga"), QStringLiteral("viga"), QStringLiteral("Peça estrutural.")},
    {QStringLiteral("Caixa d'água"), QStringLiteral("caixa-dagua"),
     QStringLiteral("Reservatório que guarda a água.")},
};

// Label and pattern pairs; their order lines up with the filter indexes used below: 0 text, 1 RTF,
// 2 HTML.
const QString exportFilter =
    QStringLiteral("Arquivo de texto|*.txt|Arquivo RTF|*.rtf|Arquivo HTML|*.html");

// The completion question text, with the full written path and a CR LF inside the message.
QString doneQuestion(const QString& file)
{
    return QStringLiteral("O arquivo ") + file +
           QStringLiteral(" foi gerado com sucesso.\r\nDeseja abri-lo agora?");
}

// Hidden entries are listed too, so a leftover hidden temporary file would show in the comparison.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

// Remembers whether the favourites were being walked when a box opened.
void watchScanning(ProgramFixture& p, QList<bool>* scanning)
{
    // The window and list pointers are captured by value; both must outlive every box the scripted
    // platform reports.
    MainWindow* window = p.window;
    // One entry per box, so the list's length counts the boxes and each value tells whether the
    // favourites panel was scanning at that moment.
    p.scripted.onBox = [window, scanning](const platform::ScriptedPlatform::Event&) {
        scanning->append(window->favoritesPanel()->isScanning());
    };
}

} // namespace

// Qt Test slots; each data-driven test is paired with a _data slot that fills its rows.
class TestExport : public QObject
{
    Q_OBJECT
    platform::ScriptedPlatform scripted;

private Q_SLOTS:
    // One row per Format value, so every case of expectedBytes is checked.
    void formatsByteForByte_data()
    {
        QTest::addColumn<Format>("format");
        QTest::newRow("text") << Format::Text;
        QTest::newRow("rtf") << Format::Rtf;
        QTest::newRow("html") << Format::Html;
    }

    // The file name has no extension, so the output format can only come from the format argument.
    void formatsByteForByte()
    {
        QFETCH(Format, format);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lista"));
        QVERIFY(write(file, format, twoFavorites));
        QCOMPARE(readFile(file), expectedBytes(format));
    }

    // Header with its font table, bold term, definition and closing brace make four CR LF-ended
    // lines for a single record.
    void oneFavouriteAsRtfIsFourLines()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("um.rtf"));
        QVERIFY(write(file, Format::Rtf, {twoFavorites.last()}));
        const QByteArray bytes = readFile(file);
        QCOMPARE(bytes.count("\r\n"), 4);
        QVERIFY(bytes.endsWith("\\line\\line\r\n}\r\n"));
    }

    // Each row maps input text to the RTF body rtfText must return; each control word is followed
    // by a space delimiter before ordinary text, as in "a\\line b".
    void rtfEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rtf");
        QTest::newRow("plain") << "Viga"
                               << "Viga";
        QTest::newRow("backslash and braces") << "a\\b{c}"
                                              << "a\\\\b\\{c\\}";
        QTest::newRow("accent") << "ação"
                                << "a\\u231?\\u227?o";
        // U+FFFD is 65533; 65533 - 65536 = -3, the signed 16-bit form RTF needs above 32767.
        QTest::newRow("upper half is negative") << QStringLiteral("\uFFFD") << "\\u-3?";
        // A character outside the BMP becomes two escapes, one per UTF-16 unit: 55358 and 56817,
        // each minus 65536.
        QTest::newRow("emoji as two surrogates") << "🧱"
                                                 << "\\u-10178?\\u-8719?";
        // CR LF together yields a single \line, while a lone LF or lone CR each yields one.
        QTest::newRow("CR LF is one line") << "a\r\nb"
                                           << "a\\line b";
        QTest::newRow("LF and CR alone") << "a\nb\rc"
                                         << "a\\line b\\line c";
        QTest::newRow("tab") << "a\tb"
                             << "a\\tab b";
        // Control characters other than tab and line ends, including DEL, are removed.
        QTest::newRow("other controls dropped") << QStringLiteral("a\u0001b\u007f") << "ab";
    }

    void rtfEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, rtf);
        QCOMPARE(favoritesexport::rtfText(text), rtf);
    }

    // Ampersand is escaped even inside text that already looks like an entity, so "&amp;" becomes
    // "&amp;amp;"; the apostrophe and accented letters pass through because the file is UTF-8.
    void htmlEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("entities") << "a<b & \"c\" > d"
                                  << "a&lt;b &amp; &quot;c&quot; &gt; d";
        QTest::newRow("apostrophe and accents stay") << "Caixa d'água"
                                                     << "Caixa d'água";
        QTest::newRow("entity text is not decoded") << "&amp;"
                                                    << "&amp;amp;";
        // Each line-break form, CR LF included, becomes exactly one <br>.
        QTest::newRow("line breaks") << "a\r\nb\nc\rd"
                                     << "a<br>b<br>c<br>d";
    }

    void htmlEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(favoritesexport::htmlText(text), html);
    }

    // Parses the written file with QTextDocument and expects exactly the term and definition
    // joined by one newline, plus the title in the document's meta information.
    void htmlReadBackByQt()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.html"));
        QVERIFY(write(file, Format::Html, {{trickyNome, trickySignificado}}));
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(readFile(file)));
        QString shown = doc.toPlainText();
        // QTextDocument reports <br> as U+2028, while the original holds CR LF; both sides are
        // brought to LF before comparing.
        shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
        // The line ends between tags are white space to any HTML reader,
        // which keeps them as one trailing space of the block.
        shown.replace(QLatin1String(" \n"), QLatin1String("\n"));
        // The last block's trailing space from the closing line end is dropped the same way.
        if (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
        QString original = trickyNome + QLatin1Char('\n') + trickySignificado;
        original.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QCOMPARE(shown, original);
        QCOMPARE(doc.metaInformation(QTextDocument::DocumentTitle),
                 QStringLiteral("Dicionário Obravix Desktop"));
    }

    // Two records read back through rtfToText: each gives term, newline, definition and two
    // newlines from \line\line.
    void rtfReadBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.rtf"));
        QVERIFY(write(file, Format::Rtf, {{trickyNome, trickySignificado}, twoFavorites.last()}));
        const QByteArray bytes = readFile(file);
        for (const char b : bytes)
            QVERIFY2(uchar(b) < 0x80, "RTF must be plain ASCII");
        QString original = trickyNome + QLatin1Char('\n') + trickySignificado +
                           QLatin1String("\n\n") + twoFavorites.last().nome + QLatin1Char('\n') +
                           twoFavorites.last().significado + QLatin1String("\n\n");
        original.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QCOMPARE(rtfToText(bytes), original);
    }

    // An independent RTF reader: headless soffice converts the file to UTF-8 text, and only the
    // presence of the term and each definition line is checked, so the converter's own spacing and
    // line layout do not matter.
    void rtfReadBackByLibreOffice()
    {
#ifdef Q_OS_WIN
        QSKIP("LibreOffice here is a Linux program, which a Windows test under wine cannot start");
#endif
        // A missing soffice fails the test rather than skipping it.
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        QVERIFY2(!office.isEmpty(), "soffice is missing: scripts/setup installs "
                                    "libreoffice-writer-nogui");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.rtf"));
        QVERIFY(write(file, Format::Rtf, {{trickyNome, trickySignificado}}));
        QProcess convert;
        // A profile of its own, so a LibreOffice the user has open does not
        // take the conversion over.
        convert.start(office,
                      {QStringLiteral("-env:UserInstallation=") +
                           QUrl::fromLocalFile(dir.filePath(QStringLiteral("perfil"))).toString(),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"),
                       dir.path(), file});
        // Waits up to 120000 ms; a conversion still running then fails the test.
        QVERIFY(convert.waitForFinished(120000));
        QCOMPARE(convert.exitCode(), 0);
        // The converter writes x.txt into --outdir, named after the input's base name.
        const QString text = QString::fromUtf8(readFile(dir.filePath(QStringLiteral("x.txt"))));
        QVERIFY2(text.contains(trickyNome), qPrintable(text));
        for (const QString& line : trickySignificado.split(QStringLiteral("\r\n")))
            QVERIFY2(text.contains(line), qPrintable(text));
    }

    void extensionRules_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<Format>("format");
        // A lowercase known extension decides the format over the filter: .txt with filter 2 stays
        // Text.
        QTest::newRow("txt") << "/a/lista.txt" << 2 << "/a/lista.txt" << Format::Text;
        QTest::newRow("rtf") << "/a/lista.rtf" << 0 << "/a/lista.rtf" << Format::Rtf;
        QTest::newRow("html") << "/a/lista.html" << 0 << "/a/lista.html" << Format::Html;
        // With no extension the filter index both picks the format and appends the matching
        // extension.
        QTest::newRow("none, text filter") << "/a/lista" << 0 << "/a/lista.txt" << Format::Text;
        QTest::newRow("none, rtf filter") << "/a/lista" << 1 << "/a/lista.rtf" << Format::Rtf;
        QTest::newRow("none, html filter") << "/a/lista" << 2 << "/a/lista.html" << Format::Html;
        // Extension matching is case-sensitive: .TXT is kept as typed but the format comes from
        // filter 2, HTML.
        QTest::newRow("capitals follow the filter")
            << "/a/lista.TXT" << 2 << "/a/lista.TXT" << Format::Html;
        QTest::newRow("htm follows the filter")
            << "/a/lista.htm" << 2 << "/a/lista.htm" << Format::Html;
        // An unknown extension is kept as typed and the filter decides the format.
        QTest::newRow("other extension kept")
            << "/a/lista.doc" << 1 << "/a/lista.doc" << Format::Rtf;
        // Only the last path component counts, so a dot in a folder name is not an extension, with
        // either slash kind.
        QTest::newRow("dot in a folder only")
            << "/a.b/lista" << 1 << "/a.b/lista.rtf" << Format::Rtf;
        QTest::newRow("windows folder")
            << "C:\\a.b\\lista" << 2 << "C:\\a.b\\lista.html" << Format::Html;
        // A bare trailing dot counts as no extension and is replaced, giving lista.rtf rather than
        // lista..rtf.
        QTest::newRow("trailing dot") << "/a/lista." << 1 << "/a/lista.rtf" << Format::Rtf;
        // Only the last suffix counts, so .txt.html is HTML.
        QTest::newRow("double extension")
            << "/a/lista.txt.html" << 0 << "/a/lista.txt.html" << Format::Html;
        // Index 7, past the three filters, yields HTML and .html.
        QTest::newRow("filter out of range") << "/a/lista" << 7 << "/a/lista.html" << Format::Html;
    }

    void extensionRules()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filterIndex);
        QFETCH(QString, fileName);
        QFETCH(Format, format);
        const auto t = favoritesexport::target(chosen, filterIndex);
        QCOMPARE(t.fileName, fileName);
        QCOMPARE(t.format, format);
    }

    // A regular file stands where a folder is expected, so open must fail, give an error string
    // and create nothing beside that file.
    void unwritableFolderLeavesNothing()
    {
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("arquivo"));
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        favoritesexport::ExportFile out;
        QVERIFY(!out.open(notAFolder + QStringLiteral("/lista.txt"), Format::Text));
        QVERIFY(!out.errorString().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("arquivo")});
    }

    // While an ExportFile is open the destination still holds its old bytes; after cancel and the
    // writer's destruction at the block's end it is unchanged, with no temporary left.
    void replacedOnlyWhenComplete()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lista.txt"));
        QVERIFY(write(file, Format::Text, {twoFavorites.first()}));
        const QByteArray before = readFile(file);
        {
            favoritesexport::ExportFile out;
            QVERIFY(out.open(file, Format::Text));
            QVERIFY(out.add(QStringLiteral("Meio"), QStringLiteral("caminho")));
            QCOMPARE(readFile(file), before); // still the old file while writing
            out.cancel();
        }
        QCOMPARE(readFile(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("lista.txt")});
    }

    // Through the window: "Exportar", the save dialog, the file, the question.

    void exportButton_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("written");
        QTest::addColumn<Format>("format");
        // Paths are relative to a temporary folder; written is the name the program must produce
        // from chosen and the filter index.
        QTest::newRow("txt") << "lista.txt" << 0 << "lista.txt" << Format::Text;
        QTest::newRow("rtf") << "lista.rtf" << 0 << "lista.rtf" << Format::Rtf;
        QTest::newRow("html") << "lista.html" << 0 << "lista.html" << Format::Html;
        QTest::newRow("no extension, rtf filter") << "lista" << 1 << "lista.rtf" << Format::Rtf;
        QTest::newRow("capitals, html filter") << "lista.TXT" << 2 << "lista.TXT" << Format::Html;
    }

    // Clicks the export button with one save choice scripted and the completion question answered
    // no, then expects exactly two events: the save dialog carrying the filter string and the
    // question with caption, path and confirmation icon.
    void exportButton()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filterIndex);
        QFETCH(QString, written);
        QFETCH(Format, format);
        ProgramFixture p;
        // storedFavorites lists Viga first, yet expectedBytes puts Caixa d'água first, so the file
        // does not follow storage order; caixa-dagua sorts before viga.
        QVERIFY(p.launchSample(storedFavorites));
        QTemporaryDir out;
        const QString file = out.filePath(written);
        p.scripted.saveChoices = {{out.filePath(chosen), filterIndex}};
        p.scripted.answers = {false};
        p.click("SpeedButton36");

        QCOMPARE(readFile(file), expectedBytes(format));
        QCOMPARE(filesIn(out.path()), QStringList{written}); // no temporary left behind
        const auto& events = p.scripted.events;
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].kind, platform::ScriptedPlatform::Kind::SaveDialog);
        QCOMPARE(events[0].caption, exportFilter);
        QCOMPARE(events[1].kind, platform::ScriptedPlatform::Kind::Question);
        QCOMPARE(events[1].caption, QStringLiteral("Concluído"));
        QCOMPARE(events[1].text, doneQuestion(file));
        QCOMPARE(events[1].icon, platform::Icon::Confirmation);
        // The scanning flag must be cleared once the export ends.
        QVERIFY(!p.window->favoritesPanel()->isScanning());
    }

    // Answering yes to the completion question opens the written file exactly once, and that open
    // is the last recorded event.
    void simOpensTheFile()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample(storedFavorites));
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("lista.html"));
        p.scripted.saveChoices = {{file, 0}};
        p.scripted.answers = {true};
        p.click("SpeedButton36");
        const auto opened = p.scripted.eventsOf(platform::ScriptedPlatform::Kind::ShellOpen);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].caption, file);
        QCOMPARE(p.scripted.events.last().kind, platform::ScriptedPlatform::Kind::ShellOpen);
    }

    void cancelledDialogWritesNothing()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample(storedFavorites));
        QTemporaryDir out;
        p.click("SpeedButton36"); // no choice scripted: the dialog is cancelled
        QCOMPARE(p.scripted.events.size(), 1);
        QCOMPARE(p.scripted.events[0].kind, platform::ScriptedPlatform::Kind::SaveDialog);
        QCOMPARE(filesIn(out.path()), QStringList{});
        // The installation folder still holds only its four entries, so nothing was written beside
        // the program either.
        QCOMPARE(filesIn(p.installation->path()), (QStringList{"data", "docs", "media", "update"}));
    }

    // Exporting walks the favourites; the entry list's dataset must keep its query, bound values
    // and current slug with no change or reset signal, and the favourites selection ends on row 0.
    void entryListStaysAndFirstFavouriteIsSelected()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample(
            storedFavorites +
            QList<dictionary::Favorite>{{QStringLiteral("Telha"), QStringLiteral("telha"),
                                         QStringLiteral("Peça que cobre o telhado.")}}));
        p.clickRow("DBGrid2", 2); // the entry list follows Viga
        Dataset* entries = rowsOf(p.dm, "lookup");
        auto* search = p.child<QLineEdit>("Edit1");
        search->setFocus();
        p.typeText(search, QStringLiteral("c")); // Caixa d'água and Cúpula
        QCOMPARE(p.rowsShown("DBGrid1"), (QStringList{"Caixa d'água", "Cúpula"}));
        // Selecting the second match puts the entry list in a state the export must not disturb.
        p.clickRow("DBGrid1", 1);
        QCOMPARE(p.selectedEntry(), QStringLiteral("Cúpula"));
        // Snapshot taken before the export to compare after it.
        const QString sql = entries->sql();
        const QVariantList values = entries->values();
        const QString slug = entries->fieldByName(QStringLiteral("slug"));
        int moved = 0;
        // Any data change or reset of the entries dataset during the export counts; zero is
        // required.
        connect(entries, &Dataset::dataChanged, this, [&moved] { ++moved; });
        connect(entries, &Dataset::rowsReset, this, [&moved] { ++moved; });
        QList<bool> scanning;
        watchScanning(p, &scanning);

        QTemporaryDir out;
        p.scripted.saveChoices = {{out.filePath(QStringLiteral("lista.txt")), 0}};
        p.click("SpeedButton36");

        QCOMPARE(moved, 0);
        QCOMPARE(entries->sql(), sql);
        QCOMPARE(entries->values(), values);
        QCOMPARE(entries->fieldByName(QStringLiteral("slug")), slug);
        // Row 2 was clicked earlier, yet the favourites selection is back on the first row.
        QCOMPARE(p.dm->favorites().selectedRow(), 0);
        QCOMPARE(p.child<QListView>("DBGrid2")->currentIndex().row(), 0);
        // One box was shown, the question, and the walk was still running while it was open.
        QCOMPARE(scanning, QList<bool>{true}); // walking while the question was open
        QVERIFY(!p.window->favoritesPanel()->isScanning());
    }

    // A file where a folder is expected: exactly one error message with caption, error icon and
    // text starting with the failure sentence, the path and a period; no question; the blocking
    // file keeps its bytes.
    void unwritableFolderReportsClearly()
    {
        ProgramFixture p;
        QVERIFY(p.launchSample(storedFavorites));
        QTemporaryDir out;
        const QString notAFolder = out.filePath(QStringLiteral("arquivo"));
        QFile plain(notAFolder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("conteúdo");
        plain.close();
        const QString file = notAFolder + QStringLiteral("/lista.txt");
        QList<bool> scanning;
        watchScanning(p, &scanning);
        p.scripted.saveChoices = {{file, 0}};
        p.scripted.answers = {true};
        p.click("SpeedButton36");

        const auto messages = p.scripted.eventsOf(platform::ScriptedPlatform::Kind::Message);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].caption, QStringLiteral("Erro"));
        QCOMPARE(messages[0].icon, platform::Icon::Error);
        QVERIFY2(messages[0].text.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") +
                                             file + QLatin1Char('.')),
                 qPrintable(messages[0].text));
        QVERIFY(p.scripted.eventsOf(platform::ScriptedPlatform::Kind::Question).isEmpty());
        QCOMPARE(filesIn(out.path()), QStringList{"arquivo"});
        QCOMPARE(readFile(notAFolder), QByteArray("conteúdo"));
        // The message came after the walk had already stopped.
        QCOMPARE(scanning, QList<bool>{false});
        QVERIFY(!p.window->favoritesPanel()->isScanning());
        QCOMPARE(p.dm->favorites().selectedRow(), 0);
    }

#ifdef Q_OS_UNIX
    // Each definition repeats a 17-character phrase 4000 times, 68000 characters, far beyond the
    // 16 KB limit set below, so the write fails part way.
    void failedWriteKeepsTheOldFile()
    {
        ProgramFixture p;
        const QString longText = QString(QStringLiteral("Definição longa. ")).repeated(4000);
        QVERIFY(p.launchSample({{QStringLiteral("Viga"), QStringLiteral("viga"), longText},
                                {QStringLiteral("Telha"), QStringLiteral("telha"), longText}}));
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("lista.txt"));
        QVERIFY(write(file, Format::Text, {twoFavorites.first()}));
        const QByteArray before = readFile(file);
        QList<bool> scanning;
        watchScanning(p, &scanning);
        p.scripted.saveChoices = {{file, 0}};
        p.scripted.answers = {true};

        // A disk that fills up half way: files may not grow past 16 KB.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process when the size limit is passed; ignoring it makes the
        // write call return an error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered, so the saved limits can be put back.
        small.rlim_cur = 16 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        p.click("SpeedButton36");
        // Restored before any check, since a failing QCOMPARE returns from the slot and would
        // otherwise leave the limit and handler in place.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        const auto messages = p.scripted.eventsOf(platform::ScriptedPlatform::Kind::Message);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].caption, QStringLiteral("Erro"));
        QVERIFY(p.scripted.eventsOf(platform::ScriptedPlatform::Kind::Question).isEmpty());
        QVERIFY(p.scripted.eventsOf(platform::ScriptedPlatform::Kind::ShellOpen).isEmpty());
        // The old file keeps its bytes and no temporary remains beside it.
        QCOMPARE(readFile(file), before);
        QCOMPARE(filesIn(out.path()), QStringList{"lista.txt"});
        QCOMPARE(scanning, QList<bool>{false});
        QVERIFY(!p.window->favoritesPanel()->isScanning());
        QCOMPARE(p.dm->favorites().selectedRow(), 0);
    }
#endif
};

// Creates the application object and runs every private slot; the moc include supplies the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestExport)
#include "test_export.moc"
