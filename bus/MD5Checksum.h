#pragma once
// MD5 of a byte buffer as 32 lower-case hexadecimal digits (login digests, the
// password fields of user records and of content templates).
#include <QByteArray>
#include <QString>
#include <cstddef>

typedef struct evp_md_ctx_st EVP_MD_CTX;

class CMD5Checksum {
public:
    CMD5Checksum();
    virtual ~CMD5Checksum();
    CMD5Checksum(const CMD5Checksum&) = delete;
    CMD5Checksum& operator=(const CMD5Checksum&) = delete;

    static QString DigestHex(const void* bytes, size_t count);
    static QString DigestHex(const QByteArray& bytes) { return DigestHex(bytes.constData(), size_t(bytes.size())); }

    void Update(const void* bytes, size_t count);
    // The digest of everything added so far; the object then starts afresh.
    QString Final();

private:
    EVP_MD_CTX* m_ctx;
};
