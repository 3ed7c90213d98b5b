/*
 * Takes request bodies apart and puts reply bodies together, with bzip2 for the payload in both
 * directions. A parsed request reports a bad payload through a flag instead of failing, so its
 * head lines stay usable. Replies start as a plan made by one of the small factories, and
 * BuildReplyBody turns that plan into bytes. It pays no heed to the endless, cut and drip
 * settings, which concern how the bytes are sent.
 */
#include "testserver/ServerWire.h"
#include <QStringList>
#include <bzlib.h>
#include <climits>

namespace TestServer {
namespace {
// Bounds the allocation in Unpack and also keeps the length within the unsigned int that bzip2
// works with.
constexpr qint64 kMaxRaw = 256ll * 1024 * 1024;
}

// A missing key and a key with an empty value look the same here; Values tells them apart, by an
// empty list against one empty entry.
QString ParsedRequest::Value(const QString& key) const
{
    for (const auto& [k, v] : lines)
        if (k == key) return v;
    return QString();
}

QStringList ParsedRequest::Values(const QString& key) const
{
    QStringList out;
    for (const auto& [k, v] : lines)
        if (k == key) out << v;
    return out;
}

ParsedRequest ParseRequestBody(const QByteArray& body)
{
    ParsedRequest r;
    // Only the first empty line separates head from payload, so the same two bytes inside the
    // packed data do no harm.
    const qsizetype split = body.indexOf("\n\n");
    const QByteArray head = split < 0 ? body : body.left(split);
    if (split >= 0) r.hasPayload = true;
    for (const QByteArray& line : head.split('\n')) {
        if (line.isEmpty()) continue;
        const qsizetype eq = line.indexOf('=');
        // A line without "=" is kept as a key with an empty value.
        if (eq < 0) {
            r.lines.append({QString::fromUtf8(line), QString()});
            continue;
        }
        // Cut at the first "=" only: "a=b=c" gives the key "a" and the value "b=c".
        r.lines.append({QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1))});
    }
    if (split >= 0) {
        const QByteArray packed = body.mid(split + 2);
        // The lengths come from the head, so it has to be parsed first. A missing length reads as
        // 0, which Unpack rejects, so an empty line with nothing after it also ends up as a broken
        // payload.
        const qint64 rawLength = r.Value(QStringLiteral("raw-length")).toLongLong();
        const qint64 packedLength = r.Value(QStringLiteral("packed-length")).toLongLong();
        if (packedLength != packed.size()) {
            r.payloadBroken = true;
        } else if (auto raw = Unpack(packed, rawLength)) {
            r.payload = *raw;
            // With 8 real bytes, an announced 10 unpacks but is flagged here, with the 8 bytes
            // kept; an announced 5 already fails in Unpack because the buffer is too small.
            if (r.payload.size() != rawLength) r.payloadBroken = true;
        } else {
            r.payloadBroken = true;
        }
    }
    return r;
}

ReplyPlan ReplyPlan::Status(int status, const QString& verbose)
{
    ReplyPlan p;
    p.status = status;
    p.statusVerbose = verbose;
    return p;
}

ReplyPlan ReplyPlan::Data(const QByteArray& payload, int status)
{
    ReplyPlan p;
    p.status = status;
    p.payload = payload;
    return p;
}

ReplyPlan ReplyPlan::Raw(const QByteArray& body)
{
    ReplyPlan p;
    p.rawBody = body;
    return p;
}

ReplyPlan ReplyPlan::Endless(int paceMs)
{
    ReplyPlan p;
    p.endless = true;
    p.endlessPaceMs = paceMs;
    return p;
}

ReplyPlan ReplyPlan::Cut(ReplyPlan whole, qint64 bytes)
{
    whole.cutAfter = bytes;
    return whole;
}

ReplyPlan ReplyPlan::Drip(ReplyPlan whole, int msPerByte)
{
    whole.dripMs = msPerByte;
    return whole;
}

ReplyPlan ReplyPlan::Bomb(qint64 announcedRawLength)
{
    ReplyPlan p;
    p.bombRawLength = announcedRawLength;
    return p;
}

ReplyPlan ReplyPlan::HttpError(int httpStatus)
{
    ReplyPlan p;
    p.httpStatus = httpStatus;
    return p;
}

QByteArray BuildReplyBody(const ReplyPlan& plan)
{
    // The order matters: a raw body beats everything else, even when it is empty, and then the
    // bomb beats the payload. That is why the default status of 1 does no harm in a raw plan.
    if (plan.rawBody) return *plan.rawBody;
    if (plan.bombRawLength > 0) {
        // 64 KiB of zeros pack into a few dozen bytes; the head claims far more.
        static const QByteArray zeros = Pack(QByteArray(64 * 1024, '\0'));
        QStringList lines;
        if (plan.status) lines << QStringLiteral("status=%1").arg(*plan.status);
        for (const auto& [k, v] : plan.head) lines << k + QLatin1Char('=') + v;
        // This length is the true one, so a check of the packed size passes and only the raw
        // length is false.
        lines << QStringLiteral("packed-length=%1").arg(zeros.size());
        lines << QStringLiteral("raw-length=%1").arg(plan.bombRawLength);
        return lines.join(QLatin1Char('\n')).toUtf8() + "\n\n" + zeros;
    }
    if (plan.bodyWithoutHead) return plan.payload;
    QStringList lines;
    if (plan.status) lines << QStringLiteral("status=%1").arg(*plan.status);
    if (!plan.statusVerbose.isEmpty()) {
        // A message over several lines travels quoted.
        const QString& v = plan.statusVerbose;
        // A message that begins with a quote is wrapped too, so that its own quote is not taken
        // for the wrapping. One that contains double quotes goes into single ones.
        if (v.contains(QLatin1Char('\n')) || v.startsWith(QLatin1Char('"')) || v.startsWith(QLatin1Char('\'')))
            lines << (v.contains(QLatin1Char('"')) ? QStringLiteral("status-verbose='%1'")
                                                   : QStringLiteral("status-verbose=\"%1\""))
                         .arg(v);
        else
            lines << QStringLiteral("status-verbose=") + v;
    }
    for (const auto& [k, v] : plan.head) lines << k + QLatin1Char('=') + v;
    QByteArray packed;
    if (!plan.payload.isEmpty()) {
        // Both lengths still hold, the packed one for the bytes sent and the raw one for the real
        // payload, so the fault shows only on unpacking.
        packed = plan.corruptPayload ? QByteArray("this is not a bzip2 stream at all").repeated(2) : Pack(plan.payload);
        lines << QStringLiteral("packed-length=%1").arg(packed.size());
        lines << QStringLiteral("raw-length=%1").arg(plan.payload.size());
    }
    QByteArray body = lines.join(QLatin1Char('\n')).toUtf8();
    // Without a payload there is neither a length line nor an empty line: a bare Status(1) is just
    // "status=1".
    if (!packed.isEmpty()) body += "\n\n" + packed;
    return body;
}

QByteArray Pack(const QByteArray& raw)
{
    if (raw.isEmpty()) return {};
    // bzip2 asks for room of 1% over the input plus 600 bytes; this allows 2%, so 1000 bytes get
    // 1000 + 20 + 600 = 1620.
    const qint64 bound = raw.size() + raw.size() / 50 + 600;
    if (bound > qint64(UINT_MAX)) return {};
    QByteArray out(qsizetype(bound), Qt::Uninitialized);
    unsigned int outLen = unsigned(bound);
    if (BZ2_bzBuffToBuffCompress(out.data(), &outLen, const_cast<char*>(raw.constData()), unsigned(raw.size()), 1, 0,
                                 0) != BZ_OK)
        return {};
    // bzip2 has replaced outLen with the size it really wrote; the rest of the buffer is
    // uninitialized.
    out.truncate(qsizetype(outLen));
    return out;
}

std::optional<QByteArray> Unpack(const QByteArray& packed, qint64 rawLength)
{
    // The length is the sender's claim, so it is checked before memory is taken for it.
    if (rawLength <= 0 || rawLength > kMaxRaw || packed.isEmpty()) return std::nullopt;
    QByteArray out(qsizetype(rawLength), Qt::Uninitialized);
    unsigned int outLen = unsigned(rawLength);
    if (BZ2_bzBuffToBuffDecompress(out.data(), &outLen, const_cast<char*>(packed.constData()), unsigned(packed.size()),
                                   0, 0) != BZ_OK)
        return std::nullopt;
    out.truncate(qsizetype(outLen));
    return out;
}

}  // namespace TestServer
