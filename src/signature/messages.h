#pragma once

#include "signature/signature.h"

namespace signature {

// The result for a verdict, with the one message the user reads for it.
SignatureResult result(SignatureVerdict verdict, const QString& signer, const QString& publisher);

} // namespace signature
