// Deleting, publishing and opening what the keyboard focus selects, on a
// logged-in window against the fake server: the delete dialog's modes as the
// server receives them, the tree's rights check and the folder selected
// afterwards, refusals, the plug-ins' share, the guard of the bus commands
// and where an opened object goes.
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/frame/HeldKeys.h"
#include "Main/frame/parts/FrameDeletePublish.h"
#include "Main/lists/PreviewPane.h"
#include "Main/model/server/FrameCaches.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/frame/HostileReplies.h"

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------- the window

// The test's own place beside the seed: "Deletable" (13, the delete flag)
// under Site with three folders of its own (680-682; the first holds 683
// and, linked to 13 by "see_also", 684 and 685), and its documents 670,
// 671 (the user may not delete it), 672, 673; 674 lies in the recycle bin.
const char* kPlace[] = {
    "<folder><id>13</id><parent>1</parent><code>deletable</code><name>Deletable</name><type>1002</type>"
    "<grid>30</grid><access>8208</access>"
    "<_links><link><id>680</id><code>see_also</code><sort>1</sort></link></_links></folder>",
    "<folder><id>680</id><parent>13</parent><code>first</code><name>First</name><type>1002</type>"
    "<grid>30</grid><access>8208</access></folder>",
    "<folder><id>681</id><parent>13</parent><code>second</code><name>Second</name><type>1002</type>"
    "<access>8208</access></folder>",
    "<folder><id>682</id><parent>13</parent><code>third</code><name>Third</name><type>1002</type>"
    "<access>8208</access></folder>",
};
const char* kPlaceDocuments[] = {
    "<document><id>670</id><parent>13</parent><type>article</type><status>1</status><sort>1</sort>"
    "<name>Seventeen</name></document>",
    "<document><id>671</id><parent>13</parent><type>article</type><status>1</status><sort>2</sort>"
    "<name>Eighteen</name><access>0</access></document>",
    "<document><id>672</id><parent>13</parent><type>article</type><status>1</status><sort>3</sort>"
    "<name>Nineteen</name></document>",
    "<document><id>673</id><parent>13</parent><type>article</type><status>1</status><sort>4</sort>"
    "<name>Twenty</name></document>",
    "<document><id>674</id><parent>4</parent><type>article</type><status>1</status><sort>1</sort>"
    "<name>Binned</name></document>",
    "<document><id>683</id><parent>680</parent><type>article</type><status>1</status><sort>1</sort>"
    "<name>Below</name></document>",
    "<document><id>684</id><parent>680</parent><type>article</type><status>1</status><sort>2</sort>"
    "<name>Link one</name><fields><see_also>13</see_also></fields></document>",
    "<document><id>685</id><parent>680</parent><type>article</type><status>1</status><sort>3</sort>"
    "<name>Link two</name><fields><see_also>13</see_also></fields></document>",
};

class DeletePublishTest : public WindowOnBus {
protected:
    void SetUp() override
    {
        WindowOnBus::SetUp();
        server.WithStore([](TestServer::ServerStore& s) { AddPlace(s, kPlace, kPlaceDocuments); });
    }
    void TearDown() override
    {
        Main::SetHeldModifiers({});
        WindowOnBus::TearDown();
    }
    void ClearRecords() override
    {
        WindowOnBus::ClearRecords();
        offered.clear();
    }
    // A document list gives the focus to its view.
    void FocusList(CDocumentContainer* list)
    {
        ASSERT_TRUE(list);
        list->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(list); }));
    }
    // Answers the delete dialog: records whether it offered the trash, ticks
    // the radio button (0: as it came) and presses button; boxes get OK.
    void AnswerDelete(int radio, int button = IDOK)
    {
        ModalSeam::SetResponder([=, this](ModalRequest& r) {
            if (auto* d = dynamic_cast<CDeleteDocument*>(r.dialog)) {
                offered << (ModalSeam::Control(r.dialog, 1065)->isEnabled() ? u"trash"_s : u"no choice"_s);
                if (radio) ModalSeam::SetControlCheck(r.dialog, radio, true);
                return ModalSeam::PressButton(d, button);
            }
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
            }
            return int(IDOK);
        });
    }
    // The delete and publish requests the server received, as
    // "action id=… target=… htmlonly=… mode=… [payload]".
    QStringList Sent() const
    {
        QStringList sent;
        for (const TestServer::LoggedRequest& r : server.Log()) {
            const QString a = r.Action();
            if (!a.startsWith(u"delete"_s) && !a.startsWith(u"publish"_s)) continue;
            QString line = a;
            for (const QString& key : {u"id"_s, u"target"_s, u"htmlonly"_s, u"mode"_s})
                if (!r.Value(key).isEmpty()) line += u' ' + key + u'=' + r.Value(key);
            if (!r.request.payload.isEmpty()) line += u" ["_s + QString::fromUtf8(r.request.payload) + u']';
            sent << line;
        }
        return sent;
    }
    // Where the object is now: "here", "binned" (the recycle bin's mark) or "gone".
    QString StateOf(int id)
    {
        QString state = u"gone"_s;
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const char* list : {"documents", "folders"})
                for (const XmlElement& e : s.Root().Child(QString::fromLatin1(list)).children)
                    if (e.ChildText(u"id"_s).toInt() == id)
                        state = e.ChildText(u"deleted"_s) == u"1" ? u"binned"_s : u"here"_s;
        });
        return state;
    }
    // The text a command of the loaded test plug-in 0 last came with.
    QString PluginText(const QString& command)
    {
        PluginDataStruct in{};
        PluginDataStruct out{};
        in.Prepare(u"GetLastText"_s);
        out.Prepare(u"GetLastText"_s);
        in.SetText(u"<root><command>%1</command></root>"_s.arg(command));
        frame->Plugins().Call(0, &in, &out);
        const QString text = out.GetText();
        in.FreeBuffers();
        out.FreeBuffers();
        return text;
    }
    void LoadPlugins(const QStringList& names) { frame->Plugins().LoadAll(TestPluginProgram(names)); }

    QStringList offered;
};

constexpr int kTrashRadio = 1063, kHtmlRadio = 1065;

// ---------------------------------------------------------------- deleting from the list

TEST_F(DeletePublishTest, TheListsSelectionGoesInTheModeTheDialogGives)
{
    OpenWindow();
    struct Case {
        const char* name;
        int folder;
        std::vector<int> keys;
        int radio;
        int button;
        QString offered;
        QString sent;  // empty: nothing
        std::vector<std::pair<int, const char*>> states;
    };
    // clang-format off
    const Case cases[] = {
        {"one into the recycle bin", 13, {670}, kTrashRadio, IDOK, u"trash"_s,
         u"deleteDocument id=670 target=recyclebin [670]"_s, {{670, "binned"}}},
        {"three in one request", 13, {672, 673, 670}, kTrashRadio, IDOK, u"trash"_s,
         u"deleteDocumentList target=recyclebin [672,673,670]"_s, {{672, "binned"}, {673, "binned"}}},
        {"the HTML file only", 13, {672}, kHtmlRadio, IDOK, u"trash"_s,
         u"deleteDocument id=672 target=recyclebin htmlonly=1 [672]"_s, {{672, "here"}}},
        {"in the recycle bin: for good", 4, {674}, 0, IDOK, u"no choice"_s,
         u"deleteDocument id=674 [674]"_s, {{674, "gone"}}},
        {"cancelled", 13, {673}, kTrashRadio, IDCANCEL, u"trash"_s, QString(), {{673, "here"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the store as seeded.
        server.WithStore([](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children) d.RemoveChildren(u"deleted"_s);
        });
        Select(ServerKey(c.folder));
        std::vector<DocumentKey> keys;
        for (int id : c.keys) keys.push_back(ServerKey(id));
        ChosenDocuments* list = Choose(keys);
        ClearRecords();
        AnswerDelete(c.radio, c.button);
        EXPECT_EQ(frame->DeletePublish().OnDocumentDelete(), c.button == IDOK);
        EXPECT_EQ(offered, QStringList{c.offered});
        EXPECT_EQ(Sent().join(u'|').toStdString(), c.sent.toStdString());
        for (const auto& [id, state] : c.states) EXPECT_EQ(StateOf(id), QString::fromLatin1(state)) << id;
        EXPECT_EQ(list->reloads, c.button == IDOK ? 1 : 0) << "the list shows what is left";
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

TEST_F(DeletePublishTest, ARefusedIdIsNamedInOneBoxAndTheReloadedListStillShowsIt)
{
    OpenWindow();
    Select(ServerKey(13));
    CDocumentContainer* list = frame->Panes().CurrentList();
    ASSERT_TRUE(list);
    const auto shown = [list] {
        std::vector<DocumentKey> keys;
        list->SelectAll();
        list->GetSelectedDocuments(keys);
        std::vector<int> ids;
        for (const DocumentKey& k : keys) ids.push_back(k.id);
        return ids;
    };
    ASSERT_TRUE(WaitFor([&] { return shown().size() == 4; }));
    ASSERT_EQ(shown(), (std::vector<int>{670, 671, 672, 673}));
    FocusList(list);
    ClearRecords();
    AnswerDelete(kTrashRadio);
    EXPECT_TRUE(frame->DeletePublish().OnDocumentDelete());
    EXPECT_EQ(Sent(), QStringList{u"deleteDocumentList target=recyclebin [670,671,672,673]"_s});
    EXPECT_EQ(errorBoxes, QStringList{u"error_documents_delete|may not delete document: 671"_s});
    EXPECT_TRUE(WaitFor([&] { return !frame->Panes().ListLoading() && shown() == std::vector<int>{671}; }))
        << shown().size();

    // An id the server does not know is named the same way.
    Choose({ServerKey(999)});
    ClearRecords();
    EXPECT_TRUE(frame->DeletePublish().OnDocumentDelete());
    EXPECT_EQ(errorBoxes, QStringList{u"error_documents_delete|no such document: 999"_s});
}

// A document another session edits: the server's words name who edits it,
// and the document stays where it was.
TEST_F(DeletePublishTest, ADocumentAnotherSessionEditsIsRefusedInTheServersWordsAndStays)
{
    OpenWindow();
    Select(ServerKey(13));
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& d : s.Root().Child(u"documents"_s).children) {
            if (d.ChildText(u"id"_s) != u"672") continue;
            d.Set(u"blockId"_s, u"999"_s);
            d.Set(u"blockKey"_s, u"another-session"_s);
            d.Set(u"blockLogin"_s, u"editor"_s);
        }
    });
    ClearRecords();
    AnswerDelete(kTrashRadio);
    Choose({ServerKey(672)});
    EXPECT_TRUE(frame->DeletePublish().OnDocumentDelete());
    EXPECT_EQ(Sent(), QStringList{u"deleteDocument id=672 target=recyclebin [672]"_s});
    EXPECT_EQ(errorBoxes, QStringList{u"error_documents_delete|The document is being edited by Editor (editor)."_s});
    EXPECT_EQ(StateOf(672), u"here"_s);
}

// The server's answer to a delete that came back too big, cut on the wire or
// broken is a failure the window says once; one that trickles in is a success.
TEST_F(DeletePublishTest, ADeleteAnswerThatComesBackBrokenIsShownOnce)
{
    OpenWindow();
    Select(ServerKey(13));
    CDocumentContainer* list = frame->Panes().CurrentList();
    ASSERT_TRUE(list);
    FocusList(list);
    for (const HostileReply& h : HostileReplies()) {
        if (h.fails && !h.told) continue;  // no record is read from it
        SCOPED_TRACE(h.name);
        ClearRecords();
        AnswerDelete(kTrashRadio);
        AnswerHostile(
            server, u"deleteDocument"_s,
            [](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
                return TestServer::ReplyPlan::Data("<root/>");  // a payload the plans can break
            },
            h.plan);
        Choose({ServerKey(670)});
        EXPECT_TRUE(frame->DeletePublish().OnDocumentDelete());
        server.SetAction(u"deleteDocument"_s, RealAction(u"deleteDocument"_s));
        EXPECT_EQ(Sent().join(u',').toStdString(), "deleteDocument id=670 target=recyclebin [670]");
        ASSERT_EQ(errorBoxes.size(), h.fails ? 1 : 0) << errorBoxes.join(u',').toStdString();
        if (h.fails) {
            EXPECT_TRUE(errorBoxes.front().startsWith(u"error_documents_delete|"_s))
                << errorBoxes.front().toStdString();
        }
    }
}

// ---------------------------------------------------------------- deleting from the tree

TEST_F(DeletePublishTest, AFolderWithoutTheDeleteFlagIsRefusedBeforeTheDialogFromServer100)
{
    struct Case {
        const char* name;
        int version;
        QStringList kinds;
        QStringList sent;
        QStringList boxes;
    };
    // clang-format off
    const Case cases[] = {
        {"checked", 106, {u"message:access_error_delete_folder"_s}, {}, {}},
        // Below 100 the client does not check: the server refuses and says why.
        {"not checked", 99, {u"IDD_MAIN_DELETE_DOCUMENT_NEW"_s, kErrorBox},
         {u"deleteDocument id=11 target=recyclebin"_s}, {u"error_document_delete|may not delete document: 11"_s}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow(c.version);
        Select(ServerKey(11));
        Focus(frame->Tree().View());
        ClearRecords();
        AnswerDelete(kTrashRadio);
        frame->DeletePublish().OnDocumentDelete();
        EXPECT_EQ(Kinds(), c.kinds);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(errorBoxes, c.boxes);
        EXPECT_EQ(StateOf(11), u"here"_s);
        EXPECT_FALSE(Actions().contains(u"readTreeXml"_s)) << "a refusal leaves the tree as it was";
        if (c.version >= 100) {
            EXPECT_EQ(Requests(), 0);
        }
        frame.reset();
    }
}

TEST_F(DeletePublishTest, ADeletedFolderGoesWithItsContentsAndTheTreeSelectsTheOneBeforeIt)
{
    struct Case {
        const char* name;
        int folder;
        int selectedAfter;
    };
    const Case cases[] = {{"the first child: its parent", 680, 13}, {"the third: the second", 682, 681}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow();
        Select(ServerKey(c.folder));
        Focus(frame->Tree().View());
        ClearRecords();
        AnswerDelete(kTrashRadio);
        EXPECT_TRUE(frame->DeletePublish().OnDocumentDelete());
        EXPECT_EQ(Sent(), QStringList{u"deleteDocument id=%1 target=recyclebin"_s.arg(c.folder)});
        EXPECT_TRUE(Actions().contains(u"readTreeXml"_s)) << "the tree is built again";
        EXPECT_FALSE(frame->Tree().Feed().IsKnownNode(ServerKey(c.folder)));
        EXPECT_TRUE(WaitFor([&] { return frame->Tree().SelectedFolder() == ServerKey(c.selectedAfter); }))
            << frame->Tree().SelectedFolder().id;
        frame.reset();
    }
    EXPECT_EQ(StateOf(680), u"binned"_s);
    for (int below : {683, 684, 685}) EXPECT_EQ(StateOf(below), u"binned"_s) << below;
    EXPECT_EQ(StateOf(681), u"here"_s);
}

// ---------------------------------------------------------------- the link tab

TEST_F(DeletePublishTest, TheLinkTabOffersTheTrashSendsTheChosenModeAndRefreshesOnlyItself)
{
    OpenWindow();
    Select(ServerKey(13));
    CPreviewPane* preview = frame->Panes().GetPreviewPane();
    ASSERT_TRUE(preview) << "folder 13 has links";
    ASSERT_FALSE(preview->Tabs().empty());
    const int linkTab = int(preview->Tabs().size()) - 1;
    preview->ActivateTab(linkTab);
    auto* tab = qobject_cast<CDocumentContainer*>(preview->PageWindow(linkTab));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(WaitFor([&] {
        tab->SelectAll();
        return preview->GetSelectedDocuments().size() == 2;
    }));
    FocusList(tab);
    auto* upper = frame->Panes().CurrentList();
    ClearRecords();
    AnswerDelete(kTrashRadio);
    EXPECT_TRUE(frame->DeletePublish().OnDocumentDelete());
    EXPECT_EQ(offered, QStringList{u"trash"_s});
    EXPECT_EQ(Sent(), QStringList{u"deleteDocumentList target=recyclebin [684,685]"_s});
    EXPECT_EQ(StateOf(684), u"binned"_s);
    EXPECT_TRUE(WaitFor([&] {
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"readGridXml" && r.Value(u"id"_s) == u"680") return true;
        return false;
    })) << Actions().join(u',').toStdString();
    for (const TestServer::LoggedRequest& r : server.Log())
        EXPECT_FALSE(r.Action() == u"readGridXml" && r.Value(u"id"_s) == u"13") << "the upper list stays";
    EXPECT_EQ(frame->Panes().CurrentList(), upper);
}

// ---------------------------------------------------------------- plug-ins

TEST_F(DeletePublishTest, APluginsObjectsAndFoldersGoToTheirPlugin)
{
    OpenWindow();
    LoadPlugins({u"Generic"_s});
    // Folder 90 shows the plug-in "Generic"'s list.
    Select(ServerKey(90));
    Choose({ServerKey(4, 0), ServerKey(5, 0)});
    ClearRecords();
    AnswerDelete(kTrashRadio);
    EXPECT_TRUE(frame->DeletePublish().OnDocumentDelete());
    EXPECT_EQ(PluginText(u"DeleteDocuments"_s),
              u"<root><id>4,5</id><_plugin><grid><_name>Generic</_name><script>demo-grid</script></grid>"
              "</_plugin></root>"_s);
    EXPECT_EQ(Requests(), 0) << "nothing for the server";

    // A plug-in's folder in the tree: its plug-in deletes it, the tree is built again.
    Select(ServerKey(5, 0));
    Focus(frame->Tree().View());
    ClearRecords();
    AnswerDelete(kTrashRadio);
    EXPECT_TRUE(frame->DeletePublish().OnDocumentDelete());
    EXPECT_EQ(Kinds(), QStringList{u"IDD_MAIN_DELETE_DOCUMENT_NEW"_s}) << "no rights check for a plug-in's folder";
    EXPECT_EQ(PluginText(u"DeleteDocument"_s), u"<root><id>5</id></root>"_s);
    EXPECT_EQ(Actions(), QStringList{u"readTreeXml"_s});

    // Enter on it: the plug-in opens it.
    ClearRecords();
    frame->OnCommand(CChildFrame::CmdOpenDocument);
    EXPECT_EQ(PluginText(u"OpenDocument"_s), u"<root><id>5</id></root>"_s);
    EXPECT_EQ(Requests(), 0);
}

// ---------------------------------------------------------------- the bus commands

TEST_F(DeletePublishTest, TheBusCommandsActOnlyWhenTheyNameTheCurrentSelection)
{
    OpenWindow();
    Select(ServerKey(13));
    Choose({ServerKey(672)});
    struct Case {
        const char* name;
        const char16_t* command;
        std::vector<std::int32_t> ids;
        bool acts;
    };
    // clang-format off
    const Case cases[] = {
        {"delete, another id",       u"DeleteDocument",  {670},      false},
        {"delete, more ids",         u"DeleteDocument",  {672, 673}, false},
        {"delete, none",             u"DeleteDocument",  {},         false},
        {"publish, another id",      u"PublishDocument", {673},      false},
        {"publish, the selection",   u"PublishDocument", {672},      true},
        {"delete, the selection",    u"DeleteDocument",  {672},      true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        AnswerDelete(kTrashRadio);
        DataStruct in = MakeCommand(c.command);
        std::vector<std::int32_t> ids = c.ids;
        in.payload = &ids;
        DataStruct out = MakeCommand(u"x");
        out.value = 7;
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
        EXPECT_EQ(out.value, c.acts ? 1 : 0);
        EXPECT_EQ(Requests() > 0, c.acts);
        EXPECT_EQ(Kinds().isEmpty(), !c.acts || QString::fromUtf16(c.command) == u"PublishDocument"_s);
    }
    EXPECT_EQ(StateOf(670), u"here"_s);
    EXPECT_EQ(StateOf(672), u"binned"_s);
}

// ---------------------------------------------------------------- publishing

TEST_F(DeletePublishTest, PublishingSendsWhatHasTheFocusWithShiftAsTheMode)
{
    OpenWindow();
    struct Case {
        const char* name;
        int folder;
        std::vector<int> keys;  // empty: the tree has the focus
        bool shift;
        QString sent;
        QString box;
    };
    // clang-format off
    const Case cases[] = {
        {"three with Shift",       13,   {670, 672, 673}, true,  u"publishDocumentList mode=1 [670,672,673]"_s, {}},
        {"three without",          13,   {670, 672, 673}, false, u"publishDocumentList [670,672,673]"_s, {}},
        {"one",                    13,   {673},           false, u"publishDocument id=673"_s, {}},
        {"content templates",      1014, {21},            true,  QString(), {}},
        {"the tree: the folder",   13,   {},              false, u"publishDocument id=13"_s, {}},
        {"refused",                13,   {999},           false, u"publishDocument id=999"_s,
         u"error_document_publish|no such document: 999"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(ServerKey(c.folder));
        if (c.keys.empty()) {
            Focus(frame->Tree().View());
        } else {
            std::vector<DocumentKey> keys;
            for (int id : c.keys) keys.push_back(ServerKey(id));
            Choose(keys);
        }
        Main::SetHeldModifiers([s = c.shift] { return s ? Qt::ShiftModifier : Qt::NoModifier; });
        ClearRecords();
        AnswerDialogs();
        frame->OnCommand(CChildFrame::CmdPublish);
        EXPECT_EQ(Sent(), c.sent.isEmpty() ? QStringList() : QStringList{c.sent});
        EXPECT_EQ(errorBoxes, c.box.isEmpty() ? QStringList() : QStringList{c.box});
    }
}

// ---------------------------------------------------------------- opening

TEST_F(DeletePublishTest, EnterOpensTheListsCurrentDocumentAndTheTreesFolder)
{
    OpenWindow();
    QStringList opened;
    QList<BusHandle> requesters;
    UseEditors(frame->OpenInsert(), {.openDocument =
                                         [&](BusHandle requester, const DocumentKey& key, const DocumentKey& parent) {
                                             opened << u"open:%1@%2"_s.arg(key.id).arg(parent.id);
                                             requesters << requester;
                                             return int(ContentEditorSessions::Handled);
                                         },
                                     .openNew =
                                         [&](BusHandle, const XmlElement*, const DocumentKey& parent) {
                                             opened << u"new@%1"_s.arg(parent.id);
                                             return DocumentKey();
                                         },
                                     .editTemplate =
                                         [&](const DocumentKey& key) {
                                             opened << u"template:%1"_s.arg(key.id);
                                             return true;
                                         },
                                     .openPluginDocument = {},
                                     .openDesignTemplate = {}});
    frame->DeletePublish().SetFolderOpener([&](const DocumentKey& folder) { opened << u"folder:%1"_s.arg(folder.id); });

    Select(ServerKey(13));
    ChosenDocuments* list = Choose({ServerKey(672), ServerKey(670)});
    frame->OnCommand(CChildFrame::CmdOpenDocument);
    EXPECT_EQ(opened, QStringList{u"open:672@13"_s}) << "the current document, in the selected folder";
    EXPECT_EQ(requesters, QList<BusHandle>{list->OwnHandle()});

    opened.clear();
    Focus(frame->Tree().View());
    frame->OnCommand(CChildFrame::CmdOpenDocument);
    EXPECT_EQ(opened, QStringList{u"folder:13"_s});

    // The link tab's current document opens in the tab's folder.
    opened.clear();
    CPreviewPane* preview = frame->Panes().GetPreviewPane();
    ASSERT_TRUE(preview);
    const int linkTab = int(preview->Tabs().size()) - 1;
    preview->ActivateTab(linkTab);
    auto* tab = qobject_cast<CDocumentContainer*>(preview->PageWindow(linkTab));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(WaitFor([&] {
        tab->SetCurrentDocument(ServerKey(685));
        return preview->GetCurrentDocument().document == ServerKey(685);
    }));
    FocusList(tab);
    frame->OnCommand(CChildFrame::CmdOpenDocument);
    EXPECT_EQ(opened, QStringList{u"open:685@680"_s});
    EXPECT_EQ(requesters.back(), tab->OwnHandle());

    // Without a current link: nothing.
    opened.clear();
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& d : s.Root().Child(u"documents"_s).children) d.RemoveChildren(u"fields"_s);
    });
    Main::ForgetCachedDocument(Main::FolderDataCache(frame->Session().Handle()), ServerKey(680));
    DataStruct refresh = MakeCommand(u"Refresh");
    HostBus::BusSend(tab->OwnHandle(), &refresh, nullptr);
    ASSERT_TRUE(WaitFor([&] { return preview->GetCurrentDocument().document.IsEmpty(); }));
    FocusList(tab);
    frame->OnCommand(CChildFrame::CmdOpenDocument);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u',').toStdString();
}

}  // namespace
