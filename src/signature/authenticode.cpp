// The Authenticode check where the system offers none: OpenSSL proves the signature,
// the system's roots (plus an optional PEM file) decide trust, and an RFC 3161
// time-stamp of a trusted authority fixes the time the certificates are judged at.
#include "signature/messages.h"
#include "signature/pefile.h"
#include "signature/signature.h"

#include <QFile>
#include <ctime>
#include <memory>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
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
using Time = Owned<ASN1_TIME, ASN1_TIME_free>;
using TimeStampInfo = Owned<TS_TST_INFO, TS_TST_INFO_free>;
using TimeStampCheck = Owned<TS_VERIFY_CTX, TS_VERIFY_CTX_free>;
// sk_X509_free is a macro, not a function one can name.
void freeCertificateList(STACK_OF(X509) * list)
{
    sk_X509_free(list);
}
using Certificates = Owned<STACK_OF(X509), freeCertificateList>;

const char* const spcIndirectData = "1.3.6.1.4.1.311.2.1.4";
const char* const spcPeImageData = "1.3.6.1.4.1.311.2.1.15";
// An RFC 3161 time-stamp token as an unsigned attribute: Authenticode's name for it
// (what signtool /tr and osslsigncode -ts write) and the one of CMS.
const char* const spcRfc3161TimeStamp = "1.3.6.1.4.1.311.3.3.1";
const char* const smimeTimeStampToken = "1.2.840.113549.1.9.16.2.14";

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
    const EVP_MD* algorithm = nullptr; // none for an algorithm weaker than SHA-256 or unknown
    QByteArray digest;
    QByteArray signedBytes; // the content without its SEQUENCE header, as messageDigest covers it
};

// SHA-256 and up: MD5 and SHA-1 collisions can be made, so a signature over either
// digest could be moved to another file.
const EVP_MD* strongDigest(int nid)
{
    switch (nid) {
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
    data.algorithm = strongDigest(OBJ_obj2nid(algorithmObject));
    if (data.algorithm == nullptr) return data;
    if (ASN1_STRING_length(digest) != EVP_MD_get_size(data.algorithm)) return std::nullopt;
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

PKCS7_SIGNER_INFO* onlySigner(PKCS7* p7)
{
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7);
    return sk_PKCS7_SIGNER_INFO_num(signers) == 1 ? sk_PKCS7_SIGNER_INFO_value(signers, 0)
                                                  : nullptr;
}

// The one signer's certificate, found among those the signature carries.
X509* signerCertificate(PKCS7* p7)
{
    if (onlySigner(p7) == nullptr) return nullptr;
    const Certificates signers(PKCS7_get0_signers(p7, nullptr, 0));
    return signers && sk_X509_num(signers.get()) == 1 ? sk_X509_value(signers.get(), 0) : nullptr;
}

int nidOf(const X509_ALGOR* algorithm)
{
    const ASN1_OBJECT* object = nullptr;
    X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    return OBJ_obj2nid(object);
}

// The signer's digest, and the signature algorithm where its name carries a digest of
// its own (sha1WithRSAEncryption); a bare key algorithm signs the signer's digest.
bool signsStrongly(PKCS7_SIGNER_INFO* signer)
{
    X509_ALGOR* digest = nullptr;
    X509_ALGOR* signature = nullptr;
    PKCS7_SIGNER_INFO_get0_algs(signer, nullptr, &digest, &signature);
    if (digest == nullptr || signature == nullptr || strongDigest(nidOf(digest)) == nullptr)
        return false;
    const int algorithm = nidOf(signature);
    if (algorithm == NID_rsaEncryption || algorithm == NID_X9_62_id_ecPublicKey) return true;
    int named = NID_undef;
    int key = NID_undef;
    return OBJ_find_sigid_algs(algorithm, &named, &key) == 1 && strongDigest(named) != nullptr;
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

// Only the system's roots and the extra file are anchors; the certificates a signature
// carries may only fill the chain in between. Every certificate is judged at the time
// given, and must be signed with SHA-256 and up by keys of 2048 bits and up (OpenSSL's
// security level 2). Null when the extra file cannot be read.
Store trustAnchors(const QString& extraCaFile, time_t at)
{
    Store store(X509_STORE_new());
    if (!store || X509_STORE_set_default_paths(store.get()) != 1) return {};
    if (!extraCaFile.isEmpty() &&
        X509_STORE_load_file(store.get(), QFile::encodeName(extraCaFile).constData()) != 1)
        return {};
    X509_VERIFY_PARAM* parameters = X509_STORE_get0_param(store.get());
    X509_VERIFY_PARAM_set_auth_level(parameters, 2);
    X509_VERIFY_PARAM_set_time(parameters, at);
    return store;
}

std::optional<time_t> secondsSinceEpoch(const ASN1_TIME* when)
{
    const Time epoch(ASN1_TIME_set(nullptr, 0));
    int days = 0;
    int seconds = 0;
    if (!epoch || when == nullptr || ASN1_TIME_diff(&days, &seconds, epoch.get(), when) != 1)
        return std::nullopt;
    return time_t(days) * 86400 + seconds;
}

// The token of a time-stamp attribute: a SignedData over a TSTInfo.
Pkcs7 timeStampToken(X509_ATTRIBUTE* attribute)
{
    if (X509_ATTRIBUTE_count(attribute) != 1) return {};
    const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, 0);
    if (value == nullptr || value->type != V_ASN1_SEQUENCE) return {};
    const unsigned char* const start = ASN1_STRING_get0_data(value->value.sequence);
    const long size = ASN1_STRING_length(value->value.sequence);
    const unsigned char* p = start;
    Pkcs7 token(d2i_PKCS7(nullptr, &p, size));
    if (!token || p != start + size || !PKCS7_type_is_signed(token.get())) return {};
    return token;
}

// The time an RFC 3161 token vouches for, once it proves itself: signed strongly by a
// certificate meant for time-stamps that chains to the trusted roots at that time, over
// a strong digest of this signature's value, so that it cannot be moved to another.
std::optional<time_t> vouchedTime(X509_ATTRIBUTE* attribute,
                                  const ASN1_OCTET_STRING* signatureValue,
                                  const QString& extraCaFile)
{
    const Pkcs7 token = timeStampToken(attribute);
    PKCS7_SIGNER_INFO* authority = token ? onlySigner(token.get()) : nullptr;
    if (authority == nullptr || !signsStrongly(authority)) return std::nullopt;
    const TimeStampInfo info(PKCS7_to_TS_TST_INFO(token.get()));
    if (!info || strongDigest(nidOf(
                     TS_MSG_IMPRINT_get_algo(TS_TST_INFO_get_msg_imprint(info.get())))) == nullptr)
        return std::nullopt;
    const std::optional<time_t> at = secondsSinceEpoch(TS_TST_INFO_get_time(info.get()));
    if (!at) return std::nullopt;

    Store store = trustAnchors(extraCaFile, *at);
    const TimeStampCheck check(TS_VERIFY_CTX_new());
    BIO* value =
        BIO_new_mem_buf(ASN1_STRING_get0_data(signatureValue), ASN1_STRING_length(signatureValue));
    if (!store || !check || value == nullptr) {
        BIO_free(value);
        return std::nullopt;
    }
    // The purpose the signature check gives the chain asks for the timeStamping usage.
    TS_VERIFY_CTX_set_flags(check.get(),
                            TS_VFY_SIGNATURE | TS_VFY_VERSION | TS_VFY_DATA | TS_VFY_SIGNER);
    // The check owns both from here.
    TS_VERIFY_CTX_set_data(check.get(), value);
    TS_VERIFY_CTX_set_store(check.get(), store.release());
    if (TS_RESP_verify_token(check.get(), token.get()) != 1) return std::nullopt;
    return at;
}

// When a trusted time-stamping authority saw the signature: the first of its time-stamp
// tokens that proves itself. None without one.
std::optional<time_t> stampedTime(PKCS7_SIGNER_INFO* signer, const QString& extraCaFile)
{
    for (int i = 0; i < X509at_get_attr_count(signer->unauth_attr); ++i) {
        X509_ATTRIBUTE* attribute = X509at_get_attr(signer->unauth_attr, i);
        const ASN1_OBJECT* type = X509_ATTRIBUTE_get0_object(attribute);
        if (!isOid(type, spcRfc3161TimeStamp) && !isOid(type, smimeTimeStampToken)) continue;
        if (const auto at = vouchedTime(attribute, signer->enc_digest, extraCaFile)) return at;
    }
    return std::nullopt;
}

enum class Trust
{
    Trusted,
    Untrusted,
    Expired,
    Weak,
};

Trust chainTrust(X509_STORE* anchors, X509* signer, STACK_OF(X509) * carried)
{
    const StoreContext context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), anchors, signer, carried) != 1)
        return Trust::Untrusted;
    if (X509_verify_cert(context.get()) == 1) return Trust::Trusted;
    switch (X509_STORE_CTX_get_error(context.get())) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return Trust::Expired;
    case X509_V_ERR_CA_MD_TOO_WEAK:
    case X509_V_ERR_CA_KEY_TOO_SMALL:
    case X509_V_ERR_EE_KEY_TOO_SMALL:
        return Trust::Weak;
    default:
        return Trust::Untrusted;
    }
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
    PKCS7_SIGNER_INFO* signerInfo = onlySigner(p7.get());
    if (signedData->algorithm == nullptr || !signsStrongly(signerInfo))
        return result(SignatureVerdict::WeakAlgorithm, signerName, publisher);

    const std::optional<QByteArray> digest = imageDigest(installer, layout, signedData->algorithm);
    if (!digest) return result(SignatureVerdict::Unreadable, signerName, publisher);
    if (*digest != signedData->digest)
        return result(SignatureVerdict::DigestMismatch, signerName, publisher);
    if (!signatureMatches(p7.get(), signedData->signedBytes))
        return result(SignatureVerdict::BadSignature, signerName, publisher);

    const time_t judgedAt = stampedTime(signerInfo, extraCaFile).value_or(std::time(nullptr));
    const Store anchors = trustAnchors(extraCaFile, judgedAt);
    if (!anchors) {
        SignatureResult untrusted = result(SignatureVerdict::Untrusted, signerName, publisher);
        if (!extraCaFile.isEmpty())
            untrusted.message =
                QStringLiteral("Não foi possível ler as autoridades confiáveis de %1.")
                    .arg(extraCaFile);
        return untrusted;
    }
    switch (chainTrust(anchors.get(), signer, p7->d.sign->cert)) {
    case Trust::Trusted:
        break;
    case Trust::Untrusted:
        return result(SignatureVerdict::Untrusted, signerName, publisher);
    case Trust::Expired:
        return result(SignatureVerdict::Expired, signerName, publisher);
    case Trust::Weak:
        return result(SignatureVerdict::WeakAlgorithm, signerName, publisher);
    }
    if (!isForCodeSigning(signer))
        return result(SignatureVerdict::NotCodeSigning, signerName, publisher);
    if (publisher.isEmpty() || signerName != publisher)
        return result(SignatureVerdict::WrongPublisher, signerName, publisher);
    return result(SignatureVerdict::Valid, signerName, publisher);
}
