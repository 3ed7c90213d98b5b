// The administration sheet and the user and group sheet of a logged-in
// window on the fake server: what a new or edited record carries (and in
// which order), that passwords are write-only and go only as digests, who
// may add, the dialogs of each server generation, and the failures: a
// record that could not be read, a refused create, a refused delete.
#include "Main/admin/PropertiesDlg.h"
#include "tests/support/ShotReport.h"
#include "Main/admin/UserProperties.h"
#include "tests/Main/dialogs/LangTexts.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QAbstractButton>
#include <QCryptographicHash>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace FrameTest;

using namespace Qt::StringLiterals;

namespace {

constexpr int kKim = 50;
constexpr int kAuthors = 12;
const QString kSheet = QStringLiteral("IDD_MAIN_PROPERTIES");
const QString kUserSheet = QStringLiteral("IDD_MAIN_USER_PROPERTIES");
const QString kOldUser = QStringLiteral("IDD_MAIN_PROPERTIES_USER");
const QString kOldGroup = QStringLiteral("IDD_MAIN_PROPERTIES_GROUP");

QString Md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QStringList ChildNames(const XmlElement& e)
{
    QStringList names;
    for (const XmlElement& c : e.children) names << c.name;
    return names;
}

const QString kNone = QStringLiteral("<none>");

// The static texts and group boxes too, as the host translates a dialog.
void TranslateAll(QWidget* w, const QMap<QString, QString>& texts)
{
    for (QWidget* child : XWin::Children(w)) {
        if (XWin::ClassName(child) != u"Edit") XWin::SetText(child, texts.value(XWin::Text(child), XWin::Text(child)));
        TranslateAll(child, texts);
    }
}

class UserSheetTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        // A second group, and kim, whose password is stored only as its digest.
        server.WithStore([](TestServer::ServerStore& s) {
            XmlElement& users = s.Root().Child(QStringLiteral("users"));
            users.AddChild(XmlElement(QStringLiteral("<group><id>12</id><name>Authors</name></group>")));
            users.AddChild(XmlElement(QStringLiteral("<user><id>50</id><login>kim</login><digest>%1</digest>"
                                                     "<name>Kim</name><rights>5</rights><groups>10</groups>"
                                                     "<acl>2:536870913</acl></user>")
                                          .arg(Md5(QStringLiteral("k1m")))));
        });
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }

    // Logs in as that user; every dialog then goes to the handlers.
    void Login(const QString& login = QStringLiteral("admin"), int version = 106)
    {
        server.SetServerInfo({version, 1000, QString()});
        StoreConnection(login);
        AnswerDialogs(login);
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString() << Actions().join(u',').toStdString()
                           << errorBoxes.join(u',').toStdString();
        ASSERT_FALSE(frame->Session().LoginFailed());
        server.ClearLog();
        ModalSeam::ClearShown();
        ModalSeam::SetResponder([this](ModalRequest& r) -> int {
            if (int answer = 0; AnsweredConflict(r, answer)) return answer;
            if (r.kind == u"message") {
                messages << r.text;
                return messageAnswer;
            }
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            const auto it = handlers.find(r.kind);
            return it != handlers.end() ? it->second(r.dialog) : int(IDCANCEL);
        });
    }

    // Whether a fresh window logs in with that login and password.
    bool LogsIn(const QString& login, const QString& password)
    {
        const ModalResponder mine = ModalSeam::SetResponder({});
        StoreConnection(login);
        AnswerDialogs(password);
        auto other = Open();
        const bool ok = other && !other->Session().LoginFailed();
        other.reset();
        ModalSeam::SetResponder(mine);
        return ok;
    }

    int RunSheet()
    {
        CPropertiesDlg sheet(frame.get());
        sheet.sessionHandle = frame->Session().Handle();
        sheet.frameHandle = frame->OwnHandle();
        return sheet.DoModal();
    }
    int RunUserSheet(int id, bool group = false)
    {
        CUserProperties sheet(frame.get());
        sheet.sessionHandle = frame->Session().Handle();
        sheet.frameHandle = frame->OwnHandle();
        sheet.groups = {{10, QStringLiteral("Editors")}, {kAuthors, QStringLiteral("Authors")}};
        sheet.isGroup = group;
        sheet.recordId = id;
        const int result = sheet.DoModal();
        recordId = sheet.recordId;
        return result;
    }

    // The record of every request of that action, in order.
    std::vector<XmlElement> Sent(const char* action) const
    {
        std::vector<XmlElement> sent;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == QLatin1String(action)) sent.emplace_back(QString::fromUtf8(r.request.payload));
        return sent;
    }
    XmlElement Stored(int id) { return StoredUser(server, id); }
    static QStringList Entries(CPropertiesUsers* page, int listId)
    {
        QStringList texts;
        auto* list = page->Item<QListWidget>(listId);
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }
    static QString Selected(CPropertiesUsers* page, int listId)
    {
        const auto items = page->Item<QListWidget>(listId)->selectedItems();
        return items.isEmpty() ? QString() : items.front()->text();
    }
    static void Select(CPropertiesUsers* page, int listId, const QString& text)
    {
        auto* list = page->Item<QListWidget>(listId);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text) list->setCurrentRow(i);
    }
    // Everything shown to the user since the last ClearShown, as one text.
    static QString AllShown()
    {
        QString all;
        for (const ModalRequest& r : ModalSeam::Shown()) all += r.caption + r.text + r.texts.join(u' ');
        return all;
    }

    std::unique_ptr<CChildFrame> frame;
    std::map<QString, std::function<int(QDialog*)>> handlers;
    QStringList messages;
    int messageAnswer = IDOK;
    int recordId = 0;
};

CUserProperties* Sheet(QDialog* d) { return static_cast<CUserProperties*>(d); }

TEST_F(UserSheetTest, ANewUserIsStoredWithItsFieldsInOrderSelectedAndLogsInWithTheTypedPassword)
{
    Login();
    handlers[kUserSheet] = [](QDialog* d) {
        CUserPropertiesMain* page = Sheet(d)->UserPage();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("user_properties"));
        EXPECT_EQ(Sheet(d)->tabs.Pages().size(), 2u);
        page->SetDlgItemText(CUserPropertiesMain::kLoginId, QStringLiteral("kim2"));
        page->SetDlgItemText(CUserPropertiesMain::kNameId, QStringLiteral("Kim Two"));
        page->SetDlgItemText(CUserPropertiesMain::kPasswordId, QStringLiteral("k1m"));
        page->SetDlgItemText(CUserPropertiesMain::kRepeatId, QStringLiteral("k1m"));
        auto* groups = page->Item<QListWidget>(CUserPropertiesMain::kGroupsId);
        EXPECT_EQ(groups->count(), 3);  // in the server's order, not sorted
        EXPECT_EQ(groups->item(0)->text(), QStringLiteral("Editors"));
        groups->item(0)->setSelected(true);
        groups->item(1)->setSelected(true);
        page->CheckDlgButton(1005, 1);  // create users
        page->CheckDlgButton(1010, 1);  // rules
        Sheet(d)->AclPage()->ParseAcl(QStringLiteral("2:%1").arg(0x20000000 | 0x401));
        return ModalSeam::PressButton(d, IDOK);
    };
    QString selected;
    handlers[kSheet] = [&](QDialog* d) {
        CPropertiesUsers* page = static_cast<CPropertiesDlg*>(d)->UsersPage();
        page->OnAdd();
        selected = Selected(page, CPropertiesUsers::kUsersId);
        return int(IDCANCEL);
    };
    RunSheet();
    EXPECT_EQ(selected, QStringLiteral("kim2"));

    const std::vector<XmlElement> created = Sent("createUser");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(ChildNames(created[0]), (QStringList{"_acl", "_login", "_name", "_password", "_groups", "_rights"}));
    EXPECT_EQ(created[0].ChildText("_password", kNone), Md5(QStringLiteral("k1m"))) << "only the digest travels";
    EXPECT_EQ(created[0].ChildText("_groups", kNone), QStringLiteral("10,11"));
    EXPECT_EQ(created[0].ChildText("_rights", kNone), QStringLiteral("5"));
    EXPECT_TRUE(created[0].ChildText("_acl", kNone).startsWith(QStringLiteral("2:%1").arg(0x20000000 | 0x401)));
    EXPECT_FALSE(AllShown().contains(QStringLiteral("k1m")));
    EXPECT_FALSE(AllShown().contains(Md5(QStringLiteral("k1m"))));
    EXPECT_TRUE(LogsIn(QStringLiteral("kim2"), QStringLiteral("k1m")));
    EXPECT_FALSE(LogsIn(QStringLiteral("kim2"), QStringLiteral("wrong")));
}

TEST_F(UserSheetTest, PasswordsAreNeverShownAndOnlyATypedPairChangesThem)
{
    Login();
    struct Case {
        const char* name;
        QString password, repeat;
        QString message;     // the refusal, or empty
        QString sent;        // "_password" sent; empty: no record sent at all
        QString worksAfter;  // a password kim logs in with afterwards
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"untouched: nothing sent",       "",    "",    "",                          "",        "k1m"},
        {"a pair typed: its digest",      "n3w", "n3w", "",                          Md5("n3w"), "n3w"},
        {"a mismatch: refused",           "abc", "abd", "user_passwords_dont_match", "",        "n3w"},
        {"only the repetition: refused",  "",    "n3w", "user_passwords_dont_match", "",        "n3w"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearLog();
        messages.clear();
        ModalSeam::ClearShown();
        handlers[kUserSheet] = [&](QDialog* d) {
            CUserPropertiesMain* page = Sheet(d)->UserPage();
            // What was read: never a password.
            EXPECT_EQ(page->GetDlgItemText(CUserPropertiesMain::kLoginId), QStringLiteral("kim"));
            EXPECT_EQ(page->GetDlgItemText(CUserPropertiesMain::kPasswordId), QString());
            EXPECT_EQ(page->GetDlgItemText(CUserPropertiesMain::kRepeatId), QString());
            EXPECT_EQ(page->Item<QListWidget>(CUserPropertiesMain::kGroupsId)->selectedItems().size(), 1);
            page->SetDlgItemText(CUserPropertiesMain::kPasswordId, c.password);
            page->SetDlgItemText(CUserPropertiesMain::kRepeatId, c.repeat);
            const int result = ModalSeam::PressButton(d, IDOK);
            if (result != -1) return result;
            EXPECT_EQ(page->GetDlgItemText(CUserPropertiesMain::kPasswordId), c.password) << "entries kept";
            return ModalSeam::PressButton(d, IDCANCEL);
        };
        const int result = RunUserSheet(kKim);
        const std::vector<XmlElement> writes = Sent("writeUser");
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(messages, QStringList{c.message});
            EXPECT_TRUE(writes.empty());
        } else if (c.sent.isEmpty()) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(writes.empty()) << "an unchanged OK sends nothing";
        } else {
            EXPECT_EQ(result, IDOK);
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].ChildText("_password", kNone), c.sent);
            // Nothing of the record was lost on the way.
            EXPECT_EQ(writes[0].ChildText("_rights", kNone), QStringLiteral("5"));
            EXPECT_EQ(writes[0].ChildText("_groups", kNone), QStringLiteral("10"));
            EXPECT_EQ(writes[0].ChildText("_acl", kNone), QStringLiteral("2:536870913"));
        }
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(AllShown().contains(c.password));
            EXPECT_FALSE(AllShown().contains(Md5(c.password)));
        }
        EXPECT_TRUE(LogsIn(QStringLiteral("kim"), c.worksAfter));
    }
    EXPECT_FALSE(LogsIn(QStringLiteral("kim"), QStringLiteral("k1m"))) << "the old password is gone";
}

TEST_F(UserSheetTest, AGroupIsWrittenWithItsNameAsLoginAndFiveRights)
{
    Login();
    handlers[kUserSheet] = [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("group_properties"));
        CGroupPropertiesMain* page = Sheet(d)->GroupPage();
        // Shown, the sheet shows the first tab's page only.
        d->show();
        EXPECT_TRUE(page->isVisible());
        EXPECT_FALSE(Sheet(d)->AclPage()->isVisible());
        page->SetDlgItemText(CGroupPropertiesMain::kNameId, QStringLiteral("Proofreaders"));
        page->CheckDlgButton(1008, 1);
        page->CheckDlgButton(1014, 1);
        return ModalSeam::PressButton(d, IDOK);
    };
    ASSERT_EQ(RunUserSheet(0, true), IDOK);
    const std::vector<XmlElement> created = Sent("createUser");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(ChildNames(created[0]), (QStringList{"_acl", "_name", "_login", "_rights"}));
    EXPECT_EQ(created[0].ChildText("_login", kNone), QStringLiteral("Proofreaders"));
    EXPECT_EQ(created[0].ChildText("_rights", kNone), QStringLiteral("18"));
    for (const TestServer::LoggedRequest& r : server.Log())
        if (r.Action() == u"createUser") {
            EXPECT_EQ(r.Value(QStringLiteral("type")), QStringLiteral("group"));
        }
    EXPECT_GE(recordId, 1);
    EXPECT_EQ(Stored(recordId).ChildText("name", kNone), QStringLiteral("Proofreaders"));
}

// Two people on kim's sheet, the second at another machine (A, a second
// session) while this sheet's key ended meanwhile (B): A writes first, then
// B, who typed a new name, presses OK. OK reads the record again and writes
// only what B changed over it: A's change to another field stays. Where A
// changed the name too, to another value, B is told in the box, which names
// both, and nothing is written over A's name unless B chooses Overwrite;
// Reload shows A's record in the sheet. Nothing is written that B did not
// change.
TEST_F(UserSheetTest, TwoSheetsOnOneUserKeepBothChangesAndTheSecondIsAskedWhereBothChangedAField)
{
    Login();
    struct Case {
        const char* what;
        const char* login;  // A: who writes meanwhile, as from another machine
        QString record;     // what A writes; empty: nothing
        int answer;         // B's answer to the box, when there is one
        bool box;
        const char* name;    // kim's name once B is done
        const char* rights;  // kim's rights once B is done
    };
    // clang-format off
    const Case cases[] = {
        {"A changed the rights, B the name: both stay",  "admin",  u"<root><_rights>1</_rights></root>"_s, IDCANCEL,                  false, "Typed",  "1"},
        {"both changed the name: B cancels",             "admin",  u"<root><_name>Theirs</_name></root>"_s, IDCANCEL,                 true,  "Theirs", "5"},
        {"both changed the name: B overwrites",          "admin",  u"<root><_name>Theirs</_name></root>"_s, CConflictBox::kOverwrite, true,  "Typed",  "5"},
        {"both changed the name: B reloads",             "admin",  u"<root><_name>Theirs</_name></root>"_s, CConflictBox::kReload,    true,  "Theirs", "5"},
        {"both changed the name to the same",            "admin",  u"<root><_name>Typed</_name></root>"_s,  IDCANCEL,                 false, "Typed",  "5"},
        {"A without the right to write users",           "editor", u"<root><_name>Theirs</_name></root>"_s, IDCANCEL,                 false, "Typed",  "5"},
        {"nothing changed meanwhile",                    "admin",  QString(),                               IDCANCEL,                 false, "Typed",  "5"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XmlElement before = Stored(50);
        errorBoxes.clear();
        conflictBoxes.clear();
        conflictAnswer = c.answer;
        std::vector<XmlElement> writes;
        handlers[kUserSheet] = [&](QDialog* d) {
            Sheet(d)->UserPage()->SetDlgItemText(CUserPropertiesMain::kNameId, u"Typed"_s);
            server.ExpireAllSessions();
            if (!c.record.isEmpty()) {
                const QString key = server.OpenSessionFor(QString::fromLatin1(c.login));
                server.Act(key, u"writeUser"_s, {{u"id"_s, u"50"_s}}, c.record.toUtf8());
            }
            server.ClearLog();
            const int pressed = ModalSeam::PressButton(d, IDOK);
            writes = Sent("writeUser");
            if (!c.box || c.answer == CConflictBox::kOverwrite) return pressed;
            EXPECT_EQ(pressed, -1) << "the sheet stays open";
            EXPECT_EQ(Sheet(d)->UserPage()->GetDlgItemText(CUserPropertiesMain::kNameId),
                      c.answer == CConflictBox::kReload ? u"Theirs"_s : u"Typed"_s);
            if (c.answer == CConflictBox::kReload) {
                // The sheet shows the server's record now: its OK changes nothing.
                server.ClearLog();
                EXPECT_EQ(ModalSeam::PressButton(d, IDOK), IDOK);
                EXPECT_TRUE(Sent("writeUser").empty()) << "an unchanged OK sends nothing";
                return int(IDOK);
            }
            return ModalSeam::PressButton(d, IDCANCEL);
        };
        RunUserSheet(50);
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        EXPECT_EQ(conflictBoxes, c.box ? QStringList{u"user_changed_meanwhile|_name=Theirs>Typed"_s} : QStringList())
            << "the box names the name, A's and B's";
        EXPECT_EQ(Stored(50).ChildText("name", kNone), QString::fromLatin1(c.name));
        EXPECT_EQ(Stored(50).ChildText("rights", kNone), QString::fromLatin1(c.rights)) << "A's rights stay";
        EXPECT_EQ(Stored(50).ChildText("acl", kNone), before.ChildText("acl", kNone));
        const bool written = !c.box || c.answer == CConflictBox::kOverwrite;
        ASSERT_EQ(writes.size(), written ? 1u : 0u);
        if (written) {
            // In the sheet's own shape; what B left as the server holds it now.
            EXPECT_EQ(ChildNames(writes[0]),
                      (QStringList{u"_acl"_s, u"_login"_s, u"_name"_s, u"_groups"_s, u"_rights"_s}));
            EXPECT_EQ(writes[0].ChildText("_rights"), Stored(50).ChildText("rights", kNone));
        }
        // The next case starts from kim as the seed has it.
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& u : s.Root().Child(u"users"_s).children)
                if (u.ChildText("id") == u"50") u = before;
        });
    }
    conflictAnswer = IDCANCEL;
}

// A record read again at OK that comes cut short is no record: nothing is
// written, the sheet stays open with the entries.
TEST_F(UserSheetTest, ARecordCutShortAtOkWritesNothing)
{
    Login();
    handlers[kUserSheet] = [&](QDialog* d) {
        Sheet(d)->UserPage()->SetDlgItemText(CUserPropertiesMain::kNameId, u"Typed"_s);
        // A reply whose record ends short, as a server that broke off would
        // send it (the transfer itself whole).
        server.EnqueueFor(u"readUser"_s, TestServer::ReplyPlan::Data("<root><_id>50</_id><_login>kim</_login><_na"));
        EXPECT_EQ(ModalSeam::PressButton(d, IDOK), -1) << "the sheet stays open";
        EXPECT_EQ(Sheet(d)->UserPage()->GetDlgItemText(CUserPropertiesMain::kNameId), u"Typed"_s);
        return ModalSeam::PressButton(d, IDCANCEL);
    };
    EXPECT_EQ(RunUserSheet(50), IDCANCEL);
    EXPECT_EQ(errorBoxes, QStringList{u"error_user_save|"_s});
    EXPECT_TRUE(Sent("writeUser").empty());
    EXPECT_EQ(Stored(50).ChildText("name", kNone), u"Kim"_s);
}

// OK on a group nobody changed sends nothing (an untouched user: above).
TEST_F(UserSheetTest, AnUnchangedGroupSendsNothing)
{
    Login();
    handlers[kUserSheet] = [](QDialog* d) { return ModalSeam::PressButton(d, IDOK); };
    ASSERT_EQ(RunUserSheet(10, true), IDOK);
    EXPECT_TRUE(Sent("writeUser").empty());
    EXPECT_TRUE(Sent("createUser").empty());
}

// A person opens the sheet and types: the keys must reach the first field,
// for a new record as for one read, or the first blank presses a button.
TEST_F(UserSheetTest, TheSheetStartsInItsFirstField)
{
    Login();
    struct Case {
        const char* what;
        bool group;
        int id;
    };
    // clang-format off
    const Case cases[] = {
        {"new user",       false, 0},
        {"stored user",    false, 2},
        {"new group",      true,  0},
        {"stored group",   true,  10},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* focused = nullptr;
        QWidget* first = nullptr;
        handlers[kUserSheet] = [&](QDialog* d) {
            d->show();
            focused = d->focusWidget();
            CUserProperties* sheet = Sheet(d);
            first = c.group ? sheet->GroupPage()->GetDlgItem(CGroupPropertiesMain::kNameId)
                            : sheet->UserPage()->GetDlgItem(CUserPropertiesMain::kLoginId);
            return ModalSeam::PressButton(d, IDCANCEL);
        };
        EXPECT_EQ(RunUserSheet(c.id, c.group), IDCANCEL);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(focused, first);
    }
}

TEST_F(UserSheetTest, EnterInAnEmptyGroupNameKeepsTheSheetOpen)
{
    Login();
    bool openAfterEnter = false;
    handlers[kUserSheet] = [&](QDialog* d) {
        d->show();  // the default button answers Enter only while shown
        auto* name = Sheet(d)->GroupPage()->Item<QLineEdit>(CGroupPropertiesMain::kNameId);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        openAfterEnter = d->isVisible() && d->result() == 0;
        return ModalSeam::PressButton(d, IDCANCEL);
    };
    EXPECT_EQ(RunUserSheet(0, true), IDCANCEL);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(messages, QStringList{"group_no_name"});
    EXPECT_TRUE(Sent("createUser").empty());
}

TEST_F(UserSheetTest, ARecordThatCouldNotBeReadLeavesOnlyCancel)
{
    Login();
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group" : "user");
        server.ClearLog();
        messages.clear();
        server.EnqueueFor(QStringLiteral("readUser"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no")));
        handlers[kUserSheet] = [](QDialog* d) {
            EXPECT_TRUE(Sheet(d)->ReadFailed());
            EXPECT_FALSE(Sheet(d)->GetDlgItem(IDOK)->isEnabled());
            // Enter, or OK however it comes: nothing is written.
            d->show();
            QTest::keyClick(d, Qt::Key_Return);
            QMetaObject::invokeMethod(d, "accept");
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->result(), 0);
            return ModalSeam::PressButton(d, IDCANCEL);
        };
        EXPECT_EQ(RunUserSheet(group ? 10 : kKim, group), IDCANCEL);
        EXPECT_EQ(messages, QStringList{"Error executing script: ReadUser"});
        EXPECT_TRUE(Sent("writeUser").empty());
    }
    EXPECT_EQ(Stored(kKim).ChildText("rights", kNone), QStringLiteral("5"));
}

TEST_F(UserSheetTest, ARefusedCreateKeepsTheSheetOpenWithItsEntries)
{
    Login();
    struct Case {
        const char* name;
        TestServer::ReplyPlan plan;
    };
    const std::vector<Case> cases = {
        {"refused", TestServer::ReplyPlan::Status(-2, QStringLiteral("taken"))},
        {"status 0", TestServer::ReplyPlan::Status(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errorBoxes.clear();
        server.EnqueueFor(QStringLiteral("createUser"), c.plan);
        handlers[kUserSheet] = [](QDialog* d) {
            CUserPropertiesMain* page = Sheet(d)->UserPage();
            page->SetDlgItemText(CUserPropertiesMain::kLoginId, QStringLiteral("lee"));
            page->SetDlgItemText(CUserPropertiesMain::kPasswordId, QStringLiteral("pw"));
            page->SetDlgItemText(CUserPropertiesMain::kRepeatId, QStringLiteral("pw"));
            EXPECT_EQ(ModalSeam::PressButton(d, IDOK), -1);
            EXPECT_EQ(page->GetDlgItemText(CUserPropertiesMain::kLoginId), QStringLiteral("lee"));
            return ModalSeam::PressButton(d, IDCANCEL);
        };
        EXPECT_EQ(RunUserSheet(0), IDCANCEL);
        EXPECT_EQ(recordId, 0);
        ASSERT_EQ(errorBoxes.size(), 1);
        // The session hands the sent record back: it is shown nowhere.
        EXPECT_EQ(errorBoxes[0], QStringLiteral("error_user_create|"));
    }
    // And a login in use is refused by the server itself.
    server.ClearLog();
    handlers[kUserSheet] = [](QDialog* d) {
        CUserPropertiesMain* page = Sheet(d)->UserPage();
        page->SetDlgItemText(CUserPropertiesMain::kLoginId, QStringLiteral("kim"));
        page->SetDlgItemText(CUserPropertiesMain::kPasswordId, QStringLiteral("pw"));
        page->SetDlgItemText(CUserPropertiesMain::kRepeatId, QStringLiteral("pw"));
        EXPECT_EQ(ModalSeam::PressButton(d, IDOK), -1);
        return ModalSeam::PressButton(d, IDCANCEL);
    };
    EXPECT_EQ(RunUserSheet(0), IDCANCEL);
    EXPECT_TRUE(LogsIn(QStringLiteral("kim"), QStringLiteral("k1m")));
}

TEST_F(UserSheetTest, EachServerGenerationGetsItsDialogs)
{
    struct Case {
        int version;
        QString user, group;
    };
    const std::vector<Case> cases = {{99, kOldUser, kOldGroup}, {100, kUserSheet, kUserSheet}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        frame.reset();
        Login(QStringLiteral("admin"), c.version);
        QStringList shown;
        for (const QString& kind : {kOldUser, kOldGroup, kUserSheet})
            handlers[kind] = [&shown, kind](QDialog*) {
                shown << kind;
                return int(IDCANCEL);
            };
        handlers[kSheet] = [](QDialog* d) {
            CPropertiesUsers* page = static_cast<CPropertiesDlg*>(d)->UsersPage();
            EXPECT_EQ(page->serverVersion >= 100, page->serverVersion != 99);
            page->SetActiveList(CPropertiesUsers::kUsersId);
            page->OnAdd();
            page->SetActiveList(CPropertiesUsers::kGroupsId);
            page->OnAdd();
            return int(IDCANCEL);
        };
        RunSheet();
        EXPECT_EQ(shown, (QStringList{c.user, c.group}));
    }
}

TEST_F(UserSheetTest, WithoutRightsTheListsAreDisabledAndTheServerRefusesToo)
{
    Login(QStringLiteral("editor"));
    QStringList kinds;
    handlers[kSheet] = [&](QDialog* d) {
        CPropertiesUsers* page = static_cast<CPropertiesDlg*>(d)->UsersPage();
        EXPECT_FALSE(page->GetDlgItem(CPropertiesUsers::kUsersId)->isEnabled());
        EXPECT_FALSE(page->GetDlgItem(CPropertiesUsers::kGroupsId)->isEnabled());
        page->OnAdd();
        page->SetActiveList(CPropertiesUsers::kGroupsId);
        page->OnAdd();
        return int(IDCANCEL);
    };
    RunSheet();
    for (const ModalRequest& r : ModalSeam::Shown()) kinds << r.kind;
    EXPECT_EQ(kinds, QStringList{kSheet}) << "Add opened nothing";

    // The server checks for itself: a create sent directly is refused.
    for (const int group : {0, 1}) {
        QString record =
            QStringLiteral("<root><_login>x%1</_login><_name>x</_name><_password>pw</_password></root>").arg(group);
        DataStruct in = MakeCommand(u"CreateUser");
        in.value = group;
        in.payload = &record;
        DataStruct out = in;
        Bus::Send(frame->Session().Handle(), &in, &out);
        EXPECT_EQ(out.value, -2) << group;
    }
    QString mine = QStringLiteral("<root><_rights>63</_rights><_password>e2</_password></root>");
    DataStruct in = MakeCommand(u"WriteUser");
    in.value = 2;
    in.payload = &mine;
    DataStruct out = in;
    Bus::Send(frame->Session().Handle(), &in, &out);
    EXPECT_EQ(out.value, -2) << "not even one's own record by its id";
    EXPECT_EQ(Stored(2).ChildText("rights", kNone), QStringLiteral("0"));
}

TEST_F(UserSheetTest, DeleteAsksAndTellsWhyTheServerKeptARecord)
{
    Login();
    struct Case {
        const char* name;
        int answer;
        std::optional<TestServer::ReplyPlan> plan;
        bool sent;
        bool gone;
        QString errorBox;
    };
    const std::vector<Case> cases = {
        {"cancelled", IDCANCEL, std::nullopt, false, false, ""},
        {"refused", IDOK, TestServer::ReplyPlan::Status(-2, QStringLiteral("kim owns documents")), true, false,
         "error_user_delete|kim owns documents"},
        {"deleted", IDOK, std::nullopt, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearLog();
        errorBoxes.clear();
        messages.clear();
        messageAnswer = c.answer;
        if (c.plan) server.EnqueueFor(QStringLiteral("deleteUser"), *c.plan);
        QStringList after;
        handlers[kSheet] = [&](QDialog* d) {
            CPropertiesUsers* page = static_cast<CPropertiesDlg*>(d)->UsersPage();
            page->OnDelete();  // nothing selected: nothing asked
            EXPECT_TRUE(messages.isEmpty());
            Select(page, CPropertiesUsers::kUsersId, QStringLiteral("kim"));
            page->OnDelete();
            after = Entries(page, CPropertiesUsers::kUsersId);
            return int(IDCANCEL);
        };
        RunSheet();
        EXPECT_EQ(messages, QStringList{"user_delete_confirm"});
        const bool sent = Actions().contains(QStringLiteral("deleteUser"));
        EXPECT_EQ(sent, c.sent);
        if (sent) {
            for (const TestServer::LoggedRequest& r : server.Log())
                if (r.Action() == u"deleteUser") {
                    EXPECT_EQ(r.Value(QStringLiteral("id")), QString::number(kKim));
                    EXPECT_TRUE(r.request.Values(QStringLiteral("target")).isEmpty()) << "for good";
                }
        }
        EXPECT_EQ(after.contains(QStringLiteral("kim")), !c.gone);
        EXPECT_EQ(errorBoxes, c.errorBox.isEmpty() ? QStringList() : QStringList{c.errorBox});
    }
}

// A press on a list (or a key typed in it) makes it the one the buttons act
// on, framed and alone showing a selection; a second press, or the focus
// only passing in, changes nothing.
TEST_F(UserSheetTest, APressOnAListMakesItTheOneTheButtonsActOn)
{
    Login();
    messageAnswer = IDCANCEL;
    handlers[kSheet] = [&](QDialog* d) {
        CPropertiesUsers* page = static_cast<CPropertiesDlg*>(d)->UsersPage();
        auto* users = page->Item<QListWidget>(CPropertiesUsers::kUsersId);
        auto* groups = page->Item<QListWidget>(CPropertiesUsers::kGroupsId);
        EXPECT_EQ(page->activeList, CPropertiesUsers::kUsersId);
        EXPECT_EQ(Entries(page, CPropertiesUsers::kGroupsId), (QStringList{"Authors", "Editors", "Reviewers"}));
        Select(page, CPropertiesUsers::kUsersId, QStringLiteral("kim"));
        Select(page, CPropertiesUsers::kGroupsId, QStringLiteral("Authors"));
        for (int press = 0; press < 2; ++press) {
            QTest::mousePress(groups->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_EQ(page->activeList, CPropertiesUsers::kGroupsId);
            EXPECT_EQ(groups->frameShape(), QFrame::Box);
            EXPECT_NE(users->frameShape(), QFrame::Box);
            // Only the list the buttons act on shows a selection.
            EXPECT_EQ(Selected(page, CPropertiesUsers::kUsersId), QString());
            EXPECT_EQ(Selected(page, CPropertiesUsers::kGroupsId), QStringLiteral("Authors"));
        }
        page->OnDelete();
        // The focus passing into the users by key (Tab) changes nothing ...
        QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(users, &tabbedIn);
        EXPECT_EQ(page->activeList, CPropertiesUsers::kGroupsId);
        EXPECT_EQ(Selected(page, CPropertiesUsers::kGroupsId), QStringLiteral("Authors"));
        // ... a key typed in them makes them the active list: the groups' selection goes.
        QTest::keyClick(users, Qt::Key_Down);
        EXPECT_EQ(page->activeList, CPropertiesUsers::kUsersId);
        Select(page, CPropertiesUsers::kUsersId, QStringLiteral("kim"));
        EXPECT_EQ(Selected(page, CPropertiesUsers::kGroupsId), QString());
        EXPECT_EQ(Selected(page, CPropertiesUsers::kUsersId), QStringLiteral("kim"));
        return int(IDCANCEL);
    };
    RunSheet();
    EXPECT_EQ(messages, QStringList{"group_delete_confirm"});
}

// The sheet by keys alone: the list a key picked in is the one the buttons
// act on, Tab only passes through, and Return presses the button the focus
// is on. A user and a group are added (their sheets typed into and ended with
// Return), opened and deleted; Return in a list after the focus passed over
// the buttons deletes nothing.
TEST_F(UserSheetTest, ByKeysAloneAUserAndAGroupAreAddedOpenedAndDeleted)
{
    Login();
    messageAnswer = IDOK;
    QStringList opened;  // the record sheets shown: "user <id>", "group <id>"
    handlers[kUserSheet] = [&](QDialog* d) {
        CUserProperties* sheet = Sheet(d);
        opened << QStringLiteral("%1 %2").arg(sheet->isGroup ? "group" : "user").arg(sheet->recordId);
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QCoreApplication::processEvents();
        if (sheet->recordId != 0) return ModalSeam::PressButton(d, IDCANCEL);
        // A new record: typed from the first field on, ended with Return.
        const QStringList typed = sheet->isGroup ? QStringList{QStringLiteral("Writers")}
                                                 : QStringList{QStringLiteral("lee"), QStringLiteral("Lee"),
                                                               QStringLiteral("l33"), QStringLiteral("l33")};
        for (qsizetype i = 0; i < typed.size(); ++i) {
            if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), typed[i]);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return d->isVisible() ? ModalSeam::PressButton(d, IDCANCEL) : d->result();
    };
    QStringList steps;  // what each step left: the focus's id, the active list, the users and groups
    handlers[kSheet] = [&](QDialog* d) {
        CPropertiesUsers* page = static_cast<CPropertiesDlg*>(d)->UsersPage();
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QCoreApplication::processEvents();
        const auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses) {
            for (const auto& [key, mods] : presses) {
                QTest::keyClick(QApplication::focusWidget(), key, mods);
                QCoreApplication::processEvents();
            }
        };
        const std::pair<Qt::Key, Qt::KeyboardModifiers> tab{Qt::Key_Tab, {}}, back{Qt::Key_Backtab, Qt::ShiftModifier},
            down{Qt::Key_Down, {}}, enter{Qt::Key_Return, {}};
        const auto focusId = [] { return XWin::Id(QApplication::focusWidget()); };
        // Back from a dialog the sheet opened: the sheet active again.
        const auto again = [d] {
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            QCoreApplication::processEvents();
        };
        EXPECT_EQ(focusId(), CPropertiesUsers::kUsersId) << "the sheet opens in the users";

        // Down, Down picks a user; over the buttons and back, Return: no delete.
        keys({down, down});
        const QString picked = Selected(page, CPropertiesUsers::kUsersId);
        EXPECT_FALSE(picked.isEmpty());
        keys({back, back, back, back});
        EXPECT_EQ(focusId(), CPropertiesUsers::kDeleteId);
        keys({tab, tab, tab, tab});
        EXPECT_EQ(focusId(), CPropertiesUsers::kUsersId);
        EXPECT_EQ(Selected(page, CPropertiesUsers::kUsersId), picked) << "Tab changes no selection";
        // Return in the list presses no button the focus passed: the sheet's
        // OK ends it, and nothing is asked.
        keys({enter});
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u',').toStdString();
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        page->GetDlgItem(CPropertiesUsers::kUsersId)->setFocus(Qt::TabFocusReason);

        // A user added: the users list is the active one, Tab over the groups to Add.
        keys({tab});
        EXPECT_EQ(page->activeList, CPropertiesUsers::kUsersId) << "Tab through the groups picks nothing";
        EXPECT_EQ(Selected(page, CPropertiesUsers::kUsersId), picked);
        keys({tab});
        EXPECT_EQ(focusId(), CPropertiesUsers::kAddId);
        keys({enter});
        EXPECT_EQ(Selected(page, CPropertiesUsers::kUsersId), QStringLiteral("lee"));

        // Opened: Properties on the user just added.
        again();
        page->GetDlgItem(CPropertiesUsers::kAddId)->setFocus(Qt::TabFocusReason);
        keys({tab, tab});
        EXPECT_EQ(focusId(), CPropertiesUsers::kPropertiesId);
        keys({enter});

        // Deleted: kim picked by typing her initial in the users list.
        again();
        EXPECT_EQ(focusId(), CPropertiesUsers::kPropertiesId);
        keys({tab, tab, tab});
        EXPECT_EQ(focusId(), CPropertiesUsers::kUsersId);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("k"));
        EXPECT_EQ(Selected(page, CPropertiesUsers::kUsersId), QStringLiteral("kim"));
        keys({tab, tab, tab});
        EXPECT_EQ(focusId(), CPropertiesUsers::kDeleteId);
        keys({enter});
        steps << Entries(page, CPropertiesUsers::kUsersId).join(u',');

        // The groups: Down in their list picks one and makes it the active list.
        again();
        page->GetDlgItem(CPropertiesUsers::kUsersId)->setFocus(Qt::TabFocusReason);
        keys({tab, down});
        EXPECT_EQ(page->activeList, CPropertiesUsers::kGroupsId);
        EXPECT_EQ(Selected(page, CPropertiesUsers::kUsersId), QString()) << "only the active list shows a selection";
        keys({tab, enter});  // Add
        EXPECT_EQ(Selected(page, CPropertiesUsers::kGroupsId), QStringLiteral("Writers"));
        again();
        page->GetDlgItem(CPropertiesUsers::kAddId)->setFocus(Qt::TabFocusReason);
        keys({tab, tab, enter});  // Properties
        again();
        keys({back, back, back});
        EXPECT_EQ(focusId(), CPropertiesUsers::kGroupsId);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
        EXPECT_EQ(Selected(page, CPropertiesUsers::kGroupsId), QStringLiteral("Authors"));
        keys({tab, tab, enter});  // Delete
        steps << Entries(page, CPropertiesUsers::kGroupsId).join(u',');
        return int(IDCANCEL);
    };
    RunSheet();
    const std::vector<XmlElement> created = Sent("createUser");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].ChildText("_login", kNone), QStringLiteral("lee"));
    EXPECT_EQ(created[0].ChildText("_name", kNone), QStringLiteral("Lee"));
    EXPECT_EQ(created[1].ChildText("_login", kNone), QStringLiteral("Writers"));
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0], QStringLiteral("user 0"));
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("user ")) && opened[1] != QStringLiteral("user 0")) << "lee's";
    EXPECT_EQ(opened[2], QStringLiteral("group 0"));
    EXPECT_TRUE(opened[3].startsWith(QStringLiteral("group ")) && opened[3] != QStringLiteral("group 0"));
    EXPECT_EQ(messages, (QStringList{"user_delete_confirm", "group_delete_confirm"}));
    QStringList deleted;
    for (const TestServer::LoggedRequest& r : server.Log())
        if (r.Action() == u"deleteUser") deleted << r.Value(QStringLiteral("id"));
    EXPECT_EQ(deleted, (QStringList{QString::number(kKim), QString::number(kAuthors)}));
    ASSERT_EQ(steps.size(), 2);
    EXPECT_FALSE(steps[0].contains(QStringLiteral("kim")));
    EXPECT_TRUE(steps[0].contains(QStringLiteral("lee")));
    EXPECT_FALSE(steps[1].contains(QStringLiteral("Authors")));
    EXPECT_TRUE(steps[1].contains(QStringLiteral("Writers")));
}

// Under a virtual X screen (tests/support/screenshot.sh): the administration sheet
// with kim's user sheet over it, as the screen shows them.
TEST_F(UserSheetTest, ScreenshotOfTheUserSheetOverTheAdministrationSheet)
{
    const QString out = qEnvironmentVariable("QUOR_USERS_SCREENSHOT");
    if (out.isEmpty()) GTEST_SKIP() << "QUOR_USERS_SCREENSHOT names no file";
    Login();
    const QMap<QString, QString> english = MainLangTexts("en");
    system->translations = english;
    bool saved = false;
    handlers[kUserSheet] = [&](QDialog* d) {
        EXPECT_TRUE(Sheet(d)->UserPage()->isVisible() || !d->isVisible());
        d->show();
        EXPECT_TRUE(Sheet(d)->UserPage()->isVisible()) << "the first tab's page";
        EXPECT_FALSE(Sheet(d)->AclPage()->isVisible()) << "not the second's over it";
        TranslateAll(d, english);
        d->move(d->parentWidget()->window()->pos() + QPoint(150, 90));
        Sheet(d)->UserPage()->SetDlgItemText(CUserPropertiesMain::kPasswordId, QStringLiteral("secret"));
        QTest::qWait(400);
        saved = QGuiApplication::primaryScreen()->grabWindow(0).save(out) && ShotReport::WriteBeside(out);
        return int(IDCANCEL);
    };
    handlers[kSheet] = [&](QDialog* d) {
        d->show();
        d->move(20, 20);
        TranslateAll(d, english);
        QTest::qWait(200);
        CPropertiesUsers* page = static_cast<CPropertiesDlg*>(d)->UsersPage();
        Select(page, CPropertiesUsers::kUsersId, QStringLiteral("kim"));
        page->OnProperties();
        return int(IDCANCEL);
    };
    RunSheet();
    EXPECT_TRUE(saved);
}

}  // namespace
