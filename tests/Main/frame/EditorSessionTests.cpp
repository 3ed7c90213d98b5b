// The connection window's content editors on a logged-in window against the
// fake server: with a recording stand-in "Vellamor" (what each step sends, in
// which order, and what the window asks of its editors when it closes), and
// with the built Vellamor.so (fields shown, saved, the lock given back).
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/frame/HostileReplies.h"
#include "bus/PluginApi.h"
#include "Main/dialogs/DocumentDialogs.h"
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTest>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// Records what one sub-handle or module handle received.
struct Received {
    BusHandle handle = 0;
    QString command;
    int value = 0;
    DocumentKey key;
    BusHandle recordHandle = 0;
};

class StandInEditor;
StandInEditor* g_standIn = nullptr;

// The stand-in "Vellamor" that also records the editor commands and answers
// "Save" with saveResult.
class StandInEditor : public StandInEditors {
public:
    StandInEditor() { g_standIn = this; }
    ~StandInEditor() override { g_standIn = nullptr; }

    void Heard(BusHandle handle, const DataStruct* in) override
    {
        received.push_back({handle, in->Command(), in->value, in->key, in->handle});
    }
    int ReplyValue(const DataStruct* in) override { return in->Is(u"Save") ? saveResult : 1; }

    QStringList Commands(BusHandle handle) const
    {
        QStringList names;
        for (const Received& r : received)
            if (r.handle == handle) names << r.command;
        return names;
    }

    std::vector<Received> received;
    int saveResult = 0;
};

// Whoever asked for the editor: records "Refresh", "SelectDocument" and
// "DoCloseDocument".
class Requester : public ListenCom {
public:
    Requester() : ListenCom(QStringLiteral("Requester")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        heard << in->Command() + u':' + QString::number(in->key.id);
        return 1;
    }
    QStringList heard;
};

class EditorSessionTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        requester.moduleHandle = HostBus::BusRegister(u"Requester", &requester);
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
        standIn.reset();
        vellamor.reset();
    }
    void WithStandIn()
    {
        standIn = std::make_unique<StandInEditor>();
        standIn->moduleHandle = HostBus::BusRegister(u"Vellamor", standIn.get());
    }
    void OpenWindow(int serverVersion = 106)
    {
        server.SetServerInfo({serverVersion, 1000, QString()});
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString() << " / " << errorBoxes.join(u',').toStdString();
        ModalSeam::ClearShown();
        server.ClearLog();
        errorBoxes.clear();
    }
    ContentEditorSessions& Editors() { return frame->Editors(); }
    BusHandle Req() const { return requester.moduleHandle; }
    // The editor handle of the last session opened.
    BusHandle LastEditor() const
    {
        return g_standIn && !g_standIn->made.empty() && g_standIn->made.back() ? g_standIn->made.back()->handle : 0;
    }
    int Report(const char16_t* name, BusHandle editor, int value = 0, void* payload = nullptr,
               DataStruct* replyOut = nullptr)
    {
        DataStruct in = MakeCommand(name);
        in.handle = editor;
        in.value = value;
        in.payload = payload;
        DataStruct reply = Bus::FreshReply();
        HostBus::BusSend(frame->OwnHandle(), &in, &reply);
        if (replyOut) *replyOut = reply;
        return reply.value;
    }
    // The first logged request of that action.
    std::optional<TestServer::LoggedRequest> Logged(const QString& action) const
    {
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == action) return r;
        return std::nullopt;
    }
    QString StoredField(int id, const char* field)
    {
        const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(id));
        if (!text) return QStringLiteral("<unread>");
        return XmlElement(*text).ChildText(QString::fromLatin1(field), QStringLiteral("<missing>"));
    }

    Requester requester;
    std::unique_ptr<StandInEditor> standIn;
    std::unique_ptr<LoadedModule> vellamor;
    std::unique_ptr<CChildFrame> frame;
};

// ---------------------------------------------------------------- opening

TEST_F(EditorSessionTest, OpeningADocumentReadsItsFormAndSetsTheEditorUpInOrder)
{
    WithStandIn();
    OpenWindow();
    EXPECT_EQ(Editors().OpenDocument(Req(), ServerKey(100), DocumentKey()), ContentEditorSessions::Handled);
    // The form with its lock, then where the document stands, for a new take
    // after a new login to compare with.
    EXPECT_EQ(Actions(), (QStringList{QStringLiteral("readContentTemplateExt"), QStringLiteral("readDocument")}));
    EXPECT_EQ(server.Log().front().Value(QStringLiteral("id")), QStringLiteral("100"));
    EXPECT_EQ(server.Log().back().Value(QStringLiteral("id")), QStringLiteral("100"));

    const BusHandle editor = LastEditor();
    ASSERT_NE(editor, 0u);
    EXPECT_EQ(g_standIn->Commands(editor), (QStringList{u"SetHost"_s, u"SetDocumentId"_s, u"LoadContentTemplate"_s,
                                                        u"SetBitmap"_s, u"SetTitle"_s, u"SetEditMode"_s}));
    for (const Received& r : g_standIn->received) {
        SCOPED_TRACE(r.command.toStdString());
        if (r.command == u"LoadContentTemplate") {
            EXPECT_EQ(r.recordHandle, frame->OwnHandle());
        }
        if (r.command == u"SetDocumentId") {
            EXPECT_EQ(r.key.id, 100);
        }
        if (r.command == u"SetEditMode") {
            EXPECT_EQ(r.value, 0);
        }
    }
    const ContentEditorSessions::Session* s = Editors().Find(editor);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->type, 1001) << "the type of the document's form";
    EXPECT_NE(s->blockId, 0) << "the read took the lock";
    EXPECT_TRUE(s->window->windowTitle().contains(u"\"Welcome\" "_s)) << s->window->windowTitle().toStdString();

    // Again: the open editor comes to the front; nothing is read or sent.
    const size_t sent = g_standIn->received.size();
    server.ClearLog();
    EXPECT_EQ(Editors().OpenDocument(Req(), ServerKey(100), DocumentKey()), ContentEditorSessions::NotOpened);
    EXPECT_EQ(Requests(), 0);
    EXPECT_EQ(g_standIn->received.size(), sent);
    EXPECT_EQ(Editors().Count(), 1);
}

TEST_F(EditorSessionTest, AFailedOpeningGivesTheLockBack)
{
    struct Case {
        const char* name;
        bool standIn;
        const char* form;  // scripted read; empty: the seed's
        int outcome;
        QStringList messages;
    };
    // clang-format off
    const Case cases[] = {
        {"no editor module",    false, "",                                        ContentEditorSessions::Handled,
         {u"message:Vellamor module error!"_s}},
        {"empty first control", true,  "<root><0></0><_type>1001</_type></root>", ContentEditorSessions::NoTemplate, {}},
        {"no first control",    true,  "<root><_type>1001</_type></root>",        ContentEditorSessions::NoTemplate, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.standIn && !standIn) WithStandIn();
        OpenWindow();
        if (*c.form) {
            TestServer::ReplyPlan plan = TestServer::ReplyPlan::Data(QByteArray(c.form));
            plan.head.push_back({u"blockId"_s, u"777"_s});
            server.EnqueueFor(u"readContentTemplateExt"_s, plan);
        }
        EXPECT_EQ(Editors().OpenDocument(Req(), ServerKey(100), DocumentKey()), c.outcome);
        EXPECT_EQ(Kinds(), c.messages);
        EXPECT_TRUE(Editors().Empty());
        const std::optional<TestServer::LoggedRequest> unblock = Logged(u"unblock"_s);
        ASSERT_TRUE(unblock);
        EXPECT_EQ(unblock->Value(u"id"_s), u"100"_s);
        if (*c.form) {
            EXPECT_EQ(unblock->Value(u"blockId"_s), u"777"_s);
        }
        // The document can be opened for editing again.
        server.ClearLog();
        QString text;
        DataStruct read = MakeCommand(u"ReadContentTemplateExt");
        read.value = 100;
        read.payload = &text;
        DataStruct reply = read;
        HostBus::BusSend(frame->Session().Handle(), &read, &reply);
        EXPECT_EQ(reply.value, 1) << text.toStdString();
        read = MakeCommand(u"UnblockTransaction");
        read.value = 100;
        read.value2 = reply.value2;
        HostBus::BusSend(frame->Session().Handle(), &read, &reply);
        frame.reset();
    }
}

// A form that came back too big, cut on the wire or broken opens no editor
// and is said to have failed; a form the server cut itself came with its
// lock, which goes back. One that trickles in opens.
TEST_F(EditorSessionTest, AFormThatComesBackBrokenOpensNoEditor)
{
    WithStandIn();
    for (const HostileReply& h : HostileReplies()) {
        SCOPED_TRACE(h.name);
        OpenWindow();
        AnswerHostile(server, u"readContentTemplateExt"_s, h.plan);
        const int outcome = Editors().OpenDocument(Req(), ServerKey(100), DocumentKey());
        server.SetAction(u"readContentTemplateExt"_s, RealAction(u"readContentTemplateExt"_s));
        if (h.fails) {
            EXPECT_EQ(outcome, ContentEditorSessions::NotOpened);
            EXPECT_TRUE(Editors().Empty());
            EXPECT_EQ(errorBoxes.size(), 1) << errorBoxes.join(u',').toStdString();
            const std::optional<TestServer::LoggedRequest> unblock = Logged(u"unblock"_s);
            EXPECT_EQ(bool(unblock), !h.told) << "a lock that came is given back";
        } else {
            EXPECT_EQ(outcome, ContentEditorSessions::Handled);
            EXPECT_EQ(Editors().Count(), 1);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        }
        frame.reset();
        // A lock taken for a reply that never arrived has no id the window
        // could give back; freed here for the next row.
        server.WithStore([](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children)
                if (d.ChildText(u"id"_s) == u"100") d.RemoveChildren(u"blockId"_s);
        });
    }
}

// ---------------------------------------------------------------- reports

TEST_F(EditorSessionTest, ExitGivesTheLockBackAndTellsTheRequester)
{
    struct Case {
        int value;
        QStringList heard;
    };
    // clang-format off
    const Case cases[] = {
        {0, {u"DoCloseDocument:100"_s}},
        {1, {u"Refresh:0"_s, u"DoCloseDocument:100"_s}},
    };
    // clang-format on
    WithStandIn();
    OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        requester.heard.clear();
        ASSERT_EQ(Editors().OpenDocument(Req(), ServerKey(100), DocumentKey()), ContentEditorSessions::Handled);
        const BusHandle editor = LastEditor();
        const int block = Editors().Find(editor)->blockId;
        server.ClearLog();
        EXPECT_EQ(Report(u"VellamorExit", editor, c.value), 1);
        EXPECT_EQ(requester.heard, c.heard);
        EXPECT_EQ(Actions(), QStringList{u"unblock"_s});
        EXPECT_EQ(server.Log().back().Value(u"blockId"_s), QString::number(block));
        EXPECT_TRUE(Editors().Empty());
        // A report of an editor that has gone is answered with 0.
        EXPECT_EQ(Report(u"VellamorExit", editor, 1), 0);
        EXPECT_EQ(Report(u"VellamorPublishDocument", editor, 1), 0);
    }
}

TEST_F(EditorSessionTest, ASavedDocumentsUnlockOffersTheStatusesItNamed)
{
    struct Case {
        const char* name;
        bool save;
        bool refuseUnlock;
        QString validStatuses;  // the document's own list; empty: the server's
        QStringList offered;    // "document:statuses" of each status dialog
    };
    // clang-format off
    const Case cases[] = {
        {"saved",                 true,  false, u"1061"_s,  {u"100:1061"_s}},
        {"saved, the server's",   true,  false, {},         {u"100:1060,1061"_s}},
        {"not saved",             false, false, u"1061"_s,  {}},
        {"the unlock refused",    true,  true,  u"1061"_s,  {}},
    };
    // clang-format on
    WithStandIn();
    OpenWindow();
    QStringList offered;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        if (auto* status = dynamic_cast<CDocumentStatusChange*>(r.dialog)) {
            offered << QString::number(status->documentId) + u':' + status->allowedStatuses;
            EXPECT_EQ(status->sessionHandle, frame->Session().Handle());
            EXPECT_EQ(status->frameHandle, frame->OwnHandle());
            return int(IDCANCEL);
        }
        return int(IDOK);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children)
                if (d.ChildText(u"id"_s) == u"100") {
                    d.RemoveChildren(u"validStatuses"_s);
                    if (!c.validStatuses.isEmpty()) d.Set(u"validStatuses"_s, c.validStatuses);
                }
        });
        ASSERT_EQ(Editors().OpenDocument(Req(), ServerKey(100), DocumentKey()), ContentEditorSessions::Handled);
        const BusHandle editor = LastEditor();
        if (c.save) {
            XmlElement values;
            values.Add(u"title"_s, u"Saved"_s);
            ASSERT_EQ(Report(u"VellamorSaveDocument", editor, 0, &values), 1);
        }
        if (c.refuseUnlock) server.EnqueueFor(u"unblock"_s, TestServer::ReplyPlan::Status(-2, u"locked"_s));
        offered.clear();
        EXPECT_EQ(Report(u"VellamorExit", editor, 0), 1);
        EXPECT_EQ(offered, c.offered);
        EXPECT_TRUE(Editors().Empty());
    }
}

TEST_F(EditorSessionTest, ANewDocumentIsCreatedAtItsFirstSave)
{
    struct Case {
        int version;
        QStringList actions;
    };
    // clang-format off
    const Case cases[] = {
        {104, {u"createDocument"_s, u"readContentTemplateExt"_s, u"writeDocument"_s}},
        {105, {u"createDocument"_s, u"readContentTemplateExt"_s}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        if (!standIn) WithStandIn();
        OpenWindow(c.version);
        requester.heard.clear();
        ASSERT_EQ(Editors().OpenDocument(Req(), DocumentKey(), ServerKey(2)), ContentEditorSessions::Handled);
        EXPECT_EQ(Actions(), QStringList{u"readContentTemplateParsed"_s});
        EXPECT_EQ(Editors().Find(LastEditor())->type, 1001);
        server.ClearLog();

        XmlElement values;
        values.Add(u"title"_s, u"Fresh"_s);
        DataStruct reply;
        EXPECT_EQ(Report(u"VellamorSaveDocument", LastEditor(), 0, &values, &reply), 1);
        EXPECT_EQ(Actions(), c.actions);
        if (const std::optional<TestServer::LoggedRequest> write = Logged(u"writeDocument"_s)) {
            EXPECT_EQ(write->Value(u"nocheck"_s), u"yes"_s);
        }
        const int created = reply.key.id;
        ASSERT_GT(created, 0);
        EXPECT_EQ(requester.heard, (QStringList{u"Refresh:0"_s, u"SelectDocument:"_s + QString::number(created)}));
        EXPECT_EQ(StoredField(created, "title"), u"Fresh"_s);
        EXPECT_EQ(StoredField(created, "_parent_id"), u"2"_s);

        // Closing after the save gives the new document's lock back; the
        // status dialog then offers the statuses the unlock named.
        server.ClearLog();
        ModalSeam::ClearShown();
        EXPECT_EQ(Report(u"VellamorExit", LastEditor(), 1), 1);
        EXPECT_EQ(Actions().value(0), u"unblock"_s);
        EXPECT_EQ(Kinds(), QStringList{u"IDD_MAIN_DOCUMENT_STATUS"_s});
        frame.reset();
    }
}

// The editor's tab says what the document is, and follows it: a document by
// its name, one the server holds without a name by its type and number, one
// not made yet by its type and "new" until a save or an upload makes it.
TEST_F(EditorSessionTest, TheTabSaysWhatTheDocumentIsAndFollowsIt)
{
    system->translations[u"document_new_caption"_s] = u"%1 (new)"_s;
    system->translations[u"document_id_caption"_s] = u"%1 (%2)"_s;
    system->translations[u"document"_s] = u"Document"_s;
    server.WithStore([](TestServer::ServerStore& s) {
        s.Root()
            .Child(u"documents"_s)
            .AddChild(XmlElement(
                u"<document><id>7401</id><parent>2</parent><type>article</type><status>1060</status><sort>9</sort>"
                u"</document>"_s));
    });
    WithStandIn();
    enum Step { Nothing, Save, SaveNamed, Upload, RefusedCreation };
    struct Case {
        const char* name;
        int version;
        int id;  // 0: a new document in folder 2
        Step step;
        QString opened, after;  // "%id": the id the document was made with
    };
    // clang-format off
    const Case cases[] = {
        {"an existing document",                    106, 100,  Nothing,   u"Document \"Welcome\" "_s, u"Document \"Welcome\" "_s},
        {"an existing record of a person",          106, 40,   Nothing,   u"Document \"ivanov\" "_s,  u"Document \"ivanov\" "_s},
        {"an existing document without a name",     106, 7401, Nothing,   u"Article (7401)"_s,        u"Article (7401)"_s},
        {"an existing document saved",              106, 100,  Save,      u"Document \"Welcome\" "_s, u"Document \"Welcome\" "_s},
        {"an existing document renamed by a save",  106, 100,  SaveNamed, u"Document \"Welcome\" "_s, u"Document \"Fresh news\" "_s},
        {"a new document",                          106, 0,    Nothing,   u"Article (new)"_s,         u"Article (new)"_s},
        {"a new document saved",                    106, 0,    Save,      u"Article (new)"_s,         u"Article (%id)"_s},
        {"a new document saved with a name",        106, 0,    SaveNamed, u"Article (new)"_s,         u"Document \"Fresh news\" "_s},
        {"a new document made by an upload",        106, 0,    Upload,    u"Article (new)"_s,         u"Article (%id)"_s},
        // An older server's catalogue knows no types of its own.
        {"a new document saved, older server",      104, 0,    Save,      u"Document (new)"_s,        u"Document (%id)"_s},
        {"a new document whose creation is refused", 106, 0,   RefusedCreation, u"Article (new)"_s,   u"Article (new)"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.reset();
        OpenWindow(c.version);
        const DocumentKey key = c.id ? ServerKey(c.id) : DocumentKey();
        ASSERT_EQ(Editors().OpenDocument(Req(), key, c.id ? DocumentKey() : ServerKey(2)),
                  ContentEditorSessions::Handled);
        const BusHandle editor = LastEditor();
        const ContentEditorSessions::Session* s = Editors().Find(editor);
        ASSERT_TRUE(s && s->window);
        QWidget* tab = EditorRegistry::Closable(s->window);
        EXPECT_EQ(s->window->windowTitle(), c.opened);
        EXPECT_EQ(tab->windowTitle(), c.opened) << "the tab";

        XmlElement values;
        values.Add(u"title"_s, u"Fresh"_s);
        if (c.step == SaveNamed) values.Add(u"_name"_s, u"Fresh news"_s);
        if (c.step == RefusedCreation)
            server.EnqueueFor(u"createDocument"_s, TestServer::ReplyPlan::Status(-2, u"no room"_s));
        if (c.step == Upload) {
            DataStruct reply;
            Report(u"VellamorCreateDocument", editor, 0, &values, &reply);
            EXPECT_GT(reply.key.id, 0);
        } else if (c.step != Nothing) {
            EXPECT_EQ(Report(u"VellamorSaveDocument", editor, 0, &values), c.step == RefusedCreation ? 0 : 1);
        }
        QString after = c.after;
        after.replace(u"%id"_s, QString::number(s->documentKey.id));
        EXPECT_EQ(s->window->windowTitle(), after);
        EXPECT_EQ(tab->windowTitle(), after) << "the tab";
    }
    EXPECT_EQ(Main::DocumentCaption(QString(), QString(), 0), u"Document (new)"_s) << "a type without a name";
    EXPECT_EQ(Main::DocumentCaption(QString(), QString(), 9), u"Document (9)"_s) << "a type without a name";
}

TEST_F(EditorSessionTest, ANewDocumentClosedUnsavedHoldsNoLock)
{
    WithStandIn();
    OpenWindow();
    ASSERT_EQ(Editors().OpenDocument(Req(), DocumentKey(), ServerKey(2)), ContentEditorSessions::Handled);
    // A second new document fronts the first unsaved one.
    EXPECT_EQ(Editors().OpenDocument(Req(), DocumentKey(), ServerKey(2)), ContentEditorSessions::NotOpened);
    server.ClearLog();
    EXPECT_EQ(Report(u"VellamorExit", LastEditor(), 0), 1);
    EXPECT_EQ(Actions(), QStringList());
    EXPECT_EQ(requester.heard, QStringList{u"DoCloseDocument:0"_s});
}

TEST_F(EditorSessionTest, ANewDocumentFromValuesOpensOrIsMadeFromItsFile)
{
    struct Case {
        const char* name;
        bool values;
        const char* file;  // "__ext__" file path; empty: none
        int status;        // scripted read of the form; 0: the seed's
        const char* form;
        int outcome;
        int editors;           // open when the call returns
        QStringList commands;  // beyond the set-up, to the editor made
        int errors;
    };
    const QString fileForm = u"<root><0><type>5</type><code>file</code></0><_name>Upload</_name></root>"_s;
    // clang-format off
    const Case cases[] = {
        {"no values",                 false, "",          0,  "",              ContentEditorSessions::Handled,    0, {}, 0},
        {"values",                    true,  "",          0,  "",              ContentEditorSessions::Handled,    1, {}, 0},
        {"a file and no file field",  true,  "/tmp/a.txt", 0, "",              ContentEditorSessions::Handled,    0, {}, 0},
        {"a file and a file field",   true,  "/tmp/a.txt", 1, "file",          ContentEditorSessions::Handled,    1,
         {u"AttachFile"_s, u"Save"_s}, 0},
        {"no form",                   true,  "",          1,  "<root></root>", ContentEditorSessions::NoTemplate, 0, {}, 0},
        {"refused",                   true,  "",          -2, "",              ContentEditorSessions::NotOpened,  0, {}, 1},
        {"refused with a file",       true,  "/tmp/a.txt", -2, "",             ContentEditorSessions::Handled,    0, {}, 1},
    };
    // clang-format on
    WithStandIn();
    OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errorBoxes.clear();
        XmlElement values;
        values.Add(u"title"_s, u"From values"_s);
        values.Add(u"_type"_s, u"1001"_s);
        if (*c.file) values.Child(u"__ext__"_s).Child(u"file"_s).Add(u"path"_s, QString::fromLatin1(c.file));
        if (c.status == 1)
            server.EnqueueFor(
                u"readContentTemplateParsed"_s,
                TestServer::ReplyPlan::Data(
                    QString(c.form == std::string_view("file") ? fileForm : QString::fromLatin1(c.form)).toUtf8()));
        if (c.status < 0)
            server.EnqueueFor(u"readContentTemplateParsed"_s, TestServer::ReplyPlan::Status(c.status, u"no"_s));
        const size_t made = g_standIn->made.size();
        const DocumentKey outcome =
            Editors().OpenNewDocumentWithValues(Req(), c.values ? &values : nullptr, ServerKey(2));
        EXPECT_EQ(outcome.id, c.outcome);
        EXPECT_EQ(outcome.source, -1);
        EXPECT_EQ(Editors().Count(), c.editors);
        EXPECT_EQ(errorBoxes.size(), c.errors);
        if (c.editors) {
            ASSERT_EQ(g_standIn->made.size(), made + 1);
            const ContentEditorSessions::Session* s = Editors().Find(LastEditor());
            ASSERT_TRUE(s);
            EXPECT_TRUE(s->documentKey.IsEmpty());
            EXPECT_EQ(s->type, 1001) << "the values' type";
            QStringList after = g_standIn->Commands(LastEditor()).mid(6);
            EXPECT_EQ(after, c.commands);
            // A document made from a file does not stay open; the others are closed here.
            if (c.commands.isEmpty()) Report(u"VellamorExit", LastEditor(), 0);
            WaitFor([&] { return Editors().Empty(); });
            EXPECT_TRUE(Editors().Empty());
        } else {
            EXPECT_EQ(g_standIn->made.size(), made);
        }
    }
}

TEST_F(EditorSessionTest, APageActionSavesOrClosesItsEditor)
{
    struct Case {
        const char* action;
        int saveResult;
        const char* answer;
        bool closed;
    };
    // clang-format off
    const Case cases[] = {
        {"Save",  0, "ok",    false},
        {"Save",  1, "error", false},
        {"Close", 0, "ok",    true},
        {"Other", 0, "",      false},
    };
    // clang-format on
    WithStandIn();
    OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        g_standIn->saveResult = c.saveResult;
        if (Editors().Empty()) {
            ASSERT_EQ(Editors().OpenDocument(Req(), ServerKey(100), DocumentKey()), ContentEditorSessions::Handled);
        }
        const BusHandle editor = LastEditor();
        XmlElement call;
        call.Add(u"function"_s, u"Action"_s);
        call.Child(u"data"_s).Add(u"param"_s, QString::fromLatin1(c.action));
        PluginDataStruct in;
        in.Prepare(u"ExecuteCommand"_s);
        in.SetText(call.ToString());
        PluginDataStruct out;
        out.Prepare(QString());
        DataStruct d = MakeCommand(u"ExecuteCommand");
        d.handle = editor;
        d.payload = &in;
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &d, &out), 1);
        EXPECT_EQ(out.GetText(), QString::fromLatin1(c.answer));
        in.FreeBuffers();
        out.FreeBuffers();
        WaitFor([&] { return Editors().Empty() == c.closed; });
        EXPECT_EQ(Editors().Empty(), c.closed);
    }
}

// ---------------------------------------------------------------- the window closing

TEST_F(EditorSessionTest, TheWindowClosesOnlyAfterItsEditors)
{
    WithStandIn();
    OpenWindow();
    for (int id : {100, 200, 201})
        ASSERT_EQ(Editors().OpenDocument(Req(), ServerKey(id), DocumentKey()), ContentEditorSessions::Handled);
    ASSERT_EQ(g_standIn->made.size(), 3u);
    g_standIn->made[1]->cancel = true;
    requester.heard.clear();

    EXPECT_FALSE(frame->close()) << "an editor that stays keeps the window";
    EXPECT_EQ(Editors().Count(), 1);
    EXPECT_EQ(requester.heard, (QStringList{u"DoCloseDocument:100"_s, u"DoCloseDocument:201"_s}));
    EXPECT_FALSE(g_standIn->made[0]->isVisible());

    // The window going ends the session left, its window and its lock included.
    server.ClearLog();
    frame.reset();
    EXPECT_TRUE(Logged(u"unblock"_s));
    EXPECT_EQ(Logged(u"unblock"_s)->Value(u"id"_s), u"200"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(g_standIn->made[1]) << "the editor left is deleted with its owner";

    // With no editor left a close closes.
    OpenWindow();
    EXPECT_TRUE(frame->close());
}

TEST_F(EditorSessionTest, EditContentTemplateOpensTheDocumentsTemplateInDesignMode)
{
    WithStandIn();
    OpenWindow();
    DataStruct in = MakeCommand(u"EditContentTemplate");
    in.key = ServerKey(100);
    DataStruct out = in;
    out.value = 5;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_EQ(out.value, 0);
    EXPECT_EQ(Actions(), (QStringList{u"getTemplateData"_s, u"readContentTemplate"_s}));
    ASSERT_EQ(Editors().Count(), 1) << Kinds().join(u',').toStdString() << errorBoxes.join(u',').toStdString();
    const ContentEditorSessions::Session* s = Editors().Find(LastEditor());
    EXPECT_EQ(s->templateMode, 1);
    EXPECT_EQ(s->documentKey.id, 21);
    EXPECT_EQ(g_standIn->Commands(LastEditor()).value(0), u"SetEditMode"_s);
    server.ClearLog();
    EXPECT_EQ(Report(u"VellamorExit", LastEditor(), 0), 1);
    EXPECT_EQ(Actions(), QStringList{u"unblock"_s});
    EXPECT_EQ(server.Log().back().Value(u"id"_s), u"21"_s);
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
}

// ---------------------------------------------------------------- the real editor

TEST_F(EditorSessionTest, TheBuiltEditorShowsSavesAndGivesTheLockBack)
{
    vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
    ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
    OpenWindow();
    ASSERT_EQ(Editors().OpenDocument(Req(), ServerKey(100), DocumentKey()), ContentEditorSessions::Handled);
    ASSERT_EQ(Editors().Count(), 1);
    const BusHandle handle = Editors().Handles().front();
    QPointer<QWidget> window = Editors().Find(handle)->window;
    const int block = Editors().Find(handle)->blockId;
    ASSERT_TRUE(window);

    // The document's fields are in the editor's controls.
    QLineEdit* title = nullptr;
    QStringList shown;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        shown << e->text();
        if (e->text() == u"Welcome") title = e;
    }
    for (QTextEdit* e : window->findChildren<QTextEdit*>()) shown << e->toPlainText();
    for (QPlainTextEdit* e : window->findChildren<QPlainTextEdit*>()) shown << e->toPlainText();
    EXPECT_TRUE(shown.contains(u"First news of the site."_s)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(u"Ann"_s)) << shown.join(u'|').toStdString();
    ASSERT_TRUE(title) << shown.join(u'|').toStdString();

    // Edited and saved: the server stores it.
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, u"Edited"_s);
    server.ClearLog();
    DataStruct save = MakeCommand(u"Save");
    DataStruct saved = save;
    saved.value = -1;
    HostBus::BusSend(handle, &save, &saved);
    EXPECT_EQ(saved.value, 0) << "saved";
    // The server's copy checked first, then written.
    EXPECT_EQ(Actions(), (QStringList{u"readDocument"_s, u"writeDocument"_s}));
    EXPECT_EQ(StoredField(100, "title"), u"Edited"_s);

    // Closed: the lock goes back with the read's id; the requester hears it.
    requester.heard.clear();
    server.ClearLog();
    window->close();
    WaitFor([&] { return Editors().Empty() && (!window || !window->isVisible()); });
    EXPECT_TRUE(Editors().Empty());
    delete window.data();
    const std::optional<TestServer::LoggedRequest> unblock = Logged(u"unblock"_s);
    ASSERT_TRUE(unblock);
    EXPECT_EQ(unblock->Value(u"blockId"_s), QString::number(block));
    EXPECT_TRUE(requester.heard.contains(u"DoCloseDocument:100"_s)) << requester.heard.join(u',').toStdString();
    EXPECT_EQ(Kinds(), QStringList{u"IDD_MAIN_DOCUMENT_STATUS"_s}) << "a saved document may change its status";
    ModalSeam::ClearShown();

    // An unchanged editor lets the connection window close at once.
    ASSERT_EQ(Editors().OpenDocument(Req(), ServerKey(200), DocumentKey()), ContentEditorSessions::Handled);
    QPointer<QWidget> second = Editors().Find(Editors().Handles().front())->window;
    server.ClearLog();
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(Editors().Empty());
    EXPECT_EQ(Actions(), QStringList{u"unblock"_s});
    EXPECT_TRUE(ModalSeam::Shown().empty()) << "nothing to ask about";
    delete second.data();
}

// The user may read the document but not change it (the seed's editor in
// About): the save is refused with the server's words and the edit stays.
TEST_F(EditorSessionTest, ASaveTheUsersRightsRefuseKeepsTheEdit)
{
    vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
    ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
    server.WithStore([](TestServer::ServerStore& s) {
        s.Root()
            .Child(u"documents"_s)
            .AddChild(XmlElement(
                u"<document><id>3990</id><parent>3</parent><type>article</type><status>1060</status><sort>1</sort>"
                "<name>Read only</name><fields><title>Fixed</title></fields></document>"_s));
    });
    StoreConnection(u"editor"_s);
    AnswerDialogs(u"editor"_s);
    OpenWindow();
    ASSERT_EQ(Editors().OpenDocument(Req(), ServerKey(3990), DocumentKey()), ContentEditorSessions::Handled);
    const BusHandle handle = Editors().Handles().front();
    QPointer<QWidget> window = Editors().Find(handle)->window;
    ASSERT_TRUE(window);
    QLineEdit* title = nullptr;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->text() == u"Fixed") title = e;
    ASSERT_TRUE(title);
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, u"Changed"_s);
    errorBoxes.clear();
    DataStruct save = MakeCommand(u"Save");
    HostBus::BusSend(handle, &save, nullptr);
    EXPECT_EQ(errorBoxes,
              QStringList{u"error_document_save|Access denied: you may not change documents in \"About\" (3)."_s});
    EXPECT_EQ(StoredField(3990, "title"), u"Fixed"_s);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(title->text(), u"Changed"_s) << "the edit is kept";

    // Given the right, the same edit is saved.
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& u : s.Root().Child(u"users"_s).children)
            if (u.ChildText(u"login"_s) == u"editor") u.Set(u"acl"_s, u"1:1073807359"_s);
    });
    errorBoxes.clear();
    HostBus::BusSend(handle, &save, nullptr);
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    EXPECT_EQ(StoredField(3990, "title"), u"Changed"_s);
    frame->close();
    WaitFor([&] { return Editors().Empty(); });
    delete window.data();
}

// A new document made from values in the built editor on a server below
// 105: created, then written once more; that write is a record like any
// other, "root", though the editor keeps the values as its defaults.
TEST_F(EditorSessionTest, ANewDocumentsSecondWriteOnAnOlderServerIsARootRecord)
{
    vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
    ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
    OpenWindow(104);
    XmlElement values;
    values.Add(u"author"_s, u"From values"_s);
    values.Add(u"_type"_s, u"1001"_s);
    ASSERT_EQ(Editors().OpenNewDocumentWithValues(Req(), &values, ServerKey(2)).id, ContentEditorSessions::Handled);
    ASSERT_EQ(Editors().Count(), 1);
    const BusHandle handle = Editors().Handles().front();
    QPointer<QWidget> window = Editors().Find(handle)->window;
    ASSERT_TRUE(window);
    const QList<QLineEdit*> edits = window->findChildren<QLineEdit*>();
    ASSERT_FALSE(edits.isEmpty());
    edits.front()->setFocus();
    QTest::keyClicks(edits.front(), u"Fresh"_s);
    server.ClearLog();
    errorBoxes.clear();
    DataStruct save = MakeCommand(u"Save");
    HostBus::BusSend(handle, &save, nullptr);
    EXPECT_EQ(Actions(), (QStringList{u"createDocument"_s, u"readContentTemplateExt"_s, u"writeDocument"_s}));
    const std::optional<TestServer::LoggedRequest> write = Logged(u"writeDocument"_s);
    ASSERT_TRUE(write);
    EXPECT_EQ(XmlElement(QString::fromUtf8(write->request.payload)).name, u"root"_s);
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    const int created = Editors().Find(handle)->documentKey.id;
    EXPECT_EQ(StoredField(created, "author"), u"From values"_s);
    frame->close();
    WaitFor([&] { return Editors().Empty(); });
    delete window.data();
}

// Another session took the document over while it was open here (its lock
// forced away): the save is refused with the server's words naming who
// edits it, and the edit stays in the editor, written once the lock is free.
TEST_F(EditorSessionTest, ASaveRefusedForAnotherSessionsLockKeepsTheEdit)
{
    vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
    ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
    OpenWindow();
    ASSERT_EQ(Editors().OpenDocument(Req(), ServerKey(100), DocumentKey()), ContentEditorSessions::Handled);
    const BusHandle handle = Editors().Handles().front();
    QPointer<QWidget> window = Editors().Find(handle)->window;
    ASSERT_TRUE(window);
    QLineEdit* title = nullptr;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->text() == u"Welcome") title = e;
    ASSERT_TRUE(title);
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, u"Edited"_s);

    auto setLock = [&](const QString& key, const QString& login) {
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children) {
                if (d.Find(u"id"_s)->text != u"100") continue;
                for (const char* name : {"blockId", "blockKey", "blockLogin"})
                    d.RemoveChildren(QString::fromLatin1(name));
                if (key.isEmpty()) continue;
                d.Set(u"blockId"_s, u"999"_s);
                d.Set(u"blockKey"_s, key);
                d.Set(u"blockLogin"_s, login);
            }
        });
    };
    setLock(u"another-session"_s, u"editor"_s);
    server.ClearLog();
    errorBoxes.clear();
    DataStruct save = MakeCommand(u"Save");
    HostBus::BusSend(handle, &save, nullptr);
    // The copy read (the other's lock answers it with -4, the record all the
    // same) is still this editor's: the write goes out and is refused.
    EXPECT_EQ(Actions(), (QStringList{u"readDocument"_s, u"writeDocument"_s}));
    EXPECT_EQ(errorBoxes, QStringList{u"error_document_save|The document is being edited by Editor (editor)."_s});
    EXPECT_EQ(StoredField(100, "title"), u"Welcome"_s) << "nothing written";
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible()) << "the editor stays open";
    EXPECT_EQ(title->text(), u"Edited"_s) << "the edit is kept";

    // The other session gives the lock back: the same edit is saved.
    setLock(QString(), QString());
    errorBoxes.clear();
    HostBus::BusSend(handle, &save, nullptr);
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    EXPECT_EQ(StoredField(100, "title"), u"Edited"_s);
    frame->close();
    WaitFor([&] { return Editors().Empty(); });
    delete window.data();
}

}  // namespace

// ---------------------------------------------------------------- inserting

TEST_F(EditorSessionTest, InsertingWithTheListFocusedEditsANewDocumentTheListThenShows)
{
    WithStandIn();
    OpenWindow(105);
    frame->resize(1000, 700);
    frame->show();
    QApplication::setActiveWindow(frame.get());
    DataStruct select = MakeCommand(u"SelectItem");
    select.handle = frame->Tree().Handle();
    select.key = ServerKey(2);
    HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        const CDocumentContainer* list = frame->Panes().CurrentList();
        return !frame->Tree().ListTimerPending() && list && list->FolderKey().id == 2 && !frame->Panes().ListLoading();
    }));
    CDocumentContainer* list = frame->Panes().CurrentList();
    list->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(list); }));
    server.ClearLog();

    // "document_insert": a new document of the folder's type in the editor,
    // owned by the list.
    EXPECT_TRUE(frame->OnCommand(CmdDocumentInsert));
    EXPECT_TRUE(Actions().contains(u"readContentTemplateParsed"_s)) << Actions().join(u',').toStdString();
    const ContentEditorSessions::Session* s = Editors().Find(LastEditor());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->type, 1001);
    EXPECT_EQ(s->parentKey.id, 2);
    EXPECT_EQ(s->refreshTarget, list->OwnHandle());

    // Saving creates it in the list's folder; the list reloads and selects it.
    XmlElement values;
    values.Add(u"title"_s, u"Inserted"_s);
    DataStruct reply;
    EXPECT_EQ(Report(u"VellamorSaveDocument", LastEditor(), 0, &values, &reply), 1);
    const int created = reply.key.id;
    ASSERT_GT(created, 0);
    EXPECT_EQ(StoredField(created, "_parent_id"), u"2"_s);
    EXPECT_TRUE(Actions().contains(u"createDocument"_s));
    ASSERT_TRUE(WaitFor([&] { return !frame->Panes().ListLoading(); }));
    EXPECT_EQ(frame->Panes().CurrentList()->GetCurrentDocument().id, created);
}
