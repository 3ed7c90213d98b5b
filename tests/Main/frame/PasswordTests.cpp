// The user's password and the stored list's pass phrase from a logged-in
// window on the fake server, with the dialogs answered through the seam:
// what the server receives (never the password itself), what it keeps, and
// the session's next login after the server ended its key.
#include "Main/admin/PasswordChange.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include "Main/model/connections/ConnectionVault.h"
#include "Main/frame/parts/FramePasswords.h"
#include "testserver/ServerLogin.h"
#include "testserver/ServerStore.h"
#include "tests/Main/frame/FrameTestSupport.h"

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

const QString kNewPassword = QStringLiteral("IDD_MAIN_PASSWORD_CHANGE");

std::function<void(QDialog*)> TypeTwice(const QString& first, const QString& repeat)
{
    return [=](QDialog* d) {
        ModalSeam::SetControlText(d, CPasswordChange::kFirstId, first);
        ModalSeam::SetControlText(d, CPasswordChange::kRepeatId, repeat);
    };
}

class PasswordTest : public FrameOnBus {
protected:
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    void OpenWindow()
    {
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
        server.ClearLog();
    }
    std::vector<TestServer::LoggedRequest> Requests(const QString& action) const
    {
        std::vector<TestServer::LoggedRequest> found;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == action) found.push_back(r);
        return found;
    }
    QString StoredDigestOf(const QString& login)
    {
        QString digest;
        server.WithStore([&](TestServer::ServerStore& s) { digest = s.PasswordDigestOf(login).value_or(QString()); });
        return digest;
    }
    // A request of the window's session that needs its key.
    int ReadUsers()
    {
        QString type = u"users"_s;
        DataStruct d = MakeCommand(u"ReadUserList");
        d.payload = &type;
        DataStruct out = d;
        out.value = 0;
        HostBus::BusSend(frame->Session().Handle(), &d, &out);
        return out.value;
    }
    // Error boxes as "message|details".
    static ModalScript::Step RecordErrorBox(QStringList& boxes)
    {
        return [&boxes](ModalRequest& r) {
            if (auto* box = qobject_cast<CErrorBox*>(r.dialog)) boxes << box->Message() + u'|' + box->Details();
            return int(IDOK);
        };
    }

    std::unique_ptr<CChildFrame> frame;
};

TEST_F(PasswordTest, CancelOrAnEmptyPasswordSendsNothing)
{
    OpenWindow();
    const QString before = StoredDigestOf(u"admin"_s);
    struct Case {
        const char* name;
        std::function<void(ModalScript&)> answer;
    };
    const Case cases[] = {
        {"cancel", [](ModalScript& s) { s.Press(kNewPassword, IDCANCEL, TypeTwice(u"n3w"_s, u"n3w"_s)); }},
        {"empty",
         [](ModalScript& s) {
             s.Press(kNewPassword, IDOK, TypeTwice(QString(), QString()));
             s.Message(u"password_change_empty"_s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript script;
        c.answer(script);
        EXPECT_TRUE(frame->Commands().RunHost(CmdChangePassword));
        EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
        EXPECT_TRUE(Requests(u"writeUser"_s).empty());
        EXPECT_EQ(StoredDigestOf(u"admin"_s), before);
    }
}

TEST_F(PasswordTest, TheServerGetsOnlyTheDigestForUserZeroAndTheNextAutomaticLoginUsesTheNewPassword)
{
    OpenWindow();
    {
        ModalScript script;
        script.Then(kNewPassword, [](ModalRequest& r) {
            TypeTwice(u"n3w"_s, u"n3W"_s)(r.dialog);
            EXPECT_EQ(ModalSeam::PressButton(r.dialog, IDOK), -1) << "entries that differ keep the dialog open";
            TypeTwice(u"n3w"_s, u"n3w"_s)(r.dialog);
            return ModalSeam::PressButton(r.dialog, IDOK);
        });
        script.Message(u"password_change_mismatch"_s);
        EXPECT_TRUE(frame->Passwords().ChangePassword());
        EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
    }
    const auto writes = Requests(u"writeUser"_s);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_TRUE(writes[0].Value(u"id"_s).isEmpty()) << "value 0: the session's own user";
    EXPECT_FALSE(writes[0].body.contains("n3w"));
    const XmlElement sent(QString::fromUtf8(writes[0].request.payload));
    ASSERT_EQ(sent.children.size(), 2u);
    EXPECT_EQ(sent.children[0].name, u"_password"_s);
    EXPECT_EQ(sent.children[0].text, TestServer::ServerMd5OfText(u"n3w"_s).value_or(u"?"_s));
    EXPECT_EQ(sent.children[1].name, u"_id"_s);
    EXPECT_EQ(sent.children[1].text, u"0"_s);
    EXPECT_EQ(StoredDigestOf(u"admin"_s), TestServer::ServerMd5OfText(u"n3w"_s).value_or(u"?"_s));

    // The server ends the key; the session logs in again on its own, with
    // the new password, and no login dialog comes (none is scripted).
    server.ClearLog();
    server.ExpireAllSessions();
    ModalScript none;
    EXPECT_EQ(ReadUsers(), 1);
    EXPECT_TRUE(none.Seen().isEmpty()) << none.Seen().join(u',').toStdString();
    const auto logins = Requests(u"login"_s);
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back().Value(u"login"_s), u"admin"_s);
}

TEST_F(PasswordTest, ARefusalShowsTheServersWordsAndNoPasswordAnywhere)
{
    OpenWindow();
    server.EnqueueFor(u"writeUser"_s, TestServer::ReplyPlan::Status(-2, u"The password is too short."_s));
    QStringList boxes;
    ModalScript script;
    script.Press(kNewPassword, IDOK, TypeTwice(u"n3w"_s, u"n3w"_s));
    script.Then(kErrorBox, RecordErrorBox(boxes));
    EXPECT_FALSE(frame->Passwords().ChangePassword());
    EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], u"error_user_save|The password is too short."_s);
    EXPECT_EQ(Requests(u"writeUser"_s).size(), 1u) << "the dialog is not shown again";

    // The session still logs in with the password the server kept.
    server.ExpireAllSessions();
    ModalScript none;
    EXPECT_EQ(ReadUsers(), 1);
    EXPECT_TRUE(none.Seen().isEmpty()) << none.Seen().join(u',').toStdString();
}

// Written from OK: a refusal keeps the dialog open with both entries, and
// the next OK writes them.
TEST_F(PasswordTest, ARefusedPasswordKeepsTheDialogOpenAndTheNextOkWrites)
{
    OpenWindow();
    server.EnqueueFor(u"writeUser"_s, TestServer::ReplyPlan::Status(-2, u"Not now."_s));
    QStringList boxes, kept;
    int refused = 0;
    ModalScript script;
    script.Then(kNewPassword, [&](ModalRequest& r) {
        TypeTwice(u"n3w"_s, u"n3w"_s)(r.dialog);
        refused = ModalSeam::PressButton(r.dialog, IDOK);
        for (int id : {CPasswordChange::kFirstId, CPasswordChange::kRepeatId})
            kept << XWin::Text(ModalSeam::Control(r.dialog, id));
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    script.Then(kErrorBox, RecordErrorBox(boxes));
    EXPECT_TRUE(frame->Passwords().ChangePassword());
    EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
    EXPECT_EQ(refused, -1);
    EXPECT_EQ(kept, (QStringList{u"n3w"_s, u"n3w"_s}));
    EXPECT_EQ(boxes, QStringList{u"error_user_save|Not now."_s});
    EXPECT_EQ(Requests(u"writeUser"_s).size(), 2u);
    EXPECT_EQ(StoredDigestOf(u"admin"_s), TestServer::ServerMd5OfText(u"n3w"_s).value_or(u"?"_s));
}

TEST_F(PasswordTest, TheWindowsPassPhraseCommandSealsTheStoredList)
{
    OpenWindow();
    XmlElement list(Main::LocalDataGetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections));
    list.children[0].Set(ConnectionKeys::kPassword, u"saved-pw"_s);
    Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections, list.ToString());

    ModalScript script;
    script.Press(kNewPassword, IDOK, TypeTwice(u"p2"_s, u"p2"_s));
    EXPECT_TRUE(frame->Commands().RunHost(CmdEncryptData));
    EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
    EXPECT_TRUE(Requests(u"writeUser"_s).empty()) << "the list's pass phrase never reaches the server";
    const QString stored = Main::LocalDataGetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections);
    EXPECT_FALSE(stored.contains(u"saved-pw"_s));
    const XmlElement sealed(stored);
    const XmlElement* session = sealed.Find(ConnectionKeys::kSession);
    ASSERT_TRUE(session);
    EXPECT_EQ(ConnectionSecrets::Open(u"p2"_s, session->ChildText(ConnectionKeys::kPassword)),
              std::optional<QString>(u"saved-pw"_s));
}

TEST(PasswordPart, WithoutASessionThePasswordCommandIsOffAndShowsNothing)
{
    FrameContext context;
    ConnectionSession session(context);
    FramePasswords part(context, session);
    FrameCommandTable table;
    part.Register(table);
    ModalScript script;
    EXPECT_TRUE(table.RunHost(CmdChangePassword));
    EXPECT_FALSE(part.ChangePassword());
    EXPECT_TRUE(script.Seen().isEmpty());
}

}  // namespace
