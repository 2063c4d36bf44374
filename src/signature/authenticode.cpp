// The Authenticode check where the system offers none: OpenSSL proves the signature,
// the system's roots (plus an optional PEM file) decide trust.
#include "signature/messages.h"
#include "signature/pefile.h"
#include "signature/signature.h"

#include <QFile>
#include <memory>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <optional>

namespace {

template <auto free> struct Free
{
    template <typename T> void operator()(T* p) const { free(p); }
};
template <typename T, auto free> using Owned = std::unique_ptr<T, Free<free>>;

using Pkcs7 = Owned<PKCS7, PKCS7_free>;
using DigestInfo = Owned<X509_SIG, X509_SIG_free>;
using Object = Owned<ASN1_OBJECT, ASN1_OBJECT_free>;
using Bio = Owned<BIO, BIO_free_all>;
using DigestContext = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;
using Store = Owned<X509_STORE, X509_STORE_free>;
using StoreContext = Owned<X509_STORE_CTX, X509_STORE_CTX_free>;
// sk_X509_free is a macro, not a function one can name.
void freeCertificateList(STACK_OF(X509) * list)
{
    sk_X509_free(list);
}
using Certificates = Owned<STACK_OF(X509), freeCertificateList>;

const char* const spcIndirectData = "1.3.6.1.4.1.311.2.1.4";
const char* const spcPeImageData = "1.3.6.1.4.1.311.2.1.15";

// Failed checks leave errors on OpenSSL's per-thread queue; they are ours, not the
// next caller's.
struct ClearErrors
{
    ~ClearErrors() { ERR_clear_error(); }
};

bool isOid(const ASN1_OBJECT* object, const char* dotted)
{
    char text[64];
    const int length = OBJ_obj2txt(text, sizeof text, object, 1);
    return length > 0 && length < int(sizeof text) && qstrcmp(text, dotted) == 0;
}

// Steps into the DER SEQUENCE at p: p moves to its contents, end to their end.
bool enterSequence(const unsigned char*& p, const unsigned char* limit, const unsigned char*& end)
{
    long length = 0;
    int tag = 0;
    int tagClass = 0;
    const int kind = ASN1_get_object(&p, &length, &tag, &tagClass, limit - p);
    if (kind != V_ASN1_CONSTRUCTED || tag != V_ASN1_SEQUENCE || tagClass != V_ASN1_UNIVERSAL)
        return false;
    end = p + length;
    return true;
}

// What the signer signed: the image digest and its algorithm, inside
// SpcIndirectDataContent.
struct IndirectData
{
    const EVP_MD* algorithm = nullptr;
    QByteArray digest;
    QByteArray signedBytes; // the content without its SEQUENCE header, as messageDigest covers it
};

const EVP_MD* imageDigestAlgorithm(const ASN1_OBJECT* object)
{
    switch (OBJ_obj2nid(object)) {
    case NID_sha1:
        return EVP_sha1();
    case NID_sha256:
        return EVP_sha256();
    case NID_sha384:
        return EVP_sha384();
    case NID_sha512:
        return EVP_sha512();
    default:
        return nullptr;
    }
}

std::optional<IndirectData> readIndirectData(const PKCS7* p7)
{
    if (!PKCS7_type_is_signed(p7) || p7->d.sign == nullptr) return std::nullopt;
    const PKCS7* content = p7->d.sign->contents;
    if (content == nullptr || !isOid(content->type, spcIndirectData) ||
        content->d.other == nullptr || content->d.other->type != V_ASN1_SEQUENCE)
        return std::nullopt;
    const ASN1_STRING* encoded = content->d.other->value.sequence;
    const unsigned char* p = ASN1_STRING_get0_data(encoded);
    const unsigned char* const encodedEnd = p + ASN1_STRING_length(encoded);

    IndirectData data;
    const unsigned char* end = nullptr;
    if (!enterSequence(p, encodedEnd, end) || end != encodedEnd) return std::nullopt;
    data.signedBytes = QByteArray(reinterpret_cast<const char*>(p), end - p);

    // SpcAttributeTypeAndOptionalValue: only its type matters.
    const unsigned char* attributeEnd = nullptr;
    if (!enterSequence(p, end, attributeEnd)) return std::nullopt;
    const Object type(d2i_ASN1_OBJECT(nullptr, &p, attributeEnd - p));
    if (!type || !isOid(type.get(), spcPeImageData)) return std::nullopt;
    p = attributeEnd;

    const DigestInfo info(d2i_X509_SIG(nullptr, &p, end - p));
    if (!info || p != end) return std::nullopt;
    const X509_ALGOR* algorithm = nullptr;
    const ASN1_OCTET_STRING* digest = nullptr;
    X509_SIG_get0(info.get(), &algorithm, &digest);
    const ASN1_OBJECT* algorithmObject = nullptr;
    X509_ALGOR_get0(&algorithmObject, nullptr, nullptr, algorithm);
    data.algorithm = imageDigestAlgorithm(algorithmObject);
    if (data.algorithm == nullptr || ASN1_STRING_length(digest) != EVP_MD_get_size(data.algorithm))
        return std::nullopt;
    data.digest = QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(digest)),
                             ASN1_STRING_length(digest));
    return data;
}

std::optional<QByteArray> imageDigest(QFile& file, const signature::PeLayout& layout,
                                      const EVP_MD* algorithm)
{
    const DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1) return std::nullopt;
    bool hashed = true;
    const bool read =
        signature::readImageForDigest(file, layout, [&](const char* data, qint64 size) {
            hashed = hashed && EVP_DigestUpdate(context.get(), data, size_t(size)) == 1;
        });
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (!read || !hashed ||
        EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &size) !=
            1)
        return std::nullopt;
    digest.resize(size);
    return digest;
}

// The one signer's certificate, found among those the signature carries.
X509* signerCertificate(PKCS7* p7)
{
    if (sk_PKCS7_SIGNER_INFO_num(PKCS7_get_signer_info(p7)) != 1) return nullptr;
    const Certificates signers(PKCS7_get0_signers(p7, nullptr, 0));
    return signers && sk_X509_num(signers.get()) == 1 ? sk_X509_value(signers.get(), 0) : nullptr;
}

QString commonName(X509* certificate)
{
    const X509_NAME* name = X509_get_subject_name(certificate);
    const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    // Two names would leave "the" signer ambiguous.
    if (at < 0 || X509_NAME_get_index_by_NID(name, NID_commonName, at) >= 0) return {};
    unsigned char* utf8 = nullptr;
    const int length =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    if (length < 0) return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

// The signature over the signed attributes, and their messageDigest over the content.
// The chain is checked apart, so that a broken signature and an unknown signer differ.
bool signatureMatches(PKCS7* p7, const QByteArray& signedBytes)
{
    // Handed a bare memory BIO, PKCS7_verify copies it and leaks the copy when the
    // signature names a digest it cannot set up; behind a buffer it reads it in place.
    const Bio content(BIO_new(BIO_f_buffer()));
    BIO* bytes = BIO_new_mem_buf(signedBytes.constData(), int(signedBytes.size()));
    if (!content || bytes == nullptr) {
        BIO_free(bytes);
        return false;
    }
    BIO_push(content.get(), bytes);
    return PKCS7_verify(p7, nullptr, nullptr, content.get(), nullptr, PKCS7_NOVERIFY) == 1;
}

// Only the system's roots and the extra file are anchors; the certificates the signature
// carries may only fill the chain in between.
enum class Trust
{
    Trusted,
    Untrusted,
    CaFileUnreadable
};

Trust chainTrust(PKCS7* p7, X509* signer, const QString& extraCaFile)
{
    const Store store(X509_STORE_new());
    if (!store || X509_STORE_set_default_paths(store.get()) != 1) return Trust::Untrusted;
    if (!extraCaFile.isEmpty() &&
        X509_STORE_load_file(store.get(), QFile::encodeName(extraCaFile).constData()) != 1)
        return Trust::CaFileUnreadable;
    const StoreContext context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), signer, p7->d.sign->cert) != 1)
        return Trust::Untrusted;
    return X509_verify_cert(context.get()) == 1 ? Trust::Trusted : Trust::Untrusted;
}

bool isForCodeSigning(X509* certificate)
{
    const uint32_t flags = X509_get_extension_flags(certificate);
    if ((flags & EXFLAG_KUSAGE) && !(X509_get_key_usage(certificate) & KU_DIGITAL_SIGNATURE))
        return false;
    return (flags & EXFLAG_XKUSAGE) && (X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN);
}

} // namespace

SignatureResult verifyInstallerSignature(const QString& file, const QString& publisher,
                                         const QString& extraCaFile)
{
    using signature::result;
    const ClearErrors clearErrors;

    QFile installer(file);
    if (!installer.open(QIODevice::ReadOnly))
        return result(SignatureVerdict::Unreadable, {}, publisher);
    signature::PeLayout layout;
    if (const auto failure = signature::readPeLayout(installer, layout))
        return result(*failure, {}, publisher);
    QByteArray der;
    if (const auto failure = signature::readCertificate(installer, layout, der))
        return result(*failure, {}, publisher);

    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    const Pkcs7 p7(d2i_PKCS7(nullptr, &p, long(der.size())));
    if (!p7 || p != reinterpret_cast<const unsigned char*>(der.constData()) + der.size())
        return result(SignatureVerdict::Malformed, {}, publisher);
    const std::optional<IndirectData> signedData = readIndirectData(p7.get());
    X509* signer = signerCertificate(p7.get());
    if (!signedData || signer == nullptr) return result(SignatureVerdict::Malformed, {}, publisher);
    const QString signerName = commonName(signer);

    const std::optional<QByteArray> digest = imageDigest(installer, layout, signedData->algorithm);
    if (!digest) return result(SignatureVerdict::Unreadable, signerName, publisher);
    if (*digest != signedData->digest)
        return result(SignatureVerdict::DigestMismatch, signerName, publisher);
    if (!signatureMatches(p7.get(), signedData->signedBytes))
        return result(SignatureVerdict::BadSignature, signerName, publisher);

    switch (chainTrust(p7.get(), signer, extraCaFile)) {
    case Trust::Trusted:
        break;
    case Trust::Untrusted:
        return result(SignatureVerdict::Untrusted, signerName, publisher);
    case Trust::CaFileUnreadable: {
        SignatureResult untrusted = result(SignatureVerdict::Untrusted, signerName, publisher);
        untrusted.message = QStringLiteral("Não foi possível ler as autoridades confiáveis de %1.")
                                .arg(extraCaFile);
        return untrusted;
    }
    }
    if (!isForCodeSigning(signer))
        return result(SignatureVerdict::NotCodeSigning, signerName, publisher);
    if (publisher.isEmpty() || signerName != publisher)
        return result(SignatureVerdict::WrongPublisher, signerName, publisher);
    return result(SignatureVerdict::Valid, signerName, publisher);
}
