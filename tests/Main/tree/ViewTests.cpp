// The feed with the built "Tree" module (bin/DLL/Tree.so) as the left pane's
// view, fed from the fake server: what the user sees, what stays open and
// selected when the tree is read again, and the tree state a closed window
// leaves for the next window of the same connection.
#include "bus/ChildFrameInfo.h"
#include "tests/Main/tree/ServerFeedFixture.h"
#include "Main/LocalDataStore.h"
#include "Main/tree/TreeState.h"
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

class ViewTest : public ServerFeedFixture {
protected:
    void SetUp() override
    {
        ServerFeedFixture::SetUp();
        // Loaded for good: its widget classes may outlive a test in Qt's tables.
        ASSERT_NE(LoadBuiltModule(QStringLiteral("Tree.so")), nullptr);
        frame = std::make_unique<QWidget>();
        frame->resize(300, 600);
        frame->show();
    }
    void TearDown() override
    {
        frame.reset();
        ServerFeedFixture::TearDown();
    }

    // A tree view made as the window's layout makes it; its handle becomes the tree object.
    BusHandle MakeView()
    {
        ChildFrameInfo info;
        DataStruct ask = MakeCommand(u"GetRuntimeClassSplitter");
        if (HostBus::BusSend(HostBus::BusFind(u"Tree"), &ask, &info) != 1 || !info.create) return 0;
        QWidget* view = info.create(frame.get());
        view->setGeometry(0, 0, 300, 600);
        view->show();
        DataStruct which = MakeCommand(u"GetHObjectByCWnd");
        which.payload = view;
        DataStruct reply;
        if (HostBus::BusSend(HostBus::BusFind(u"Tree"), &which, &reply) != 1) return 0;
        DataStruct owner = MakeCommand(u"SetParentHObject");
        owner.handle = windowHandle;
        HostBus::BusSend(reply.handle, &owner, nullptr);
        sources.tree = reply.handle;
        return reply.handle;
    }
    static QTreeWidget* Control(BusHandle view)
    {
        DataStruct ask = MakeCommand(u"GetTreeCWnd");
        DataStruct reply;
        if (HostBus::BusSend(view, &ask, &reply) != 1) return nullptr;
        return dynamic_cast<QTreeWidget*>(static_cast<QWidget*>(reply.payload));
    }
    static QTreeWidgetItem* Item(QTreeWidget* tree, const QString& name)
    {
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.size() == 1 ? found.first() : nullptr;
    }
    static QStringList Names(QTreeWidget* tree, QTreeWidgetItemIterator::IteratorFlags which)
    {
        QStringList names;
        for (QTreeWidgetItemIterator it(tree, which); *it; ++it) names << (*it)->text(0);
        return names;
    }
    static QStringList Expanded(QTreeWidget* tree)
    {
        QStringList names;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->isExpanded()) names << (*it)->text(0);
        return names;
    }

    std::unique_ptr<QWidget> frame;
};

TEST_F(ViewTest, TheViewShowsTheFoldersAndKeepsWhatWasOpenAcrossARefresh)
{
    Connect(102);
    const BusHandle view = MakeView();
    ASSERT_NE(view, 0u);
    Load();
    QTreeWidget* control = Control(view);
    ASSERT_NE(control, nullptr);
    QStringList roots;
    for (int i = 0; i < control->topLevelItemCount(); ++i) roots << control->topLevelItem(i)->text(0);
    EXPECT_EQ(roots, QStringList({"Settings", "Site", "Recycle bin"}));
    ASSERT_NE(Item(control, "News"), nullptr);
    EXPECT_EQ(Item(control, "News")->parent(), Item(control, "Site"));
    EXPECT_EQ(Item(control, "Related")->parent(), Item(control, "Links"));
    EXPECT_EQ(size_t(Names(control, QTreeWidgetItemIterator::All).size()), feed.Folders().size());

    // The user opens two folders and picks a third.
    Item(control, "Site")->setExpanded(true);
    Item(control, "Links")->setExpanded(true);
    control->setCurrentItem(Item(control, "About"));
    // Someone adds a folder; the window reads the tree again.
    server.WithStore([](TestServer::ServerStore& s) {
        s.Root()
            .Child(QStringLiteral("folders"))
            .AddChild(XmlElement(QStringLiteral(
                "<folder><id>60</id><parent>1</parent><code>events</code><name>Events</name></folder>")));
    });
    Load();

    ASSERT_NE(Item(control, "Events"), nullptr);
    EXPECT_EQ(Item(control, "Events")->parent(), Item(control, "Site"));
    EXPECT_EQ(Expanded(control), QStringList({"Links", "Site"}));
    EXPECT_EQ(Names(control, QTreeWidgetItemIterator::Selected), QStringList({"About"}));
    ASSERT_NE(control->currentItem(), nullptr);
    EXPECT_EQ(control->currentItem()->text(0), "About");
}

TEST_F(ViewTest, TheNextWindowOpensTheFoldersTheLastOneHadOpen)
{
    Connect(102);
    BusHandle view = MakeView();
    Load();
    QTreeWidget* control = Control(view);
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(feed.RestoreTreeState().has_value()) << "nothing saved yet";
    EXPECT_TRUE(Expanded(control).isEmpty());

    Item(control, "Site")->setExpanded(true);
    Item(control, "Settings")->setExpanded(true);
    feed.SaveTreeState();
    EXPECT_EQ(Main::LocalDataGetValue(LocalDataStore::kLocalData, kTreeStateKey), QStringLiteral("1000,1"));

    // A new window: new view, new feed.
    view = MakeView();
    control = Control(view);
    FolderTreeFeed next;
    next.SetSources(sources);
    next.LoadFolderTree();
    EXPECT_TRUE(Expanded(control).isEmpty());
    EXPECT_FALSE(next.RestoreTreeState().has_value()) << "nothing is selected in a new tree";
    EXPECT_EQ(Expanded(control), QStringList({"Settings", "Site"}));
}

// ------------------------------------------------------------ a large tree

// A session that answers "ReadTree" only once the GUI thread has turned its
// event loop a few times (within a bound): a read made on the GUI thread
// itself sees no turn at all.
struct TickGatedSession : SessionStandIn {
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (in->Is(u"ReadTree")) {
            offGuiThread = QThread::currentThread() != QCoreApplication::instance()->thread();
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (ticks.load() < 3 && std::chrono::steady_clock::now() < bound)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ticksDuringRead = ticks.load();
        }
        return SessionStandIn::OnBusCommand(handle, in, out);
    }
    std::atomic<int> ticks{0};
    int ticksDuringRead = 0;
    bool offGuiThread = false;
};

// Three sections of forty branches of twenty folders: more than the view
// makes at once, so the last branches are made as they open.
QString LargeTreeReply()
{
    QString text = QStringLiteral("<root>");
    const auto row = [&text](int id, int parent) {
        text += QStringLiteral(
                    "<row><id>%1</id><parent>%2</parent><name>F%1</name><path>site.f%1</path>"
                    "<type>0</type><access>8208</access></row>")
                    .arg(id)
                    .arg(parent);
    };
    for (int section = 1; section <= 3; ++section) {
        row(section, 0);
        for (int branch = 0; branch < 40; ++branch) {
            const int branchId = section * 1000 + branch;
            row(branchId, section);
            for (int leaf = 0; leaf < 20; ++leaf) row(branchId * 1000 + leaf, branchId);
        }
    }
    return text + QStringLiteral("</root>");
}
constexpr size_t kLargeTreeFolders = 3 + 3 * 40 + 3 * 40 * 20;

class LargeTreeTest : public FeedFixture {
protected:
    void SetUp() override
    {
        FeedFixture::SetUp();
        ASSERT_NE(LoadBuiltModule(QStringLiteral("Tree.so")), nullptr);
        frame = std::make_unique<QWidget>();
        frame->resize(300, 600);
        frame->show();
        session.reply = LargeTreeReply();
        sources.session = HostBus::BusRegister(u"Session", &session);
        sources.serverVersion = 106;
    }
    void TearDown() override
    {
        frame.reset();
        FeedFixture::TearDown();
    }
    BusHandle MakeView()
    {
        ChildFrameInfo info;
        DataStruct ask = MakeCommand(u"GetRuntimeClassSplitter");
        if (HostBus::BusSend(HostBus::BusFind(u"Tree"), &ask, &info) != 1 || !info.create) return 0;
        QWidget* view = info.create(frame.get());
        view->setGeometry(0, 0, 300, 600);
        view->show();
        DataStruct which = MakeCommand(u"GetHObjectByCWnd");
        which.payload = view;
        DataStruct reply;
        if (HostBus::BusSend(HostBus::BusFind(u"Tree"), &which, &reply) != 1) return 0;
        sources.tree = reply.handle;
        return reply.handle;
    }
    static DocumentKeyList Ask(BusHandle view, const char16_t* command)
    {
        DocumentKeyList keys;
        DataStruct d = MakeCommand(command);
        d.payload = &keys;
        EXPECT_EQ(HostBus::BusSend(view, &d, nullptr), 1);
        return keys;
    }
    static void Tell(BusHandle view, const char16_t* command, DocumentKeyList keys)
    {
        DataStruct d = MakeCommand(command);
        d.payload = &keys;
        EXPECT_EQ(HostBus::BusSend(view, &d, nullptr), 1);
    }
    static std::vector<int> Ids(const DocumentKeyList& keys)
    {
        std::vector<int> ids;
        for (const DocumentKey& k : keys) ids.push_back(k.id);
        return ids;
    }

    TickGatedSession session;
    std::unique_ptr<QWidget> frame;
};

// The reply is read, checked and parsed beside the GUI thread: its timers
// run while the session answers.
TEST_F(LargeTreeTest, TheGuiThreadKeepsTurningWhileTheTreeIsRead)
{
    const BusHandle view = MakeView();
    ASSERT_NE(view, 0u);
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [this] { ++session.ticks; });
    tick.start();
    Load();
    tick.stop();
    EXPECT_TRUE(session.offGuiThread);
    EXPECT_GE(session.ticksDuringRead, 3) << "the GUI thread stood still while the tree was read";
    EXPECT_EQ(feed.Folders().size(), kLargeTreeFolders);
    EXPECT_EQ(rights.size(), kLargeTreeFolders) << "the rights are filled from the rows";
    EXPECT_TRUE(ModalSeam::Shown().empty());
}

// What is open and selected deep in branches the view had not made stays so
// across a refresh, and the next window of the connection opens the same.
TEST_F(LargeTreeTest, WhatIsOpenAndSelectedStaysAcrossARefreshAndTheNextWindow)
{
    session.ticks = 3;  // the read does not wait for the GUI thread here
    BusHandle view = MakeView();
    ASSERT_NE(view, 0u);
    Load();
    const DocumentKey lastBranch = ServerKey(3039);
    const DocumentKey deepFolder = ServerKey(3039 * 1000 + 19);
    Tell(view, u"SetExpandedItems", {ServerKey(3), lastBranch, ServerKey(1), ServerKey(1000)});
    Tell(view, u"SelectNodesById", {deepFolder});
    const std::vector<int> expanded{1, 1000, 3, 3039};  // as the tree lists them, parents first
    ASSERT_EQ(Ids(Ask(view, u"GetExpandedItems")), expanded);
    ASSERT_EQ(Ids(Ask(view, u"GetSelectedNodesId")), std::vector<int>{deepFolder.id});

    Load();
    EXPECT_EQ(Ids(Ask(view, u"GetExpandedItems")), expanded);
    EXPECT_EQ(Ids(Ask(view, u"GetSelectedNodesId")), std::vector<int>{deepFolder.id});

    feed.SaveTreeState();
    view = MakeView();
    FolderTreeFeed next;
    next.SetSources(sources);
    next.LoadFolderTree();
    next.RestoreTreeState();
    EXPECT_EQ(Ids(Ask(view, u"GetExpandedItems")), expanded);
}

}  // namespace
