// Fuzz target of the reply reader: everything a server sends back passes
// through CommRequest::ParseReply (the head's key=value lines, the status and
// its text, the bzip2 payload unpacked against the length it announces) and
// then the XML parser. No input may crash, hang, read out of bounds or leak.
//
// The first byte picks how the rest is used, so that the unpacking is reached
// with streams bzip2 accepts, not only with the noise a mutator makes of them:
//   0: the rest is a whole reply body as it comes off the wire;
//   1: the rest is "<head>\n\n<text>": the text is packed here and announced
//      with its true length, or one off, or far too long (the second byte);
//   2: the rest is a packed payload handed straight to CommPacking::Unpack
//      and UnpackStream with the length in its first four bytes, when that
//      length passes the plausibility check the reader makes first.
#include "bus/BusGlue.h"
#include "communicator/CommPacking.h"
#include "communicator/CommRequest.h"
#include "xml/XmlElement.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

// The wire code reaches the bus only for a progress window, which no reply
// read here opens: a module of its own with no listener.
QString ModuleName = QStringLiteral("ReplyFuzzer");
ListenCom* BusModuleListener() { return nullptr; }

namespace {

void ReadReply(const QByteArray& body)
{
    CommRequest request;
    request.ParseReply(body);
    // What callers read from every reply.
    (void)request.GetStatus();
    (void)request.GetInt(QStringLiteral("raw-length"), -1);
    (void)request.Message();
    const QString text = request.GetReplyText();
    if (request.Failed() && text != request.Error()) std::abort();
    XmlElement reply(text);
    (void)reply.Find(QStringLiteral("status"));
    (void)reply.ToString();
}

std::int64_t Announced(std::int64_t length, unsigned char how)
{
    switch (how % 5) {
    case 0: return length;
    case 1: return length + 1;
    case 2: return length - 1;
    case 3: return CommPacking::kMaxRawLength + 1;
    default: return std::int64_t(how) * 1000003;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: ReadReply(rest); break;
    case 1: {
        if (rest.isEmpty()) return 0;
        const unsigned char how = static_cast<unsigned char>(rest[0]);
        const QByteArray reply = rest.mid(1);
        const qsizetype split = reply.indexOf("\n\n");
        const QByteArray head = split < 0 ? QByteArray() : reply.left(split);
        const QByteArray text = split < 0 ? reply : reply.mid(split + 2);
        const QByteArray packed = CommPacking::Pack(text);
        if (packed.isEmpty()) {
            ReadReply(reply);
            break;
        }
        QByteArray body = head;
        if (!body.isEmpty()) body += '\n';
        body += "packed-length=" + QByteArray::number(packed.size()) +
                "\nraw-length=" + QByteArray::number(qlonglong(Announced(text.size(), how))) + "\n\n" + packed;
        ReadReply(body);
        break;
    }
    default: {
        if (rest.size() < 4) return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(rest.constData());
        const std::int64_t length =
            std::int64_t(p[0]) | std::int64_t(p[1]) << 8 | std::int64_t(p[2]) << 16 | std::int64_t(p[3] & 0x7f) << 24;
        const QByteArray packed = rest.mid(4);
        // As the reader does: an implausible length is refused before unpacking.
        if (!CommPacking::PlausibleRawLength(packed.size(), length)) return 0;
        const QByteArray whole = CommPacking::Unpack(packed, length);
        if (!whole.isEmpty() && whole.size() != length) std::abort();
        qint64 streamed = 0;
        const bool ok = CommPacking::UnpackStream(packed, length, [&](const char*, qsizetype n) {
            streamed += n;
            return true;
        });
        // Both ways agree on what the payload is.
        if (ok != !whole.isEmpty() || (ok && streamed != length)) std::abort();
        XmlElement parsed(QString::fromUtf8(whole));
        break;
    }
    }
    return 0;
}
