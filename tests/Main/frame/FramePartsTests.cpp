// The smaller parts of a connection window composed as the window composes
// them, but with no window at all: each answers from its own state through
// the rows it registered.
#include "tests/support/TestSupport.h"
#include "bus/ServerWait.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/frame/parts/FrameCatalogues.h"
#include "Main/frame/parts/FrameClipboard.h"
#include "Main/frame/parts/FrameDocuments.h"
#include "Main/frame/parts/FrameMediaBlocks.h"
#include "Main/frame/parts/FrameFocus.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/parts/FrameMessages.h"
#include "Main/frame/parts/FramePageCommands.h"
#include "Main/frame/parts/FramePanes.h"
#include "Main/frame/parts/FrameTree.h"
#include "Main/lists/DocumentContainer.h"
#include "tests/Main/MainTestSupport.h"
#include "Main/plugins/PluginHost.h"
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>

namespace {
using Stage = FrameCommandTable::Stage;

// The parts in the window's order, without the window.
struct WindowlessParts {
    // Members are built in declaration order, not in the order of this list. The tree is handed
    // the panes, and the panes the focus, before those exist, so a part must not call what it was
    // handed until the whole struct is built.
    WindowlessParts()
        : session(context),
          services{context, session, session, catalogues.Catalogues(), plugins},
          tree(services, panes),
          panes(services, tree, tree, focus),
          focus(tree, panes),
          documents(services, tree),
          mediaBlocks(services),
          messages(services, focus, panes, table),
          pages(services, tree, documents, table, mediaBlocks)
    {}
    // Stands first because the session and the services are built from it; moving it below them
    // would hand them an object not yet constructed.
    FrameContext context;
    FrameCommandTable table;
    PluginHost plugins;
    ConnectionSession session;
    FrameCatalogues catalogues;
    // Names the session twice, once for each of two roles, and takes the catalogues and plugins as
    // well, so it has to stay below all of these and above the parts that receive it.
    FrameServices services;
    FrameTree tree;
    FramePanes panes;
    FrameFocus focus;
    FrameDocuments documents;
    FrameMediaBlocks mediaBlocks;
    FrameMessages messages;
    FramePageCommands pages;
};

// Runs one bus row and returns its result. A command with no row in that stage fails the test by
// name and returns -1, but the test goes on. The command is passed by value, so the caller can
// send the same one again; out may be null.
int RunRow(const FrameCommandTable& table, Stage stage, DataStruct in, DataStruct* out)
{
    int result = -1;
    EXPECT_TRUE(table.RunBus(stage, in, out, result)) << in.Command().toStdString();
    return result;
}

// Adds up the Receiver and FrameList stages only; a row registered in another stage would not show
// in the counts the tests expect.
size_t RowCount(const FrameCommandTable& table)
{
    return table.BusNames(Stage::Receiver).size() + table.BusNames(Stage::FrameList).size();
}

class FrameParts : public MainOnBus {};

TEST_F(FrameParts, TheCataloguesAnswerTypeNamesAndCountsFromWhatWasRead)
{
    FrameCatalogues part;
    FrameCommandTable table;
    std::vector<DocumentKey> askedKinds;
    // Takes the place of the lookup of a folder's kind and records what it was asked for, so the
    // test can check both the folder and the number of calls.
    part.Register(table, [&](const DocumentKey& folder) {
        askedKinds.push_back(folder);
        return 3;  // not the media blocks' folder: nothing is reloaded
    });
    EXPECT_EQ(RowCount(table), 12u);
    // Filled after Register, so the rows have to read the catalogues when they are called, not a
    // copy taken at registration.
    part.Catalogues().DocumentTypes[1001].name = QStringLiteral("Article");

    struct Case {
        int type;
        QString expected;
    };
    // A known type, 1001, overwrites the string with its name. The unknown 999 leaves the string
    // as it was, yet the row still returns 1, so the result does not tell a caller whether a name
    // was found.
    for (const Case& c : {Case{1001, QStringLiteral("Article")}, Case{999, QStringLiteral("unchanged")}}) {
        SCOPED_TRACE(c.type);
        QString name = QStringLiteral("unchanged");
        DataStruct in = MakeCommand(u"GetDocumentTypeName");
        in.value = c.type;
        DataStruct out = MakeCommand(u"x");
        // The answer comes back through the payload: the row writes into the caller's string,
        // which must outlive the call.
        out.payload = &name;
        EXPECT_EQ(RunRow(table, Stage::Receiver, in, &out), 1);
        EXPECT_EQ(name, c.expected);
    }

    DataStruct out = MakeCommand(u"x");
    EXPECT_EQ(RunRow(table, Stage::FrameList, MakeCommand(u"GetMediaBlocksCount"), &out), 1);
    EXPECT_EQ(out.value, 0);
    part.Catalogues().MediaBlocks[5].name = QStringLiteral("Banner");
    // The same row now answers 1 where it answered 0, so the count is taken anew at each call.
    RunRow(table, Stage::FrameList, MakeCommand(u"GetMediaBlocksCount"), &out);
    EXPECT_EQ(out.value, 1);

    DataStruct changed = MakeCommand(u"OnChangeDocument");
    // The folder travels in the second key; the lookup above must receive exactly this one.
    changed.secondKey.id = 42;
    EXPECT_EQ(RunRow(table, Stage::Receiver, changed, nullptr), 1);
    ASSERT_EQ(askedKinds.size(), 1u);
    EXPECT_EQ(askedKinds[0].id, 42) << "the kind of the changed document's folder";
    // Kind 3 leads to no reload, so the entry put in by hand is still there.
    EXPECT_EQ(part.Catalogues().MediaBlocks.size(), 1u);
}

TEST_F(FrameParts, TheClipboardKeepsTheCopiedKeys)
{
    FrameClipboard part;
    // The history has its full length before anything has been copied.
    EXPECT_EQ(part.History().size(), size_t(FrameClipboard::kHistorySize));
    FrameCommandTable table;
    part.Register(table);
    EXPECT_EQ(RowCount(table), 1u);
    std::vector<DocumentKey> keys(2);
    keys[1].id = 7;
    DataStruct in = MakeCommand(u"CopyDocument");
    in.payload = &keys;
    DataStruct out = MakeCommand(u"x");
    // Set to 1 beforehand, so the 0 expected below can only come from the row.
    out.value = 1;
    EXPECT_EQ(RunRow(table, Stage::Receiver, in, &out), 1);
    EXPECT_EQ(out.value, 0);
    ASSERT_EQ(part.CopyList().size(), 2u);
    in.payload = nullptr;  // nothing sent: the keys stay
    RunRow(table, Stage::Receiver, in, nullptr);
    // Both keys survived the empty command, so index 1 still exists and still holds id 7.
    EXPECT_EQ(part.CopyList()[1].id, 7);
}

TEST_F(FrameParts, MessagesGoToTheTrayAndAChangedDocumentRefreshesTheList)
{
    WindowlessParts parts;
    int refreshes = 0;
    // Counts the reloads in place of a window's own handler, which does not exist here.
    parts.table.AddHost(CmdRefreshList, [&] { ++refreshes; });
    parts.messages.Register(parts.table);
    EXPECT_EQ(RowCount(parts.table), 2u);

    QString message = QStringLiteral(
        "<message><type>note</type><id>4</id><text><event>UpdateDocument</event>"
        "<id>9</id><title>T</title></text></message>");
    DataStruct pushed = MakeCommand(u"CommunicatorMessage");
    // The command points at the string and does not hold a copy, so assigning a new text to
    // message below changes what the same command carries.
    pushed.payload = &message;
    EXPECT_EQ(RunRow(parts.table, Stage::FrameList, pushed, nullptr), 1);
    // With no window set, the reload has already run when the call returns; no events need to be
    // processed first.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(system->commands.count(QStringLiteral("TrayMessage")), 1);

    // A list refresh for a folder that is not shown only forgets its data.
    message = QStringLiteral("<message><type>refreshGrid</type><id>5</id><text>12</text></message>");
    RunRow(parts.table, Stage::FrameList, pushed, nullptr);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(system->commands.count(QStringLiteral("TrayMessage")), 1);

    message.clear();  // an empty message is no message
    RunRow(parts.table, Stage::FrameList, pushed, nullptr);
    EXPECT_EQ(system->commands.count(QStringLiteral("TrayMessage")), 1);
}

// The selection and the panes as the pushed messages see them, set by the test.
struct ShownFolder final : FrameSelection {
    // Handed out by reference, so a change made by the test is seen at the next question.
    DocumentKey folder;
    Pane FocusedPane() const override { return Pane::None; }
    QWidget* PaneWidget(Pane) const override { return nullptr; }
    const DocumentKey& SelectedFolder() const override { return folder; }
    CDocumentContainer* CurrentList() const override { return nullptr; }
    CPreviewPane* PreviewPane() const override { return nullptr; }
    BusHandle FocusedContainerHandle() const override { return 0; }
    std::vector<DocumentKey> TargetKeys() const override { return {}; }
    bool HasTarget() const override { return false; }
};
struct ShownList final : ListPanes {
    // Null stands for a window that shows no list.
    CDocumentContainer* list = nullptr;
    bool loading = false;
    int ShowFolder(BusHandle, const XmlElement&, int, const DocumentKey&) override { return 0; }
    CDocumentContainer* CurrentList() const override { return list; }
    bool ListLoading() const override { return loading; }
    void FolderSelected(bool) override {}
    void FollowSelection(bool, const DocumentKey&) override {}
    void FoldersReread() override {}
};
// A bare list for ShownList to point at; it is given no rows.
struct EmptyList final : CDocumentContainer {
    EmptyList() : CDocumentContainer(Kind::DocumentGrid) {}
};

TEST_F(FrameParts, AListRefreshReloadsTheSelectedFolderOnlyWhileAListShowsItAndOnceItHasLoaded)
{
    // Built part by part and not as WindowlessParts, because the messages must get the selection
    // and the panes that the test controls.
    FrameContext context;
    FrameCommandTable table;
    PluginHost plugins;
    ConnectionSession session(context);
    FrameCatalogues catalogues;
    const FrameServices services{context, session, session, catalogues.Catalogues(), plugins};
    ShownFolder selection;
    ShownList panes;
    FrameMessages messages(services, selection, panes, table);
    int refreshes = 0;
    table.AddHost(CmdRefreshList, [&] { ++refreshes; });
    messages.Register(table);

    QString message = QStringLiteral("<message><type>refreshGrid</type><id>5</id><text>12</text></message>");
    DataStruct pushed = MakeCommand(u"CommunicatorMessage");
    pushed.payload = &message;
    // Matches the folder 12 named in the message, so the missing list is the only thing that holds
    // the reload back.
    selection.folder = ServerKey(12);
    RunRow(table, Stage::FrameList, pushed, nullptr);
    EXPECT_EQ(refreshes, 0) << "no list shows the folder";

    EmptyList list;
    panes.list = &list;
    panes.loading = true;
    RunRow(table, Stage::FrameList, pushed, nullptr);
    // Gives posted work its chance to run, so a reload that came too early would be counted here.
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 0) << "the list still waits for its rows: the reload waits too";
    panes.loading = false;
    // No second message is pushed and a plain flag announces nothing, so the waiting reload has to
    // look again by itself; it gets up to five seconds.
    TestSupport::WaitUntil([&] { return refreshes != 0; }, 5000);
    EXPECT_EQ(refreshes, 1) << "the list has loaded: one reload";

    // A command of the window still waiting for the server (its requests run
    // timers and posted calls meanwhile) holds the reload the same way.
    ServerWait::Enter();
    RunRow(table, Stage::FrameList, pushed, nullptr);
    // Runs timers as well as posted calls for 300 ms, so a reload that ignored the wait would show
    // in the count.
    TestSupport::ServeEventsFor(300);
    EXPECT_EQ(refreshes, 1) << "a command waits for the server: the reload waits too";
    // Must pair with the Enter above, or the wait would outlast this test. The check in between is
    // an EXPECT, which does not return early and skip this.
    ServerWait::Leave();
    TestSupport::WaitUntil([&] { return refreshes != 1; }, 5000);
    EXPECT_EQ(refreshes, 2) << "the wait is over: one reload";

    selection.folder = ServerKey(13);
    RunRow(table, Stage::FrameList, pushed, nullptr);
    EXPECT_EQ(refreshes, 2) << "the list shows another folder: its data is only forgotten";
    // Two, although five messages were pushed: a held reload counts once, when it runs, and a
    // message that only forgets data does not count.
    EXPECT_EQ(messages.ReloadsRun(), 2);
}

TEST_F(FrameParts, AHundredChangesPushedFromAnotherThreadReloadOnceAndEachReachesTheTray)
{
    WindowlessParts parts;
    QWidget window;  // where the pushed messages' work is queued
    // Set before the first push. Unlike the tests without a window, the reload now waits for this
    // thread's event loop.
    parts.context.window = &window;
    int refreshes = 0;
    parts.table.AddHost(CmdRefreshList, [&] { ++refreshes; });
    parts.messages.Register(parts.table);

    auto pushAll = [&](int first) {
        // The Communicator's thread: the GUI thread does not run meanwhile.
        std::thread pusher([&] {
            // The first burst sends ids 0 to 99 and the second 100 to 199, with the number in the
            // text too, so no two messages are alike.
            for (int i = first; i < first + 100; ++i) {
                QString text = QStringLiteral(
                                   "<message><type>event</type><id>%1</id><text><event>UpdateDocument</event>"
                                   "<id>9</id><title>T</title><text>%1</text></text></message>")
                                   .arg(i);
                // The text dies at the end of each turn, so work queued for later cannot rely on
                // this pointer.
                DataStruct pushed = MakeCommand(u"CommunicatorMessage");
                pushed.payload = &text;
                int result = 0;
                parts.table.RunBus(Stage::FrameList, pushed, nullptr, result);
            }
        });
        // Blocks this thread until all hundred are pushed. No event is processed meanwhile, and
        // the counters are read only after the other thread has ended.
        pusher.join();
    };
    pushAll(0);
    EXPECT_EQ(system->commands.count(QStringLiteral("TrayMessage")), 100) << "each message reaches the tray at once";
    EXPECT_EQ(refreshes, 0) << "nothing of the list happens off the GUI thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 1) << "a hundred changes, one reload";
    EXPECT_EQ(parts.messages.ReloadsRun(), 1);

    // Reloads once more only if the first reload cleared whatever had merged its burst; otherwise
    // the count would stay at 1.
    pushAll(100);  // a later burst reloads again
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(system->commands.count(QStringLiteral("TrayMessage")), 200);
}

TEST_F(FrameParts, TheTreeAndThePanesAnswerBeforeThereIsAnyView)
{
    WindowlessParts parts;
    parts.tree.Register(parts.table);
    parts.panes.Register(parts.table);
    EXPECT_EQ(RowCount(parts.table), 9u);

    DataStruct out = MakeCommand(u"x");
    // Not a value the row is expected to give, so the 0 below shows that it answered.
    out.value = -1;
    DataStruct ask = MakeCommand(u"GetFolderType");
    ask.key.id = 3;
    EXPECT_EQ(RunRow(parts.table, Stage::Receiver, ask, &out), 1);
    EXPECT_EQ(out.value, 0) << "an unknown folder";
    DataStruct edit = MakeCommand(u"UpdateItem");
    EXPECT_EQ(RunRow(parts.table, Stage::FrameList, edit, &out), 1);
    EXPECT_EQ(out.value, 0) << "no tree of its own: no edit is approved";

    // A selection from a list: no list to load, nothing previewed.
    DataStruct select = MakeCommand(u"SelectItem");
    select.key.id = 3;
    EXPECT_EQ(RunRow(parts.table, Stage::FrameList, select, nullptr), 1);
    EXPECT_FALSE(parts.tree.ListTimerPending());
    EXPECT_TRUE(parts.panes.PreviewedDocument().IsEmpty());
    DataStruct reget = MakeCommand(u"RegetGrid");
    reget.key.id = 3;
    EXPECT_EQ(RunRow(parts.table, Stage::Receiver, reget, nullptr), 1);
    // Asked directly, the panes return 0 for the same folder whose RegetGrid row has just returned
    // 1.
    EXPECT_EQ(parts.panes.ShowFolder(0, XmlElement(), 0, reget.key), 0) << "no pane to show it in";

    // The preview switch is the panes' own: it flips and reports itself.
    EXPECT_TRUE(parts.table.RunHost(CmdPreview));
    EXPECT_TRUE(parts.panes.PreviewSwitchedOn());
    // A bare action takes the place of a menu entry; UpdateHost writes the state of the switch
    // onto it.
    QAction ui;
    EXPECT_TRUE(parts.table.UpdateHost(CmdPreview, &ui));
    EXPECT_TRUE(ui.isCheckable());
    EXPECT_TRUE(ui.isChecked());
}

TEST_F(FrameParts, APageReachesTheConnectionsServerOnly)
{
    WindowlessParts parts;
    parts.pages.Register(parts.table);
    EXPECT_EQ(RowCount(parts.table), 4u);
    // The host comes from the session's XML, port included, and is what each case below is
    // compared with.
    parts.session.Adopt(XmlElement(QStringLiteral("<session><host>cms.example:8080</host></session>")), XmlElement());
    struct Case {
        const char* host;
        const char* path;
        bool own;
    };
    // clang-format off
    const Case cases[] = {
        {"cms.example:8080", "/x", true},
        {"http://CMS.example:8080", "/x", true},
        {"cms.example:8080", "", true},
        {"https://cms.example:8080", "/x", false},
        {"cms.example", "/x", false},
        {"cms.example:8080", "@evil/x", false},
        {"cms.example:8080", "/x y", false},
        {"cms.example:8080/", "/x", false},
        {"", "/x", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.path);
        EXPECT_EQ(parts.pages.IsOwnServer(QString::fromLatin1(c.host), QString::fromLatin1(c.path)), c.own);
    }
}

}  // namespace
