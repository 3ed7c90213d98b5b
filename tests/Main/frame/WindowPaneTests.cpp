// The panes of a logged-in window against the fake server: what the layout
// builds, which list a folder gets, how selections in the tree schedule the
// list and switch the lower pane, and the tree's tabs.
#include "tests/support/TestSupport.h"
#include "bus/ServerWait.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/lists/PreviewPane.h"
#include "bus/ChildFrameInfo.h"
#include <QElapsedTimer>
#include <QTabBar>
#include <cstring>
#include <QThread>
#include <QTreeWidget>

using namespace FrameTest;

namespace {

class WindowPaneTest : public FrameOnBus {
protected:
    void Login()
    {
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        frame->resize(1000, 700);
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    // "SelectItem" as the tree object reports it.
    void SelectFromTree(const DocumentKey& key, int force = 0)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = key;
        d.value = force;
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
    }
    // Serves a tree of the given rows instead of the store's.
    void ServeTree(const QString& rows)
    {
        server.SetAction(QStringLiteral("readTreeXml"), [rows](const TestServer::LoggedRequest&,
                                                               TestServer::ServerStore&) {
            return TestServer::ReplyPlan::Data((QStringLiteral("<root>") + rows + QStringLiteral("</root>")).toUtf8());
        });
    }
    CDocumentContainer* List() const { return frame->Panes().CurrentList(); }

    std::unique_ptr<CChildFrame> frame;
};

TEST_F(WindowPaneTest, TheLayoutHasTheTreeWithItsTabsTheListAndACollapsedLowerPane)
{
    Login();
    auto* tabs = frame->Tree().View()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 4);
    // Each caption is the tab's tool tip; the tab shows it too when all four fit the pane.
    EXPECT_EQ(tabs->tabToolTip(0), QStringLiteral("tree_folders_content"));
    EXPECT_EQ(tabs->tabToolTip(3), QStringLiteral("tree_folders_trashcan"));
    EXPECT_FALSE(tabs->tabIcon(3).isNull());
    frame->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_GT(tabs->height(), 10);

    auto* treeWidget = frame->Tree().View()->findChild<QTreeWidget*>();
    ASSERT_NE(treeWidget, nullptr);
    EXPECT_GT(treeWidget->topLevelItemCount(), 0) << "the server's folders reached the view";
    EXPECT_FALSE(frame->Tree().TreeImages().isEmpty()) << "the type pictures became the tree's pictures";

    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->ContainerKind(), CDocumentContainer::Kind::DocumentGrid);
    EXPECT_NE(List()->GridHandle(), 0u);
    EXPECT_TRUE(frame->Panes().RightSplitter()->LowerView()->inherits("CEmptyView"));
    EXPECT_TRUE(frame->Panes().RightSplitter()->PreviewHidden());
    EXPECT_FALSE(frame->Panes().LowerHoldsPreview());
}

TEST_F(WindowPaneTest, EachFolderGetsTheListItsPluginSettingsAsk)
{
    ServeTree(
        QStringLiteral("<row><id>11</id><parent>0</parent><name>G</name><plugin><grid><_name>GridPlugin</_name></grid>"
                       "<view><_name>ViewPlugin</_name></view></plugin></row>"
                       "<row><id>12</id><parent>0</parent><name>T</name><plugin><tree><_name>TreePlugin</_name></tree>"
                       "<view><_name>ViewPlugin</_name></view></plugin></row>"
                       "<row><id>13</id><parent>0</parent><name>V</name><plugin><view><_name>ViewPlugin</_name>"
                       "<data><url>panel</url></data></view></plugin></row>"
                       "<row><id>14</id><parent>0</parent><name>Plain</name></row>"));
    Login();
    struct Case {
        int id;
        CDocumentContainer::Kind kind;
        int source;  // no plug-in is loaded: index -1, plus 1
    };
    // clang-format off
    const Case cases[] = {
        {11, CDocumentContainer::Kind::PluginGrid, 0},
        {12, CDocumentContainer::Kind::PluginGrid, 0},
        {13, CDocumentContainer::Kind::PluginView, 0},
        {14, CDocumentContainer::Kind::DocumentGrid, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        XmlElement data;
        data.Set(QStringLiteral("data"), QStringLiteral("replaced for a view"));
        EXPECT_EQ(frame->Panes().ShowFolder(0, data, 3, ServerKey(c.id)), 1);
        ASSERT_NE(List(), nullptr);
        EXPECT_EQ(List()->ContainerKind(), c.kind) << c.id;
        EXPECT_EQ(List()->FolderKey().id, c.id);
        EXPECT_EQ(List()->FolderKey().source, c.source) << c.id;
        EXPECT_EQ(List()->FolderValue(), 3);
        EXPECT_EQ(frame->Panes().ViewTitle()->Title(), frame->Tree().Feed().GetNode(ServerKey(c.id)).name);
    }
    // A view gets its role's data with the folder's id.
    frame->Panes().ShowFolder(0, XmlElement(), 0, ServerKey(13));
    const XmlElement* data = List()->FolderData().Find(QStringLiteral("data"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Find(QStringLiteral("url"))->text, QStringLiteral("panel"));
    EXPECT_EQ(data->Find(QStringLiteral("id"))->text, QStringLiteral("13"));
    EXPECT_EQ(data->Find(QStringLiteral("folderId"))->text, QStringLiteral("13"));

    // Nothing for an empty key or another sender.
    CDocumentContainer* before = List();
    EXPECT_EQ(frame->Panes().ShowFolder(0, XmlElement(), 0, DocumentKey()), 0);
    EXPECT_EQ(frame->Panes().ShowFolder(77, XmlElement(), 0, ServerKey(14)), 0);
    EXPECT_EQ(List(), before);
}

TEST_F(WindowPaneTest, QuickSelectionsInTheTreeLoadOnlyTheLastFoldersList)
{
    Login();
    CDocumentContainer* initial = List();
    SelectFromTree(ServerKey(1));
    SelectFromTree(ServerKey(2));
    SelectFromTree(ServerKey(3));
    EXPECT_TRUE(frame->Tree().ListTimerPending());
    EXPECT_EQ(List(), initial) << "nothing is shown before the pause";
    ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
    ASSERT_NE(List(), initial);
    EXPECT_EQ(List()->FolderKey().id, 3);
    EXPECT_EQ(frame->Tree().SelectedFolder().id, 3);

    // The same folder again restarts nothing.
    CDocumentContainer* shown = List();
    SelectFromTree(ServerKey(3));
    EXPECT_FALSE(frame->Tree().ListTimerPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(List(), shown);
}

// A pause that ends while the GUI thread still waits for the server (the
// selection's own requests paint and run timers meanwhile) loads nothing
// inside that wait: the list comes once the wait is over.
TEST_F(WindowPaneTest, AListsPauseEndingInsideAServerWaitLoadsItAfterTheWait)
{
    Login();
    CDocumentContainer* initial = List();
    ServerWait::Enter();
    SelectFromTree(ServerKey(3));
    TestSupport::ServeEventsFor(4 * FrameTree::kListDelayMs);
    EXPECT_TRUE(frame->Tree().ListTimerPending());
    EXPECT_EQ(List(), initial) << "nothing is shown inside the wait";
    ServerWait::Leave();
    ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
    ASSERT_NE(List(), initial);
    EXPECT_EQ(List()->FolderKey().id, 3);
}

// Also while the list of an earlier selection still waits for its pause (as
// the first folder's list may after the login on a loaded machine): that
// list is dropped and never replaces the plug-in's.
TEST_F(WindowPaneTest, APluginsFolderIsShownAtOnce)
{
    Login();
    for (const bool earlierPending : {false, true}) {
        SCOPED_TRACE(earlierPending ? "an earlier list pending" : "nothing pending");
        SelectFromTree(ServerKey(1));
        if (!earlierPending) {
            ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
        }
        ASSERT_EQ(frame->Tree().ListTimerPending(), earlierPending);
        DocumentKey pluginFolder = ServerKey(5, 0);
        SelectFromTree(pluginFolder);
        EXPECT_FALSE(frame->Tree().ListTimerPending());
        ASSERT_NE(List(), nullptr);
        EXPECT_EQ(List()->FolderKey().id, 5);
        EXPECT_EQ(List()->FolderKey().source, 0);
    }
}

TEST_F(WindowPaneTest, AFolderWithLinksBringsThePreviewAndTheSwitchKeepsIt)
{
    Login();
    const FolderNode* about = frame->Tree().Feed().FindNode(ServerKey(3));
    ASSERT_NE(about, nullptr);
    ASSERT_EQ(about->hasLinks, 1) << "the seed's About folder has links";
    SelectFromTree(ServerKey(3));
    EXPECT_TRUE(frame->Panes().LowerHoldsPreview());
    ASSERT_NE(frame->Panes().GetPreviewPane(), nullptr);
    EXPECT_EQ(frame->Panes().GetPreviewPane()->ShownDocument().id, 3) << "the selection is shown in the preview";
    EXPECT_FALSE(frame->Panes().RightSplitter()->PreviewHidden());

    // Turning the preview off keeps it for a folder with links.
    frame->OnCommand(CChildFrame::CmdPreview);  // on
    frame->OnCommand(CChildFrame::CmdPreview);  // off
    EXPECT_FALSE(frame->Panes().PreviewSwitchedOn());
    EXPECT_TRUE(frame->Panes().LowerHoldsPreview());

    // A folder without links takes the preview away again.
    SelectFromTree(ServerKey(1));
    EXPECT_FALSE(frame->Panes().LowerHoldsPreview());
    EXPECT_TRUE(frame->Panes().RightSplitter()->LowerView()->inherits("CEmptyView"));
    EXPECT_TRUE(frame->Panes().PreviewedDocument().IsEmpty());

    // With the preview switched on, it stays for every folder.
    frame->OnCommand(CChildFrame::CmdPreview);
    EXPECT_TRUE(frame->Panes().PreviewSwitchedOn());
    SelectFromTree(ServerKey(2));
    EXPECT_TRUE(frame->Panes().LowerHoldsPreview());
    QAction ui;
    EXPECT_TRUE(frame->OnUpdateCommand(CChildFrame::CmdPreview, &ui));
    EXPECT_TRUE(ui.isChecked());
}

// The lower pane is laid out collapsed before the window has its size: the
// height the user chose in an earlier window survives that, and is the one
// the preview opens with.
TEST_F(WindowPaneTest, TheStoredPreviewHeightSurvivesAWindowAndIsTheOneShown)
{
    const QString key = QStringLiteral("PreviewHeight");
    Main::LocalDataSetValue(LocalDataStore::kLocalData, key, QStringLiteral("500"));
    Login();
    frame.reset();  // never shown, preview never opened
    EXPECT_EQ(Main::LocalDataGetValue(LocalDataStore::kLocalData, key), QStringLiteral("500"));

    Login();
    frame->show();
    QCoreApplication::processEvents();
    ASSERT_GT(frame->Panes().RightSplitter()->height(), 500);
    SelectFromTree(ServerKey(3));  // a folder with links opens the preview
    ASSERT_FALSE(frame->Panes().RightSplitter()->PreviewHidden());
    EXPECT_EQ(frame->Panes().RightSplitter()->sizes().value(1), 500);
    frame.reset();
    EXPECT_EQ(Main::LocalDataGetValue(LocalDataStore::kLocalData, key), QStringLiteral("500"));
}

TEST_F(WindowPaneTest, TheTabsGoToTheSpecialFoldersAndBack)
{
    Login();
    SelectFromTree(ServerKey(2));
    DataStruct tab = MakeCommand(u"TreeSplitterSelectItem");
    tab.value = 3;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &tab, nullptr), 1);
    EXPECT_EQ(frame->Tree().RememberedFolder().id, 2);
    auto* treeWidget = frame->Tree().View()->findChild<QTreeWidget*>();
    ASSERT_NE(treeWidget->currentItem(), nullptr);
    EXPECT_EQ(treeWidget->currentItem()->text(0), QStringLiteral("Recycle bin"));
    // A second tab keeps the first remembered folder.
    SelectFromTree(ServerKey(4));
    tab.value = 1;
    HostBus::BusSend(frame->OwnHandle(), &tab, nullptr);
    EXPECT_EQ(frame->Tree().RememberedFolder().id, 2);
    // Back to where the user was.
    tab.value = 0;
    HostBus::BusSend(frame->OwnHandle(), &tab, nullptr);
    EXPECT_TRUE(frame->Tree().RememberedFolder().IsEmpty());
    EXPECT_EQ(treeWidget->currentItem()->text(0), QStringLiteral("News"));
}

TEST_F(WindowPaneTest, ExpandedFoldersComeBackInTheNextWindowOfTheConnection)
{
    Login();
    auto* treeWidget = frame->Tree().View()->findChild<QTreeWidget*>();
    ASSERT_NE(treeWidget, nullptr);
    ASSERT_GT(treeWidget->topLevelItemCount(), 0);
    treeWidget->topLevelItem(0)->setExpanded(true);
    frame.reset();
    Login();
    treeWidget = frame->Tree().View()->findChild<QTreeWidget*>();
    ASSERT_GT(treeWidget->topLevelItemCount(), 0);
    EXPECT_TRUE(treeWidget->topLevelItem(0)->isExpanded());
}

TEST_F(WindowPaneTest, TheFolderKindAndGridOfANodeAreAnsweredOverTheBus)
{
    Login();
    DataStruct ask = MakeCommand(u"GetFolderType");
    ask.key = frame->Tree().Feed().FindKeyByPath(QStringLiteral("trashcan"));
    DataStruct out = MakeCommand(u"x");
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &ask, &out), 1);
    EXPECT_EQ(out.value, -1);
    ask = MakeCommand(u"GetGridIdByTreeId");
    ask.key = ServerKey(2);
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &ask, &out), 1);
    EXPECT_EQ(out.value, 30);
    ask = MakeCommand(u"SetGridIdByTreeId");
    ask.key = ServerKey(2);
    ask.value = 31;
    HostBus::BusSend(frame->OwnHandle(), &ask, nullptr);
    EXPECT_EQ(frame->Tree().Feed().GetGridId(ServerKey(2)), 31);
}

}  // namespace

namespace {

// A "Grid" module of the test's own: its views are plain widgets whose
// handles record what they are sent.
struct RecordingGrid : ListenCom {
    RecordingGrid() : ListenCom(QStringLiteral("Grid")) {}
    static QWidget* Make(QWidget* parent) { return new QWidget(parent); }
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (handle != moduleHandle) {
            heard << in->Command();
            keys.push_back(in->key);
            return 1;
        }
        if (in->Is(u"GetRuntimeClassView")) {
            ChildFrameInfo info;
            info.create = &Make;
            std::memcpy(out, &info, sizeof info);
            return 1;
        }
        if (in->Is(u"GetHObjectByCWnd")) {
            view = HostBus::BusAllocateHandle(moduleHandle);
            static_cast<DataStruct*>(out)->handle = view;
            return 1;
        }
        return 0;
    }
    BusHandle view = 0;
    QStringList heard;
    std::vector<DocumentKey> keys;
};

class FontStyleTest : public WindowPaneTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SetUpWith({true, true, false});
        grid.moduleHandle = HostBus::BusRegister(u"Grid", &grid);
        server.SetServerInfo({GetParam(), 1000, QString()});
    }
    RecordingGrid grid;
};

TEST_P(FontStyleTest, ARowSelectedInAListGetsItsFontStyleFromVersion666)
{
    Login();
    ASSERT_NE(grid.view, 0u);
    ASSERT_EQ(List()->GridHandle(), grid.view);
    ASSERT_EQ(frame->Session().ServerVersion(), GetParam());
    grid.heard.clear();
    DataStruct d = MakeCommand(u"SelectItem");
    d.handle = List()->OwnHandle();
    d.key = ServerKey(100);
    HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
    const bool sent = grid.heard.contains(QStringLiteral("ModifyFontStyle"));
    EXPECT_EQ(sent, GetParam() >= 666);
    if (sent) {
        EXPECT_EQ(grid.keys.back().id, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, FontStyleTest, ::testing::Values(665, 666));

}  // namespace
