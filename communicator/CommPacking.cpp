/*
 * Compresses byte arrays in memory with bzip2 and unpacks them against a raw length that the
 * caller supplies. Unpack is UnpackStream with a sink that gathers the pieces into one array.
 * Calls share no state, and failure comes back as false or an empty array.
 */
#include "communicator/CommPacking.h"
#include <bzlib.h>
#include <climits>
#include <memory>

namespace CommPacking {
bool PlausibleRawLength(std::int64_t packedBytes, std::int64_t rawLength)
{
    if (rawLength <= 0 || rawLength > kMaxRawLength || packedBytes <= 0) return false;
    // Up to this size the ratio does not matter; above it each packed byte may stand for at most
    // kMaxPackingRatio raw bytes.
    if (rawLength <= kRatioCheckedAbove) return true;
    return rawLength <= packedBytes * kMaxPackingRatio;
}

// An empty result means either empty input or a failure, so callers that care must check the
// input's size.
QByteArray Pack(const QByteArray& raw)
{
    const qint64 n = raw.size();
    if (n == 0) return {};
    // bzip2 asks for 1% more than the input plus 600 bytes; this gives 2%, so 1000 bytes get 1620.
    // As the bound exceeds n, the check below covers both casts to unsigned.
    const qint64 bound = n + n / 50 + 600;
    if (bound > qint64(UINT_MAX)) return {};
    QByteArray out;
    out.resize(qsizetype(bound));
    unsigned int outLen = unsigned(bound);
    const int rc = BZ2_bzBuffToBuffCompress(out.data(), &outLen, const_cast<char*>(raw.constData()), unsigned(n),
                                            /*blockSize100k*/ 1, /*verbosity*/ 0,
                                            /*workFactor*/ 0);
    if (rc != BZ_OK) return {};
    out.truncate(qsizetype(outLen));
    return out;
}

// The sink gets pieces before the total length is confirmed, so whatever it took must be discarded
// when this returns false.
bool UnpackStream(const QByteArray& packed, std::int64_t rawLength,
                  const std::function<bool(const char* data, qsizetype size)>& sink)
{
    if (rawLength <= 0 || rawLength > kMaxRawLength || packed.isEmpty()) return false;
    if (qint64(packed.size()) > qint64(UINT_MAX)) return false;
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, /*verbosity*/ 0, /*small*/ 0) != BZ_OK) return false;
    // Frees the decoder's state on every return below; it is declared after the init because only
    // a successful init needs it.
    struct End {
        bz_stream& s;
        ~End() { BZ2_bzDecompressEnd(&s); }
    } end{stream};

    constexpr unsigned kChunk = 64 * 1024;
    const auto chunk = std::make_unique<char[]>(kChunk);
    stream.next_in = const_cast<char*>(packed.constData());
    stream.avail_in = unsigned(packed.size());
    std::int64_t total = 0;
    for (;;) {
        stream.next_out = chunk.get();
        stream.avail_out = kChunk;
        const int rc = BZ2_bzDecompress(&stream);
        if (rc != BZ_OK && rc != BZ_STREAM_END) return false;
        // With 100000 raw bytes the first round yields 65536 and the second 34464.
        const unsigned produced = kChunk - stream.avail_out;
        total += produced;
        // More than announced: stop before taking any of it.
        if (total > rawLength) return false;
        if (produced && !sink(chunk.get(), qsizetype(produced))) return false;
        if (rc == BZ_STREAM_END) return total == rawLength;
        // All input used and nothing more to give: the stream is cut short.
        if (stream.avail_in == 0 && produced == 0) return false;
    }
}

QByteArray Unpack(const QByteArray& packed, std::int64_t rawLength)
{
    QByteArray out;
    const bool ok = UnpackStream(packed, rawLength, [&](const char* data, qsizetype size) {
        out.append(data, size);
        return true;
    });
    // Drops pieces gathered before a failure; since a raw length of 0 is refused, an empty result
    // here always means failure.
    return ok ? out : QByteArray();
}
}  // namespace CommPacking
