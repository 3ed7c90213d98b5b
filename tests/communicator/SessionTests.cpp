// Requests of a session: reply strings, the action helpers with their id line,
// automatic login and single repeat, notifications and the wait cursor.
#include "tests/communicator/CommFixture.h"
#include "xml/XmlElement.h"
#include <QApplication>
#include <QCursor>
#include <functional>

namespace {

// Gives each test its own session and the server from ServerTest. The tests queue replies on the
// server, run a request on the session, then compare the returned status and the filled strings
// with the server's log. No login routine is installed until a test calls CountLogins, so a test
// without that call shows the session with no way to log in.
class SessionTest : public ServerTest {
protected:
    void SetUp() override
    {
        // The session is made after the base has set up, and TearDown releases it before the base
        // is taken down. Keep the two in mirrored order.
        ServerTest::SetUp();
        session = std::make_shared<CommSession>(Params(), false);
    }
    void TearDown() override
    {
        session.reset();
        ServerTest::TearDown();
    }
    // A login routine that counts and hands out a fresh key each time.
    void CountLogins(int result = 1)
    {
        // The result is captured by value, the counter through the fixture. With result 1 the
        // calls give "key1", then "key2", so a key in the server log tells which login it came
        // from. With another result the key is set to an empty string.
        session->SetLoginRoutine([this, result](CommSession& s) {
            ++logins;
            s.SetSessionKey(result == 1 ? QStringLiteral("key%1").arg(int(logins)) : QString());
            return result;
        });
    }
    std::shared_ptr<CommSession> session;
    // Atomic, so that the count stays right even if the routine is run on another thread than the
    // one that checks it.
    std::atomic<int> logins{0};
};

TEST_F(SessionTest, ExecuteRequestHandsTheCallerTextOrMessage)
{
    struct Case {
        const char* name;
        ReplyPlan plan;
        int status;
        QString reply;
    };
    // The second argument replaces the status, so the first two rows differ in nothing but 1 and
    // -4, and both must deliver the text.
    ReplyPlan dataWithStatusMinus4 = ReplyPlan::Data("rows", -4);
    // clang-format off
    const std::vector<Case> cases = {
        {"status 1: the reply text", ReplyPlan::Data("rows"), 1, "rows"},
        {"status -4: the reply text", dataWithStatusMinus4, -4, "rows"},
        {"refused: the server's message", ReplyPlan::Status(-2, "no rights"), -2, "no rights"},
        {"refused without a message: the text", ReplyPlan::Raw("status=-2\n\nwhy"), -2, "why"},
        {"not a server reply: the body", ReplyPlan::Raw("<html>oops</html>"), 0, "<html>oops</html>"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Enqueue(c.plan);
        // Filled beforehand, so that a call which leaves the string alone fails in every row.
        QString reply = QStringLiteral("untouched");
        // The last argument makes the request quiet; the notification test further down shows what
        // false adds.
        const CommRequest r = session->ExecuteRequest(RequestText(QStringLiteral("readDocument")), {}, &reply, true);
        EXPECT_EQ(r.GetStatus(), c.status);
        EXPECT_EQ(reply, c.reply);
    }
}

TEST_F(SessionTest, PathBlanksAreEscapedAndTheKeyTravelsWithEveryRequest)
{
    // Works on a changed copy of the parameters and a second session, because the path is given at
    // construction.
    OpenSessionParams p = Params();
    p.path = QStringLiteral("/cgi bin/quor server");
    auto s = std::make_shared<CommSession>(p, false);
    EXPECT_EQ(s->Path(), QStringLiteral("/cgi%20bin/quor%20server"));
    s->SetSessionKey(QStringLiteral("abc"));
    s->ExecuteRequest(RequestText(QStringLiteral("readDocument")), {}, nullptr, true);
    const LoggedRequest got = server.LastRequest();
    // The server must see the path escaped exactly once. Escaping it again on sending would turn
    // %20 into %2520.
    EXPECT_EQ(got.path, QByteArray("/cgi%20bin/quor%20server"));
    EXPECT_EQ(got.Value(QStringLiteral("userkey")), QStringLiteral("abc"));
}

TEST_F(SessionTest, ReadActionLogsInOnceAndRepeatsAfterAnExpiredKey)
{
    CountLogins();
    // With a key already held, the first attempt goes out without a login before it. Without this
    // line the login would come first and log[0] would carry "key1" instead of "old".
    session->SetSessionKey(QStringLiteral("old"));
    server.Enqueue(ReplyPlan::Status(-3, "expired"));
    server.Enqueue(ReplyPlan::Data("the document"));
    QString reply;
    const CommRequest r = session->RunReadAction(RequestText(QStringLiteral("readDocument")), 7, reply, false);
    EXPECT_EQ(r.GetStatus(), 1);
    EXPECT_EQ(reply, QStringLiteral("the document"));
    EXPECT_EQ(logins, 1);
    const auto log = server.Log();
    // An ASSERT, since the lines below index both entries.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Value("userkey"), "old");
    EXPECT_EQ(log[1].Value("userkey"), "key1");
    // Values returns every id line, so the comparison also fails if the repeat adds the line a
    // second time.
    EXPECT_EQ(log[1].request.Values("id"), QStringList{"7"});
}

TEST_F(SessionTest, ReadActionGivesUpAfterTwoExpiredKeys)
{
    CountLogins();
    session->SetSessionKey(QStringLiteral("old"));
    server.Enqueue(ReplyPlan::Status(-3, "expired"));
    // The two messages differ to show which reply the caller gets: the one to the repeat. The
    // second -3 starts neither another login nor a third request, hence two requests and one
    // login.
    server.Enqueue(ReplyPlan::Status(-3, "still expired"));
    QString reply;
    const CommRequest r = session->RunReadAction(RequestText(QStringLiteral("readDocument")), 0, reply, false);
    EXPECT_EQ(r.GetStatus(), -3);
    EXPECT_EQ(reply, QStringLiteral("still expired"));
    EXPECT_EQ(server.RequestCount(), 2);
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(server.LastRequest().request.Values("id").isEmpty()) << "id 0 sends no id line";
}

TEST_F(SessionTest, WithoutALoginRoutineAnExpiredKeyIsReturned)
{
    // CountLogins is not called here, and no key is set either. The request still goes out, once,
    // and the refusal is handed on as it came.
    server.Enqueue(ReplyPlan::Status(-3, "expired"));
    QString reply;
    const CommRequest r = session->RunReadAction(RequestText(QStringLiteral("readDocument")), 0, reply, false);
    EXPECT_EQ(r.GetStatus(), -3);
    EXPECT_EQ(reply, QStringLiteral("expired"));
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(SessionTest, LoginRunsFirstOnlyWhenNoKeyIsHeld)
{
    CountLogins();
    QString reply;
    // No key is held at this point, so the login comes before the request. The second call finds
    // "key1" in place and goes straight out, which leaves the count at 1.
    session->RunReadAction(RequestText(QStringLiteral("echo")), 0, reply, true);
    session->RunReadAction(RequestText(QStringLiteral("echo")), 0, reply, true);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(server.LastRequest().Value("userkey"), "key1");
}

TEST_F(SessionTest, ACancelledLoginSendsNothing)
{
    // The routine reports the cancellation and leaves no key. Every action helper must then return
    // that result, -1000, as its status, without contacting the server.
    CountLogins(CommStatus::LoginCancelled);
    // The read and the exchange both get this string, and its text must survive them: a cancelled
    // login gives no answer to store.
    QString reply = QStringLiteral("kept"), message;
    int id = 0;
    QString data = QStringLiteral("doc");
    EXPECT_EQ(session->RunReadAction(RequestText(QStringLiteral("readDocument")), 1, reply, false).GetStatus(), -1000);
    EXPECT_EQ(session->RunStatusAction(RequestText(QStringLiteral("swapDocuments")), message), -1000);
    EXPECT_EQ(session->RunWriteAction(RequestText(QStringLiteral("writeDocument")), id, data).GetStatus(), -1000);
    EXPECT_EQ(session->RunUploadAction(RequestText(QStringLiteral("uploadFile")), id, "x").GetStatus(), -1000);
    EXPECT_EQ(session->RunExchangeAction(RequestText(QStringLiteral("readLogs")), "q", reply).GetStatus(), -1000);
    EXPECT_EQ(reply, QStringLiteral("kept"));
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(SessionTest, StatusActionKeepsTheMessageOnlyForRefusals)
{
    struct Case {
        ReplyPlan plan;
        int status;
        QString message;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {ReplyPlan::Status(0, "ignored"), 0, ""},
        {ReplyPlan::Status(1, "fine"), 1, ""},
        {ReplyPlan::Status(-2, "locked by Anna"), -2, "locked by Anna"},
    };
    // clang-format on
    for (const Case& c : cases) {
        server.Enqueue(c.plan);
        // Old text in the string shows that it is emptied for statuses 0 and 1 and not just left
        // alone. The texts "ignored" and "fine" must not reach the caller.
        QString message = QStringLiteral("stale");
        EXPECT_EQ(session->RunStatusAction(RequestText(QStringLiteral("swapDocuments")), message), c.status);
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(SessionTest, WriteActionSendsTheDataAndReadsIdAndValidStatuses)
{
    ReplyPlan ok = ReplyPlan::Status(1);
    ok.head = {{"id", "42"}, {"validStatuses", "1,2,3"}};
    server.Enqueue(ok);
    // Both id and data go in and come out. Going in, 0 means no id line and data is the payload;
    // coming out, they hold 42 and the valid statuses from the reply's head.
    int id = 0;
    QString data = QStringLiteral("<doc>текст</doc>");
    session->RunWriteAction(RequestText(QStringLiteral("createDocument")), id, data);
    EXPECT_EQ(id, 42);
    EXPECT_EQ(data, QStringLiteral("1,2,3"));
    const LoggedRequest got = server.LastRequest();
    EXPECT_TRUE(got.request.Values("id").isEmpty());
    EXPECT_EQ(QString::fromUtf8(got.request.payload), QStringLiteral("<doc>текст</doc>"));

    server.Enqueue(ReplyPlan::Status(-5, "bad record"));
    // A refused write also overwrites both: 9 is sent but 0 comes back, and the text is replaced
    // by the message. A caller that needs either afterwards has to keep its own copy.
    id = 9;
    data = QStringLiteral("x");
    session->RunWriteAction(RequestText(QStringLiteral("writeDocument")), id, data);
    EXPECT_EQ(id, 0) << "no id in the reply";
    EXPECT_EQ(data, QStringLiteral("bad record"));
    EXPECT_EQ(server.LastRequest().request.Values("id"), QStringList{"9"});
}

TEST_F(SessionTest, ARepeatedWriteSendsTheSameData)
{
    CountLogins();
    session->SetSessionKey(QStringLiteral("old"));
    server.Enqueue(ReplyPlan::Status(-3, "expired"));
    server.Enqueue(ReplyPlan::Status(1));
    int id = 5;
    // The string is both the payload and the place for the answer. Were the first reply stored in
    // it before the repeat, the second request would send "expired" as the document.
    QString data = QStringLiteral("the document");
    session->RunWriteAction(RequestText(QStringLiteral("writeDocument")), id, data);
    const auto log = server.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].request.payload, QByteArray("the document"));
}

// Requests bound to one login (a write under an edit lock taken with that
// login's key): never repeated under a new key, and not sent at all once the
// session has logged in again; the caller hears -3 either way, with the
// session logged in again for its next step.
TEST_F(SessionTest, ARequestBoundToALoginIsNotRepeatedUnderANewKey)
{
    struct Case {
        const char* what;
        // When the binding is made, -2 stands for one login fewer than the session has counted,
        // and 0 for the current count.
        int boundTo;   // logins counted before this step; -1: not bound
        bool expires;  // the server answers the first attempt with -3
        int status;
        QStringList keysSent;  // the keys of the requests that went out
        int loginsAfter;
    };
    // clang-format off
    const Case cases[] = {
        {"bound, the key still good",    0, false, 1,  {"old"},         0},
        {"bound, the key expired",       0, true,  -3, {"old"},         1},
        {"bound to an earlier login",    -2, false, -3, {},              0},
        {"not bound: repeated",          -1, true,  1,  {"old", "key1"}, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new session per row keeps the key and login count of one row out of the next. The
        // counter restarts too, as the last row expects "key1", and the routine must be installed
        // again because it belongs to the session.
        session = std::make_shared<CommSession>(Params(), false);
        logins = 0;
        CountLogins();
        session->SetSessionKey(QStringLiteral("old"));
        server.ClearLog();
        // Queued in the order the attempts use them: the last row takes -3 and then 1. The row
        // bound to an earlier login queues nothing, since a reply nobody fetches would be left for
        // the following row.
        if (c.expires) server.Enqueue(ReplyPlan::Status(-3, "expired"));
        if (c.status == 1) server.Enqueue(ReplyPlan::Status(1));
        int id = 5;
        QString data = QStringLiteral("the document");
        // Read after the key is set, so the checks need only the difference and not the absolute
        // number.
        const int count = int(session->LoginGeneration());
        // Optional, so that the unbound row creates no binding at all. The reset after the write
        // ends the binding before the results are checked.
        std::optional<CommSession::LoginBound> bound;
        if (c.boundTo != -1) bound.emplace(*session, c.boundTo == -2 ? count - 1 : count);
        const CommRequest r = session->RunWriteAction(RequestText(QStringLiteral("writeDocument")), id, data);
        bound.reset();
        EXPECT_EQ(r.GetStatus(), c.status);
        QStringList sent;
        for (const LoggedRequest& l : server.Log()) sent << l.Value(QStringLiteral("userkey"));
        EXPECT_EQ(sent, c.keysSent);
        EXPECT_EQ(logins, c.loginsAfter);
        // The generation must grow by one per login: count + 1 in the two rows whose key expires,
        // unchanged in the others.
        EXPECT_EQ(int(session->LoginGeneration()), count + c.loginsAfter);
    }
    // The binding is the thread's and the session's: another session's requests go on as ever.
    auto other = std::make_shared<CommSession>(Params(), false);
    // Has its own routine, which leaves the fixture's login counter alone.
    other->SetLoginRoutine([](CommSession& s) {
        s.SetSessionKey(QStringLiteral("fresh"));
        return 1;
    });
    other->SetSessionKey(QStringLiteral("old"));
    server.ClearLog();
    server.Enqueue(ReplyPlan::Status(-3, "expired"));
    server.Enqueue(ReplyPlan::Status(1));
    // Binds the fixture's session while the other one makes the request. Two requests prove that
    // the other still logs in and repeats; a bound session would have stopped after the first.
    const CommSession::LoginBound bound(*session, int(session->LoginGeneration()));
    QString reply;
    EXPECT_EQ(other->RunReadAction(RequestText(QStringLiteral("readDocument")), 1, reply, false).GetStatus(), 1);
    EXPECT_EQ(server.RequestCount(), 2);
}

TEST_F(SessionTest, UploadAndExchangeCarryTheirPayloads)
{
    ReplyPlan named = ReplyPlan::Status(1);
    named.head = {{"id", "3"}, {"name", "file.png"}};
    server.Enqueue(named);
    int id = 0;
    // The length is needed because the data contains zero bytes, at which a plain C string would
    // end. It adds up as 8 bytes, 2 zeros and 6 letters, 16 in all.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\0binary", 16);
    const CommRequest up = session->RunUploadAction(RequestText(QStringLiteral("uploadFile")), id, bytes);
    EXPECT_EQ(id, 3);
    // The id comes back through the reference, while other head values such as the name are read
    // from the returned request.
    EXPECT_EQ(up.GetValue("name"), "file.png");
    EXPECT_EQ(server.LastRequest().request.payload, bytes);

    QString reply;
    session->RunExchangeAction(RequestText(QStringLiteral("echo")), QStringLiteral("данные"), reply);
    EXPECT_EQ(reply, QStringLiteral("данные"));
}

TEST_F(SessionTest, ParentIsToldAroundLoudRequestsOnly)
{
    ParentWindow parent;
    QList<const QCursor*> cursorSeen;
    parent.onCommand = [&](const QString& c) {
        if (c == QLatin1String("ShowProgressbar")) cursorSeen << QApplication::overrideCursor();
    };
    const BusHandle parentHandle = HostBus::BusRegister(u"Parent", &parent);
    session->SetParent(parentHandle);
    // The transfer's own progress comes in between.
    auto aroundTheRequest = [&] {
        // Works on a copy without the progress steps, whose number need not be known. The first
        // and last checks below use the full list, so a step outside the show and hide pair would
        // still fail.
        QStringList got = parent.Received();
        got.removeIf([](const QString& c) { return c.startsWith(QLatin1String("SetProgressbar")); });
        return got;
    };

    session->ExecuteRequest(RequestText(QStringLiteral("echo")), {}, nullptr, false);
    EXPECT_EQ(aroundTheRequest(), (QStringList{"ShowProgressbar", "HideProgressbar"}));
    EXPECT_EQ(parent.Received().first(), QStringLiteral("ShowProgressbar"));
    EXPECT_EQ(parent.Received().last(), QStringLiteral("HideProgressbar"));
    ASSERT_EQ(cursorSeen.size(), 1);
    ASSERT_NE(cursorSeen[0], nullptr);
    EXPECT_EQ(cursorSeen[0]->shape(), Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor ends with the request";

    session->ExecuteRequest(RequestText(QStringLiteral("keepAlive")), {}, nullptr, true);
    // The list keeps growing over the whole test, so 2 means that nothing was added to the pair
    // from the loud request.
    EXPECT_EQ(aroundTheRequest().size(), 2) << "quiet requests send no notifications";

    // From a worker the cursor is set and restored on the GUI thread.
    std::thread worker([&] { session->ExecuteRequest(RequestText(QStringLiteral("echo")), {}, nullptr, false); });
    // Joining blocks the GUI thread without running its event loop, so the worker must not wait
    // for that thread, or neither would go on. Cursor changes left in the queue are carried out by
    // processEvents, which therefore has to come before the check.
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SessionTest, ARefusedLineReachesTheCallerAsTheMessage)
{
    QString reply;
    // The request is made of lines, so a value with a break in it would spill into a line of its
    // own. It is refused before sending: status 0, the reason in the reply and no request at the
    // server.
    const CommRequest r = session->RunReadAction(
        RequestText(QStringLiteral("searchDocuments")).Add(QStringLiteral("words"), QStringLiteral("a\nb")), 0, reply,
        true);
    EXPECT_EQ(r.GetStatus(), 0);
    EXPECT_TRUE(reply.contains(QStringLiteral("line break"))) << reply.toStdString();
    EXPECT_EQ(server.RequestCount(), 0);
}

// A record read with bytes that are no UTF-8 holds U+FFFD where they were;
// written back as read, it would put that mark over the server's bytes for
// good. No text holding it leaves, whichever way a text goes out: a request
// line, a record written, a payload exchanged, a script. The same texts
// without it go out.
TEST_F(SessionTest, NoTextHoldingAReplacedCharacterIsSent)
{
    // The byte FF cannot occur in UTF-8, so decoding the reply puts U+FFFD in its place.
    server.Enqueue(ReplyPlan::Data("<root><_name>Re\xFFport</_name></root>"));
    QString record;
    ASSERT_EQ(session->RunReadAction(RequestText(QStringLiteral("readDocument")), 5, record, true).GetStatus(), 1);
    ASSERT_TRUE(record.contains(QChar(QChar::ReplacementCharacter))) << record.toStdString();
    const QString name = XmlElement(record).ChildText(u"_name");
    // Differs from the record in the replaced character alone, so a refusal of one and not the
    // other can only be due to that mark.
    QString clean = record;
    clean.replace(QChar(QChar::ReplacementCharacter), u'?');
    server.ClearLog();

    struct Case {
        const char* name;
        std::function<CommRequest(const QString& text, QString& answer)> send;
    } const cases[] = {
        {"a request line",
         [&](const QString& text, QString& answer) {
             return session->RunReadAction(RequestText(QStringLiteral("searchDocuments"))
                                               .Add(QStringLiteral("words"), XmlElement(text).ChildText(u"_name")),
                                           0, answer, true);
         }},
        {"a record written",
         [&](const QString& text, QString& answer) {
             int id = 5;
             // The write takes its text from the same string it answers in, so the text is copied
             // there first. The second call needs this too, as the first may have left its message
             // in it.
             answer = text;
             return session->RunWriteAction(RequestText(QStringLiteral("writeDocument")), id, answer);
         }},
        {"a payload exchanged",
         [&](const QString& text, QString& answer) {
             return session->RunExchangeAction(RequestText(QStringLiteral("writeRules")), text, answer);
         }},
        {"a script",
         [&](const QString& text, QString& answer) {
             return session->RunScriptAction(
                 QStringLiteral("<% x = '") + XmlElement(text).ChildText(u"_name") + QStringLiteral("' %>"), answer);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearLog();
        QString answer;
        const CommRequest refused = c.send(record, answer);
        EXPECT_EQ(refused.GetStatus(), 0);
        EXPECT_TRUE(refused.Message().contains(QStringLiteral("could not be read"))) << refused.Message().toStdString();
        EXPECT_EQ(server.RequestCount(), 0);
        // Queued after the refused attempt, which must not use up a reply. The log was cleared
        // before both attempts, so a count of 1 belongs to the clean text.
        server.Enqueue(ReplyPlan::Data("done"));
        c.send(clean, answer);
        EXPECT_EQ(server.RequestCount(), 1) << "the same text without the mark goes out";
    }
    // One bad byte gives one mark, and the letters on both sides are kept.
    EXPECT_EQ(name, QStringLiteral("Re\uFFFDport"));
}

TEST_F(SessionTest, AClosedSessionSendsNothing)
{
    // Shows that the session works before it is closed, and accounts for the single request
    // counted at the end.
    session->ExecuteRequest(RequestText(QStringLiteral("echo")), {}, nullptr, true);
    session->Shutdown();
    EXPECT_FALSE(session->IsAlive());
    QString reply = QStringLiteral("kept");
    // Loud on purpose, as a quiet request might hide a dialog. Unlike a refused line, a closed
    // session leaves the caller's string as it was and returns just status 0.
    const CommRequest r = session->ExecuteRequest(RequestText(QStringLiteral("echo")), {}, &reply, false);
    EXPECT_EQ(r.GetStatus(), 0);
    EXPECT_EQ(reply, QStringLiteral("kept"));
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
}

}  // namespace
