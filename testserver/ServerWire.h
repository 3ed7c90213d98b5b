#pragma once
// The server's side of the wire format: reading a request body (key=value
// lines, an empty line, a bzip2 payload) and writing a reply of the same shape.
// Written independently of the client so that each checks the other.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace TestServer {

// A request body taken apart.
struct ParsedRequest {
    QList<QPair<QString, QString>> lines;  // the head's key=value lines, in order
    QByteArray payload;                    // unpacked payload; empty when none
    bool hasPayload = false;               // an empty line followed the head
    bool payloadBroken = false;            // announced but could not be unpacked

    QString Value(const QString& key) const;       // the first line with that key
    QStringList Values(const QString& key) const;  // every line with that key
};
ParsedRequest ParseRequestBody(const QByteArray& body);

// What the server answers to one request.
struct ReplyPlan {
    std::optional<int> status = 1;                  // the "status" line; none: no status line
    QString statusVerbose;                          // the "status-verbose" line when not empty
    std::vector<std::pair<QString, QString>> head;  // further head lines, written as they are
    QByteArray payload;                             // packed, announced by "packed-length" / "raw-length"
    int delayMs = 0;                                // wait this long before answering
    bool stall = false;                             // hold the answer until ReleaseStalled() or Stop()
    int httpStatus = 200;                           // anything else: an HTML error page with that status
    bool corruptPayload = false;                    // announce the payload, send bytes that are not bzip2
    bool bodyWithoutHead = false;                   // the payload bytes are the whole body
    std::optional<QByteArray> rawBody;              // exactly these bytes as the body
    QByteArray contentType;                         // of a raw body; empty: plain text

    // Hostile answers (for the client's defences; a plan sets at most one):
    bool endless = false;      // the head, then filler bytes until the client hangs up
    int endlessPaceMs = 0;     // with endless: a 64 KiB piece every this many ms (0: as fast as it goes)
    qint64 cutAfter = -1;      // announce the whole body, send this many bytes, hang up
    int dripMs = 0;            // send the body one byte every dripMs
    qint64 bombRawLength = 0;  // a tiny packed payload of zeros announcing this raw-length

    static ReplyPlan Status(int status, const QString& verbose = QString());
    static ReplyPlan Data(const QByteArray& payload, int status = 1);
    static ReplyPlan Raw(const QByteArray& body);
    // A reply that never ends; one cut after `bytes` bytes of this plan's
    // body; one that trickles; a bzip2 bomb; an HTTP error page.
    static ReplyPlan Endless(int paceMs = 0);
    static ReplyPlan Cut(ReplyPlan whole, qint64 bytes);
    static ReplyPlan Drip(ReplyPlan whole, int msPerByte);
    static ReplyPlan Bomb(qint64 announcedRawLength);
    static ReplyPlan HttpError(int httpStatus);
};

// The body a plan answers with (ignores delay, stall and httpStatus).
QByteArray BuildReplyBody(const ReplyPlan& plan);

QByteArray Pack(const QByteArray& raw);
// Empty on failure or when rawLength is out of range.
std::optional<QByteArray> Unpack(const QByteArray& packed, qint64 rawLength);

}  // namespace TestServer
