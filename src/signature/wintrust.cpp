// On Windows the system's own signature check decides, with its own trusted
// roots. What it promises: the verdict is WinVerifyTrust's (Authenticode with
// the roots Windows trusts, no extra authorities); the signer is the common
// name of the first signer's certificate as Windows read it, reported
// whenever Windows got that far (so a refused file still names who signed
// it); a file the system accepts is still refused when its digests are weaker
// than SHA-256, and unless that name is the publisher's, compared exactly.
#include "signature/messages.h"
#include "signature/winverify.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <iterator>
#include <string>

// clang-format off
#include <softpub.h>
#include <wincrypt.h>
#include <mssip.h>
// clang-format on

namespace signature::wintrust {

namespace {

QString systemSignerName(HANDLE state)
{
    CRYPT_PROVIDER_DATA* data = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer =
        data ? WTHelperGetProvSignerFromChain(data, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* certificate = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    if (certificate == nullptr || certificate->pCert == nullptr) return {};
    wchar_t name[256];
    const DWORD length = CertGetNameStringW(certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0,
                                            nullptr, name, DWORD(std::size(name)));
    return length > 1 ? QString::fromWCharArray(name, int(length - 1)) : QString();
}

bool isOneOf(const char* oid, std::initializer_list<const char*> oids)
{
    for (const char* each : oids)
        if (oid != nullptr && std::strcmp(oid, each) == 0) return true;
    return false;
}

// Windows still takes MD5 and SHA-1 Authenticode digests; the file digest, the
// signer's digest and a digest named by the signature algorithm must be SHA-256 and up.
bool systemSignedStrongly(HANDLE state)
{
    CRYPT_PROVIDER_DATA* data = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer =
        data ? WTHelperGetProvSignerFromChain(data, 0, FALSE, 0) : nullptr;
    if (data == nullptr || data->pPDSip == nullptr || data->pPDSip->psIndirectData == nullptr ||
        signer == nullptr || signer->psSigner == nullptr)
        return false;
    const auto strong = {szOID_NIST_sha256, szOID_NIST_sha384, szOID_NIST_sha512};
    return isOneOf(data->pPDSip->psIndirectData->DigestAlgorithm.pszObjId, strong) &&
           isOneOf(signer->psSigner->HashAlgorithm.pszObjId, strong) &&
           isOneOf(signer->psSigner->HashEncryptionAlgorithm.pszObjId,
                   {szOID_RSA_RSA, szOID_ECC_PUBLIC_KEY, szOID_RSA_SHA256RSA, szOID_RSA_SHA384RSA,
                    szOID_RSA_SHA512RSA, szOID_ECDSA_SHA256, szOID_ECDSA_SHA384,
                    szOID_ECDSA_SHA512});
}

} // namespace

System system()
{
    return {WinVerifyTrust, systemSignerName, systemSignedStrongly};
}

SignatureVerdict verdictOf(LONG status)
{
    switch (status) {
    case ERROR_SUCCESS:
        return SignatureVerdict::Valid;
    case TRUST_E_NOSIGNATURE:
        return SignatureVerdict::Unsigned;
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
    case TRUST_E_PROVIDER_UNKNOWN:
        return SignatureVerdict::Malformed;
    case TRUST_E_BAD_DIGEST:
        return SignatureVerdict::DigestMismatch;
    case CERT_E_WRONG_USAGE:
        return SignatureVerdict::NotCodeSigning;
    case CERT_E_EXPIRED:
        return SignatureVerdict::Expired;
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
    case CERT_E_REVOKED:
    case TRUST_E_EXPLICIT_DISTRUST:
    case TRUST_E_SUBJECT_NOT_TRUSTED:
    case CRYPT_E_SECURITY_SETTINGS:
        return SignatureVerdict::Untrusted;
    case CRYPT_E_FILE_ERROR:
        return SignatureVerdict::Unreadable;
    default:
        return SignatureVerdict::BadSignature;
    }
}

SignatureResult verify(const QString& file, const QString& publisher, const System& system)
{
    // A file that cannot be read is said so, not left to the system's codes.
    QFile readable(file);
    if (!readable.open(QIODevice::ReadOnly))
        return signature::result(SignatureVerdict::Unreadable, {}, publisher);
    readable.close();

    const std::wstring path = QDir::toNativeSeparators(file).toStdWString();
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = path.c_str();

    WINTRUST_DATA trust = {};
    trust.cbStruct = sizeof trust;
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_NONE;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &fileInfo;
    trust.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
    const LONG status = system.verifyTrust(noWindow, &action, &trust);
    // Read before the state is closed, whatever the status.
    const QString signer = trust.hWVTStateData ? system.signerName(trust.hWVTStateData) : QString();
    const bool strong = status == ERROR_SUCCESS && system.signedStrongly(trust.hWVTStateData);
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    system.verifyTrust(noWindow, &action, &trust);

    SignatureVerdict verdict = verdictOf(status);
    if (verdict == SignatureVerdict::Valid && !strong) verdict = SignatureVerdict::WeakAlgorithm;
    if (verdict == SignatureVerdict::Valid && (publisher.isEmpty() || signer != publisher))
        verdict = SignatureVerdict::WrongPublisher;
    return signature::result(verdict, signer, publisher);
}

} // namespace signature::wintrust

SignatureResult verifyInstallerSignature(const QString& file, const QString& publisher,
                                         const QString&)
{
    return signature::wintrust::verify(file, publisher, signature::wintrust::system());
}
