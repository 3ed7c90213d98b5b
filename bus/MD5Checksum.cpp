/*
 * Computes MD5 incrementally in an OpenSSL context the object owns; if that context could not be
 * allocated, Update does nothing and Final answers an empty string.
 */
#include "bus/MD5Checksum.h"
#include <openssl/evp.h>

CMD5Checksum::CMD5Checksum() : m_ctx(EVP_MD_CTX_new())
{
    if (m_ctx) EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr);
}

CMD5Checksum::~CMD5Checksum() { EVP_MD_CTX_free(m_ctx); }

void CMD5Checksum::Update(const void* bytes, size_t count)
{
    if (m_ctx && count) EVP_DigestUpdate(m_ctx, bytes, count);
}

QString CMD5Checksum::Final()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_ctx || EVP_DigestFinal_ex(m_ctx, digest, &length) != 1 || length != 16) return QString();
    // Finalising uses the context up, so it is initialised again for the next Update.
    EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 16).toHex());
}

QString CMD5Checksum::DigestHex(const void* bytes, size_t count)
{
    CMD5Checksum sum;
    sum.Update(bytes, count);
    return sum.Final();
}
