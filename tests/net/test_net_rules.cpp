// Rules of the web service client that need no connection: form encoding,
// the Content-Length line, the manifest and the target version.
#include "net/formencoding.h"
#include "net/manifest.h"
#include "net/uhttpdownloader.h"
#include "net/webclient.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Prepends the XML declaration, so each row needs to spell out only the root element.
QByteArray manifest(const QByteArray& root)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + root;
}

} // namespace

class TestNetRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows show that everything except letters, digits and the nine kept marks is percent-encoded
    // byte by byte with upper-case hex. A blank becomes %20 rather than "+", and underscore is
    // encoded too.
    void formEncoding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("blank") << "a b" << QByteArray("a%20b");
        QTest::newRow("underscore") << "a_b" << QByteArray("a%5Fb");
        QTest::newRow("e acute, upper-case hex") << "é" << QByteArray("%C3%A9");
        QTest::newRow("field separators") << "a&b=c" << QByteArray("a%26b%3Dc");
        QTest::newRow("plus and percent") << "1+1%" << QByteArray("1%2B1%25");
        QTest::newRow("the nine kept characters") << "!$'()*,-." << QByteArray("!$'()*,-.");
        QTest::newRow("letters and digits") << "AZaz09xyz" << QByteArray("AZaz09xyz");
        QTest::newRow("other ASCII") << "~/?:#\"<>\n" << QByteArray("%7E%2F%3F%3A%23%22%3C%3E%0A");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void formEncoding()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        // formEncode works on UTF-8 bytes, so é, which is two bytes, yields two escapes.
        QCOMPARE(formEncode(value.toUtf8()), encoded);
    }

    // Fields come out in the order given, not sorted. Names stay as they are, while each value is
    // encoded as formEncode does, so "@" becomes %40 and "_" becomes %5F.
    void formBodyKeepsFieldOrder()
    {
        const QByteArray body = formBody({{"nome", "João Silva"},
                                          {"email", "j@x.br"},
                                          {"slug", "viga_baldrame"},
                                          {"comment", "a&b=c"}});
        QCOMPARE(body, QByteArray("nome=Jo%C3%A3o%20Silva&email=j%40x.br&slug=viga%5Fbaldrame"
                                  "&comment=a%26b%3Dc"));
    }

    // The expected rules: the name is found anywhere in the line and must match case exactly, and
    // one colon is followed by a decimal value with blanks around it allowed. Anything else gives
    // -1.
    void parseContentLength_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("length");
        QTest::newRow("plain") << "Content-Length: 1234" << qint64(1234);
        QTest::newRow("no blank, trailing blanks") << "Content-Length:77   " << qint64(77);
        // 5000000000 does not fit in 32 bits, so the parse must be done in 64 bits.
        QTest::newRow("larger than 32 bits") << "Content-Length: 5000000000" << qint64(5000000000);
        QTest::newRow("anywhere in the line") << "X-Content-Length: 5" << qint64(5);
        // A second colon spoils the value instead of ending it, so the result is -1 rather than
        // 12.
        QTest::newRow("second colon") << "Content-Length: 12:34" << qint64(-1);
        QTest::newRow("other capitalisation") << "content-length: 1234" << qint64(-1);
        QTest::newRow("not a number") << "Content-Length: many" << qint64(-1);
        QTest::newRow("empty value") << "Content-Length:" << qint64(-1);
        QTest::newRow("hexadecimal") << "Content-Length: 0x10" << qint64(-1);
        QTest::newRow("other header") << "Content-Type: text/xml" << qint64(-1);
        QTest::newRow("status line") << "HTTP/1.0 200 OK" << qint64(-1);
    }
    void parseContentLength()
    {
        QFETCH(QString, line);
        QFETCH(qint64, length);
        QCOMPARE(THttpDownloader::ParseContentLength(line), length);
    }

    // The expected rules: only the versao attribute of CONFIG, then TApplication, then
    // frmPrincipal is read. Each must be a direct child, the first of its name and exactly cased,
    // in a well-formed document with no DTD. Every failure gives 0.
    void manifestVersion_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("version");
        QTest::newRow("good")
            << manifest(
                   "<CONFIG><TApplication><frmPrincipal versao=\"7\"/></TApplication></CONFIG>")
            << 7;
        // Blanks around the number and a leading plus sign are accepted.
        QTest::newRow("blanks and a sign")
            << manifest(
                   "<CONFIG><TApplication><frmPrincipal versao=\" +12 \"/></TApplication></CONFIG>")
            << 12;
        QTest::newRow("other elements and text ignored")
            << manifest("<CONFIG a=\"1\">x<Other/><TApplication><x/>t<frmPrincipal other=\"2\" "
                        "versao=\"9\"><y/></frmPrincipal></TApplication></CONFIG>")
            << 9;
        // Only the first TApplication and, within it, the first frmPrincipal count, which gives 3.
        QTest::newRow("duplicates: the first of each name")
            << manifest("<CONFIG><TApplication><frmPrincipal versao=\"3\"/>"
                        "<frmPrincipal versao=\"4\"/></TApplication>"
                        "<TApplication><frmPrincipal versao=\"5\"/></TApplication></CONFIG>")
            << 3;
        // A first TApplication without frmPrincipal gives 0. The search does not move on to later
        // TApplication elements.
        QTest::newRow("first TApplication has no frmPrincipal")
            << manifest("<CONFIG><TApplication/><TApplication><frmPrincipal versao=\"5\"/>"
                        "</TApplication></CONFIG>")
            << 0;
        QTest::newRow("not a direct child")
            << manifest("<CONFIG><TApplication><x><frmPrincipal versao=\"5\"/></x>"
                        "</TApplication></CONFIG>")
            << 0;
        QTest::newRow("missing attribute")
            << manifest("<CONFIG><TApplication><frmPrincipal/></TApplication></CONFIG>") << 0;
        QTest::newRow("not an integer")
            << manifest(
                   "<CONFIG><TApplication><frmPrincipal versao=\"7a\"/></TApplication></CONFIG>")
            << 0;
        QTest::newRow("beyond int") << manifest("<CONFIG><TApplication><frmPrincipal "
                                                "versao=\"99999999999\"/></TApplication></CONFIG>")
                                    << 0;
        QTest::newRow("names match exactly")
            << manifest(
                   "<config><TApplication><frmPrincipal versao=\"7\"/></TApplication></config>")
            << 0;
        QTest::newRow("wrong root")
            << manifest("<ROOT><TApplication><frmPrincipal versao=\"7\"/></TApplication></ROOT>")
            << 0;
        // The value is already in the text, but a document that is not complete still yields 0, so
        // the whole document must parse.
        QTest::newRow("truncated after the value")
            << manifest("<CONFIG><TApplication><frmPrincipal versao=\"7\"/></TApplication>") << 0;
        QTest::newRow("not XML") << QByteArray("versao=7") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        // Any DOCTYPE is refused, even one that declares nothing.
        QTest::newRow("DTD, even harmless")
            << manifest("<!DOCTYPE CONFIG><CONFIG><TApplication><frmPrincipal versao=\"7\"/>"
                        "</TApplication></CONFIG>")
            << 0;
        // Each entity l1 to l9 expands to ten copies of the one before it, so l9 would expand to
        // 10^9 copies of l0. An expected 0 means the document is refused, not expanded.
        QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE CONFIG [\n<!ENTITY l0 \"lol\">\n";
        for (int i = 1; i <= 9; ++i)
            laughs += QStringLiteral("<!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;"
                                     "&l%2;&l%2;\">\n")
                          .arg(i)
                          .arg(i - 1)
                          .toLatin1();
        laughs += "]>\n<CONFIG><TApplication><frmPrincipal versao=\"7\">&l9;</frmPrincipal>"
                  "</TApplication></CONFIG>";
        QTest::newRow("billion laughs") << laughs << 0;
    }
    void manifestVersion()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, version);
        QCOMPARE(readManifestVersion(xml), version);
    }

    // Checks the file size limit. The padded comment brings the first large file to exactly 64 *
    // 1024 bytes: good, plus 4, plus the filler, plus 3. The larger one yields 0 despite the same
    // content.
    void manifestFile_data()
    {
        const QByteArray good =
            manifest("<CONFIG><TApplication><frmPrincipal versao=\"8\"/></TApplication></CONFIG>");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("version");
        QTest::newRow("good") << good << true << 8;
        QTest::newRow("64 KiB with a comment")
            << good + "<!--" + QByteArray(64 * 1024 - good.size() - 7, 'x') + "-->" << true << 8;
        QTest::newRow("larger than 64 KiB")
            << good + "<!--" + QByteArray(64 * 1024, 'x') + "-->" << true << 0;
        QTest::newRow("empty file") << QByteArray() << true << 0;
        // A missing file and an empty one both give 0, like any other unreadable manifest.
        QTest::newRow("missing file") << QByteArray() << false << 0;
    }
    void manifestFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, exists);
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("update.xml"));
        if (exists) {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        QCOMPARE(readManifestVersion(fileName), version);
    }

    // Rows show one step at a time: installed plus one, capped at available. An unread manifest
    // gives 0, and the INT_MAX row checks that adding one does not overflow.
    void targetVersion_data()
    {
        QTest::addColumn<int>("installed");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("target");
        QTest::newRow("several behind: the next one") << 5 << 8 << 6;
        QTest::newRow("one behind") << 5 << 6 << 6;
        QTest::newRow("up to date") << 6 << 6 << 6;
        QTest::newRow("manifest unread") << 5 << 0 << 0;
        QTest::newRow("largest installed") << INT_MAX << INT_MAX << INT_MAX;
    }
    void targetVersion()
    {
        QFETCH(int, installed);
        QFETCH(int, available);
        QFETCH(int, target);
        QCOMPARE(updateTargetVersion(installed, available), target);
    }

    void serviceUrl_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        const QString path = QStringLiteral("/dararozuru/webservice/update.xml");
        QTest::newRow("bare host") << "www.obravix.com.br"
                                   << "http://www.obravix.com.br" + path;
        QTest::newRow("host and port") << "127.0.0.1:8080"
                                       << "http://127.0.0.1:8080" + path;
        QTest::newRow("https kept") << "https://www.obravix.com.br/"
                                    << "https://www.obravix.com.br" + path;
        QTest::newRow("http kept, any case") << "HTTP://h"
                                             << "HTTP://h" + path;
    }
    void serviceUrl()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        // The global qualifier is needed because this slot's own name hides the free function
        // serviceUrl.
        QCOMPARE(::serviceUrl(host, QStringLiteral("/dararozuru/webservice/update.xml")), url);
    }
};

QTEST_GUILESS_MAIN(TestNetRules)
#include "test_net_rules.moc"
