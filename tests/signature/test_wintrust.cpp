// The Windows signature check. With a scripted system: the calls it makes of
// WinVerifyTrust, the verdicts of its statuses, the publisher comparison.
// With the system itself: what holds on Windows and under wine alike (wine's
// WinVerifyTrust accepts any chain, so no verdict on a signed file is its).
#include "signature/winverify.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <softpub.h>

Q_DECLARE_METATYPE(SignatureVerdict)

char* toString(SignatureVerdict verdict)
{
    static const char* const names[] = {
        "Valid",          "Unsigned",       "Malformed",  "DigestMismatch",
        "BadSignature",   "WeakAlgorithm",  "Untrusted",  "Expired",
        "NotCodeSigning", "WrongPublisher", "Unreadable",
    };
    return qstrdup(names[int(verdict)]);
}

namespace {

using signature::wintrust::System;

QString fixture(const char* name)
{
    return QStringLiteral(FIXTURES "/") + QLatin1String(name);
}

// What the scripted system answers, and what it was asked, one line a call.
struct Script
{
    LONG status = ERROR_SUCCESS;
    QString signer;
    bool strong = true;
    QStringList calls;
};
Script script;

// The state handle the scripted system gives out.
HANDLE const scriptedState = reinterpret_cast<HANDLE>(quintptr(0x5eed));

LONG WINAPI scriptedVerify(HWND window, GUID* action, LPVOID data)
{
    const GUID verifyV2 = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    auto* trust = static_cast<WINTRUST_DATA*>(data);
    const bool sound = window == INVALID_HANDLE_VALUE && action && *action == verifyV2 &&
                       trust->cbStruct == sizeof(WINTRUST_DATA) &&
                       trust->dwUIChoice == WTD_UI_NONE &&
                       trust->dwUnionChoice == WTD_CHOICE_FILE && trust->pFile &&
                       trust->pFile->cbStruct == sizeof(WINTRUST_FILE_INFO);
    if (!sound) {
        script.calls.append(QStringLiteral("unexpected call"));
        return E_INVALIDARG;
    }
    const QString file = QString::fromWCharArray(trust->pFile->pcwszFilePath);
    switch (trust->dwStateAction) {
    case WTD_STATEACTION_VERIFY:
        script.calls.append(QStringLiteral("verify ") + file);
        trust->hWVTStateData = scriptedState;
        return script.status;
    case WTD_STATEACTION_CLOSE:
        script.calls.append(trust->hWVTStateData == scriptedState ? QStringLiteral("close")
                                                                  : QStringLiteral("close other"));
        trust->hWVTStateData = nullptr;
        return ERROR_SUCCESS;
    default:
        script.calls.append(QStringLiteral("state action %1").arg(trust->dwStateAction));
        return E_INVALIDARG;
    }
}

QString scriptedSigner(HANDLE state)
{
    script.calls.append(state == scriptedState ? QStringLiteral("signer")
                                               : QStringLiteral("signer of another state"));
    return script.signer;
}

bool scriptedStrength(HANDLE state)
{
    script.calls.append(state == scriptedState ? QStringLiteral("strength")
                                               : QStringLiteral("strength of another state"));
    return script.strong;
}

const System scripted{scriptedVerify, scriptedSigner, scriptedStrength};

} // namespace

class TestWinTrust : public QObject
{
    Q_OBJECT

    QTemporaryDir scratch;

    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = scratch.filePath(QLatin1String(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void init() { script = {}; }

    // Verify, read the signer from that verification (and, once the system
    // accepts, the strength of its algorithms), close it: whatever the system
    // said, and the file named with Windows' separators.
    void callSequence_data()
    {
        QTest::addColumn<long>("status");
        QTest::addColumn<bool>("strengthAsked");
        QTest::newRow("accepted") << long(ERROR_SUCCESS) << true;
        QTest::newRow("digest mismatch") << long(TRUST_E_BAD_DIGEST) << false;
        QTest::newRow("unsigned") << long(TRUST_E_NOSIGNATURE) << false;
    }

    void callSequence()
    {
        QFETCH(long, status);
        QFETCH(bool, strengthAsked);
        script.status = status;
        script.signer = QStringLiteral("Obravix");
        const QString file = writeFile("instalador.exe", "MZ");
        signature::wintrust::verify(file, QStringLiteral("Obravix"), scripted);
        QStringList expected{QStringLiteral("verify ") + QDir::toNativeSeparators(file),
                             QStringLiteral("signer")};
        if (strengthAsked) expected.append(QStringLiteral("strength"));
        expected.append(QStringLiteral("close"));
        QCOMPARE(script.calls, expected);
    }

    void unreadableFileIsNotHandedToTheSystem()
    {
        const SignatureResult result = signature::wintrust::verify(
            scratch.filePath(QStringLiteral("nenhum.exe")), QStringLiteral("Obravix"), scripted);
        QCOMPARE(result.verdict, SignatureVerdict::Unreadable);
        QVERIFY(script.calls.isEmpty());
    }

    // The system's status decides; a file it accepts is still refused unless
    // its signer is the publisher, compared exactly. The signer is reported
    // for a refused file too.
    void verdicts_data()
    {
        QTest::addColumn<long>("status");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<bool>("strong");
        QTest::addColumn<SignatureVerdict>("verdict");

        using V = SignatureVerdict;
        const QString obravix = QStringLiteral("Obravix");
        const auto row = [](const char* name, LONG status, const QString& signer,
                            const QString& publisher, V verdict, bool strong = true) {
            QTest::newRow(name) << long(status) << signer << publisher << strong << verdict;
        };
        row("valid", ERROR_SUCCESS, obravix, obravix, V::Valid);
        row("another signer", ERROR_SUCCESS, QStringLiteral("Outro Editor"), obravix,
            V::WrongPublisher);
        row("publisher in other case", ERROR_SUCCESS, obravix, QStringLiteral("obravix"),
            V::WrongPublisher);
        row("publisher a prefix", ERROR_SUCCESS, QStringLiteral("Obravix Ltda"), obravix,
            V::WrongPublisher);
        row("no publisher", ERROR_SUCCESS, obravix, {}, V::WrongPublisher);
        row("no signer", ERROR_SUCCESS, {}, obravix, V::WrongPublisher);
        // Windows still accepts MD5 and SHA-1 digests; the check does not.
        row("weak digests", ERROR_SUCCESS, obravix, obravix, V::WeakAlgorithm, false);
        row("weak digests, another signer", ERROR_SUCCESS, QStringLiteral("Outro Editor"), obravix,
            V::WeakAlgorithm, false);
        row("unsigned", TRUST_E_NOSIGNATURE, {}, obravix, V::Unsigned);
        row("not a program", TRUST_E_SUBJECT_FORM_UNKNOWN, {}, obravix, V::Malformed);
        row("changed after signing", TRUST_E_BAD_DIGEST, obravix, obravix, V::DigestMismatch);
        row("untrusted root", CERT_E_UNTRUSTEDROOT, obravix, obravix, V::Untrusted);
        row("untrusted, another signer", CERT_E_UNTRUSTEDROOT, QStringLiteral("Outro Editor"),
            obravix, V::Untrusted);
        row("expired", CERT_E_EXPIRED, obravix, obravix, V::Expired);
        row("revoked", CERT_E_REVOKED, obravix, obravix, V::Untrusted);
        row("distrusted", TRUST_E_EXPLICIT_DISTRUST, obravix, obravix, V::Untrusted);
        row("not for code", CERT_E_WRONG_USAGE, obravix, obravix, V::NotCodeSigning);
        row("bad signature", TRUST_E_BAD_DIGEST + 1, obravix, obravix, V::BadSignature);
        row("file error", CRYPT_E_FILE_ERROR, {}, obravix, V::Unreadable);
    }

    void verdicts()
    {
        QFETCH(long, status);
        QFETCH(QString, signer);
        QFETCH(QString, publisher);
        QFETCH(bool, strong);
        QFETCH(SignatureVerdict, verdict);
        script.status = status;
        script.signer = signer;
        script.strong = strong;
        const SignatureResult result =
            signature::wintrust::verify(writeFile("instalador.exe", "MZ"), publisher, scripted);
        QCOMPARE(result.verdict, verdict);
        QCOMPARE(result.signer, signer);
        QVERIFY(!result.message.isEmpty());
    }

    // The system itself, on files whose verdict does not depend on whose
    // roots are trusted.
    void systemRefuses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<SignatureVerdict>("verdict");
        using V = SignatureVerdict;
        QTest::newRow("unsigned program") << fixture("unsigned.exe") << V::Unsigned;
        QTest::newRow("missing") << fixture("nenhum.exe") << V::Unreadable;
        QTest::newRow("changed after signing") << fixture("tampered-code.exe") << V::DigestMismatch;
        QTest::newRow("text") << writeFile("texto.exe", "Isto não é um programa.\n")
                              << V::Malformed;
    }

    void systemRefuses()
    {
        QFETCH(QString, file);
        QFETCH(SignatureVerdict, verdict);
        const SignatureResult result = verifyInstallerSignature(file, QStringLiteral("Obravix"));
        QCOMPARE(result.verdict, verdict);
    }

    // The strength read from the system's own parse of a real signature: files
    // signed alike but for their digests. Where the system accepts the test
    // authority (wine), SHA-256 and up pass and SHA-1 and MD5 are refused as
    // weak; a real Windows refuses all of them as untrusted.
    void systemJudgesTheDigests_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<SignatureVerdict>("acceptedAs");
        using V = SignatureVerdict;
        QTest::newRow("SHA-256") << fixture("good.exe") << V::Valid;
        QTest::newRow("SHA-512") << fixture("good-sha512.exe") << V::Valid;
        QTest::newRow("SHA-1") << fixture("sha1.exe") << V::WeakAlgorithm;
        QTest::newRow("MD5") << fixture("md5.exe") << V::WeakAlgorithm;
    }

    void systemJudgesTheDigests()
    {
        QFETCH(QString, file);
        QFETCH(SignatureVerdict, acceptedAs);
        const SignatureResult result = verifyInstallerSignature(file, QStringLiteral("Obravix"));
        QVERIFY2(result.verdict == acceptedAs || result.verdict == SignatureVerdict::Untrusted,
                 qPrintable(result.message));
    }

    // The signer as the system reads it from a real signature. The test
    // authority is not among Windows' roots, so Windows refuses the files as
    // untrusted; wine accepts them. Either way the publisher decides no more
    // than the system allows.
    void systemReadsTheSigner_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<SignatureVerdict>("acceptedAs");
        QTest::newRow("the publisher's")
            << fixture("good.exe") << QStringLiteral("Obravix") << SignatureVerdict::Valid;
        QTest::newRow("another's")
            << fixture("wrong-publisher.exe") << QStringLiteral("Outro Editor")
            << SignatureVerdict::WrongPublisher;
    }

    void systemReadsTheSigner()
    {
        QFETCH(QString, file);
        QFETCH(QString, signer);
        QFETCH(SignatureVerdict, acceptedAs);
        const SignatureResult result = verifyInstallerSignature(file, QStringLiteral("Obravix"));
        QCOMPARE(result.signer, signer);
        QVERIFY2(result.verdict == acceptedAs || result.verdict == SignatureVerdict::Untrusted,
                 qPrintable(result.message));
    }
};

QTEST_GUILESS_MAIN(TestWinTrust)
#include "test_wintrust.moc"
