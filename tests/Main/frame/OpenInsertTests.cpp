// Opening and inserting in a connection window: which editor an object opens
// in (with recording editors in place of the window's), and the insert
// dialog's road to "createDocument" against the fake server. The type a new
// object gets and the rights a creation needs: tests/Main/model.
#include "Main/dialogs/DocumentDialogs.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QComboBox>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------- the window

// Whoever asked: answers "GetCurrentDirectory" with its folder and records
// what it hears.
class Requester : public ListenCom {
public:
    Requester() : ListenCom(QStringLiteral("Requester")) {}
    // Handler the bus calls for this object. A null out is tolerated, so a sender that wants no
    // answer gets 1 and nothing is written.
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (in->Is(u"GetCurrentDirectory")) {
            if (out) static_cast<DataStruct*>(out)->key = folder;
            return 1;
        }
        // One entry per command, as name, colon and key id. A command that carries no document id
        // reads as 0, which gives entries such as "Refresh:0" next to "SelectDocument:" and the
        // new id. The folder question above returns before this point and is not recorded.
        heard << in->Command() + u':' + QString::number(in->key.id);
        return 1;
    }
    DocumentKey folder;
    QStringList heard;
};

// What the editors were asked, "open:<key>@<parent>", "new:<type>@<parent>",
// "template:<key>", "plugin:<key>@<parent>", "design:<id>"; openNew answers newOutcome.
struct RecordingEditors {
    // Builds the five callbacks that stand in for the window's editors. They are filled in by
    // position, so their order has to follow the fields of EditorCalls. They hold a pointer to
    // this recorder, which therefore has to outlive their use by the window.
    EditorCalls Make()
    {
        return {[this](BusHandle requester, const DocumentKey& key, const DocumentKey& parent) {
                    asked << u"open:%1@%2"_s.arg(key.id).arg(parent.id);
                    requesters << requester;
                    return int(ContentEditorSessions::Handled);
                },
                [this](BusHandle owner, const XmlElement* values, const DocumentKey& parent) {
                    // A null record shows as "-", which keeps a missing record apart from one
                    // whose type is empty.
                    asked << u"new:%1@%2"_s.arg(values ? values->ChildText(u"_type"_s) : u"-"_s).arg(parent.id);
                    requesters << owner;
                    // The outcome travels in the id of the returned key: Handled by default, or
                    // NoTemplate when a test wants OpenDocument to answer 0.
                    DocumentKey outcome;
                    outcome.id = newOutcome;
                    return outcome;
                },
                [this](const DocumentKey& key) {
                    // This callback gets no requester, so it adds nothing to requesters. The two
                    // lists can differ in length and must not be paired by index.
                    asked << u"template:%1"_s.arg(key.id);
                    return true;
                },
                [this](BusHandle requester, const DocumentKey& key, const DocumentKey& parent, const XmlElement&,
                       const XmlElement&, const XmlElement&) {
                    asked << u"plugin:%1@%2"_s.arg(key.id).arg(parent.id);
                    requesters << requester;
                    return 1;
                },
                [this](int documentId, BusHandle owner) {
                    asked << u"design:%1"_s.arg(documentId);
                    requesters << owner;
                    return true;
                }};
    }
    QStringList asked;
    QList<BusHandle> requesters;
    int newOutcome = ContentEditorSessions::Handled;
};

// The store's tree with a settings branch: folders of the kinds that open
// differently, and a folder whose type's list holds a container type.
const char* kSettingsRows =
    "<row><id>600</id><parent>0</parent><name>Settings</name><path>settings</path><access>16</access></row>"
    "<row><id>601</id><parent>600</parent><name>Statuses</name><path>settings.statuses</path><access>16</access></row>"
    "<row><id>602</id><parent>600</parent><name>Blocks</name><path>settings.mediablocks</path><access>16</access></row>"
    "<row><id>603</id><parent>600</parent><name>Forms</name><path>settings.contenttemplates</path>"
    "<access>16</access></row>"
    "<row><id>604</id><parent>600</parent><name>Points</name><path>settings.publishpoints</path>"
    "<access>16</access></row>";

// Fixture of these tests: a window on the fake server, a requester registered on the bus and a
// recorder for the editors. A test opens the window first and then puts the recorder in, because
// the editors belong to the window's own OpenInsert object.
class OpenInsertTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        requester.moduleHandle = HostBus::BusRegister(u"Requester", &requester);
    }
    void TearDown() override
    {
        // The window goes before the base class takes down what it set up, because a window still
        // open uses the bus and the server.
        frame.reset();
        FrameOnBus::TearDown();
    }
    // The store's folders plus the settings rows.
    void ServeSettingsToo()
    {
        // The tree is built from the store when the request comes in, and the rows are put in
        // front of its closing root tag, which makes them the last rows. It has to be set before
        // the window opens and reads its tree.
        server.SetAction(u"readTreeXml"_s, [](const TestServer::LoggedRequest&, TestServer::ServerStore& s) {
            QString treeXml = s.TreeXml();
            treeXml.replace(u"</root>"_s, QString::fromLatin1(kSettingsRows) + u"</root>"_s);
            return TestServer::ReplyPlan::Data(treeXml.toUtf8());
        });
    }
    // The version is set before the window connects. What opening itself showed, sent and reported
    // is cleared afterwards, so later checks such as Requests() being 0 or an exact Kinds() list
    // cover only the step under test.
    void OpenWindow(int serverVersion = 106)
    {
        server.SetServerInfo({serverVersion, 1000, QString()});
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString() << " / " << errorBoxes.join(u',').toStdString();
        ModalSeam::ClearShown();
        server.ClearLog();
        errorBoxes.clear();
    }
    // Selects a folder the way a user does: the command carries the handle of the window's own
    // tree as its sender. OpenDocument falls back on this folder when it gets no parent.
    void Select(int folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = ServerKey(folder);
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
    }
    // Answers the insert dialog: name typed, expanded (when it can be) with
    // the content template at that position, then OK or Cancel.
    void AnswerInsert(const QString& name, int button = IDOK, int contentPosition = -1)
    {
        // The responder runs after this function has returned, so the arguments are captured by
        // value. A dialog other than the insert dialog is answered with OK.
        ModalSeam::SetResponder([=, this](ModalRequest& r) {
            if (r.kind == u"IDD_MAIN_INSERT_DOCUMENT"_s) {
                auto* d = dynamic_cast<CInsertDocument*>(r.dialog);
                // Notes the kind and the state of the More button before anything is pressed.
                // isHidden tells whether the button itself was hidden, whereas isVisible would
                // also be false when only its parent is not on screen. A dialog of another class
                // is noted as "?".
                insertShown << (d ? u"kind %1, more %2"_s.arg(d->kind).arg(
                                        d->GetDlgItem(CInsertDocument::kMoreId)->isHidden() ? u"hidden"_s : u"shown"_s)
                                  : u"?"_s);
                ModalSeam::SetControlText(r.dialog, CInsertDocument::kNameId, name);
                // With the default of -1 the dialog stays collapsed and only the name is filled
                // in. Position 0 is a real choice, the first entry of the list, so the test is for
                // 0 or more.
                if (contentPosition >= 0) {
                    ModalSeam::PressButton(r.dialog, CInsertDocument::kMoreId);
                    ModalSeam::SetControlText(r.dialog, CInsertDocument::kHtmlNameId, u"page.html"_s);
                    ModalSeam::SelectControlItem(r.dialog, CInsertDocument::kContentTemplateId, contentPosition);
                }
                // Hands on what the button press gave, so a press that leaves the dialog open can
                // be told from one that closes it.
                return ModalSeam::PressButton(r.dialog, button);
            }
            return int(IDOK);
        });
    }
    // The record the last "createDocument" carried.
    XmlElement Created() const
    {
        // Kept in a local so that both reverse iterators come from the same list. Searching from
        // the back finds the repeat when a creation was refused and sent again.
        const auto log = server.Log();
        for (auto r = log.rbegin(); r != log.rend(); ++r)
            if (r->Action() == u"createDocument") return XmlElement(QString::fromUtf8(r->request.payload));
        // Without a creation in the log the caller gets an empty element.
        return XmlElement();
    }
    // The id the server gave the document it made last.
    int LastMadeId()
    {
        // Reads the last child of the store's documents, and stays 0 when there are none. The
        // tests need it because the server picks the id and they cannot know it beforehand.
        int id = 0;
        server.WithStore([&](TestServer::ServerStore& s) {
            const XmlElement& docs = s.Root().Child(u"documents"_s);
            if (docs.ChildCount() > 0) id = Main::StoredInt(docs.children[docs.ChildCount() - 1].ChildText(u"id"_s));
        });
        return id;
    }

    // Members are destroyed in reverse order, so the window, declared last, goes before the
    // requester and the recorder whose addresses it may still hold.
    Requester requester;
    RecordingEditors editors;
    QStringList insertShown;
    std::unique_ptr<CChildFrame> frame;
};

// Runs OpenDocument over folders of different kinds and checks both its result and the one editor
// call it makes. The choice hangs on the parent folder: key 21 in folder 603 goes to the template
// editor, while key 7 in folder 601 goes to the content editor.
TEST_F(OpenInsertTest, AnObjectOpensInTheEditorItsFoldersKindPicks)
{
    AnswerDialogs();
    ServeSettingsToo();
    OpenWindow();
    UseEditors(frame->OpenInsert(), editors.Make());
    struct Case {
        const char* name;
        int key;
        int parent;  // 0: the selected folder
        int selected;
        // Kept apart from asked, since the publish point row expects 1 although no editor is
        // called.
        int result;
        QString asked;  // empty: nothing opens
    };
    // clang-format off
    const Case cases[] = {
        {"a document",                       100, 2,   1,   1, u"open:100@2"_s},
        {"a status",                          7,  601, 1,   1, u"open:7@601"_s},
        {"a media block",                     8,  602, 1,   1, u"open:8@602"_s},
        {"a content template",               21,  603, 1,   1, u"template:21"_s},
        {"an empty parent: the selected",    21,  0,   603, 1, u"template:21"_s},
        {"a publish point: not yet",          9,  604, 1,   1, QString()},
        {"a new document: the folder's type", 0,  2,   1,   1, u"new:1001@2"_s},
        {"a plug-in's object",                0,  0,   1,   1, u"plugin:5@1"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editors.asked.clear();
        Select(c.selected);
        // Only the last row has neither key nor parent, and it gets ServerKey(5, 1) in place of a
        // plain key. With folder 1 selected that comes out as "plugin:5@1". A key of 0 with a
        // parent, as in the row before it, stays 0 and means a new document.
        const DocumentKey key = c.key || c.parent ? ServerKey(c.key) : ServerKey(5, 1);
        // A parent of 0 is passed as an empty key, not as a server key with id 0. That makes the
        // window use the selected folder, so 21 with 603 selected still ends at "template:21".
        EXPECT_EQ(frame->OpenInsert().OpenDocument(requester.moduleHandle, nullptr, 1, key,
                                                   c.parent ? ServerKey(c.parent) : DocumentKey()),
                  c.result);
        // An empty expectation has to become an empty list, because a list holding one empty
        // string would not equal it.
        EXPECT_EQ(editors.asked, c.asked.isEmpty() ? QStringList() : QStringList{c.asked});
    }

    // A new document whose type has no form: 0, the caller offers its dialog.
    editors.newOutcome = ContentEditorSessions::NoTemplate;
    editors.asked.clear();
    // Type 7 differs from 1001, the type folder 2 gives when the caller names none, so the entry
    // shows which of the two was used.
    XmlElement data(u"<root><_type>7</_type></root>"_s);
    EXPECT_EQ(frame->OpenInsert().OpenDocument(requester.moduleHandle, &data, 1, DocumentKey(), ServerKey(2)), 0);
    EXPECT_EQ(editors.asked, QStringList{u"new:7@2"_s}) << "the given type is kept";
    EXPECT_EQ(editors.requesters.back(), requester.moduleHandle);
}

// Two ways into the same opening code over the bus: a command that names document and folder, and
// a double click that names only the row.
TEST_F(OpenInsertTest, EditDocumentAndAListsDoubleClickOpenTheRow)
{
    AnswerDialogs();
    OpenWindow();
    UseEditors(frame->OpenInsert(), editors.Make());
    DataStruct edit = MakeCommand(u"EditDocument");
    edit.handle = requester.moduleHandle;
    edit.key = ServerKey(100);
    edit.secondKey = ServerKey(2);
    DataStruct reply = Bus::FreshReply();
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &edit, &reply), 1);
    EXPECT_EQ(reply.value, 1);
    // An assertion that stops the test, since back() on an empty list of requesters is not
    // allowed.
    ASSERT_EQ(editors.asked, QStringList{u"open:100@2"_s});
    EXPECT_EQ(editors.requesters.back(), requester.moduleHandle);

    // A double click from a list opens its row in the selected folder; the
    // tree's are not opened here.
    Select(2);
    editors.asked.clear();
    // The click carries no folder, so the "@2" in the expected entry can only come from the
    // selection made above.
    DataStruct click = MakeCommand(u"NotifyDblClick");
    click.handle = requester.moduleHandle;
    click.key = ServerKey(201);
    HostBus::BusSend(frame->OwnHandle(), &click, nullptr);
    // The same click again with the tree as its sender. The list compared below still has one
    // entry, so this second click reached no editor.
    click.handle = frame->Tree().Handle();
    HostBus::BusSend(frame->OwnHandle(), &click, nullptr);
    EXPECT_EQ(editors.asked, QStringList{u"open:201@2"_s});
}

// The window keeps its own editors here. The server answers the form request with an empty root,
// so the type has no form and InsertInto goes on to the insert dialog. The rows check what the
// dialog offers by server version and what ends up in the creation record.
TEST_F(OpenInsertTest, ATypeWithoutAFormIsNamedInTheInsertDialogAndCreated)
{
    struct Case {
        const char* name;
        int version;
        int button;
        int contentPosition;
        QString shown;
        // Expected _ctpl_id and address. The second entry of the template list is sent as "0" and
        // the first, the default, as an empty text. A collapsed dialog leaves both empty.
        QString ctpl, url;
        bool created;
    };
    // clang-format off
    const Case cases[] = {
        {"collapsed",                  105, IDOK,     -1, u"kind 1, more hidden"_s, u""_s,  u""_s,          true},
        {"expanded: own template",     104, IDOK,      1, u"kind 1, more shown"_s,  u"0"_s, u"page.html"_s, true},
        {"expanded: default template", 104, IDOK,      0, u"kind 1, more shown"_s,  u""_s,  u"page.html"_s, true},
        {"cancelled",                  105, IDCANCEL, -1, u"kind 1, more hidden"_s, u""_s,  u""_s,          false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerDialogs();
        OpenWindow(c.version);
        // Set after the window is open, because the dialogs shown while opening are left to
        // AnswerDialogs.
        AnswerInsert(u"Fresh"_s, c.button, c.contentPosition);
        insertShown.clear();
        // Queued anew for every row, as a queued reply serves one request.
        server.EnqueueFor(u"readContentTemplateParsed"_s, TestServer::ReplyPlan::Data("<root></root>"));
        // InsertInto is given no folder. It asks the requester, whose answer is the "2" expected
        // in _parent_id below.
        requester.folder = ServerKey(2);
        requester.heard.clear();
        XmlElement none;
        EXPECT_EQ(frame->OpenInsert().InsertInto(1, requester.moduleHandle, none), c.created);
        EXPECT_EQ(insertShown.join(u',').toStdString(), c.shown.toStdString()) << frame->Session().ServerVersion();
        if (!c.created) {
            EXPECT_FALSE(Actions().contains(u"createDocument"_s)) << Actions().join(u',').toStdString();
            // A cancelled dialog must not make the requester reload its list either.
            EXPECT_TRUE(requester.heard.isEmpty());
            continue;
        }
        EXPECT_TRUE(Actions().contains(u"createDocument"_s)) << Actions().join(u',').toStdString();
        EXPECT_TRUE(requester.heard.contains(u"Refresh:0"_s)) << requester.heard.join(u',').toStdString();
        const XmlElement record = Created();
        EXPECT_EQ(record.ChildText("_name"), u"Fresh"_s);
        EXPECT_EQ(record.ChildText("_parent_id"), u"2"_s);
        EXPECT_EQ(record.ChildText("_url"), c.url);
        // The one name typed into the expanded dialog fills both _url and _file.
        EXPECT_EQ(record.ChildText("_file"), c.url);
        EXPECT_EQ(record.ChildText("_ctpl_id"), c.ctpl);
        // Closed before the next row opens its own window. An assignment alone would build the new
        // window while the old one is still alive.
        frame.reset();
    }
}

// A refused creation keeps the insert dialog open with the name typed: the
// server's words are shown over it and the next OK makes the object.
TEST_F(OpenInsertTest, ARefusedCreationKeepsTheInsertDialogOpenWithTheName)
{
    AnswerDialogs();
    OpenWindow(105);
    server.EnqueueFor(u"readContentTemplateParsed"_s, TestServer::ReplyPlan::Data("<root></root>"));
    // Only the first creation is refused. The second finds no queued reply and is handled by the
    // server's normal action, so it succeeds.
    server.EnqueueFor(u"createDocument"_s, TestServer::ReplyPlan::Status(-2, u"name taken"_s));
    int refused = 0;
    QString kept;
    // This responder takes the place of the one from AnswerDialogs, so it has to record error
    // boxes itself. Capturing by reference is fine because the locals live until InsertInto has
    // returned.
    ModalSeam::SetResponder([&](ModalRequest& r) {
        if (r.kind == kErrorBox) {
            if (auto* box = qobject_cast<CErrorBox*>(r.dialog)) errorBoxes << box->Message() + u'|' + box->Details();
            return int(IDOK);
        }
        if (r.kind != u"IDD_MAIN_INSERT_DOCUMENT"_s) return int(IDOK);
        ModalSeam::SetControlText(r.dialog, CInsertDocument::kNameId, u"Typed once"_s);
        // The error box comes up while this press is still running, so the responder is entered a
        // second time from here and answers the box through the first branch.
        refused = ModalSeam::PressButton(r.dialog, IDOK);
        // Read between the two presses. Later the dialog is closed, and earlier the text would
        // only be what was just typed.
        kept = XWin::Text(ModalSeam::Control(r.dialog, CInsertDocument::kNameId));
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    requester.folder = ServerKey(2);
    XmlElement none;
    EXPECT_TRUE(frame->OpenInsert().InsertInto(1, requester.moduleHandle, none));
    EXPECT_EQ(refused, -1) << "the refused OK left the dialog open";
    EXPECT_EQ(kept, u"Typed once"_s);
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes.front().endsWith(u"|name taken"_s)) << errorBoxes.front().toStdString();
    // One refused and one accepted. The record checked next is that of the second, as Created()
    // searches from the back.
    EXPECT_EQ(Actions().count(u"createDocument"_s), 2);
    EXPECT_EQ(Created().ChildText("_name"), u"Typed once"_s);
}

// The same call on two folders, one without the right to create and one with it, so the different
// outcome comes from the folder alone.
TEST_F(OpenInsertTest, NoDocumentIsCreatedInAFolderWithoutTheCreateFlag)
{
    AnswerDialogs();
    OpenWindow();
    UseEditors(frame->OpenInsert(), editors.Make());
    requester.folder = ServerKey(3);  // About: access 0
    XmlElement none;
    EXPECT_FALSE(frame->OpenInsert().InsertInto(1, requester.moduleHandle, none));
    EXPECT_EQ(Kinds(), QStringList{u"message:access_error_create_document"_s});
    // The window decides from the rights it already has in its tree: the refusal costs no request,
    // and no editor is called.
    EXPECT_EQ(Requests(), 0);
    EXPECT_TRUE(editors.asked.isEmpty());

    // News has it: the content editor is asked for a new document there.
    ModalSeam::ClearShown();
    requester.folder = ServerKey(2);
    EXPECT_TRUE(frame->OpenInsert().InsertInto(1, requester.moduleHandle, none));
    EXPECT_EQ(editors.asked, QStringList{u"new:1001@2"_s});
    EXPECT_TRUE(Kinds().isEmpty());
}

// The new document is stored in one folder and shown in another: the record names folder 2 as its
// parent, while the tab that asked belongs to folder 3. Using two different ids shows which of
// them each step takes.
TEST_F(OpenInsertTest, ALinkDocumentCarriesTheLinkFieldAndIsSelectedInItsTab)
{
    AnswerDialogs();
    OpenWindow();
    UseEditors(frame->OpenInsert(), editors.Make());
    AnswerInsert(u"Linked"_s);
    XmlElement data(u"<root><_parent_id>2</_parent_id><see_also>100</see_also></root>"_s);
    EXPECT_TRUE(frame->OpenInsert().InsertLinkDocument(requester.moduleHandle, ServerKey(3), data));
    EXPECT_EQ(insertShown, QStringList{u"kind 2, more hidden"_s});
    const XmlElement record = Created();
    EXPECT_EQ(record.ChildText("_name"), u"Linked"_s);
    EXPECT_EQ(record.ChildText("_parent_id"), u"2"_s) << "the link's folder, not the tab's";
    EXPECT_EQ(record.ChildText("see_also"), u"100"_s);
    const int made = LastMadeId();
    // The whole list is compared, so the requester hears this one command and no Refresh beside
    // it.
    EXPECT_EQ(requester.heard, QStringList{u"SelectDocument:%1"_s.arg(made)});
    // The new document is opened right after its creation, with the tab's folder 3 as parent
    // although it is stored in folder 2.
    EXPECT_EQ(editors.asked, QStringList{u"open:%1@3"_s.arg(made)});

    // Cancelled: nothing sent, nothing selected.
    server.ClearLog();
    requester.heard.clear();
    AnswerInsert(u"x"_s, IDCANCEL);
    EXPECT_FALSE(frame->OpenInsert().InsertLinkDocument(requester.moduleHandle, ServerKey(3), data));
    EXPECT_EQ(Requests(), 0);
    EXPECT_TRUE(requester.heard.isEmpty());
}

// The link is read from the start parameters when a window opens. The rows show that the host must
// match as a whole, since one extra slash is enough to refuse it, and that an id of 0 or a missing
// id opens nothing.
TEST_F(OpenInsertTest, ALinkOnTheCommandLineOpensItsDocumentOnItsOwnHostOnly)
{
    struct Case {
        const char* name;
        QString link;  // %1: the connection's host
        bool opens;
    };
    // clang-format off
    const Case cases[] = {
        {"this host, document 100", u"<host>%1</host><login>admin</login><id>100</id>"_s, true},
        {"another host",            u"<host>127.0.0.2:1</host><login>admin</login><id>100</id>"_s, false},
        {"the host with more",      u"<host>%1/</host><login>admin</login><id>100</id>"_s, false},
        {"id 0",                    u"<host>%1</host><login>admin</login><id>0</id>"_s, false},
        {"no id",                   u"<host>%1</host><login>admin</login>"_s, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system->parameters = u"<root><quor>"_s + c.link.arg(Host()) + u"</quor></root>"_s;
        AnswerDialogs();
        // OpenWindow is not used here. It clears the log after opening, which would wipe out a
        // request sent too early and make the first check below pass for nothing.
        server.ClearLog();
        frame = Open();
        ASSERT_TRUE(frame);
        // The sign that the document is being opened is the request for its content with id 100.
        // Other requests made while the window opens do not count.
        const auto read = [this] {
            for (const TestServer::LoggedRequest& r : server.Log())
                if (r.Action() == u"readContentTemplateExt" && r.Value(u"id"_s) == u"100") return true;
            return false;
        };
        EXPECT_FALSE(read()) << "not before the window is handed over";
        // The opening waits in the event queue, so it happens only once events are processed. For
        // the refused links this is also the point where a wrong request would appear.
        QCoreApplication::processEvents();
        EXPECT_EQ(read(), c.opens) << Actions().join(u',').toStdString();
        frame.reset();
    }
}

}  // namespace

// The same insertion against two server versions on either side of the limit: 105 leads to the
// content editor, 104 to the folder sheet.
TEST_F(OpenInsertTest, AFolderIsANewObjectInTheContentEditorFromVersion105Only)
{
    for (const int version : {105, 104}) {
        SCOPED_TRACE(version);
        AnswerDialogs();
        OpenWindow(version);
        UseEditors(frame->OpenInsert(), editors.Make());
        editors.asked.clear();
        // Cleared together with asked, because the recorder outlives the window of the first pass
        // and both lists are compared whole.
        editors.requesters.clear();
        requester.folder = ServerKey(2);
        const bool made = frame->OpenInsert().InsertInto(FrameOpenInsert::InsertFolder, requester.moduleHandle, {});
        if (version == 105) {
            EXPECT_TRUE(made);
            // News lists no type that holds documents: its default type,
            // made in the requester's folder and announced to the requester.
            EXPECT_EQ(editors.asked, QStringList{u"new:1001@2"_s});
            EXPECT_EQ(editors.requesters, QList<BusHandle>{requester.moduleHandle});
            // The window itself sends nothing. With the recorder in place, creating the folder is
            // left entirely to the editor it called.
            EXPECT_EQ(Requests(), 0);
        } else {
            // Older servers take a folder through the folder sheet instead.
            EXPECT_TRUE(Kinds().contains(u"IDD_MAIN_STRIPE_PROPERTIES"_s)) << Kinds().join(u',').toStdString();
            EXPECT_TRUE(editors.asked.isEmpty());
        }
        frame.reset();
    }
}
