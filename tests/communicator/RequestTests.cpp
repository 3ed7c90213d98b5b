// The wire format both ways, checked against what the fake server received
// and what it sent, plus the transport's safety settings.
#include "tests/communicator/WireFixture.h"
#include "communicator/CommPacking.h"
#include "testserver/TestCertificate.h"
#include "tests/support/TestSupport.h"
#include <QFile>

namespace {

// The wire's own tests keep the name of the suite they have always had.
using ServerTest = WireTest;

// One request and the bytes it should become. Without a payload, head is the entire body. With
// one, it runs up to and including the empty line.
struct WireCase {
    const char* name;
    RequestText text;
    QByteArray payload;
    QString key;
    QByteArray method;
    QByteArray head;  // the text before the packed bytes; "<n>" stands for their count
};

TEST_F(ServerTest, RequestBytesOnTheWire)
{
    const QByteArray tenBytes("0123456789");
    // clang-format off
    const std::vector<WireCase> cases = {
        {"text only: exactly the caller's UTF-8 text, no trailing line feed",
         RequestText(QStringLiteral("readDocument")).Add(QStringLiteral("id"), 12)
             .Add(QStringLiteral("name"), QStringLiteral("Документ ü")),
         {}, {}, "POST", QStringLiteral("action=readDocument\nid=12\nname=Документ ü").toUtf8()},
        {"empty text: a plain GET", RequestText(), {}, {}, "GET", ""},
        {"key only: the userkey line", RequestText(QStringLiteral("keepAlive")), {}, QStringLiteral("K"), "POST",
         "action=keepAlive\nuserkey=K"},
        {"payload and key: length lines, key line, empty line, packed bytes",
         RequestText(QStringLiteral("writeDocument")), tenBytes, QStringLiteral("K"), "POST",
         "action=writeDocument\npacked-length=<n>\nraw-length=10\nuserkey=K\n\n"},
    };
    // clang-format on
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case then finds exactly one request in the log, its own.
        server.ClearLog();
        CommRequest r = Request();
        r.SendRequestText(c.text, c.payload, c.key, 0, true);
        ASSERT_EQ(server.RequestCount(), 1);
        const LoggedRequest got = server.LastRequest();
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.path, server.ScriptPath().toUtf8());
        // libcurl can add this header to larger POST bodies by itself and then hold the body back
        // until the server answers.
        EXPECT_FALSE(got.Header("Expect").contains("100-continue"));
        if (c.payload.isEmpty()) {
            // Comparing the whole body also proves that no line feed follows the last line.
            EXPECT_EQ(got.body, c.head);
            continue;
        }
        // The first empty line ends the head. Packed bytes may contain the same two bytes by
        // chance, but only further on, so the first match is the right one.
        const qsizetype split = got.body.indexOf("\n\n");
        ASSERT_GT(split, 0);
        const QByteArray packed = got.body.mid(split + 2);
        QByteArray head = c.head;
        // The count is taken from the bytes received, so the test doesn't depend on how small
        // bzip2 makes ten bytes.
        head.replace("<n>", QByteArray::number(packed.size()));
        // The two extra bytes are the line feeds that end the head, which the expected text
        // includes as well.
        EXPECT_EQ(got.body.left(split + 2), head);
        EXPECT_FALSE(got.request.payloadBroken);
        EXPECT_EQ(got.request.payload, c.payload);
        EXPECT_EQ(packed.left(4), QByteArray("BZh1"));  // bzip2 with the 100 000-byte block size
    }
}

TEST_F(ServerTest, LargePayloadRoundTripsThroughTheServer)
{
    QByteArray payload;
    // Numbered lines keep the content from being one repeated pattern, and the Cyrillic word makes
    // bytes and characters differ in number. At 300 000 bytes the payload also needs more than one
    // bzip2 block of 100 000.
    for (int i = 0; payload.size() < 300000; ++i) payload += "line " + QByteArray::number(i) + " Привет\n";
    CommRequest r = Request();
    r.SendRequestText(RequestText(QStringLiteral("echo")), payload, QString(), 0, true);
    EXPECT_EQ(r.GetStatus(), 1);
    EXPECT_EQ(r.GetReplyText(), QString::fromUtf8(payload));
    // Counts UTF-8 bytes, so it is larger than the length of the reply text.
    EXPECT_EQ(r.GetInt(QStringLiteral("raw-length"), 0), payload.size());
}

// One reply and what the client should make of it. An absent text means the text isn't checked,
// whereas an empty string demands an empty text.
struct ReplyCase {
    const char* name;
    ReplyPlan plan;
    int status;
    std::vector<std::pair<QString, QString>> values;  // head values expected
    std::optional<QString> text;                      // reply text expected
    bool rawBytes;                                    // raw reply bytes kept
};

// Starts from an ordinary packed reply and has the fake server spoil it, so that the failure
// arises in unpacking and not in reading the head.
ReplyPlan Corrupt()
{
    ReplyPlan p = ReplyPlan::Data("hello world");
    p.corruptPayload = true;
    return p;
}

ReplyPlan ServerError()
{
    ReplyPlan p;
    p.httpStatus = 500;
    return p;
}

// The head is read line by line up to the first empty line, and quotes let a value run over
// several lines. In the case with two status lines, -2 is replaced by 1 while name stays. A
// carriage return stays part of the value: the status is stored as "1\r" and still reads as 1.
TEST_F(ServerTest, ReplyHeadsAndPayloads)
{
    // clang-format off
    const std::vector<ReplyCase> cases = {
        {"double-quoted value over two lines", ReplyPlan::Raw("status=-2\nstatus-verbose=\"first line\nsecond line\"\nid=5"),
         -2, {{"status-verbose", "first line\nsecond line"}, {"id", "5"}}, std::nullopt, true},
        {"single-quoted value holding a double quote", ReplyPlan::Raw("status=-7\nstatus-verbose='say \"hi\"'\n"),
         -7, {{"status-verbose", "say \"hi\""}}, std::nullopt, true},
        {"no empty line: the whole body is head and text", ReplyPlan::Raw("status=1"), 1, {}, QString("status=1"),
         true},
        {"packed-length 0: the payload is taken as it is",
         ReplyPlan::Raw("status=1\npacked-length=0\nraw-length=5\n\nhello"), 1, {}, QString("hello"), true},
        {"a packed UTF-8 payload", ReplyPlan::Data(QStringLiteral("Привет, мир").toUtf8()), 1, {},
         QStringLiteral("Привет, мир"), true},
        {"HTTP 500 page: no status, no raw bytes", ServerError(), 0, {}, std::nullopt, false},
        {"a later key replaces an earlier one", ReplyPlan::Raw("status=-2\nname=a\nstatus=1\n\n"), 1,
         {{"name", "a"}}, QString(), true},
        {"blanks after '=' skipped, CR before LF kept", ReplyPlan::Raw("status= \t1\r\nname=x\r\n"), 1,
         {{"name", "x\r"}, {"status", "1\r"}}, std::nullopt, true},
        {"an unclosed quote runs to the end of the head",
         ReplyPlan::Raw("status=-5\nstatus-verbose=\"open\nstill open\n\npayload"), -5,
         {{"status-verbose", "open\nstill open"}}, QString("payload"), true},
        {"a line without '=' is skipped", ReplyPlan::Raw("garbage line\nstatus=1"), 1, {}, std::nullopt, true},
    };
    // clang-format on
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The queued plan answers the next request whatever its action, so the same readDocument
        // serves all the cases.
        server.Enqueue(c.plan);
        CommRequest r = Request();
        r.SendRequestText(RequestText(QStringLiteral("readDocument")), {}, {}, 0, true);
        EXPECT_EQ(r.GetStatus(), c.status);
        for (const auto& [k, v] : c.values) EXPECT_EQ(r.GetValue(k), v) << k.toStdString();
        if (c.text) {
            EXPECT_EQ(r.GetReplyText(), *c.text);
        }
        // Only the HTTP 500 case expects no bytes. A 200 reply keeps them even when its status is
        // negative.
        EXPECT_EQ(!r.GetReplyBytes().isEmpty(), c.rawBytes);
    }
}

// A payload that cannot be unpacked as announced makes the whole reply a
// failure: no status (whatever the head said), no head, no bytes, a message.
TEST_F(ServerTest, MalformedPayloadsRefuseTheWholeReply)
{
    // These ten digits are not bzip2 data. The cases that use them expect the message about the
    // announced length, so the refusal has to come before unpacking is tried.
    const QByteArray tenPacked = QByteArray("0123456789");
    // 150 000 bytes, which is more than one bzip2 block.
    const QByteArray abc = QByteArray("abc").repeated(50000);
    const QByteArray abcPacked = CommPacking::Pack(abc);
    // Builds a reply with a true packed-length and a raw-length of the caller's choice. Its head
    // claims success and carries an id, so the checks below show that both are dropped.
    auto announced = [](const QByteArray& packed, qint64 raw) {
        return ReplyPlan::Raw("status=1\nid=5\npacked-length=" + QByteArray::number(packed.size()) +
                              "\nraw-length=" + QByteArray::number(raw) + "\n\n" + packed);
    };
    // messagePart tells which check refused the reply: "announced" for a length rejected
    // beforehand, "does not unpack" for a stream that failed or missed its length. The first
    // length is 256 MiB plus one byte. A missing raw-length counts as 0. The bomb's 20 000 000 is
    // under the cap, but would need at least 20 000 packed bytes to be believed, and 1000 zeros
    // pack to far fewer.
    struct Case {
        const char* name;
        ReplyPlan plan;
        QString messagePart;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"corrupt bzip2", Corrupt(), "does not unpack"},
        {"raw-length over the cap", announced(tenPacked, 268435457), "announced 268435457"},
        {"raw-length of two terabytes, refused without allocating", announced(tenPacked, 2199023255552),
         "announced 2199023255552"},
        {"packed-length without raw-length",
         ReplyPlan::Raw("status=1\npacked-length=" + QByteArray::number(abcPacked.size()) + "\n\n" + abcPacked),
         "announced 0"},
        {"the stream gives more than announced", announced(abcPacked, abc.size() - 1), "does not unpack"},
        {"the stream gives less than announced", announced(abcPacked, abc.size() + 1), "does not unpack"},
        {"the packed bytes are cut short", announced(abcPacked.left(abcPacked.size() / 2), abc.size()),
         "does not unpack"},
        {"a bomb: far more than a thousand to one above 16 MiB", announced(CommPacking::Pack(QByteArray(1000, 0)), 20000000),
         "announced 20000000"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Enqueue(c.plan);
        CommRequest r = Request();
        r.SendRequestText(RequestText(QStringLiteral("readDocument")), {}, {}, 0, true);
        EXPECT_EQ(r.GetStatus(), 0);
        EXPECT_TRUE(r.Failed());
        EXPECT_TRUE(r.GetHead().empty());
        EXPECT_TRUE(r.GetReplyBytes().isEmpty());
        EXPECT_TRUE(r.Error().contains(c.messagePart)) << r.Error().toStdString();
        // The message takes the place of the reply text, so a caller that shows the text shows the
        // reason.
        EXPECT_EQ(r.GetReplyText(), r.Error());
    }
    // The exact length is read.
    server.Enqueue(announced(abcPacked, abc.size()));
    // The same packed bytes with the right length pass, so the refusals above come from the
    // lengths and the damage, not from the way the replies are built.
    CommRequest r = Request();
    r.SendRequestText(RequestText(QStringLiteral("readDocument")), {}, {}, 0, true);
    EXPECT_EQ(r.GetStatus(), 1);
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(r.GetReplyText(), QString::fromLatin1(abc));
}

TEST_F(ServerTest, RawBytesAreTheWholeBodyOfA200Reply)
{
    // The bytes kept include the head and the empty line, unlike the reply text, which would be
    // only "hello".
    const QByteArray body("status=1\npacked-length=0\nraw-length=5\n\nhello");
    server.Enqueue(ReplyPlan::Raw(body));
    CommRequest r = Request();
    r.SendRequestText(RequestText(QStringLiteral("x")), {}, {}, 0, true);
    EXPECT_EQ(r.GetReplyBytes(), body);
}

// The head is made of lines, so a line break inside a value would start a new one: "a\nstatus=1"
// as a sort value would reach the server as a separate status line. Keys, the action and the
// session key go into the same head and follow the same rule.
TEST_F(ServerTest, ValuesWithLineBreaksAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        RequestText text;
        QString key;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"LF in a value", RequestText(QStringLiteral("readGridXml")).Add(QStringLiteral("sort"), QStringLiteral("a\nstatus=1")), {}},
        {"CR in a value", RequestText(QStringLiteral("readGridXml")).Add(QStringLiteral("sort"), QStringLiteral("a\rb")), {}},
        {"LF in a key", RequestText(QStringLiteral("readGridXml")).Add(QStringLiteral("a\nb"), QStringLiteral("c")), {}},
        {"LF in the action", RequestText(QStringLiteral("read\nDocument")), {}},
        {"LF in the session key", RequestText(QStringLiteral("readDocument")), QStringLiteral("key\naction=deleteDocument")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommRequest r = Request();
        r.SendRequestText(c.text, QByteArray("payload"), c.key, 0, true);
        EXPECT_EQ(r.GetStatus(), 0);
        EXPECT_TRUE(r.GetReplyText().contains(QStringLiteral("line break"))) << r.GetReplyText().toStdString();
    }
    // Checked once after the loop: not one of the cases reached the server.
    EXPECT_EQ(server.RequestCount(), 0);

    CommRequest r = Request();
    // HTTP headers are separated by line breaks too, so the extra header text is held to the same
    // rule. A bare transfer has no status to report with, so the message comes back as the
    // returned bytes.
    const QByteArray got = r.PerformTransfer("x", QStringLiteral("X-A: 1\r\nX-B: 2"), 0, false);
    EXPECT_TRUE(got.contains("line break"));
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(ServerTest, ConnectionFailureGivesStatusZeroAndTheLibraryMessage)
{
    // The port is noted while the server is up. Once it has stopped, nothing should be listening
    // there and the connection is refused.
    const int port = server.Port();
    server.Stop();
    CommRequest r(QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("/x"), port);
    r.SendRequestText(RequestText(QStringLiteral("readDocument")), {}, {}, 0, true);
    EXPECT_EQ(r.GetStatus(), 0);
    EXPECT_FALSE(r.GetReplyText().isEmpty());
    EXPECT_FALSE(r.GetReplyText().contains(QChar(0))) << "the error buffer's trailing zeros leaked";
    EXPECT_TRUE(r.GetReplyBytes().isEmpty());
}

TEST_F(ServerTest, OnlyHttpAndHttpsAreSpoken)
{
    const QString hosts[] = {QStringLiteral("file://"), QStringLiteral("ftp://127.0.0.1:%1").arg(server.Port()),
                             QStringLiteral("gopher://127.0.0.1:%1").arg(server.Port())};
    for (const QString& host : hosts) {
        SCOPED_TRACE(host.toStdString());
        CommRequest r(host, QStringLiteral("/etc/hostname"), 80);
        // An empty text makes this a plain GET, the kind of request that would fetch such an
        // address.
        r.SendRequestText(RequestText(), {}, {}, 0, true);
        EXPECT_EQ(r.GetStatus(), 0);
        EXPECT_TRUE(r.GetReplyBytes().isEmpty());
        EXPECT_FALSE(r.GetReplyText().isEmpty());
    }
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(ServerTest, ADeadServerIsAbandonedAfterTheLowSpeedTime)
{
    // The reply held back would give status 1, so the 0 below shows that the client gave up.
    ReplyPlan stall = ReplyPlan::Status(1);
    stall.stall = true;
    server.Enqueue(stall);
    CommRequest r = Request();
    // One second instead of the normal time, to keep the test short.
    r.SetLowSpeedTime(1);
    QElapsedTimer t;
    t.start();
    r.SendRequestText(RequestText(QStringLiteral("readDocument")), {}, {}, 0, true);
    // libcurl measures speed over a window of a few seconds, so about 6 s.
    EXPECT_LT(t.elapsed(), 9000);
    EXPECT_EQ(r.GetStatus(), 0);
    EXPECT_FALSE(r.GetReplyText().isEmpty());
}

TEST_F(ServerTest, OneConnectionServesTheRequestsOfOneObject)
{
    // The object keeps its libcurl handle between requests, and the handle keeps the connection
    // open. The server sees this as an unchanged client port.
    CommRequest r = Request();
    for (int i = 0; i < 3; ++i) {
        r.SendRequestText(RequestText(QStringLiteral("echo")), {}, {}, 0, true);
        EXPECT_EQ(r.GetStatus(), 1);
    }
    const auto log = server.Log();
    // An ASSERT, because the lines below index the log.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].remotePort, log[1].remotePort);
    EXPECT_EQ(log[1].remotePort, log[2].remotePort);

    // A copy carries the reply but never the connection.
    const CommRequest copy(r);
    // Two objects sharing one handle would both use and free it, so a copy goes without.
    EXPECT_FALSE(copy.HasHandle());
    EXPECT_TRUE(r.HasHandle());
    EXPECT_EQ(copy.GetStatus(), 1);
}

TEST_F(ServerTest, ProxyCredentialsOutsideTheCodePageAreRefused)
{
    CommRequest r = Request();
    // Nothing needs to listen on the proxy's address. The message has to name the offending
    // character, which tells this refusal apart from a failed connection.
    r.SetProxy(QStringLiteral("用户"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:1"), false);
    r.SendRequestText(RequestText(QStringLiteral("readDocument")), {}, {}, 0, true);
    EXPECT_EQ(r.GetStatus(), 0);
    EXPECT_TRUE(r.GetReplyText().contains(QStringLiteral("用"))) << r.GetReplyText().toStdString();
    EXPECT_EQ(server.RequestCount(), 0);
}

// HTTPS against the fake server with a certificate made for this run.
class TlsTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        cert = TestServer::MakeTestCertificate(TestSupport::ScratchDir());
        // A failed ASSERT in SetUp skips the test's body but still runs TearDown, which copes with
        // a server that was never made.
        ASSERT_TRUE(cert.ok()) << cert.error.toStdString();
        FakeServer::Options o;
        o.tls = true;
        o.certFile = cert.certFile;
        o.keyFile = cert.keyFile;
        tls = std::make_unique<FakeServer>(o);
        ASSERT_TRUE(tls->Start()) << tls->Error().toStdString();
    }
    void TearDown() override
    {
        // Stops the TLS server before the base fixture is taken down.
        tls.reset();
        ServerTest::TearDown();
    }
    // Sends one echo over TLS. An empty trusted name leaves the client without the test
    // certificate, so the server should be rejected.
    CommRequest Send(const QString& host, const QString& trusted)
    {
        CommRequest r(host, tls->ScriptPath(), tls->Port());
        r.SetTrustedCertFile(trusted);
        r.SendRequestText(RequestText(QStringLiteral("echo")), QByteArray("secret"), QStringLiteral("K"), 0, true);
        return r;
    }
    TestServer::TestCertificate cert;
    std::unique_ptr<FakeServer> tls;
};

TEST_F(TlsTest, TheNamedCertificateIsTrustedAndNothingElse)
{
    const QString host = tls->Host();
    // Reaches the same server under another name, so the certificate stays trusted and only the
    // host name check can fail.
    const QString otherName = QStringLiteral("https://localhost:%1").arg(tls->Port());

    CommRequest trusted = Send(host, cert.certFile);
    EXPECT_EQ(trusted.GetStatus(), 1) << trusted.GetReplyText().toStdString();
    EXPECT_EQ(trusted.GetReplyText(), QStringLiteral("secret"));

    CommRequest unknown = Send(host, QString());
    EXPECT_EQ(unknown.GetStatus(), 0);
    EXPECT_TRUE(unknown.GetReplyBytes().isEmpty());

    // Trusted certificate, but it does not name this host.
    CommRequest wrongName = Send(otherName, cert.certFile);
    EXPECT_EQ(wrongName.GetStatus(), 0);

    CommRequest missing = Send(host, cert.certFile + QStringLiteral(".missing"));
    // A certificate file that can't be read fails the request. It does not quietly fall back to
    // connecting without it.
    EXPECT_EQ(missing.GetStatus(), 0);
    EXPECT_TRUE(missing.GetReplyText().contains(QStringLiteral("cannot be read")));

    // Only the trusted request reached the handler.
    EXPECT_EQ(tls->RequestCount(), 1);
}

TEST(Packing, PayloadsRoundTripAndBadInputIsRefused)
{
    const QByteArray raw = QByteArray("abc").repeated(50000);
    const QByteArray packed = CommPacking::Pack(raw);
    ASSERT_FALSE(packed.isEmpty());
    EXPECT_LT(packed.size(), raw.size());
    // Unpack needs the exact length beforehand and reports a refusal as an empty array, which the
    // cases below rely on.
    EXPECT_EQ(CommPacking::Unpack(packed, raw.size()), raw);
    // Empty input gives no bytes at all, not a bzip2 stream with nothing in it.
    EXPECT_TRUE(CommPacking::Pack(QByteArray()).isEmpty());
    EXPECT_TRUE(CommPacking::Unpack(packed, raw.size() - 1).isEmpty()) << "does not fit the announced length";
    EXPECT_TRUE(CommPacking::Unpack(packed, 0).isEmpty());
    EXPECT_TRUE(CommPacking::Unpack(packed, CommPacking::kMaxRawLength + 1).isEmpty());
    // Half a stream fails even though the announced length is right.
    EXPECT_TRUE(CommPacking::Unpack(packed.left(packed.size() / 2), raw.size()).isEmpty());
    EXPECT_TRUE(CommPacking::Unpack(packed, raw.size() + 1).isEmpty()) << "ends below the announced length";

    // The stream stops at the announced length: no more than that reaches the sink.
    const QByteArray zeros = CommPacking::Pack(QByteArray(4 * 1024 * 1024, '\0'));
    // Four MiB of zeros are announced as 100 000 bytes. The sink may have received some of them
    // before the call returns false, so a caller has to discard what it collected on failure.
    qint64 handed = 0;
    EXPECT_FALSE(CommPacking::UnpackStream(zeros, 100000, [&](const char*, qsizetype n) {
        handed += n;
        return true;
    }));
    EXPECT_LE(handed, 100000);

    // The ratio is judged only above 16 MiB.
    EXPECT_TRUE(CommPacking::PlausibleRawLength(10, 1000000));
    // Exactly a thousand to one still passes: 20 000 packed bytes allow 20 000 000. One byte fewer
    // allows only 19 999 000. The case above has a ratio of 100 000 to one and passes because a
    // million bytes is below 16 MiB.
    EXPECT_TRUE(CommPacking::PlausibleRawLength(20000, 20000000));
    EXPECT_FALSE(CommPacking::PlausibleRawLength(19999, 20000000));
    // A length of zero on either side is refused whatever the ratio.
    EXPECT_FALSE(CommPacking::PlausibleRawLength(0, 10));
    EXPECT_FALSE(CommPacking::PlausibleRawLength(10, 0));
}

TEST(ReplyParser, LeadingIntegersReadLikeTheCLibrary)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that isn't
    // a digit. With no digits at all the result is 0, so a missing number can't be told from a
    // real zero.
    EXPECT_EQ(CommRequest::LeadingInt(QStringLiteral("  -42abc")), -42);
    EXPECT_EQ(CommRequest::LeadingInt(QStringLiteral("+7")), 7);
    EXPECT_EQ(CommRequest::LeadingInt(QStringLiteral("x1")), 0);
    EXPECT_EQ(CommRequest::LeadingInt(QString()), 0);
    EXPECT_GT(CommRequest::LeadingInt(QStringLiteral("99999999999999999999999")), 0) << "saturates, never wraps";
}

}  // namespace
