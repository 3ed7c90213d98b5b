/*
 * Makes a fresh P-256 key and a certificate signed with it, then writes both as PEM files. The
 * certificate is filled in completely before it is signed, as the signature covers all its fields.
 * Failures come back as a text in the result, and the file paths may be set even then, so callers
 * should ask ok() first. The key, certificate and BIO sit in owning pointers, which free them on
 * the early returns as well.
 */
#include "testserver/TestCertificate.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <memory>

namespace TestServer {
namespace {
// Turns an OpenSSL free function into a stateless deleter. F must return void, which BIO_free_all
// does and BIO_free does not.
template <class T, void (*F)(T*)>
struct Deleter {
    void operator()(T* p) const { F(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

bool AddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is both issuer and subject, as it signs itself. The "hash" key identifier is
    // computed from the subject's public key, so that key must be set before this is called.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// The void pointer lets one helper serve certificate and key; the callers' lambdas capture nothing
// and so convert to plain function pointers.
QByteArray ToPem(int (*write)(BIO*, void*), void* object)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !write(bio.get(), object)) return {};
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio.get(), &data);
    // The data belongs to the BIO, so it is copied out before the BIO is freed on return.
    return QByteArray(data, qsizetype(len));
}

bool WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions perms)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // Set before the write, so that the key does not first land in a file with the default
    // permissions.
    f.setPermissions(perms);
    return f.write(bytes) == bytes.size();
}
}  // namespace

TestCertificate MakeTestCertificate(const QString& dir)
{
    TestCertificate out;
    QDir().mkpath(dir);
    // Applies to a directory that already exists too, so pass one that no other account needs to
    // enter.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PKeyPtr key(EVP_EC_gen("P-256"));
    X509Ptr cert(X509_new());
    if (!key || !cert) {
        out.error = QStringLiteral("OpenSSL could not make a key");
        return out;
    }
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // Each run uses the same issuer name, so a random serial keeps the certificates apart. The
    // range starts at 1 and fits a 32-bit long.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(QRandomGenerator::global()->bounded(1, 0x7fffffff)));
    // Starting an hour back tolerates a client whose clock is a little slow.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    // This name is still owned by the certificate: the entries are added in place and it must not
    // be freed.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("QUOR test server"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    // The || chain stops at the first failure and signs last, since an extension added later would
    // not be covered by the signature. CA:TRUE with keyCertSign lets a client name this
    // certificate as its own trust anchor, and the IP entry is what an address is matched against.
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        !AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1") ||
        !X509_sign(cert.get(), key.get(), EVP_sha256())) {
        out.error = QStringLiteral("OpenSSL could not make the certificate");
        return out;
    }
    const QByteArray certPem =
        ToPem([](BIO* b, void* o) { return PEM_write_bio_X509(b, static_cast<X509*>(o)); }, cert.get());
    const QByteArray keyPem = ToPem(
        [](BIO* b, void* o) {
            return PEM_write_bio_PrivateKey(b, static_cast<EVP_PKEY*>(o), nullptr, nullptr, 0, nullptr, nullptr);
        },
        key.get());
    out.certFile = QDir(dir).filePath(QStringLiteral("quor-test-cert.pem"));
    out.keyFile = QDir(dir).filePath(QStringLiteral("quor-test-key.pem"));
    // Nothing is written unless both PEM texts exist. The key goes first; if the certificate then
    // fails, the key file stays behind.
    if (certPem.isEmpty() || keyPem.isEmpty() ||
        !WriteFile(out.keyFile, keyPem, QFile::ReadOwner | QFile::WriteOwner) ||
        !WriteFile(out.certFile, certPem, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        out.error = QStringLiteral("cannot write the certificate into %1").arg(dir);
    return out;
}

}  // namespace TestServer
