// The clicks the tree and the lists report to a logged-in window. A right
// click on a list's column header: the folder's grid templates to choose
// from when it has some, else (or with Ctrl held, or when the server gives
// no list) the column choice of the selected folder's template; the list is
// refreshed only after an OK. Right clicks: the tree's or the list's menu,
// or the selected plug-in folder's plug-in. Double clicks: the tree's node
// in the content editor or the text editor, a plug-in's node to its
// plug-in, a list's row opened. "PluginConfigure" is accepted.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/MainTestSupport.h"
#include "Main/frame/HeldKeys.h"
#include "Main/lists/GridColumns.h"
#include "bus/BusGlue.h"

using namespace FrameTest;

namespace {

// Stands for the list that reports the click: it hears the "Refresh".
class Sender : public QObject, public CCatcher {
public:
    Sender() { handle = Bus::RegisterWindow(this, this); }
    ~Sender() override { Bus::UnregisterWindowOf(this); }
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in->Is(u"Refresh")) ++refreshes;
        return 1;
    }
    BusHandle handle = 0;
    int refreshes = 0;
};

class HeaderClickTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        frame->resize(1000, 700);
        frame->show();
        QApplication::setActiveWindow(frame.get());
    }
    void TearDown() override
    {
        Main::SetHeldModifiers({});
        ModalSeam::SetResponder({});
        frame.reset();
        FrameOnBus::TearDown();
    }
    void Select(int folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = ServerKey(folder);
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
        Settle();
    }
    // Until the shown list has its rows.
    void Settle()
    {
        auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(
            WaitFor([&] { return !list->Loading() && list->RunningWorkers() == 0 && !list->HasPendingRequest(); }));
        QCoreApplication::processEvents();
    }
    // The header click as the list forwards it; the column choice answered
    // with press, its grid noted.
    void Click(int folder, BusHandle from, int press)
    {
        ModalSeam::SetResponder([this, press](ModalRequest& r) {
            if (auto* d = qobject_cast<GridColumns*>(r.dialog)) {
                columnGrids << d->grid.id;
                return ModalSeam::PressButton(r.dialog, press);
            }
            return int(IDOK);
        });
        DataStruct d = MakeCommand(u"NotifyRClickHeader");
        d.handle = from;
        d.value = folder;
        d.value2 = -1;
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
    }
    // Reads of the News list (the preview below it lists other folders).
    int ListReads() const
    {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log())
            n += r.Action() == u"readGridXml" && r.Value(QStringLiteral("id")) == u"2";
        return n;
    }

    std::unique_ptr<CChildFrame> frame;
    QList<int> columnGrids;
};

struct Choice {
    BusHandle session = 0;
    int folder = 0, current = 0, version = 0;
    int runs = 0;
};

TEST_F(HeaderClickTest, AFolderWithTemplatesOffersThemAndRefreshesTheSenderOnlyAfterOk)
{
    Select(2);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Choice seen;
        frame->Notifications().SetTemplateChoice(
            [&seen, ok](BusHandle session, int folder, int current, int version, QWidget*) {
                seen = {session, folder, current, version, seen.runs + 1};
                return ok;
            });
        Sender sender;
        server.ClearLog();
        Click(2, sender.handle, IDOK);
        EXPECT_EQ(seen.runs, 1);
        EXPECT_EQ(seen.session, frame->Session().Handle());
        EXPECT_EQ(seen.folder, 2);
        EXPECT_EQ(seen.current, 30);  // the server's current template of News
        EXPECT_EQ(seen.version, frame->Session().ServerVersion());
        EXPECT_EQ(sender.refreshes, ok ? 1 : 0);
        EXPECT_TRUE(columnGrids.isEmpty());
        EXPECT_EQ(Actions(), QStringList{QStringLiteral("readGridList")});
    }
}

TEST_F(HeaderClickTest, CtrlNoTemplatesOrARefusedListOpenTheColumnChoiceOfTheSelectedFolder)
{
    server.WithStore([](TestServer::ServerStore& s) { DropTemplateOf(s, 3); });
    Select(2);
    auto* list = frame->Panes().CurrentList();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(list); }));

    struct Case {
        const char* name;
        int folder;
        bool ctrl;
        bool refuseList;
        int press;
        bool refreshed;
    };
    // clang-format off
    const Case cases[] = {
        {"ctrl held, OK",            2, true,  false, IDOK,     true},
        {"ctrl held, cancel",        2, true,  false, IDCANCEL, false},
        {"no templates, OK",         3, false, false, IDOK,     true},
        {"list refused, OK",         2, false, true,  IDOK,     true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int choices = 0;
        frame->Notifications().SetTemplateChoice([&choices](BusHandle, int, int, int, QWidget*) {
            ++choices;
            return true;
        });
        Main::SetHeldModifiers([c] { return c.ctrl ? Qt::ControlModifier : Qt::NoModifier; });
        if (c.refuseList)
            server.EnqueueFor(QStringLiteral("readGridList"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no")));
        columnGrids.clear();
        Sender sender;
        server.ClearLog();
        Click(c.folder, sender.handle, c.press);
        EXPECT_EQ(choices, 0);
        // The column choice is of the template the selected folder shows.
        EXPECT_EQ(columnGrids, QList<int>{30});
        // An OK refreshes the window's focused list, not the sender.
        EXPECT_EQ(sender.refreshes, 0);
        Settle();
        EXPECT_EQ(ListReads(), c.refreshed ? 1 : 0);
    }
}

// The menus and openers in place of the real ones; two copies of the test
// plug-in loaded.
class ClickTest : public HeaderClickTest {
protected:
    void SetUp() override
    {
        HeaderClickTest::SetUp();
        frame->Plugins().LoadAll(TestPluginProgram({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        ASSERT_EQ(frame->Plugins().PluginCount(), 2);
        frame->Notifications().SetMenus(
            [this](const DocumentKey& key, const QPoint& p) {
                menus << QStringLiteral("tree:%1@%2,%3").arg(key.id).arg(p.x()).arg(p.y());
            },
            [this](bool emptyArea, const DocumentKey& key, const QPoint& p) {
                menus << QStringLiteral("list:%1:%2@%3,%4").arg(int(emptyArea)).arg(key.id).arg(p.x()).arg(p.y());
            });
    }
    void SelectFolder(const DocumentKey& folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = folder;
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        ASSERT_EQ(frame->Tree().SelectedFolder(), folder);
    }
    int Notify(const char16_t* command, BusHandle from, const DocumentKey& key, int value2 = 0,
               std::intptr_t context = 0)
    {
        QPoint point(120, 45);
        DataStruct d = MakeCommand(command);
        d.handle = from;
        d.key = key;
        d.value2 = value2;
        d.context = context;
        d.payload = &point;
        return HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
    }
    QString PluginLog(int index)
    {
        PluginDataStruct in{};
        PluginDataStruct out{};
        in.Prepare(QStringLiteral("GetLog"));
        out.Prepare(QStringLiteral("GetLog"));
        frame->Plugins().Call(index, &in, &out);
        const XmlElement answer(out.GetText());
        in.FreeBuffers();
        out.FreeBuffers();
        return answer.ChildText(u"log");
    }

    QStringList menus;
};

DocumentKey PluginFolder(int id, int index)
{
    DocumentKey k;
    k.id = id;
    k.source = index;
    return k;
}

TEST_F(ClickTest, ARightClickOpensTheTreeMenuOrForARowOfTheListsOwnTheListMenu)
{
    Select(2);
    Sender list;
    const BusHandle treeHandle = frame->Tree().Handle();
    struct Case {
        const char* name;
        BusHandle from;
        int key;
        int value2;
        int context;
        QString menu;
    };
    // clang-format off
    const Case cases[] = {
        {"a tree node",                 treeHandle,        3,   0, 0, QStringLiteral("tree:3@120,45")},
        {"the tree's empty area",       treeHandle,        0,   1, 1, QStringLiteral("tree:0@120,45")},
        {"a list row of context 1",     list.handle, 100, 0, 1, QStringLiteral("list:0:100@120,45")},
        {"below the list's rows",       list.handle, 0,   1, 1, QStringLiteral("list:1:0@120,45")},
        {"a list row of another context", list.handle, 101, 0, 5, QStringLiteral("tree:101@120,45")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menus.clear();
        EXPECT_EQ(Notify(u"NotifyRClick", c.from, c.key ? ServerKey(c.key) : DocumentKey(), c.value2, c.context), 1);
        EXPECT_EQ(menus, QStringList{c.menu});
    }
    EXPECT_EQ(PluginLog(0), QString());
    EXPECT_EQ(PluginLog(1), QString());
}

TEST_F(ClickTest, WithAPluginFolderSelectedEveryRightClickGoesToThatPluginAndNoMenuOpens)
{
    SelectFolder(PluginFolder(7, 1));
    Sender list;
    EXPECT_EQ(Notify(u"NotifyRClick", frame->Tree().Handle(), ServerKey(3)), 1);  // a server folder of the tree
    EXPECT_EQ(Notify(u"NotifyRClick", list.handle, ServerKey(100), 0, 1), 1);
    EXPECT_TRUE(menus.isEmpty());
    EXPECT_EQ(PluginLog(1), QStringLiteral("RightClick:7|RightClick:7"));
    EXPECT_EQ(PluginLog(0), QString());

    // A plug-in that is not loaded hears nothing, and still no menu opens.
    SelectFolder(PluginFolder(8, 5));
    EXPECT_EQ(Notify(u"NotifyRClick", frame->Tree().Handle(), ServerKey(3)), 1);
    EXPECT_TRUE(menus.isEmpty());
    EXPECT_EQ(PluginLog(1), QStringLiteral("RightClick:7|RightClick:7"));
}

TEST_F(ClickTest, ADoubleClickOpensTheTreesNodeItsPluginsNodeOrTheListsRow)
{
    Select(2);
    const BusHandle treeHandle = frame->Tree().Handle();
    int contentAnswer = 0;
    QStringList opened;
    frame->Notifications().SetOpeners(
        {[&](BusHandle requester, const DocumentKey& node) {
             opened << QStringLiteral("content:%1:%2").arg(node.id).arg(requester == treeHandle);
             return contentAnswer;
         },
         [&](int id, BusHandle owner) {
             opened << QStringLiteral("text:%1:%2").arg(id).arg(owner == treeHandle);
             return true;
         },
         [&](const DataStruct& click) { frame->OpenInsert().OnDoubleClick(click); }});
    EditorCalls editors;
    editors.openDocument = [&](BusHandle requester, const DocumentKey& key, const DocumentKey& parent) {
        opened << QStringLiteral("list:%1:%2:%3")
                      .arg(key.id)
                      .arg(requester == frame->Panes().FocusedListHandle())
                      .arg(parent.id);
        return 1;
    };
    UseEditors(frame->OpenInsert(), editors);
    CDocumentContainer* listView = frame->Panes().CurrentList();
    listView->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(listView); }));

    struct Case {
        const char* name;
        BusHandle from;
        DocumentKey key;
        int contentAnswer;
        QStringList opened;
        QString alphaLog;  // after the click
    };
    // clang-format off
    const Case cases[] = {
        {"a node the content editor opens",  treeHandle, ServerKey(5), 1,
         {QStringLiteral("content:5:1")}, QString()},
        {"a node it declines",               treeHandle, ServerKey(6), 2,
         {QStringLiteral("content:6:1"), QStringLiteral("text:6:1")}, QString()},
        {"a plug-in's node",                 treeHandle, PluginFolder(9, 0), 1,
         {}, QStringLiteral("DoubleClick:9")},
        {"a node of a plug-in not loaded",   treeHandle, PluginFolder(9, 4), 1,
         {}, QStringLiteral("DoubleClick:9")},
        {"a list's row",                     listView->OwnHandle(), ServerKey(100), 1,
         {QStringLiteral("list:100:1:2")}, QStringLiteral("DoubleClick:9")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        contentAnswer = c.contentAnswer;
        EXPECT_EQ(Notify(u"NotifyDblClick", c.from, c.key), 1);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(PluginLog(0), c.alphaLog);
    }
    EXPECT_EQ(PluginLog(1), QString());
}

TEST_F(ClickTest, PluginConfigureIsAcceptedWithOrWithoutItsText)
{
    server.ClearLog();
    for (const QString& text : {QStringLiteral("<root><a>1</a></root>"), QStringLiteral("no xml <"), QString()}) {
        QString given = text;
        DataStruct d = MakeCommand(u"PluginConfigure");
        d.payload = text.isNull() ? nullptr : &given;
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &d, nullptr), 1);
    }
    EXPECT_TRUE(menus.isEmpty());
    EXPECT_EQ(Requests(), 0);
}

}  // namespace
