#pragma once

// The Windows signature check, open to tests: what it asks of the system is
// passed in, so a test can watch the calls and script the system's answers.
#include "signature/signature.h"

// windows.h declares the types the other Windows headers use.
// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wintrust.h>
// clang-format on

namespace signature::wintrust {

struct System
{
    // WinVerifyTrust: asked once to verify, then once to close what it kept.
    LONG(WINAPI* verifyTrust)(HWND window, GUID* action, LPVOID data);
    // The common name of the first signer's certificate in a verification's
    // state; empty when the system found no signer.
    QString (*signerName)(HANDLE state);
    // Whether the file's digest, the signer's digest and the signature
    // algorithm of a verification's state are SHA-256 and up.
    bool (*signedStrongly)(HANDLE state);
};

// WinVerifyTrust and the signer as the system parsed it.
System system();

// The verdict for a status of WinVerifyTrust.
SignatureVerdict verdictOf(LONG status);

// The check of verifyInstallerSignature with the system given.
SignatureResult verify(const QString& file, const QString& publisher, const System& system);

} // namespace signature::wintrust
