// The folder access page on a logged-in window with the built "Tree" module
// and the fake server's folder tree: folder pictures, the click cascade,
// reading and writing the access list, the view's updates, who may choose the
// shown folder. A stand-in window feeds trees the server does not have
// (grafted folders, a loop of parents).
#include "Main/admin/UserPropertiesAcl.h"
#include "tests/support/ShotReport.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <QTest>
#include <map>
#include <set>

using namespace FrameTest;
using namespace Main;

namespace {

// What the page sent as "SetItemImage": folder, picture, and whether the
// view's updates were off at that moment.
struct ImageSent {
    DocumentKey key;
    int picture;
    bool updatesOff;
};
std::vector<ImageSent> g_images;
const CUserPropertiesAcl* g_page = nullptr;

int SpySend(BusHandle handle, const DataStruct* in, void* out)
{
    if (in && in->Is(u"SetItemImage")) {
        const QWidget* view = g_page ? g_page->TreeView().View() : nullptr;
        g_images.push_back({in->key, in->value2, view && !view->updatesEnabled()});
        EXPECT_EQ(in->value2, int(in->context));
    }
    return Bus::Send(handle, in, out);
}

EmbeddedViewBus SpyBus()
{
    EmbeddedViewBus b = EmbeddedThisModule();
    b.send = &SpySend;
    return b;
}

constexpr int kSelf = FolderRight::ApplySelf;
constexpr int kSub = FolderRight::ApplySub;

DocumentKey Folder(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

class AclPageTest : public FrameOnBus {
protected:
    void TearDown() override
    {
        page.reset();
        host.reset();
        g_page = nullptr;
        g_images.clear();
        frame.reset();
        FrameOnBus::TearDown();
    }
    // A logged-in window and the page on it, in a host widget as the sheet holds it.
    void OpenPage(BusHandle window = 0)
    {
        if (!window) {
            AnswerDialogs();
            frame = Open();
            ASSERT_TRUE(frame);
            window = frame->OwnHandle();
        }
        host = std::make_unique<QWidget>();
        host->resize(600, 420);
        page = std::make_unique<CUserPropertiesAcl>(host.get(), SpyBus());
        g_page = page.get();
        page->frameHandle = window;
        ASSERT_TRUE(page->Create(host.get()));
        page->show();
        host->show();
        g_images.clear();
    }
    void Select(int id)
    {
        DataStruct d = MakeCommand(u"SelectNodeById");
        d.key = Folder(id);
        ASSERT_EQ(page->TreeView().Send(d), 1) << id;
        ASSERT_EQ(page->CurrentFolder(), Folder(id));
    }
    void Click(int id)
    {
        auto* b = page->Item<QAbstractButton>(id);
        ASSERT_TRUE(b) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        b->click();
    }
    bool Checked(int id) const { return page->IsDlgButtonChecked(id) != 0; }
    // The last picture sent for each folder.
    std::map<int, int> Pictures() const
    {
        std::map<int, int> p;
        for (const ImageSent& s : g_images) p[s.key.id] = s.picture;
        return p;
    }
    int Box(FolderRightsValue bit) const
    {
        for (const FolderRightBox& b : FolderRightBoxes())
            if (b.bit == bit) return b.boxId;
        return 0;
    }

    std::unique_ptr<CChildFrame> frame;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<CUserPropertiesAcl> page;
};

// The fake server's tree: Site (1) with News (2) and About (3), Recycle bin
// (4); Settings (1000) > Links (1018) > Related (1090), Partners (1091).
TEST_F(AclPageTest, PicturesFollowEachFoldersModeAndWhatItsParentPassesDown)
{
    OpenPage();
    ASSERT_FALSE(page->Nodes().empty());
    EXPECT_EQ(page->CurrentFolder(), page->Nodes().front().key);  // the first folder is shown
    ASSERT_EQ(page->Images().size(), 4);
    for (const QPixmap& p : page->Images()) {
        EXPECT_EQ(p.size(), QSize(16, 16));
        EXPECT_TRUE(p.hasAlphaChannel());
    }

    // Own rights for this folder only: picture 2; its children get what the
    // folder's parent passes down (1 from Site), not the folder's own 2.
    page->ParseAcl(QStringLiteral("1:%1,1000:%2").arg(kSub | 1).arg(kSelf | 2));
    std::map<int, int> p = Pictures();
    EXPECT_EQ(p[1], 3);
    EXPECT_EQ(p[1000], 2);
    EXPECT_EQ(p[1018], 1);
    EXPECT_EQ(p[1090], 1);
    EXPECT_EQ(page->RightsOf(Folder(1018)), 1);
    EXPECT_EQ(page->RightsOf(Folder(1000)), kSelf | 2);

    // Own rights for this folder and below: picture 3, every inheriting
    // folder below picture 1, written with the value 1; nothing granted
    // above: picture 0.
    g_images.clear();
    page->ParseAcl(QStringLiteral("1018:%1").arg(kSub | 1));
    p = Pictures();
    EXPECT_EQ(p[1018], 3);
    EXPECT_EQ(p[1090], 1);
    for (int id : {1, 2, 3, 4, 1000, 1010}) EXPECT_EQ(p[id], 0) << id;
    EXPECT_EQ(page->BuildAcl(), QStringLiteral("1018:%1,1090:1,1091:1").arg(kSub | 1));

    // The shown folder's boxes follow what it inherits under the list read.
    Select(1090);
    page->ParseAcl(QStringLiteral("1018:%1,1090:4").arg(kSub | 0x8001));
    EXPECT_TRUE(Checked(Box(FolderRight::ReadAll)));
    EXPECT_TRUE(Checked(Box(FolderRight::ReadOwn)));
    EXPECT_FALSE(Checked(Box(FolderRight::WriteOwn)));
    EXPECT_TRUE(Checked(1063));
}

TEST_F(AclPageTest, OneSetItemImagePerFolderAndRefreshWithTheViewsUpdatesOff)
{
    OpenPage();
    page->ParseAcl(QStringLiteral("1:%1").arg(kSub | 1));
    ASSERT_EQ(g_images.size(), page->Nodes().size());
    std::map<DocumentKey, int, DocumentKeyLess> perFolder;
    for (const ImageSent& s : g_images) {
        ++perFolder[s.key];
        EXPECT_TRUE(s.updatesOff) << s.key.id;
    }
    for (const TreeItem& n : page->Nodes()) EXPECT_EQ(perFolder[n.key], 1) << n.key.id;
    EXPECT_TRUE(page->TreeView().View()->updatesEnabled());

    // A child's picture comes after its sub-tree's, a parent's after its children's.
    const auto at = [](int id) {
        for (size_t i = 0; i < g_images.size(); ++i)
            if (g_images[i].key.id == id) return int(i);
        return -1;
    };
    EXPECT_LT(at(2), at(1));
    EXPECT_LT(at(1090), at(1018));
    EXPECT_LT(at(1018), at(1000));

    // The view shows the picture sent.
    auto* treeWidget = page->TreeView().View()->findChild<QTreeWidget*>();
    ASSERT_TRUE(treeWidget);
    QTreeWidgetItem* site = nullptr;
    for (QTreeWidgetItemIterator it(treeWidget); *it; ++it)
        if ((*it)->text(0) == u"Site") site = *it;
    ASSERT_TRUE(site);
    EXPECT_EQ(site->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              page->Images().at(3).toImage().convertToFormat(QImage::Format_ARGB32));

    // A box click that changes no picture sends none.
    Select(1);
    g_images.clear();
    Click(Box(FolderRight::DeleteOwn));
    EXPECT_TRUE(g_images.empty());
}

// Each box clicked on, from nothing, on an inheriting top folder (inherited
// 0); and each box clicked off from everything on a folder with own rights.
TEST_F(AclPageTest, ClickCascadeOverAllSixteenBoxes)
{
    OpenPage();
    using namespace FolderRight;
    struct Row {
        FolderRightsValue box;
        FolderRightsValue alsoOn;   // checked with it
        FolderRightsValue alsoOff;  // cleared with it
    };
    // clang-format off
    const Row rows[] = {
        {ReadAll,          ReadOwn,                    WriteAll | WritePropsAll},
        {ReadOwn,          0,                          ReadAll | WriteOwn | WriteAll | WritePropsOwn | WritePropsAll | Create},
        {Create,           ReadOwn,                    0},
        {WriteOwn,         ReadOwn,                    WriteAll},
        {WriteAll,         WriteOwn | ReadAll | ReadOwn, 0},
        {WritePropsOwn,    ReadOwn,                    WritePropsAll},
        {WritePropsAll,    WritePropsOwn | ReadAll | ReadOwn, 0},
        {DeleteOwn,        0,                          DeleteAll},
        {DeleteAll,        DeleteOwn,                  0},
        {PublishOwn,       0,                          PublishAll},
        {PublishAll,       PublishOwn,                 0},
        {FolderRead,       0,                          FolderWrite | FolderWriteProps},
        {FolderWrite,      FolderRead,                 0},
        {FolderWriteProps, FolderRead,                 0},
        {FolderDelete,     0,                          0},
        {FolderPublish,    0,                          0},
    };
    // clang-format on
    ASSERT_EQ(std::size(rows), FolderRightBoxes().size());
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::number(row.box, 16).toStdString());
        page->ParseAcl(QString());
        Select(4);
        ASSERT_TRUE(Checked(1063));
        g_images.clear();
        Click(Box(row.box));
        EXPECT_EQ(page->RightsOf(Folder(4)), ApplySelf | row.box | row.alsoOn);
        EXPECT_TRUE(Checked(1061));
        EXPECT_FALSE(Checked(1063));
        EXPECT_EQ(Pictures()[4], 2);
        for (const FolderRightBox& b : FolderRightBoxes())
            EXPECT_EQ(Checked(b.boxId), ((row.box | row.alsoOn) & b.bit) != 0) << b.boxId;

        page->ParseAcl(QStringLiteral("4:%1").arg(ApplySelf | RightBits));
        Select(4);
        Click(Box(row.box));
        EXPECT_EQ(page->RightsOf(Folder(4)), ApplySelf | (RightBits & ~(row.box | row.alsoOff)));
        EXPECT_TRUE(Checked(1061));
    }

    // Write all on an inheriting folder with nothing inherited.
    page->ParseAcl(QString());
    Select(4);
    Click(Box(WriteAll));
    EXPECT_EQ(page->RightsOf(Folder(4)), 0x20000000 | 0x8007);
    for (int id : {1011, 1005, 1017, 1008}) EXPECT_TRUE(Checked(id)) << id;
    EXPECT_TRUE(Checked(1061));
    EXPECT_EQ(page->BuildAcl(), QStringLiteral("4:%1").arg(0x20008007));
}

TEST_F(AclPageTest, InheritButtonOnATopFolderWithOwnRightsGivesNothing)
{
    OpenPage();
    page->ParseAcl(QStringLiteral("1:%1").arg(kSub | 3));
    Select(1);
    EXPECT_TRUE(Checked(1062));
    g_images.clear();
    Click(1063);
    EXPECT_EQ(page->RightsOf(Folder(1)), 0);
    EXPECT_EQ(Pictures()[1], 0);
    EXPECT_EQ(Pictures()[2], 0);  // nothing passed down any more
    EXPECT_TRUE(Checked(1063));
    for (const FolderRightBox& b : FolderRightBoxes()) EXPECT_FALSE(Checked(b.boxId)) << b.boxId;
    EXPECT_EQ(page->BuildAcl(), QString());

    // Below a folder that passes rights down, the folder takes those again.
    page->ParseAcl(QStringLiteral("1:%1,2:%2").arg(kSub | 1).arg(kSelf | 6));
    Select(2);
    Click(1063);
    EXPECT_EQ(page->RightsOf(Folder(2)), 1);
    EXPECT_TRUE(Checked(Box(FolderRight::ReadAll)));
    EXPECT_EQ(Pictures()[2], 1);
}

TEST_F(AclPageTest, ParseThenBuildKeepsWhatTheTreeCannotJudge)
{
    OpenPage();
    struct Case {
        const char* name;
        QString read;
        QString written;
    };
    const int both = 0x60000000 | 3;
    // clang-format off
    const Case cases[] = {
        {"a folder the tree lacks is kept",       QStringLiteral("9999:5"),  QStringLiteral("9999:5")},
        {"no flag in the tree: inherited value",  QStringLiteral("2:7"),     QString()},
        {"no flag below an explicit folder",      QStringLiteral("1018:%1,1090:7").arg(kSub | 1), QStringLiteral("1018:%1,1090:1,1091:1").arg(kSub | 1)},
        {"both flags are kept as read",           QStringLiteral("3:%1").arg(both), QStringLiteral("3:%1").arg(both)},
        {"both flags pass down nothing of their own",
                                                  QStringLiteral("1:%1").arg(both), QStringLiteral("1:%1").arg(both)},
        {"zero entries are not written",          QStringLiteral("4:0,9999:0"), QString()},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->ParseAcl(c.read);
        EXPECT_EQ(page->BuildAcl(), c.written);
    }

    // A folder read with both flags shows no mode; a click on a box makes the
    // boxes its own rights for this folder only.
    page->ParseAcl(QStringLiteral("3:%1").arg(both));
    Select(3);
    EXPECT_FALSE(Checked(1061) || Checked(1062) || Checked(1063));
    Click(Box(FolderRight::FolderDelete));
    EXPECT_EQ(page->RightsOf(Folder(3)), kSelf | 3 | FolderRight::FolderDelete);
}

TEST_F(AclPageTest, OnlyTheTreesOwnSelectionChangesTheShownFolder)
{
    OpenPage();
    page->ParseAcl(QStringLiteral("1:%1,4:%2").arg(kSelf | 1).arg(kSelf | 2));
    Select(1);
    DataStruct d = MakeCommand(u"SelectItem");
    d.key = Folder(4);
    d.handle = page->TreeView().OwnerHandle();  // not the view's
    DataStruct reply = d;
    reply.value = 0;
    EXPECT_EQ(HostBus::BusSend(page->TreeView().OwnerHandle(), &d, &reply), 0);
    EXPECT_EQ(page->CurrentFolder(), Folder(1));
    EXPECT_TRUE(Checked(Box(FolderRight::ReadAll)));
    EXPECT_FALSE(Checked(Box(FolderRight::WriteAll)));

    // The view's own report is taken and answered 1.
    d.handle = page->TreeView().Handle();
    EXPECT_EQ(HostBus::BusSend(page->TreeView().OwnerHandle(), &d, &reply), 1);
    EXPECT_EQ(reply.value, 1);
    EXPECT_EQ(page->CurrentFolder(), Folder(4));
    EXPECT_TRUE(Checked(Box(FolderRight::WriteAll)));

    // Other commands are not the page's.
    DataStruct other = MakeCommand(u"NotifyDblClick");
    other.handle = page->TreeView().Handle();
    EXPECT_EQ(HostBus::BusSend(page->TreeView().OwnerHandle(), &other, nullptr), 0);
}

// The page with all four pictures in the tree, saved where
// QUOR_ACL_SCREENSHOT names (tests/support/screenshot.sh runs it under a virtual X
// screen); skipped without it.
TEST_F(AclPageTest, ScreenshotWithAllFourPictures)
{
    const QString out = qEnvironmentVariable("QUOR_ACL_SCREENSHOT");
    if (out.isEmpty()) GTEST_SKIP() << "QUOR_ACL_SCREENSHOT names no file";
    OpenPage();
    // Site inherits nothing (0), News passes 1 down (3), About has its own (2),
    // Settings passes 1 down to its folders (1 each).
    page->ParseAcl(QStringLiteral("2:%1,3:%2,1000:%3").arg(kSub | 1).arg(kSelf | 0x8007).arg(kSub | 0x401));
    std::set<int> shown;
    for (const ImageSent& s : g_images) shown.insert(s.picture);
    EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3}));
    DocumentKeyList all;
    for (const TreeItem& n : page->Nodes()) all.push_back(n.key);
    DataStruct expand = MakeCommand(u"SetExpandedItems");
    expand.payload = &all;
    page->TreeView().Send(expand);
    Select(3);
    host->resize(page->size());
    QCoreApplication::processEvents();
    QTest::qWait(200);
    ASSERT_TRUE(host->grab().save(out));
    EXPECT_TRUE(ShotReport::WriteBeside(out, host.get()));
}

// A window that hands out a tree of its own making.
struct WindowStandIn : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"GetTreeData")) return 0;
        auto* request = static_cast<TreeDataRequest*>(in->payload);
        if (!request) return Bus::ReplyValue(*in, out, 0);
        if (request->items) *request->items = items;
        request->expanded.clear();
        return Bus::ReplyValue(*in, out, answer);
    }
    TreeItemList items;
    int answer = 1;
};

TreeItem Node(DocumentKey key, DocumentKey parent)
{
    TreeItem n;
    n.key = key;
    n.parent = parent;
    n.name = QString::number(key.id);
    return n;
}

TEST_F(AclPageTest, GraftedFoldersTakePartInPicturesAndAreNeverWritten)
{
    WindowStandIn window;
    const BusHandle handle = HostBus::BusRegister(u"WindowStandIn", &window);
    DocumentKey grafted = Folder(2);  // a plug-in's folder 2 under server folder 1
    grafted.source = 0;
    grafted.id2 = 1;
    grafted.source2 = 1;
    DocumentKey below = Folder(5);
    below.source = 0;
    window.items = {Node(Folder(1), Folder(-7)), Node(grafted, Folder(1)), Node(below, grafted),
                    // a loop of parents: shown as top folders by the view
                    Node(Folder(8), Folder(9)), Node(Folder(9), Folder(8))};
    OpenPage(handle);
    ASSERT_EQ(page->Nodes().size(), 5u);

    page->ParseAcl(QStringLiteral("1:%1,2:5").arg(kSub | 5));
    EXPECT_EQ(g_images.size(), 5u);
    std::map<DocumentKey, int, DocumentKeyLess> pictures;
    for (const ImageSent& s : g_images) pictures[s.key] = s.picture;
    EXPECT_EQ(pictures[grafted], 1);
    EXPECT_EQ(pictures[below], 1);
    EXPECT_EQ(pictures.count(Folder(8)), 1u);
    EXPECT_EQ(pictures.count(Folder(9)), 1u);
    EXPECT_EQ(page->RightsOf(grafted), 5);
    // Server folder 2 is not in this tree: its entry stays; the grafted folder 2 adds none.
    EXPECT_EQ(page->BuildAcl(), QStringLiteral("1:%1,2:5").arg(kSub | 5));

    // A grafted folder's rights are shown, not edited.
    DataStruct d = MakeCommand(u"SelectNodeById");
    d.key = grafted;
    ASSERT_EQ(page->TreeView().Send(d), 1);
    EXPECT_EQ(page->CurrentFolder().source, 0);
    EXPECT_TRUE(Checked(Box(FolderRight::ReadAll)));
    EXPECT_FALSE(page->GetDlgItem(Box(FolderRight::ReadAll))->isEnabled());
    EXPECT_FALSE(page->GetDlgItem(1061)->isEnabled());
    page.reset();
}

TEST_F(AclPageTest, WithoutATreeTheTextReadIsGivenBack)
{
    const QString read = QStringLiteral("3:1,,x, 2:7,1:0,5:%1").arg(0x60000003);
    // The window hands out no folders.
    {
        WindowStandIn window;
        window.answer = 0;
        OpenPage(HostBus::BusRegister(u"WindowStandIn", &window));
        EXPECT_TRUE(page->Nodes().empty());
        EXPECT_TRUE(page->TreeView().IsCreated());
        page->ParseAcl(read);
        EXPECT_TRUE(g_images.empty());
        EXPECT_EQ(page->BuildAcl(), read);
        EXPECT_FALSE(page->GetDlgItem(Box(FolderRight::ReadAll))->isEnabled());
        page.reset();
    }
    // An empty tree.
    {
        WindowStandIn window;
        OpenPage(HostBus::BusRegister(u"WindowStandIn2", &window));
        page->ParseAcl(read);
        EXPECT_EQ(page->BuildAcl(), read);
        page.reset();
    }
}

class AclPageNoTreeTest : public AclPageTest {
protected:
    void SetUp() override
    {
        Modules m;
        m.tree = false;
        SetUpWith(m);
    }
};

TEST_F(AclPageNoTreeTest, WithoutTheTreeModuleTheTextReadIsGivenBack)
{
    WindowStandIn window;
    window.items = {Node(Folder(2), Folder(0))};
    OpenPage(HostBus::BusRegister(u"WindowStandIn", &window));
    EXPECT_FALSE(page->TreeView().IsCreated());
    const QString read = QStringLiteral(" 2:7,2:8,");
    page->ParseAcl(read);
    EXPECT_EQ(page->BuildAcl(), read);
    EXPECT_TRUE(page->CurrentFolder().IsEmpty());
    EXPECT_FALSE(page->GetDlgItem(Box(FolderRight::ReadAll))->isEnabled());
    page.reset();
}

}  // namespace
