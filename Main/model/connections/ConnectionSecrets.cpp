#include "Main/model/connections/ConnectionSecrets.h"
#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <atomic>
#include <memory>

namespace ConnectionSecrets {
namespace {
constexpr int kKeyBytes = 32;
// A stored value longer than this is not one of ours: it is refused before
// anything is decoded.
constexpr qsizetype kMaxSealedChars = 64 * 1024;

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// Key bytes that are cleared whatever way the function leaves.
struct Key {
    unsigned char bytes[kKeyBytes] = {};
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

void WipeBytes(QByteArray& bytes)
{
    if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

std::atomic<int> g_testRounds{0};

bool DeriveKey(const QString& passPhrase, const QByteArray& salt, int rounds, Key& key)
{
    QByteArray phrase = passPhrase.toUtf8();
    const int ok = PKCS5_PBKDF2_HMAC(phrase.constData(), int(phrase.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), rounds,
                                     EVP_sha256(), kKeyBytes, key.bytes);
    WipeBytes(phrase);
    return ok == 1;
}

QByteArray DecodePart(const QString& part)
{
    const auto result = QByteArray::fromBase64Encoding(part.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}
}  // namespace

bool IsSealed(const QString& stored) { return stored.startsWith(kPrefix) || stored.startsWith(kOldPrefix); }

int SealRounds()
{
    const int rounds = g_testRounds.load(std::memory_order_relaxed);
    return rounds > 0 ? rounds : kRounds;
}

void SetSealRoundsForTests(int rounds)
{
    g_testRounds.store(rounds > 0 && rounds <= kMaxRounds ? rounds : 0, std::memory_order_relaxed);
}

namespace {
struct SealedParts {
    int rounds = 0;
    QByteArray salt;
    QByteArray nonce;
    QByteArray sealed;  // ciphertext and tag
};

std::optional<SealedParts> SplitSealed(const QString& stored)
{
    if (stored.size() > kMaxSealedChars) return std::nullopt;
    const bool old = stored.startsWith(kOldPrefix);
    if (!old && !stored.startsWith(kPrefix)) return std::nullopt;
    QStringList parts = stored.mid(old ? kOldPrefix.size() : kPrefix.size()).split(u':');
    int rounds = kOldRounds;
    if (!old) {
        if (parts.size() != 4) return std::nullopt;
        // Digits only: no sign, no spaces, no leading zero, nothing toInt would forgive.
        const QString count = parts.takeFirst();
        bool ok = !count.isEmpty() && count.size() <= 8 && count.front() != u'0';
        for (QChar c : count) ok = ok && c >= u'0' && c <= u'9';
        rounds = ok ? count.toInt() : 0;
        if (rounds < 1 || rounds > kMaxRounds) return std::nullopt;
    }
    if (parts.size() != 3) return std::nullopt;
    SealedParts p{rounds, DecodePart(parts[0]), DecodePart(parts[1]), DecodePart(parts[2])};
    if (p.salt.size() != kSaltBytes || p.nonce.size() != kNonceBytes || p.sealed.size() < kTagBytes)
        return std::nullopt;
    return p;
}
}  // namespace

bool IsWellFormed(const QString& stored) { return SplitSealed(stored).has_value(); }

int RoundsOf(const QString& stored)
{
    const std::optional<SealedParts> parts = SplitSealed(stored);
    return parts ? parts->rounds : 0;
}

bool NeedsResealing(const QString& stored)
{
    const std::optional<SealedParts> parts = SplitSealed(stored);
    return parts && (stored.startsWith(kOldPrefix) || parts->rounds < SealRounds());
}

QString Seal(const QString& passPhrase, const QString& plain)
{
    if (passPhrase.isEmpty() || plain.isEmpty()) return QString();
    QByteArray salt(kSaltBytes, '\0');
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1 ||
        RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
        return QString();
    const int rounds = SealRounds();
    Key key;
    if (!DeriveKey(passPhrase, salt, rounds, key)) return QString();

    QByteArray text = plain.toUtf8();
    QByteArray sealed(text.size() + kTagBytes, '\0');
    CipherContext c;
    int len = 0;
    int total = 0;
    bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.bytes,
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(sealed.data()), &len,
                                reinterpret_cast<const unsigned char*>(text.constData()), int(text.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(sealed.data()) + total, &len) == 1;
    total += len;
    ok = ok && total == text.size() &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes,
                             reinterpret_cast<unsigned char*>(sealed.data()) + total) == 1;
    WipeBytes(text);
    if (!ok) return QString();
    return kPrefix + QString::number(rounds) + u':' + QString::fromLatin1(salt.toBase64()) + u':' +
           QString::fromLatin1(nonce.toBase64()) + u':' + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> Open(const QString& passPhrase, const QString& stored)
{
    const std::optional<SealedParts> parts = SplitSealed(stored);
    if (!parts) return std::nullopt;
    const QByteArray& salt = parts->salt;
    const QByteArray& nonce = parts->nonce;
    const QByteArray& sealed = parts->sealed;

    Key key;
    if (!DeriveKey(passPhrase, salt, parts->rounds, key)) return std::nullopt;
    const int textBytes = int(sealed.size()) - kTagBytes;
    QByteArray text(textBytes, '\0');
    QByteArray tag = sealed.right(kTagBytes);
    CipherContext c;
    int len = 0;
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.bytes,
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(text.data()), &len,
                                reinterpret_cast<const unsigned char*>(sealed.constData()), textBytes) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1;
    int last = 0;
    // The tag is checked here: a wrong pass phrase or a changed value ends the opening.
    ok = ok && EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(text.data()) + len, &last) == 1;
    if (!ok) {
        WipeBytes(text);
        return std::nullopt;
    }
    QString plain = QString::fromUtf8(text.constData(), len + last);
    WipeBytes(text);
    return plain;
}

void Wipe(QString& secret)
{
    if (secret.isEmpty()) return;
    // Through data() the text is detached first, so only this copy is cleared.
    OPENSSL_cleanse(secret.data(), size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}
}  // namespace ConnectionSecrets

void Main::ScrambleConnectionList(QString& text, const QString& passPhrase)
{
    if (text.isEmpty() || passPhrase.isEmpty()) return;
    qsizetype k = 0;
    for (qsizetype j = 0; j < text.size(); ++j) {
        char16_t c = char16_t(text[j].unicode() ^ passPhrase[k].unicode());
        if (c == 0) c = passPhrase[k].unicode();
        text[j] = QChar(c);
        k = (k + 1) % passPhrase.size();
    }
}
