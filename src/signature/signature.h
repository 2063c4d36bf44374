#pragma once

#include <QString>

// Why an installer was accepted or refused, from the first check that failed.
enum class SignatureVerdict
{
    Valid,
    Unsigned,       // a program without a signature
    Malformed,      // not a program, or its signature cannot be read
    DigestMismatch, // the file was changed after signing
    BadSignature,   // the signature does not match the signed content
    WeakAlgorithm,  // a digest or signature algorithm weaker than SHA-256
    Untrusted,      // the signer does not chain to a trusted root
    Expired,        // the signer's certificate was not valid when the signature is judged
    NotCodeSigning, // the signer's certificate is not meant for code
    WrongPublisher, // a valid signature, but of someone else
    Unreadable,     // the file could not be opened or read
};

struct SignatureResult
{
    SignatureVerdict verdict = SignatureVerdict::Unreadable;
    QString signer;  // subject CN of the signer, once the signature could be read
    QString message; // one short sentence for the user, in Portuguese
};

// Proves that an installer carries a valid code signature of publisher (the signer's
// subject CN, compared exactly) before the program starts it. On Windows the system's
// signature check (WinVerifyTrust) decides with the roots Windows trusts, and
// extraCaFile is ignored; elsewhere the system's trusted roots plus the PEM
// certificates of extraCaFile are the trust anchors. A signature is judged at the
// time a trusted time-stamping authority countersigned it, or else now; digests
// and signatures weaker than SHA-256 are refused. Either way the signer is
// reported once the signature could be read, also when the file is refused.
SignatureResult verifyInstallerSignature(const QString& file, const QString& publisher,
                                         const QString& extraCaFile = {});
