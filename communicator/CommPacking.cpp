#include "communicator/CommPacking.h"
#include <bzlib.h>
#include <climits>

namespace CommPacking {
QByteArray Pack(const QByteArray& raw)
{
    const qint64 n = raw.size();
    if (n == 0) return {};
    const qint64 bound = n + n / 50 + 600;
    if (bound > qint64(UINT_MAX)) return {};
    QByteArray out;
    out.resize(qsizetype(bound));
    unsigned int outLen = unsigned(bound);
    const int rc = BZ2_bzBuffToBuffCompress(out.data(), &outLen, const_cast<char*>(raw.constData()),
                                            unsigned(n), /*blockSize100k*/ 1, /*verbosity*/ 0,
                                            /*workFactor*/ 0);
    if (rc != BZ_OK) return {};
    out.truncate(qsizetype(outLen));
    return out;
}

QByteArray Unpack(const QByteArray& packed, std::int64_t rawLength)
{
    if (rawLength <= 0 || rawLength > kMaxRawLength || packed.isEmpty()) return {};
    if (qint64(packed.size()) > qint64(UINT_MAX)) return {};
    QByteArray out;
    out.resize(qsizetype(rawLength));
    unsigned int outLen = unsigned(rawLength);
    const int rc = BZ2_bzBuffToBuffDecompress(out.data(), &outLen, const_cast<char*>(packed.constData()),
                                              unsigned(packed.size()), /*small*/ 0, /*verbosity*/ 0);
    if (rc != BZ_OK) return {};
    out.truncate(qsizetype(outLen));
    return out;
}
}  // namespace CommPacking
