/*
 * Turns a signature verdict into a SignatureResult that holds the verdict, the signer's name as
 * given and the Portuguese message the user reads. Only Valid puts the signer into the message,
 * and only WrongPublisher looks at publisher.
 */
#include "signature/messages.h"

namespace signature {

SignatureResult result(SignatureVerdict verdict, const QString& signer, const QString& publisher)
{
    QString message;
    switch (verdict) {
    case SignatureVerdict::Valid:
        // verifyInstallerSignature reaches Valid only when the signer equals a non-empty
        // publisher, so the name here is not empty on that path.
        message = QStringLiteral("Assinatura válida de %1.").arg(signer);
        break;
    case SignatureVerdict::Unsigned:
        message = QStringLiteral("O instalador não tem assinatura digital.");
        break;
    case SignatureVerdict::Malformed:
        message = QStringLiteral("O arquivo não é um instalador válido.");
        break;
    case SignatureVerdict::DigestMismatch:
        message = QStringLiteral("A assinatura digital do instalador não confere com o arquivo.");
        break;
    case SignatureVerdict::BadSignature:
        message = QStringLiteral("A assinatura digital do instalador está corrompida.");
        break;
    case SignatureVerdict::WeakAlgorithm:
        message = QStringLiteral(
            "A assinatura digital do instalador usa um algoritmo fraco ou desconhecido.");
        break;
    case SignatureVerdict::Untrusted:
        message = QStringLiteral("A assinatura do instalador não é de uma autoridade confiável.");
        break;
    case SignatureVerdict::Expired:
        message = QStringLiteral("O certificado do instalador está fora do prazo de validade.");
        break;
    case SignatureVerdict::NotCodeSigning:
        message = QStringLiteral("O certificado do instalador não serve para assinar programas.");
        break;
    case SignatureVerdict::WrongPublisher:
        // verifyInstallerSignature also returns WrongPublisher when no publisher is set, so this
        // message tells that case apart from a mismatch.
        message = publisher.isEmpty()
                      ? QStringLiteral("Nenhum editor de instaladores está configurado.")
                      : QStringLiteral("O instalador não foi assinado por %1.").arg(publisher);
        break;
    case SignatureVerdict::Unreadable:
        message = QStringLiteral("Não foi possível ler o instalador.");
        break;
    }
    // A verdict the switch does not name leaves the message empty.
    return {verdict, signer, message};
}

} // namespace signature
