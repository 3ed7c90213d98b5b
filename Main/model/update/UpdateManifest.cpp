#include "Main/model/update/UpdateManifest.h"
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <memory>

namespace Main::Update {
namespace {
struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

Key ReadPublicKey(const QByteArray& pem)
{
    if (pem.isEmpty() || pem.size() > 16 * 1024) return nullptr;
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio) return nullptr;
    Key key(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    // Only Ed25519: a key of another kind would accept other signature schemes.
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) key.reset();
    return key;
}
}  // namespace

bool IsUsablePublicKey(const QByteArray& publicKeyPem) { return ReadPublicKey(publicKeyPem) != nullptr; }

bool VerifySignature(const QByteArray& publicKeyPem, const QByteArray& text, const QByteArray& signature)
{
    const Key key = ReadPublicKey(publicKeyPem);
    if (!key || signature.size() != 64) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return false;
    bool ok =
        EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
                         reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size())) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

bool IsAllowedTarget(const QString& target)
{
    // Anchored whole: "$" alone would let a trailing line feed through.
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("(DLL|Plugins)/[A-Za-z0-9_.-]+\\.(so|lang)")));
    return rule.match(target).hasMatch();
}

QByteArray Sha256(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

std::optional<UpdateManifest> ParseManifest(const QByteArray& text, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (text.isEmpty()) return fail(QStringLiteral("empty manifest"));
    if (text.size() > kMaxManifestBytes) return fail(QStringLiteral("manifest too big"));
    const QStringList lines = QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines[0].trimmed() != QLatin1String("quor-update 1"))
        return fail(QStringLiteral("not an update manifest"));
    UpdateManifest manifest;
    bool haveBuild = false;
    QSet<QString> targets;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList words = lines[i].trimmed().split(u' ', Qt::SkipEmptyParts);
        if (words.size() == 2 && words[0] == QLatin1String("build") && !haveBuild) {
            bool ok = false;
            manifest.build = words[1].toInt(&ok);
            if (!ok || manifest.build <= 0) return fail(QStringLiteral("bad build"));
            haveBuild = true;
        } else if (words.size() == 4 && words[0] == QLatin1String("file")) {
            UpdateFile f;
            f.target = words[1];
            if (!IsAllowedTarget(f.target)) return fail(QStringLiteral("target not allowed: ") + f.target);
            if (targets.contains(f.target)) return fail(QStringLiteral("target named twice: ") + f.target);
            targets.insert(f.target);
            bool ok = false;
            f.size = words[2].toLongLong(&ok);
            if (!ok || f.size <= 0 || f.size > kMaxFileBytes) return fail(QStringLiteral("bad size: ") + f.target);
            static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
            if (!hex.match(words[3]).hasMatch()) return fail(QStringLiteral("bad digest: ") + f.target);
            f.sha256 = QByteArray::fromHex(words[3].toLatin1());
            manifest.files.push_back(f);
        } else {
            return fail(QStringLiteral("bad manifest line %1").arg(i + 1));
        }
    }
    if (!haveBuild) return fail(QStringLiteral("no build"));
    if (manifest.files.empty()) return fail(QStringLiteral("no files"));
    return manifest;
}

}  // namespace Main::Update
