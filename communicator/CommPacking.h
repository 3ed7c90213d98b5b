#pragma once
// bzip2 packing of request payloads and unpacking of reply payloads.
#include <QByteArray>
#include <cstdint>

namespace CommPacking {
// Largest "raw-length" a reply may announce; a larger one is refused before
// anything is allocated.
inline constexpr std::int64_t kMaxRawLength = 256ll * 1024 * 1024;

// Buffer-to-buffer bzip2 with the smallest block size (100 000 bytes).
// Empty on failure (and for an empty payload).
QByteArray Pack(const QByteArray& raw);

// Unpacks into a buffer of rawLength bytes; empty on failure, when rawLength
// is not positive or exceeds kMaxRawLength.
QByteArray Unpack(const QByteArray& packed, std::int64_t rawLength);
}  // namespace CommPacking
