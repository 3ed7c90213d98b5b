// A dialog's request through a logged-in window's session on the fake
// server: what counts as success, the error box with the server's text, the
// one new login after an expired session; and the window's choice lists.
#include "Main/dialogs/DialogRequest.h"
#include "tests/Main/frame/FrameTestSupport.h"

using namespace FrameTest;

namespace {

class DialogRequestTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        server.ClearLog();
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    Main::DialogRequest ReadUser() const
    {
        Main::DialogRequest r;
        r.session = frame->Session().Handle();
        r.command = QStringLiteral("ReadUser");
        r.value = 1;
        r.errorKey = QStringLiteral("error_user_get");
        return r;
    }
    std::unique_ptr<CChildFrame> frame;
};

}  // namespace

TEST_F(DialogRequestTest, StatusesOneAndWithDataSucceedOthersShowTheServersText)
{
    struct Case {
        int status;
        bool ok;
    } const cases[] = {{1, true}, {-4, true}, {0, false}, {-2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        errorBoxes.clear();
        const QByteArray record = "<root><_login>admin</_login></root>";
        server.EnqueueFor(QStringLiteral("readUser"),
                          c.ok ? TestServer::ReplyPlan::Data(record, c.status)
                               : TestServer::ReplyPlan::Status(c.status, QStringLiteral("first\r\nsecond\nthird")));
        const Main::DialogReply reply = ReadUser().Run(frame.get());
        EXPECT_EQ(reply.ok, c.ok);
        EXPECT_EQ(reply.status, c.status);
        if (c.ok) {
            EXPECT_EQ(reply.text, QString::fromLatin1(record));
            EXPECT_TRUE(errorBoxes.isEmpty());
        } else {
            ASSERT_EQ(errorBoxes.size(), 1);
            EXPECT_EQ(errorBoxes[0], QStringLiteral("error_user_get|first\r\nsecond\r\nthird"));
        }
    }
}

TEST_F(DialogRequestTest, AnExpiredSessionLogsInOnceMoreAndSucceeds)
{
    server.EnqueueFor(QStringLiteral("readUser"), TestServer::ReplyPlan::Status(-3, QStringLiteral("expired")));
    const Main::DialogReply reply = ReadUser().Run(frame.get());
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.status, 1);
    EXPECT_TRUE(reply.text.contains(QStringLiteral("admin")));
    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_EQ(Actions(), (QStringList{"readUser", "challenge", "login", "readUser"}));
}

TEST_F(DialogRequestTest, ACallersRuleAndTheMissingSession)
{
    // The user dialogs take any value but 0: a new id from "CreateUser", say.
    server.EnqueueFor(QStringLiteral("readUser"), TestServer::ReplyPlan::Status(7));
    Main::DialogRequest r = ReadUser();
    r.success = Main::SuccessNonZero;
    EXPECT_TRUE(r.Run(frame.get()).ok);
    server.EnqueueFor(QStringLiteral("readUser"), TestServer::ReplyPlan::Status(7));
    EXPECT_FALSE(ReadUser().Run(frame.get()).ok);
    ASSERT_EQ(errorBoxes.size(), 1);

    // The short set-up names session, command, message and rule; "only 1"
    // refuses success with data (-4).
    for (const auto& [status, ok] : {std::pair{1, true}, std::pair{-4, false}}) {
        SCOPED_TRACE(status);
        errorBoxes.clear();
        server.EnqueueFor(QStringLiteral("readUser"), TestServer::ReplyPlan::Data("<root/>", status));
        Main::DialogRequest only(frame->Session().Handle(), QStringLiteral("ReadUser"),
                                 QStringLiteral("error_user_get"), Main::SuccessOne);
        only.value = 1;
        EXPECT_EQ(only.Run(frame.get()).ok, ok);
        EXPECT_EQ(errorBoxes.size(), ok ? 0 : 1);
    }

    // No session: a failure with status 0, shown, nothing sent.
    errorBoxes.clear();
    server.ClearLog();
    Main::DialogRequest none = ReadUser();
    none.session = 0;
    const Main::DialogReply reply = none.Run(frame.get());
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(Requests(), 0);
}

TEST_F(DialogRequestTest, TheWindowsChoiceListsAndAWindowThatIsNotThere)
{
    const IdNameList statuses = Main::FrameList(frame->OwnHandle(), u"GetStatuses");
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front().id, 0);  // "status_absent" first
    EXPECT_EQ(Main::FrameList(frame->OwnHandle(), u"GetContentTemplates"),
              Main::FrameList(frame->OwnHandle(), u"GetContentTemplates"));
    EXPECT_TRUE(Main::FrameList(0, u"GetStatuses").empty());
}
