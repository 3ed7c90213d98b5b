// The feed with the built "Tree" module (bin/DLL/Tree.so) as the left pane's
// view, fed from the fake server: what the user sees, what stays open and
// selected when the tree is read again, and the tree state a closed window
// leaves for the next window of the same connection.
#include "bus/ChildFrameInfo.h"
#include "tests/Main/tree/ServerFeedFixture.h"
#include "Main/LocalDataStore.h"
#include "Main/tree/TreeState.h"
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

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

}  // namespace
