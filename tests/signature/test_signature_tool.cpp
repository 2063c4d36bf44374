/*
 * Runs the verification tool (VERIFY_TOOL) as a separate process on fixture files and, for each
 * data row, checks its exit code and the shape of its output. Exit 0 means accepted, 1 refused and
 * 2 a usage error. Rows whose verdict depends on trusting the test authority given with --ca are
 * built only off Windows.
 */
#include <QProcess>
#include <QTest>

namespace {

QString fixture(const char* name)
{
    // FIXTURES must expand to a string literal, since QStringLiteral needs the whole concatenation
    // known at compile time.
    return QStringLiteral(FIXTURES "/") + QLatin1String(name);
}

} // namespace

class TestSignatureTool : public QObject
{
    Q_OBJECT

private slots:
    void exitCodes_data();
    void exitCodes();
};

void TestSignatureTool::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    const QString ca = fixture("test-ca.pem");
    const QString good = fixture("good.exe");
#ifndef Q_OS_WIN
    // Windows judges with its own roots and ignores --ca: the test authority is
    // not among them (and wine's check trusts any), so these verdicts are not
    // the same there.
    QTest::newRow("valid") << QStringList{QStringLiteral("--ca"), ca, good} << 0;
    // Naming the other signer with --publisher accepts the same file that the "another publisher
    // by default" row refuses.
    QTest::newRow("publisher given")
        << QStringList{QStringLiteral("--publisher"), QStringLiteral("Outro Editor"),
                       QStringLiteral("--ca"), ca, fixture("wrong-publisher.exe")}
        << 0;
    // Without --ca the test authority is not trusted, so even good.exe is refused.
    QTest::newRow("untrusted") << QStringList{good} << 1;
    const QString pastCa = fixture("past-ca.pem");
    QTest::newRow("expired, stamped in time")
        << QStringList{QStringLiteral("--ca"), pastCa, fixture("expired-stamped.exe")} << 0;
    QTest::newRow("expired, not stamped")
        << QStringList{QStringLiteral("--ca"), pastCa, fixture("expired.exe")} << 1;
#endif
    QTest::newRow("another publisher by default")
        << QStringList{QStringLiteral("--ca"), ca, fixture("wrong-publisher.exe")} << 1;
    QTest::newRow("another publisher given")
        << QStringList{QStringLiteral("--publisher"), QStringLiteral("Outro"),
                       QStringLiteral("--ca"), ca, good}
        << 1;
    QTest::newRow("weak digest") << QStringList{QStringLiteral("--ca"), ca, fixture("sha1.exe")}
                                 << 1;
    QTest::newRow("unsigned") << QStringList{QStringLiteral("--ca"), ca, fixture("unsigned.exe")}
                              << 1;
    QTest::newRow("missing file") << QStringList{fixture("none.exe")} << 1;
    QTest::newRow("no file") << QStringList{} << 2;
    QTest::newRow("two files") << QStringList{good, good} << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus"), good} << 2;
    // --ca as the last argument has no value, so this is a usage error rather than an attempt to
    // read a file.
    QTest::newRow("option without value") << QStringList{QStringLiteral("--ca")} << 2;
}

void TestSignatureTool::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    QProcess tool;
    tool.start(QStringLiteral(VERIFY_TOOL), arguments);
    // -1 waits with no timeout, so a hung tool stalls the run instead of failing this row.
    QVERIFY(tool.waitForFinished(-1));
    // A crash ends the process abnormally, and its exit code would then mean nothing.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);

    // A verdict is one line on the standard output; a usage error says nothing there.
    const QByteArray output = tool.readAllStandardOutput();
    if (exitCode == 2) {
        QVERIFY(output.isEmpty());
        QVERIFY(!tool.readAllStandardError().isEmpty());
    } else {
        QVERIFY(output.endsWith('\n'));
        // Exactly one newline, at the end, with at least one character before it, gives a single
        // non-empty verdict line.
        QCOMPARE(output.count('\n'), 1);
        QVERIFY(output.size() > 1);
    }
}

QTEST_GUILESS_MAIN(TestSignatureTool)
#include "test_signature_tool.moc"
