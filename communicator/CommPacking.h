#pragma once
// bzip2 packing of request payloads and unpacking of reply payloads.
#include <QByteArray>
#include <cstdint>
#include <functional>

namespace CommPacking {
// Largest "raw-length" a reply may announce; a larger one is refused before
// anything is allocated.
inline constexpr std::int64_t kMaxRawLength = 256ll * 1024 * 1024;

// A packed payload that announces more than this many bytes must not unpack
// more than kMaxPackingRatio times its own size: a few hundred packed bytes
// announcing hundreds of megabytes is a bomb, not a document. Checked before
// anything is unpacked; smaller payloads are not judged by their ratio.
inline constexpr std::int64_t kRatioCheckedAbove = 16ll * 1024 * 1024;
inline constexpr std::int64_t kMaxPackingRatio = 1000;
// Whether an announced raw length is believable for that many packed bytes
// (positive, within kMaxRawLength, and within the ratio).
bool PlausibleRawLength(std::int64_t packedBytes, std::int64_t rawLength);

// Buffer-to-buffer bzip2 with the smallest block size (100 000 bytes).
// Empty on failure (and for an empty payload).
QByteArray Pack(const QByteArray& raw);

// Unpacks as a stream and hands the bytes to sink piece by piece; nothing of
// the size of rawLength is allocated up front. Stops with false as soon as
// the stream gives more than rawLength bytes, and fails when it is corrupt,
// cut short or ends below rawLength. False also when rawLength is not
// positive or exceeds kMaxRawLength, or the sink returns false.
bool UnpackStream(const QByteArray& packed, std::int64_t rawLength,
                  const std::function<bool(const char* data, qsizetype size)>& sink);

// The whole payload of exactly rawLength bytes; empty on any failure.
QByteArray Unpack(const QByteArray& packed, std::int64_t rawLength);
}  // namespace CommPacking
