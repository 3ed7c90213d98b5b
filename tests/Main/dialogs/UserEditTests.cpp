// A record filled in through a content template: the dialog on a logged-in
// window's handles with the built Vellamor.so and the fake server's user
// records (folder 80 "People", record 40 of the type "person"), answered
// through the modal seam. The caller's text road, the existing record with
// its lock, new records with their login and password, refused writes, every
// way out releasing the lock once, the heights, the language keys, and a
// dialog without a working editor.
#include "Main/dialogs/DocumentDialogs.h"
#include "tests/support/ShotReport.h"
#include "tests/Main/dialogs/LangTexts.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <deque>

using namespace FrameTest;

namespace {

// The kind under which the modal seam reports this dialog itself. Run hands control to the test's
// action once message, error and conflict boxes have been sorted out, and expects the remaining
// request to carry this kind.
const QString kKind = QStringLiteral("210");
// The tests put 40 in documentKey and 80 in folderKey. 22 serves as a type id in the first test
// and as the folder key in the height test and the one without an editor.
constexpr int kRecord = 40, kPeople = 80, kUserForm = 22;

// What went to the editor's view (and the module) through the dialog.
struct SentCommand {
    BusHandle handle;
    QString command;
    int value;
};
// Kept outside the fixture because SpySend is a free function with no object to record into. Run
// does not empty it, so entries of several runs in one test add up; ViewCommands picks out one
// editor by its handle, and a test that wants a clean start clears the list itself.
std::vector<SentCommand> g_sent;

// Notes the command and passes it on unchanged, so the real editor still does its work and the
// tests see its real answers. The note is made before forwarding: if handling a command sends
// another one through the same spy, the outer command is listed first. A call without data is
// forwarded but leaves no entry.
int SpySend(BusHandle handle, const DataStruct* in, void* out)
{
    if (in) g_sent.push_back({handle, in->Command(), in->value});
    return Bus::Send(handle, in, out);
}

EmbeddedViewBus SpyBus()
{
    // Starts from the module's own bus and replaces the send function alone; looking up handles
    // and the rest work as in the program.
    EmbeddedViewBus b = EmbeddedThisModule();
    b.send = &SpySend;
    return b;
}

// A program without the editor module.
EmbeddedViewBus NoEditorBus()
{
    EmbeddedViewBus b = SpyBus();
    // Answers 0 for the editor's name, as if nobody had registered it, and asks the real bus about
    // other names. The dialog therefore fails at the editor and nowhere earlier.
    b.find = [](const QString& name) -> BusHandle { return name == u"Vellamor" ? 0 : Bus::Find(name); };
    return b;
}

// Counts the presses of digit keys that reach the widget (the Ctrl key's
// own press comes through, as it should).
struct KeySpy : QObject {
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Watches without interfering: the event is counted here and false is returned below, so
        // the field still receives the key. That lets a test use one spy both for keys that must
        // not arrive and for one that must.
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // The comparison adds 0 or 1. Ctrl+1 produces two presses, Key_Control and Key_1;
            // Key_Control lies outside the range 0 to 9, so the count would grow by one and not by
            // two if the combination got through.
            presses += key >= Qt::Key_0 && key <= Qt::Key_9;
        }
        return false;
    }
    int presses = 0;
};

// A template of one text field whose bottom lies at `bottom` pixels.
QString TemplateOfHeight(int bottom)
{
    // The field starts at y 0, so its height is also the bottom edge of the form: 300 gives a form
    // that ends at 300 pixels.
    return QStringLiteral(
               "<root><0><type>1</type><code>_name</code><description>Login</description><x>0</x>"
               "<y>0</y><width>100</width><height>%1</height></0></root>")
        .arg(bottom);
}

// Gives each test a logged-in window and a fake server, builds dialogs on that window's handles
// and runs them with the modal loop replaced by a callback. The helpers below look at three
// places: the requests the server logged, the records it stores, and the commands the spy noted.
// Requests show what was asked, the store shows what it led to, and several tests check both.
class UserEditTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        // Kept loaded for the whole program: its widgets' types must outlive every test.
        ASSERT_NE(LoadBuiltModule(QStringLiteral("Vellamor.so")), nullptr);
        AnswerDialogs();
        // The window is opened after the editor module is loaded and must exist before Make, which
        // takes both handles from it. The assertion ends the set-up on failure, because Make would
        // otherwise use a null window.
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
        // The boxes' texts are compared with Russian strings or looked up in this same table, so
        // the language is fixed here. An empty table would make the looked-up expectations empty
        // too, hence the check.
        system->translations = MainLangTexts("ru");
        ASSERT_FALSE(system->translations.isEmpty());
    }
    void TearDown() override
    {
        // Run leaves its responder installed, and that callback refers to the dialog and the
        // action of a finished run. It is removed first, so that a box opened while the window
        // closes cannot reach them.
        ModalSeam::SetResponder({});
        g_sent.clear();
        frame.reset();
        FrameOnBus::TearDown();
    }

    // Builds a dialog that is ready for DoModal but has no subject yet. The test chooses the mode
    // by what it fills in: recordText edits the caller's text, documentKey alone opens a stored
    // record, and folderKey alone starts a new one. The dialog takes the window as its parent, so
    // it must be destroyed before the fixture resets the frame; tests do so by holding it in a
    // local variable.
    std::unique_ptr<CUserEdit> Make(EmbeddedViewBus bus = SpyBus())
    {
        auto d = std::make_unique<CUserEdit>(frame.get(), bus);
        d->sessionHandle = frame->Session().Handle();
        d->frameHandle = frame->OwnHandle();
        return d;
    }
    static DocumentKey Key(int id)
    {
        DocumentKey k;
        k.id = id;
        return k;
    }

    // Runs the dialog; act works on it while it runs and answers the run's
    // result (pressing a button answers what the dialog ended with, -1 when
    // it stayed open). Message boxes are listed and answered OK; error
    // boxes listed as "message|details"; conflict boxes answered as
    // AnsweredConflict does.
    int Run(CUserEdit& d, const std::function<int(CUserEdit&)>& act)
    {
        // Logs and lists are cleared at the start and not at the end, so a test can inspect them
        // after the run, including requests sent later by the dialog's destructor. Replies queued
        // with EnqueueFor before Run still take effect, which the tests of refused requests rely
        // on.
        server.ClearLog();
        ModalSeam::ClearShown();
        messages.clear();
        errorBoxes.clear();
        conflictBoxes.clear();
        // Called for each modal request, also from inside itself: when act presses OK and the
        // dialog opens a box, the seam comes back here while the first call is still running. The
        // boxes must therefore be recognised before the last lines, or act would be started again
        // for a mere box.
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (int answer = 0; AnsweredConflict(r, answer)) return answer;
            if (r.kind == u"message") {
                messages << r.text;
                return int(IDOK);
            }
            if (r.kind == kErrorBox) {
                // The cast guards against a request of this kind from another class; such a box
                // adds nothing to the list but is still answered OK, so the dialog can go on.
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            EXPECT_EQ(r.kind, kKind);
            return act(d);
        });
        // The action's return value becomes the dialog's result. That is why an action returns
        // what PressButton gave for its last button, and why one that returns 0 makes DoModal
        // answer 0 without the dialog having ended.
        return d.DoModal();
    }

    // The editor's text fields in template order.
    static QList<QLineEdit*> Fields(const CUserEdit& d)
    {
        // There is no view when the editor could not be created, and the list is then empty. In
        // the people's form the tests use index 0 for the login, 1 for the password, 2 for the
        // full name and 3 for the e-mail address; a change in the template's order would shift
        // these numbers.
        QWidget* view = d.Editor().View();
        return view ? view->findChildren<QLineEdit*>() : QList<QLineEdit*>();
    }
    // The field at index; a stand-in (and a failure) when the editor has none there.
    static QLineEdit* Field(const CUserEdit& d, int index)
    {
        const QList<QLineEdit*> fields = Fields(d);
        // An index beyond the list is recorded as a failure without stopping the test. The static
        // field returned then keeps the caller's pointer valid, so the run reaches its button and
        // the dialog still ends.
        if (index < fields.size()) return fields[index];
        ADD_FAILURE() << "the editor has " << fields.size() << " fields";
        static QLineEdit none;
        return &none;
    }
    // Types into a field as the user would (the editor counts it as changed).
    static void Type(QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        // Old text is removed with a real Delete key and the new text entered key by key, since
        // setting the text directly would not look like input from a user. With an empty text only
        // the deletion happens: typing "x" and then an empty text leaves a field that is empty but
        // has been touched.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    int Count(const QString& action) const { return int(Actions().count(action)); }
    // The last request of that action; one without an action when there was none.
    TestServer::LoggedRequest Last(const QString& action) const
    {
        // The loop keeps overwriting the result, so the latest match wins. With no match the
        // default request is returned, and comparisons with its values fail instead of crashing.
        TestServer::LoggedRequest found;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == action) found = r;
        return found;
    }
    static XmlElement Payload(const TestServer::LoggedRequest& r)
    {
        return XmlElement(QString::fromUtf8(r.request.payload));
    }
    // The requests that read, write, create or release records.
    QStringList RecordActions() const
    {
        // The pattern takes in both readContentTemplateParsed and readContentTemplateExt but not
        // readDocument. The check that OK makes before writing is thus missing from these lists,
        // and tests that care about it compare Actions() instead. Filtering keeps the order of the
        // requests.
        static const QRegularExpression record(
            QStringLiteral("^(readContentTemplate\\w*|writeDocument|createDocument|unblock)$"));
        return Actions().filter(record);
    }
    // A copy of the stored document; an empty element when there is none.
    XmlElement Stored(int id)
    {
        // Copied inside the callback, so that the result stays usable after WithStore has returned
        // and does not follow later changes to the store. Tests that compare before and after must
        // call this again.
        XmlElement copy;
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const XmlElement& e : s.Root().Child(QStringLiteral("documents")).children)
                if (e.Find(QStringLiteral("id")) && e.Find(QStringLiteral("id"))->text.toInt() == id) copy = e;
        });
        return copy;
    }
    QString LockOf(int id)
    {
        // An empty string stands for "not locked". The same comes back for a record that no longer
        // exists, since Stored then yields an empty element, so a deleted record also counts as
        // unlocked.
        return Stored(id).Find(QStringLiteral("blockId")) ? Stored(id).Value(QStringLiteral("blockId")) : QString();
    }
    QStringList ViewCommands(const CUserEdit& d) const
    {
        QStringList commands;
        // The check for a nonzero handle matters for a dialog without an editor: its viewHandle is
        // 0, and without the check commands sent to handle 0 would be taken for the editor's.
        for (const SentCommand& c : g_sent)
            if (c.handle == d.viewHandle && d.viewHandle) commands << c.command;
        return commands;
    }

    std::unique_ptr<CChildFrame> frame;
    QStringList messages;
};

// Text mode: recordText is the source and the target, and the server is asked for nothing but the
// form. The stored record 40 has the login "ivanov" while the text says "petrov", so the first
// field shows at once which of the two was used, although documentKey names the record as well.
TEST_F(UserEditTest, TheCallersTextIsEditedThroughTheFolderTemplateWithoutWriteOrLock)
{
    auto d = Make();
    d->documentKey = Key(kRecord);
    d->folderKey = Key(kPeople);  // the folder's form is the people's
    d->typeId = kUserForm;
    d->title = QStringLiteral("Person");
    // The note has no field in the people's form. It is there to prove that OK merges the edited
    // fields into the caller's text instead of building a new text from the visible ones.
    d->recordText = QStringLiteral("<root><_name>petrov</_name><fullname>Pyotr</fullname><note>kept</note></root>");
    const int result = Run(*d, [&](CUserEdit& dlg) {
        EXPECT_TRUE(dlg.EditorReady());
        EXPECT_NE(dlg.viewHandle, 0u);
        EXPECT_EQ(dlg.Editor().OwnerHandle(), 0u) << "the view reports to the window, not to us";
        // The values came from the text, not from record 40.
        EXPECT_EQ(Field(dlg, 0)->text(), QStringLiteral("petrov"));
        EXPECT_EQ(Field(dlg, 2)->text(), QStringLiteral("Pyotr"));
        Type(Field(dlg, 2), QStringLiteral("Pyotr Petrov"));
        return ModalSeam::PressButton(&dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);

    EXPECT_EQ(RecordActions(), QStringList{QStringLiteral("readContentTemplateParsed")}) << "no write and no lock";
    // The form is asked for by the folder's id, 80, and not by the type id 22 or the record id 40
    // that the dialog was also given.
    EXPECT_EQ(Last(QStringLiteral("readContentTemplateParsed")).Value(QStringLiteral("id")), QString::number(kPeople));
    const XmlElement edited(d->recordText);
    EXPECT_EQ(edited.Find(QStringLiteral("fullname"))->text, QStringLiteral("Pyotr Petrov"));
    EXPECT_EQ(edited.Find(QStringLiteral("_name"))->text, QStringLiteral("petrov"));
    ASSERT_NE(edited.Find(QStringLiteral("note")), nullptr) << "what the form does not show stays";
    EXPECT_EQ(edited.Find(QStringLiteral("note"))->text, QStringLiteral("kept"));

    // The editor was fed in order and reports to the window; it got no owner of ours.
    const QStringList commands = ViewCommands(*d);
    // The order is part of the contract: the host and document id come first, the template creates
    // the fields, and SetValues can fill them only afterwards. The height is asked for last, when
    // the form is complete. Commands after these seven are allowed, because only the beginning of
    // the list is compared.
    const QStringList expected = {
        QStringLiteral("SetHost"),       QStringLiteral("SetDocumentId"), QStringLiteral("LoadContentTemplate"),
        QStringLiteral("SetEditMode"),   QStringLiteral("SetTitle"),      QStringLiteral("SetValues"),
        QStringLiteral("GetTotalHeight")};
    ASSERT_GE(commands.size(), expected.size());
    EXPECT_EQ(commands.mid(0, expected.size()), expected);
    EXPECT_FALSE(commands.contains(QStringLiteral("SetParentHObject")));
}

// Record mode with a key the session still holds. One request, readContentTemplateExt, brings the
// form and the values and takes the lock; OK then writes and releases in two separate requests.
// The read that checks the server's copy before the write is not in this list, since RecordActions
// leaves readDocument out.
TEST_F(UserEditTest, AnExistingRecordIsReadLockedWrittenAndReleased)
{
    auto d = Make();
    d->documentKey = Key(kRecord);
    d->folderKey = Key(kPeople);
    int lock = 0;
    const int result = Run(*d, [&](CUserEdit& dlg) {
        // The number is kept while the dialog runs because the lock is gone once DoModal returns,
        // and the release must be compared with the number that was actually taken.
        lock = dlg.blockId;
        EXPECT_NE(lock, 0);
        EXPECT_TRUE(dlg.HoldsLock());
        EXPECT_EQ(LockOf(kRecord), QString::number(lock));
        EXPECT_EQ(Field(dlg, 0)->text(), QStringLiteral("ivanov"));
        EXPECT_EQ(Field(dlg, 3)->text(), QStringLiteral("ivan@example.org"));
        Type(Field(dlg, 2), QStringLiteral("Ivan I. Ivanov"));
        return ModalSeam::PressButton(&dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(RecordActions(), (QStringList{QStringLiteral("readContentTemplateExt"), QStringLiteral("writeDocument"),
                                            QStringLiteral("unblock")}));

    const TestServer::LoggedRequest write = Last(QStringLiteral("writeDocument"));
    EXPECT_EQ(write.Value(QStringLiteral("id")), QString::number(kRecord));
    // The write must not give up the lock itself; the separate unblock request does that when the
    // dialog ends. A refused write or a Save without closing can therefore leave the record locked
    // for further editing.
    EXPECT_EQ(write.Value(QStringLiteral("unblock")), QStringLiteral("no"));
    EXPECT_EQ(write.Value(QStringLiteral("nocheck")), QStringLiteral("no"));
    const XmlElement written = Payload(write);
    EXPECT_EQ(written.Find(QStringLiteral("fullname"))->text, QStringLiteral("Ivan I. Ivanov"));
    EXPECT_EQ(written.Find(QStringLiteral("password")), nullptr) << "an untouched password is not sent";

    const TestServer::LoggedRequest unblock = Last(QStringLiteral("unblock"));
    EXPECT_EQ(unblock.Value(QStringLiteral("id")), QString::number(kRecord));
    EXPECT_EQ(unblock.Value(QStringLiteral("blockId")), QString::number(lock));
    EXPECT_EQ(LockOf(kRecord), QString());
    EXPECT_FALSE(d->HoldsLock());
}

// Typing and erasing leaves the password field touched but empty. For a stored record this must
// count as "no new password": if the empty field were sent, the user would lose the old one. As
// nothing else was changed, OK closes the dialog without any write.
TEST_F(UserEditTest, AClearedPasswordOfAnExistingRecordKeepsTheStoredOne)
{
    auto d = Make();
    d->documentKey = Key(kRecord);
    EXPECT_EQ(Run(*d,
                  [&](CUserEdit& dlg) {
                      Type(Field(dlg, 1), QStringLiteral("x"));
                      Type(Field(dlg, 1), QString());
                      return ModalSeam::PressButton(&dlg, IDOK);
                  }),
              IDOK);
    // No new password and nothing else changed: nothing to write.
    EXPECT_EQ(Count(QStringLiteral("writeDocument")), 0);
    EXPECT_EQ(Stored(kRecord).Child(QStringLiteral("fields")).Value(QStringLiteral("password")),
              QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99"));
}

// With folderKey alone the dialog starts a new record. Both fields are checked on the client, so a
// press of OK with one missing shows a message and sends nothing. The form was read without a
// lock, as there is no record yet, and Cancel has nothing to release.
TEST_F(UserEditTest, ANewRecordNeedsALoginAndAPasswordBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        const char* login;
        const char* password;
        bool clearPassword;  // typed, then erased: the field answers the digest of nothing
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"no login",            "",       "secret", false, "Заполните, пожалуйста, поле \"Логин\""},
        {"no password",         "sidorov", "",      false, "Заполните, пожалуйста, поле \"Пароль\""},
        {"password erased",     "sidorov", "x",     true,  "Заполните, пожалуйста, поле \"Пароль\""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Make();
        d->folderKey = Key(kPeople);
        QStringList before, after;
        const int result = Run(*d, [&](CUserEdit& dlg) {
            EXPECT_TRUE(dlg.EditorReady());
            // An empty entry in the table means the field is not touched at all. This separates
            // the second case from the third: in "no password" the field never changed, in
            // "password erased" it was typed into and emptied, and both must lead to the same
            // message.
            if (*c.login) Type(Field(dlg, 0), QString::fromUtf8(c.login));
            if (*c.password) Type(Field(dlg, 1), QString::fromUtf8(c.password));
            if (c.clearPassword) Type(Field(dlg, 1), QString());
            // The two snapshots enclose the press of OK alone. Comparing only the final list would
            // not show whether a request came from OK or from the Cancel that follows.
            before = RecordActions();
            EXPECT_EQ(ModalSeam::PressButton(&dlg, IDOK), -1) << "the dialog stays open";
            after = RecordActions();
            return ModalSeam::PressButton(&dlg, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(after, before) << "nothing was sent";
        EXPECT_EQ(RecordActions(), QStringList{QStringLiteral("readContentTemplateParsed")}) << "nor locked";
        EXPECT_EQ(Last(QStringLiteral("readContentTemplateParsed")).Value(QStringLiteral("id")),
                  QString::number(kPeople));
    }
}

// A new record takes four steps: read the form by its folder, create the document, write its
// fields, release the lock. The creation carries what places the record (parent 80, type, login)
// and the write carries the fields, so a failure of the first must keep the second from being
// sent.
TEST_F(UserEditTest, ANewRecordIsCreatedWrittenWithoutCheckAndReleased)
{
    auto d = Make();
    d->folderKey = Key(kPeople);
    const int result = Run(*d, [&](CUserEdit& dlg) {
        Type(Field(dlg, 0), QStringLiteral("sidorov"));
        Type(Field(dlg, 1), QStringLiteral("secret"));
        Type(Field(dlg, 2), QStringLiteral("Sidor Sidorov"));
        return ModalSeam::PressButton(&dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(RecordActions(),
              (QStringList{QStringLiteral("readContentTemplateParsed"), QStringLiteral("createDocument"),
                           QStringLiteral("writeDocument"), QStringLiteral("unblock")}));

    XmlElement created = Payload(Last(QStringLiteral("createDocument")));
    EXPECT_EQ(created.Find(QStringLiteral("_parent_id"))->text, QString::number(kPeople));
    EXPECT_EQ(created.Find(QStringLiteral("_type"))->text, QStringLiteral("1"));
    EXPECT_EQ(created.Find(QStringLiteral("_name"))->text, QStringLiteral("sidorov"));

    // The dialog puts the id it received from the server into documentKey, where the caller can
    // read it after the run. The write and the release are expected to name this same id.
    const int newId = d->documentKey.id;
    ASSERT_NE(newId, 0);
    const TestServer::LoggedRequest write = Last(QStringLiteral("writeDocument"));
    EXPECT_EQ(write.Value(QStringLiteral("id")), QString::number(newId));
    // The opposite of the write of an existing record, which sends "no". The value depends on
    // whether the record was created in this very run.
    EXPECT_EQ(write.Value(QStringLiteral("nocheck")), QStringLiteral("yes"));
    EXPECT_EQ(write.Value(QStringLiteral("unblock")), QStringLiteral("no"));
    const XmlElement written = Payload(write);
    // The payload must not carry the typed text: the field hands out another value, and that is
    // what the write sends.
    EXPECT_EQ(written.Find(QStringLiteral("password"))->text, QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a"));
    EXPECT_EQ(Last(QStringLiteral("unblock")).Value(QStringLiteral("id")), QString::number(newId));

    XmlElement stored = Stored(newId);
    EXPECT_EQ(stored.Value(QStringLiteral("parent")), QString::number(kPeople));
    EXPECT_EQ(stored.Value(QStringLiteral("name")), QStringLiteral("sidorov"));
    EXPECT_EQ(stored.Child(QStringLiteral("fields")).Value(QStringLiteral("fullname")),
              QStringLiteral("Sidor Sidorov"));
}

TEST_F(UserEditTest, ARefusedCreationSaysSoAndKeepsTheDialogOpen)
{
    // Queued for one action, so reading the form is answered normally and the refusal meets
    // createDocument. The text given here must turn up as the details of the error box, after the
    // "|".
    server.EnqueueFor(QStringLiteral("createDocument"),
                      TestServer::ReplyPlan::Status(-2, QStringLiteral("login in use")));
    auto d = Make();
    d->folderKey = Key(kPeople);
    const int result = Run(*d, [&](CUserEdit& dlg) {
        Type(Field(dlg, 0), QStringLiteral("ivanov"));
        Type(Field(dlg, 1), QStringLiteral("secret"));
        EXPECT_EQ(ModalSeam::PressButton(&dlg, IDOK), -1);
        // The id stays 0 after a refusal, so the dialog still treats the record as new. There is
        // no document to write to and no lock to release, which the zero counts below confirm.
        EXPECT_EQ(dlg.documentKey.id, 0);
        return ModalSeam::PressButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("Ошибка создания пользователя|login in use")});
    EXPECT_EQ(Count(QStringLiteral("writeDocument")), 0);
    EXPECT_EQ(Count(QStringLiteral("unblock")), 0);
}

TEST_F(UserEditTest, ARefusedWriteKeepsTheDialogOpenWithTheLockUntilCancel)
{
    auto d = Make();
    d->documentKey = Key(kRecord);
    // Refuses one write only. The test presses OK once and then leaves, so the lock must outlast
    // the refusal: zero releases are counted before Cancel and one after it.
    server.EnqueueFor(QStringLiteral("writeDocument"),
                      TestServer::ReplyPlan::Status(-2, QStringLiteral("e-mail is not valid")));
    const int result = Run(*d, [&](CUserEdit& dlg) {
        Type(Field(dlg, 3), QStringLiteral("nowhere"));
        EXPECT_EQ(ModalSeam::PressButton(&dlg, IDOK), -1) << "a refused write is no save";
        EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("Не удалось сохранить документ|e-mail is not valid")});
        EXPECT_EQ(Count(QStringLiteral("unblock")), 0);
        EXPECT_TRUE(dlg.HoldsLock());
        EXPECT_NE(LockOf(kRecord), QString());
        return ModalSeam::PressButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Count(QStringLiteral("unblock")), 1);
    EXPECT_EQ(LockOf(kRecord), QString());
}

// A missing release would keep the record locked for others, and a second one would send a lock
// number that is no longer ours. The request is counted after the dialog's destruction, so a
// release by the button followed by another in the destructor would show up as 2.
TEST_F(UserEditTest, EveryWayOutReleasesTheLockExactlyOnce)
{
    struct Way {
        const char* name;
        std::function<int(CUserEdit&)> act;
        int result;
    };
    // Returns what the dialog ended with, or -1 if closing it did not end it. The dialog has to be
    // shown first, because a QDialog turns close into a rejection only while it is visible.
    const auto closeBox = [](CUserEdit& dlg) {
        int code = -1;
        QObject::connect(&dlg, &QDialog::finished, &dlg, [&](int r) { code = r; });
        dlg.show();
        dlg.close();
        return code;
    };
    // clang-format off
    const Way ways[] = {
        {"OK after a save",        [](CUserEdit& dlg) { return ModalSeam::PressButton(&dlg, IDOK); },     IDOK},
        {"Cancel",                 [](CUserEdit& dlg) { return ModalSeam::PressButton(&dlg, IDCANCEL); }, IDCANCEL},
        {"the close box",          closeBox,                                                              IDCANCEL},
        // The owner goes without the dialog having ended: it is destroyed below.
        {"destroyed by its owner", [](CUserEdit&) { return 0; },                                          0},
    };
    // clang-format on
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto d = Make();
        d->documentKey = Key(kRecord);
        EXPECT_EQ(Run(*d, way.act), way.result);
        // Destroyed outside Run, whose log stays open until the next run. For the first three ways
        // this must add no request; for the last one it is the moment of the release itself.
        d.reset();
        EXPECT_EQ(Count(QStringLiteral("readContentTemplateExt")), 1);
        EXPECT_EQ(Count(QStringLiteral("unblock")), 1);
        EXPECT_EQ(LockOf(kRecord), QString()) << "the next one may edit it";
    }
}

TEST_F(UserEditTest, ARecordLockedElsewhereSaysSoAndIsNotReleasedByUs)
{
    // Plants a foreign lock before the dialog opens. The read is then refused, the dialog stays
    // without a form, OK is disabled and pressing it answers -1. The lock number 5 must still be
    // in the store at the end, because the dialog never owned it.
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& e : s.Root().Child(QStringLiteral("documents")).children)
            if (e.Value(QStringLiteral("id")).toInt() == kRecord) e.Set(QStringLiteral("blockId"), QStringLiteral("5"));
    });
    auto d = Make();
    d->documentKey = Key(kRecord);
    const int result = Run(*d, [&](CUserEdit& dlg) {
        EXPECT_FALSE(dlg.EditorReady());
        EXPECT_FALSE(dlg.GetDlgItem(IDOK)->isEnabled());
        EXPECT_EQ(ModalSeam::PressButton(&dlg, IDOK), -1);
        return ModalSeam::PressButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("Не удалось прочитать шаблон записи|the record is being edited")});
    EXPECT_EQ(Count(QStringLiteral("unblock")), 0) << "the lock is somebody else's";
    EXPECT_EQ(Count(QStringLiteral("writeDocument")), 0);
    EXPECT_EQ(LockOf(kRecord), QStringLiteral("5"));
}

// The dialog's height is the form's bottom edge, held between 100 and 700, plus 190 for what lies
// around it: 900 becomes 700 + 190 = 890, 50 becomes 100 + 190 = 290, and 300 lies within the
// bounds and gives 490.
TEST_F(UserEditTest, TheDialogTakesTheTemplatesHeightWithinBoundsAndKeepsItsButtonsInTheCorner)
{
    struct Case {
        int templateBottom;
        int dialogHeight;
    };
    // clang-format off
    const Case cases[] = {
        {900, 890},  // taller than 700: 700 + 190
        {50,  290},  // shorter than 100: 100 + 190
        {300, 490},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateBottom);
        // Replaces the server's own form for this one read, so the folder named below has no
        // influence on the measured height. The recordText keeps the dialog in text mode, where no
        // lock has to be cleaned up.
        server.EnqueueFor(QStringLiteral("readContentTemplateParsed"),
                          TestServer::ReplyPlan::Data(TemplateOfHeight(c.templateBottom).toUtf8()));
        auto d = Make();
        d->folderKey = Key(kUserForm);
        d->recordText = QStringLiteral("<root/>");
        Run(*d, [&](CUserEdit& dlg) {
            EXPECT_EQ(dlg.height(), c.dialogHeight);
            const auto check = [&] {
                QWidget* ok = dlg.GetDlgItem(IDOK);
                QWidget* cancel = dlg.GetDlgItem(IDCANCEL);
                // QRect's right() and bottom() name the last pixel inside the rectangle, so 1 is
                // added to get the edge itself. Without it the distances would come out as 16
                // instead of 15.
                EXPECT_EQ(dlg.width() - (cancel->geometry().right() + 1), 15);
                EXPECT_EQ(dlg.height() - (cancel->geometry().bottom() + 1), 15);
                EXPECT_EQ(cancel->x() - (ok->geometry().right() + 1), 15);
                EXPECT_EQ(ok->geometry().bottom(), cancel->geometry().bottom());
                // The editor takes the full width and ends 13 pixels above the buttons. With a
                // dialog height of 490 and a button height h, its lower edge is 12 + 490 - h - 40
                // = 462 - h, while the buttons begin at 490 - 15 - h = 475 - h.
                EXPECT_EQ(dlg.Editor().Frame()->geometry(),
                          QRect(0, 12, dlg.width(), dlg.height() - ok->height() - 40));
            };
            check();
            dlg.show();
            // Growing in width and shrinking in height at once shows that both directions are
            // followed. The dialog is shown before, since Qt holds back the resize event of a
            // hidden widget until it appears.
            dlg.resize(dlg.width() + 120, dlg.height() - 60);
            check();
            return ModalSeam::PressButton(&dlg, IDCANCEL);
        });
    }
}

TEST_F(UserEditTest, CtrlOneAndTwoSwitchTheEditorsLanguageAndNeverReachIt)
{
    auto d = Make();
    d->folderKey = Key(kPeople);
    d->recordText = QStringLiteral("<root><_name>petrov</_name></root>");
    Run(*d, [&](CUserEdit& dlg) {
        QLineEdit* login = Field(dlg, 0);
        KeySpy spy;
        // Qt runs the filter installed last first, so the spy sees a key before filters that were
        // already on the field. A count of 0 therefore means that the keys were caught before they
        // were delivered to the field, and not merely swallowed there.
        login->installEventFilter(&spy);
        // Drops the commands from loading the form, so that the languages collected below can only
        // come from the key presses.
        g_sent.clear();
        QTest::keyClick(login, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(login, Qt::Key_2, Qt::ControlModifier);
        // The digit on the keypad arrives with an extra modifier. A comparison with exactly Ctrl
        // would miss it, so it is expected to switch the language like the digit in the top row.
        QTest::keyClick(login, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
        std::vector<int> languages;
        for (const SentCommand& c : g_sent)
            if (c.handle == dlg.viewHandle && c.command == u"SetLanguage") languages.push_back(c.value);
        EXPECT_EQ(languages, (std::vector<int>{1, 2, 1}));
        EXPECT_EQ(spy.presses, 0) << "the keys never reach the editor";
        EXPECT_EQ(login->text(), QStringLiteral("petrov"));
        // A plain key still does.
        QTest::keyClick(login, Qt::Key_3);
        EXPECT_EQ(spy.presses, 1);
        // The spy is a local of this action while the field lives on with the dialog, so it is
        // taken off before the action returns.
        login->removeEventFilter(&spy);
        return ModalSeam::PressButton(&dlg, IDCANCEL);
    });
}

// The caller's text is at stake here: without fields there are no values, and an accepted dialog
// could replace the text with nothing. So the disabled button, the accept slot and Save are each
// tried in turn, and recordText must be unchanged afterwards. The missing editor is noticed before
// any request, so record 40 is not locked either.
TEST_F(UserEditTest, WithoutTheEditorModuleOnlyCancelRemains)
{
    const QString text = QStringLiteral("<root><_name>petrov</_name></root>");
    auto d = Make(NoEditorBus());
    d->documentKey = Key(kRecord);
    d->folderKey = Key(kUserForm);
    d->recordText = text;
    const int result = Run(*d, [&](CUserEdit& dlg) {
        EXPECT_FALSE(dlg.Editor().IsCreated());
        EXPECT_EQ(dlg.viewHandle, 0u);
        EXPECT_FALSE(dlg.GetDlgItem(IDOK)->isEnabled());
        EXPECT_EQ(ModalSeam::PressButton(&dlg, IDOK), -1);
        // Nor an accept from elsewhere: the caller's text must not become empty values.
        bool ended = false;
        QObject::connect(&dlg, &QDialog::finished, &dlg, [&] { ended = true; });
        // Called by name through the meta-object, which works whatever the slot's access level. It
        // goes past the disabled button, so the dialog has to refuse by itself.
        QMetaObject::invokeMethod(&dlg, "accept");
        EXPECT_FALSE(ended);
        EXPECT_FALSE(dlg.Save());
        return ModalSeam::PressButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Vellamor module error!")});
    EXPECT_EQ(d->recordText, text);
    EXPECT_EQ(RecordActions(), QStringList()) << "nothing read, written or locked";
}

// The dialog left open while the session's key ended: OK takes the record
// anew under the new key (the old lock given back) and writes it; a record
// another changed meanwhile is not written over: the box names what differs,
// and the dialog stays open with what the user typed.
TEST_F(UserEditTest, ARecordEditedAcrossANewLoginIsTakenAnewOrNotWrittenOver)
{
    struct Case {
        const char* what;
        bool refusedOnce;  // the server answered the write once with -3; else the key expired
        bool changed;      // another changed the record and gave it back meanwhile
    };
    // clang-format off
    const Case cases[] = {
        {"the key expired",         false, false},
        {"the server said -3 once", true,  false},
        {"changed by another",      false, true},
    };
    // clang-format on
    // Read with the lock; OK's check (a record read, not listed here) or its
    // write meeting the ended key (not repeated under the new one); the old
    // lock given back, the record taken anew, written.
    const QStringList taken = {QStringLiteral("readContentTemplateExt"), QStringLiteral("unblock"),
                               QStringLiteral("readContentTemplateExt")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Make();
        d->documentKey = Key(kRecord);
        // The store keeps its content from case to case, so each one types a different name. With
        // one common text the second case would find it already stored, and the check that the
        // third wrote nothing would fail on what an earlier case had written.
        const QString typed = QStringLiteral("Typed: ") + QString::fromLatin1(c.what);
        int firstLock = 0;
        const int result = Run(*d, [&](CUserEdit& dlg) {
            firstLock = dlg.blockId;
            Type(Field(dlg, 2), typed);
            if (c.refusedOnce) {
                // Queued after the dialog has opened, so the first read is not affected. With -3
                // the key looks alive until the write meets the refusal; in the other cases the
                // preceding check already meets the expired key.
                server.EnqueueFor(QStringLiteral("writeDocument"),
                                  TestServer::ReplyPlan::Status(-3, QStringLiteral("The session has expired.")));
            } else {
                server.ExpireAllSessions();
            }
            if (c.changed)
                server.WithStore([](TestServer::ServerStore& s) {
                    for (XmlElement& e : s.Root().Child(QStringLiteral("documents")).children) {
                        if (e.Value(QStringLiteral("id")).toInt() != kRecord) continue;
                        for (const char* name : {"blockId", "blockKey", "blockLogin"})
                            e.RemoveChildren(QString::fromLatin1(name));
                        // The changed field is one the user did not type into. It must stop the
                        // save all the same, although the user's own write would not have touched
                        // it.
                        e.Child(QStringLiteral("fields")).Set(QStringLiteral("email"), QStringLiteral("theirs@x"));
                    }
                });
            const int pressed = ModalSeam::PressButton(&dlg, IDOK);
            if (!c.changed) return pressed;
            EXPECT_EQ(pressed, -1) << "the dialog stays open";
            EXPECT_EQ(Field(dlg, 2)->text(), typed) << "the text is kept";
            return ModalSeam::PressButton(&dlg, IDCANCEL);
        });
        const QString fullname = Stored(kRecord).Child(QStringLiteral("fields")).Value(QStringLiteral("fullname"));
        if (c.changed) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            // The box lists a field as name=server's value>user's value, with "-" where the user
            // typed nothing. Here the e-mail address differs and only the full name was typed,
            // hence email=theirs@x>-.
            EXPECT_EQ(conflictBoxes, QStringList{system->translations.value(QStringLiteral("user_changed_meanwhile")) +
                                                 QStringLiteral("|email=theirs@x>-")});
            EXPECT_NE(fullname, typed) << "nothing written over it";
            EXPECT_EQ(Stored(kRecord).Child(QStringLiteral("fields")).Value(QStringLiteral("email")),
                      QStringLiteral("theirs@x"));
            // The requests in full: read with lock, release, read with lock, release. The dialog
            // holds nothing when the box is shown, so the Cancel that follows must not add a third
            // release.
            EXPECT_EQ(RecordActions(), taken + QStringList{QStringLiteral("unblock")})
                << "the new lock given back at once, nothing at the end";
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(fullname, typed);
            // With the refusal the failed write stands between the first read and the release:
            // read, write, release, read, write, release. With the expired key there is no failed
            // write in the list, which leaves read, release, read, write, release.
            const QStringList metKey =
                c.refusedOnce ? QStringList{taken[0], QStringLiteral("writeDocument")} + taken.mid(1) : taken;
            const QStringList written =
                metKey + QStringList{QStringLiteral("writeDocument"), QStringLiteral("unblock")};
            EXPECT_EQ(RecordActions(), written);
        }
        EXPECT_NE(Last(QStringLiteral("unblock")).Value(QStringLiteral("blockId")), QString::number(firstLock))
            << "the last lock given back is the new one";
        EXPECT_EQ(LockOf(kRecord), QString()) << "nothing left locked";
    }
}

// Another session at work on the record while the dialog's key was gone:
// the dialog wrote the full name before (Save, the dialog still open), then
// the user types it anew and presses OK. A change to any field is never
// written over (the box names it); where nothing changed, or the lock kept
// the other out, OK writes.
TEST_F(UserEditTest, ARecordSavedAfterANewLoginNeverWritesOverAnotherSessionsChangeToAnyField)
{
    // Reads the store anew at each call, so the same name gives the value before, during or after
    // the run.
    const auto field = [this](const char* code) {
        return Stored(kRecord).Child(QStringLiteral("fields")).Value(QString::fromLatin1(code));
    };
    for (const MeanwhileCase& c : kMeanwhile) {
        SCOPED_TRACE(c.what);
        auto d = Make();
        d->documentKey = Key(kRecord);
        // Taken before the dialog runs. In the cases that end in a write, the address must still
        // be this one, which shows that the save touched nothing but the full name.
        const QString email = field("email");
        const int result = Run(*d, [&](CUserEdit& dlg) {
            Type(Field(dlg, 2), QStringLiteral("Mine before"));
            // Save writes without ending the dialog, so "Mine before" becomes the state that later
            // checks must compare with. If the dialog still compared with what it read on opening,
            // it would take its own write for somebody else's.
            EXPECT_TRUE(dlg.Save());
            server.ExpireAllSessions();
            // Chooses what the other session writes: the field this dialog has written, the
            // address it has never written, or nothing at all. The first two must both lead to the
            // box.
            const QString payload =
                c.change == Change::Written        ? QStringLiteral("<root><fullname>Theirs</fullname></root>")
                : c.change == Change::NeverWritten ? QStringLiteral("<root><email>theirs@x</email></root>")
                                                   : QString();
            // The answer tells whether the other session got hold of the record. It is expected to
            // fail for another user, whom the lock keeps out, and to succeed for the other ways; a
            // wrong answer here would mean the case did not set up the situation it names.
            EXPECT_EQ(OtherSession(server, c.way, QStringLiteral("readContentTemplateExt"), {}, kRecord,
                                   QStringLiteral("writeDocument"), payload),
                      c.way != Way::AnotherUser);
            Type(Field(dlg, 2), QStringLiteral("Mine after"));
            const int pressed = ModalSeam::PressButton(&dlg, IDOK);
            if (c.written) return pressed;
            EXPECT_EQ(pressed, -1) << "the dialog stays open";
            EXPECT_EQ(Field(dlg, 2)->text(), QStringLiteral("Mine after")) << "the text is kept";
            return ModalSeam::PressButton(&dlg, IDCANCEL);
        });
        if (c.written) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(field("fullname"), QStringLiteral("Mine after"));
            EXPECT_EQ(field("email"), email);
        } else {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(conflictBoxes,
                      QStringList{system->translations.value(QStringLiteral("user_changed_meanwhile")) +
                                  (c.change == Change::Written ? QStringLiteral("|fullname=Theirs>Mine after")
                                                               : QStringLiteral("|email=theirs@x>-"))});
            // When the address was changed, the full name is still "Mine before" from the first
            // Save. When the name itself was changed, it is the other session's "Theirs". "Mine
            // after" must not appear in either case.
            EXPECT_EQ(field("fullname"),
                      c.change == Change::Written ? QStringLiteral("Theirs") : QStringLiteral("Mine before"))
                << "nothing written over it";
            EXPECT_EQ(field("email"), c.change == Change::NeverWritten ? QStringLiteral("theirs@x") : email);
        }
        EXPECT_EQ(LockOf(kRecord), QString()) << "nothing left locked";
        // The next case starts from the seed's e-mail address.
        server.WithStore([](TestServer::ServerStore& s) {
            // Only the address needs resetting. The full name may be left as any case made it,
            // because the next one starts by saving "Mine before" over it.
            for (XmlElement& e : s.Root().Child(QStringLiteral("documents")).children)
                if (e.Value(QStringLiteral("id")).toInt() == kRecord)
                    e.Child(QStringLiteral("fields")).Set(QStringLiteral("email"), QStringLiteral("ivan@example.org"));
        });
    }
}

// The password the dialog wrote is never shown by the record's form: a save
// after a new login with nothing changed meanwhile still goes through.
TEST_F(UserEditTest, ARecordWhosePasswordTheDialogWroteIsSavedAfterANewLogin)
{
    auto d = Make();
    d->documentKey = Key(kRecord);
    const int result = Run(*d, [&](CUserEdit& dlg) {
        Type(Field(dlg, 1), QStringLiteral("new secret"));
        EXPECT_TRUE(dlg.Save());
        server.ExpireAllSessions();
        Type(Field(dlg, 2), QStringLiteral("Typed after"));
        return ModalSeam::PressButton(&dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    EXPECT_EQ(Stored(kRecord).Child(QStringLiteral("fields")).Value(QStringLiteral("fullname")),
              QStringLiteral("Typed after"));
    // Compared with the seeded value only for being different: it proves that the first Save
    // reached the store, without which the test would say nothing about a written password.
    EXPECT_NE(Stored(kRecord).Child(QStringLiteral("fields")).Value(QStringLiteral("password")),
              QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99"))
        << "the first save wrote a new password";
}

// Every OK of an existing record checks the server's copy first, whether
// the session's key is alive or ended meanwhile; the dialog wrote the full
// name once before (Save), the e-mail address it never wrote. What differs
// is never written over unseen: the box names it and the dialog stays open
// with what was typed.
TEST_F(UserEditTest, ARecordsSaveChecksTheServersCopyWithALiveKeyAndAfterANewLogin)
{
    // Describes the other session's work on the record: its id, the requests that read and write
    // it, and two payloads. The first changes the full name, which the dialog has written, the
    // second the e-mail address, which it has not. DoDeed picks according to the case.
    const OtherHandOn record = {kRecord,
                                QStringLiteral("readContentTemplateExt"),
                                {},
                                QStringLiteral("writeDocument"),
                                QStringLiteral("<root><fullname>Theirs</fullname></root>"),
                                QStringLiteral("<root><email>theirs@x</email></root>")};
    const XmlElement seeded = Stored(kRecord);
    const auto field = [this](const char* code) {
        return Stored(kRecord).Child(QStringLiteral("fields")).Value(QString::fromLatin1(code));
    };
    const QString changed = system->translations.value(QStringLiteral("user_changed_meanwhile"));
    const QString moved = system->translations.value(QStringLiteral("document_moved_meanwhile"));
    for (const SaveCheckCase& c : kSaveChecks) {
        SCOPED_TRACE(c.what);
        // Puts the seeded record back before each case. It is removed and added instead of
        // overwritten, because an earlier case may have deleted it and there would be nothing to
        // overwrite. The loop runs backwards so that a removal does not shift the entries still to
        // be visited.
        server.WithStore([&](TestServer::ServerStore& s) {
            XmlElement& documents = s.Root().Child(QStringLiteral("documents"));
            for (int i = documents.ChildCount() - 1; i >= 0; --i)
                if (documents.children[i].Value(QStringLiteral("id")).toInt() == kRecord) documents.RemoveChildAt(i);
            documents.AddChild(seeded);
        });
        auto d = Make();
        d->documentKey = Key(kRecord);
        QStringList sent;
        QString fullnameThen;
        const int result = Run(*d, [&](CUserEdit& dlg) {
            Type(Field(dlg, 2), QStringLiteral("Mine before"));
            EXPECT_TRUE(dlg.Save());
            Type(Field(dlg, 2), QStringLiteral("Mine after"));
            DoDeed(server, c.when, c.deed, record);
            // Taken after the other session's work and before OK. If the box appears, the stored
            // name must still be exactly this, whichever deed the case performed.
            fullnameThen = field("fullname");
            // Cleared after the first Save and the other session's requests, so that the copy
            // taken right after the press holds just what this OK sent. The copy is made before
            // Cancel, whose requests do not belong to it.
            server.ClearLog();
            const int pressed = ModalSeam::PressButton(&dlg, IDOK);
            sent = Actions();
            if (c.outcome == Outcome::Written) return pressed;
            EXPECT_EQ(pressed, -1) << "the dialog stays open";
            EXPECT_EQ(Field(dlg, 2)->text(), QStringLiteral("Mine after")) << "the text is kept";
            return ModalSeam::PressButton(&dlg, IDCANCEL);
        });
        // The expected requests depend on when the press happens and on its outcome. Unlike
        // RecordActions, this comparison includes readDocument, so a save that skipped the check
        // would be noticed here.
        QStringList expected = SaveRequests(c.when, c.outcome, QStringLiteral("readDocument"),
                                            QStringLiteral("readContentTemplateExt"), QStringLiteral("writeDocument"));
        if (c.outcome == Outcome::Written) expected << QStringLiteral("unblock");  // OK's end gives the lock back
        EXPECT_EQ(sent, expected) << sent.join(u' ').toStdString();
        switch (c.outcome) {
        case Outcome::Written:
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_TRUE(conflictBoxes.isEmpty()) << conflictBoxes.join(u',').toStdString();
            EXPECT_EQ(field("fullname"), QStringLiteral("Mine after"));
            break;
        case Outcome::Box:
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            // Three texts are possible: the changed field with both values, the untouched address
            // with "-" for the user's side, or the message that the record was moved, which names
            // no field.
            EXPECT_EQ(conflictBoxes,
                      QStringList{c.deed == Deed::WrittenField ? changed + QStringLiteral("|fullname=Theirs>Mine after")
                                  : c.deed == Deed::OtherField ? changed + QStringLiteral("|email=theirs@x>-")
                                                               : moved});
            EXPECT_EQ(field("fullname"), fullnameThen) << "nothing written over it";
            break;
        case Outcome::Gone:
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_TRUE(conflictBoxes.isEmpty()) << conflictBoxes.join(u',').toStdString();
            // For a deleted record an error box replaces the conflict box, since there is no copy
            // to compare with or reload. The record must not be created again from the dialog's
            // values, which the next check confirms.
            EXPECT_EQ(errorBoxes,
                      QStringList{system->translations.value(QStringLiteral("error_document_save")) + u'|' +
                                  system->translations.value(QStringLiteral("document_deleted_meanwhile"))});
            EXPECT_FALSE(Actions().contains(QStringLiteral("createDocument")));
            break;
        }
        EXPECT_EQ(LockOf(kRecord), QString()) << "nothing left locked";
    }
    // The last case leaves its changes behind too, so the seeded record is restored once more
    // after the loop.
    server.WithStore([&](TestServer::ServerStore& s) {
        XmlElement& documents = s.Root().Child(QStringLiteral("documents"));
        for (int i = documents.ChildCount() - 1; i >= 0; --i)
            if (documents.children[i].Value(QStringLiteral("id")).toInt() == kRecord) documents.RemoveChildAt(i);
        documents.AddChild(seeded);
    });
}

// The other session changed the full name the user typed into and the
// e-mail address the user left. Each answer to the box does what it says
// and nothing else.
TEST_F(UserEditTest, EachWayForwardFromTheRecordsBoxDoesWhatItSaysAndNothingElse)
{
    // Both fields differ, but the user typed into one of them. This makes it visible whether
    // overwriting sends just the typed field or the whole form as it was read on opening.
    const QString theirs = QStringLiteral("<root><fullname>Their name</fullname><email>their@x</email></root>");
    const auto field = [this](const char* code) {
        return Stored(kRecord).Child(QStringLiteral("fields")).Value(QString::fromLatin1(code));
    };
    const XmlElement seeded = Stored(kRecord);
    for (const int answer : {int(CConflictBox::kOverwrite), int(CConflictBox::kReload), int(IDCANCEL)}) {
        SCOPED_TRACE(answer);
        // Overwriting in place is enough here, because the record is changed in these cases but
        // not removed from the list.
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& e : s.Root().Child(QStringLiteral("documents")).children)
                if (e.Value(QStringLiteral("id")).toInt() == kRecord) e = seeded;
        });
        auto d = Make();
        d->documentKey = Key(kRecord);
        QStringList sent;
        const int result = Run(*d, [&](CUserEdit& dlg) {
            Type(Field(dlg, 2), QStringLiteral("Mine"));
            DoDeed(server, When::KeyAlive, Deed::WrittenField,
                   {kRecord,
                    QStringLiteral("readContentTemplateExt"),
                    {},
                    QStringLiteral("writeDocument"),
                    theirs,
                    theirs});
            server.ClearLog();
            // The responder in Run gives this answer to the conflict box. It is set before the
            // press because the box opens while PressButton is still at work.
            conflictAnswer = answer;
            const int pressed = ModalSeam::PressButton(&dlg, IDOK);
            sent = Actions();
            EXPECT_EQ(conflictBoxes.size(), 1);
            EXPECT_EQ(field("email"), QStringLiteral("their@x")) << "the address the user left is never written";
            if (answer == CConflictBox::kOverwrite) return pressed;
            EXPECT_EQ(pressed, -1) << "the dialog stays open";
            if (answer == CConflictBox::kReload) {
                // Shown once OK's press was answered; the typed name dropped.
                EXPECT_TRUE(WaitFor([&] { return Field(dlg, 2)->text() == u"Their name"; }));
                EXPECT_EQ(Field(dlg, 3)->text(), QStringLiteral("their@x"));
                EXPECT_EQ(field("fullname"), QStringLiteral("Their name")) << "nothing written";
                // The server's copy is the dialog's now: OK writes at once.
                Type(Field(dlg, 2), QStringLiteral("After reload"));
                return ModalSeam::PressButton(&dlg, IDOK);
            }
            EXPECT_EQ(Field(dlg, 2)->text(), QStringLiteral("Mine")) << "the text is kept";
            // The next OK checks again: still another's version.
            conflictAnswer = IDCANCEL;
            // A cancelled box must not count as consent: the dialog keeps its old basis for
            // comparison, so the same difference stops this press too. Run clears the list of
            // boxes only at its start, which is why the count is now 2.
            EXPECT_EQ(ModalSeam::PressButton(&dlg, IDOK), -1);
            EXPECT_EQ(conflictBoxes.size(), 2);
            return ModalSeam::PressButton(&dlg, IDCANCEL);
        });
        if (answer == CConflictBox::kOverwrite) {
            EXPECT_EQ(result, IDOK);
            // Overwriting in order: check the copy, give back the old lock, take the record anew,
            // write, release at the end. The lock is renewed before the write, so the write goes
            // out under a lock that belongs to the version the user has just seen.
            EXPECT_EQ(sent, (QStringList{QStringLiteral("readDocument"), QStringLiteral("unblock"),
                                         QStringLiteral("readContentTemplateExt"), QStringLiteral("writeDocument"),
                                         QStringLiteral("unblock")}));
            const XmlElement written = Payload(Last(QStringLiteral("writeDocument")));
            // One child means the full name went out alone. The other session's address therefore
            // survives, which the check of "their@x" inside the action sees in the store.
            EXPECT_EQ(written.ChildCount(), 1) << "only the typed field: " << written.ToString().toStdString();
            EXPECT_EQ(field("fullname"), QStringLiteral("Mine"));
        } else if (answer == CConflictBox::kReload) {
            EXPECT_EQ(result, IDOK);
            // The copy was taken right after the first press, so the later OK with "After reload"
            // is not in it. Reloading takes a new lock and reads the record, and the absence of a
            // write is what separates it from overwriting.
            EXPECT_EQ(sent, (QStringList{QStringLiteral("readDocument"), QStringLiteral("unblock"),
                                         QStringLiteral("readContentTemplateExt"), QStringLiteral("readDocument")}))
                << "taken anew and read, nothing written";
            EXPECT_EQ(field("fullname"), QStringLiteral("After reload"));
        } else {
            EXPECT_EQ(result, IDCANCEL);
            // Cancelling the box leaves a check and a release: the dialog stays open with the
            // typed text but without a lock. A later OK has to check and take the record again.
            EXPECT_EQ(sent, (QStringList{QStringLiteral("readDocument"), QStringLiteral("unblock")}));
            EXPECT_EQ(field("fullname"), QStringLiteral("Their name")) << "nothing written";
            EXPECT_FALSE(Actions().contains(QStringLiteral("writeDocument")));
        }
        EXPECT_EQ(LockOf(kRecord), QString()) << "nothing left locked";
        // The answer belongs to the fixture and outlives the run, so it goes back to Cancel, the
        // answer that writes nothing.
        conflictAnswer = IDCANCEL;
    }
    server.WithStore([&](TestServer::ServerStore& s) {
        for (XmlElement& e : s.Root().Child(QStringLiteral("documents")).children)
            if (e.Value(QStringLiteral("id")).toInt() == kRecord) e = seeded;
    });
}

TEST_F(UserEditTest, Screenshot)
{
    const QString file = qEnvironmentVariable("QUOR_SHOT_FILE");
    // Makes a picture for people to look at and runs only when the environment names a target
    // file; in an ordinary run it is reported as skipped, not as passed.
    if (file.isEmpty()) GTEST_SKIP() << "QUOR_SHOT_FILE not set";
    auto d = Make();
    d->documentKey = Key(kRecord);
    d->folderKey = Key(kPeople);
    d->title = QStringLiteral("ivanov");
    Run(*d, [&](CUserEdit& dlg) {
        dlg.show();
        // Lets the event loop run for 400 ms, so that pending layout and paint events are handled
        // before the picture is taken.
        QTest::qWait(400);
        EXPECT_TRUE(dlg.grab().save(file));
        // Written while the dialog is still open, because the report is made from the live dialog
        // and belongs beside the picture of the same state.
        EXPECT_TRUE(ShotReport::WriteBeside(file, &dlg));
        return ModalSeam::PressButton(&dlg, IDCANCEL);
    });
}

}  // namespace
