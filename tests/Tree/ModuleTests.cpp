// The built module (bin/DLL/Tree.so) under the host's bus operations, driven
// the way the connection window drives its folder tree: factory, sub-handle,
// owner, data, and the notifications coming back.
#include "tests/support/TestSupport.h"
#include "bus/BusApi.h"
#include "Tree/TreeShape.h"
#include "Tree/TreeView.h"
#include "xcontrols/ModalSeam.h"
#include "bus/ChildFrameInfo.h"
#include "QUOR/HostBus.h"
#include "bus/TreeRecords.h"
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QStyleOption>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct Heard {
    QString command;
    BusHandle sender = 0;
    DocumentKey key, secondKey;
    int value = 0, value2 = 0;
    intptr_t context = 0;
    QString text;  // the string payload, when the command carries one
};

// The stand-in owner: records what the trees report and answers "UpdateItem",
// doing whileAnswering first (as an owner that refills its tree would).
struct Owner : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        Heard h{in->Command(), in->handle, in->key, in->secondKey, in->value, in->value2, in->context, {}};
        if ((in->Is(u"UpdateItem") || in->Is(u"SwapDocumentsOrder")) && in->payload)
            h.text = *static_cast<const QString*>(in->payload);
        heard.push_back(h);
        if (in->Is(u"UpdateItem") && whileAnswering) whileAnswering();
        if (in->Is(u"UpdateItem") && out) {
            DataStruct reply = *in;
            reply.value = acceptEdits ? 1 : 0;
            *static_cast<DataStruct*>(out) = reply;
        }
        return 1;
    }
    std::vector<QString> Commands() const
    {
        std::vector<QString> c;
        for (const Heard& h : heard) c.push_back(h.command);
        return c;
    }
    std::vector<Heard> heard;
    bool acceptEdits = true;
    std::function<void()> whileAnswering;
};

DocumentKey Key(int id, int source = -1)
{
    DocumentKey k;
    k.id = id;
    k.source = source;
    return k;
}

// A plug-in node's key as grafted below the server folder `folder`: the
// folder goes into the second triple, so the same plug-in node below two
// folders differs only there.
DocumentKey Grafted(int id, int folder, int plugin = 2)
{
    DocumentKey k = Key(id, plugin);
    k.id2 = folder;
    k.source2 = plugin + 1;
    return k;
}

// All six words, for comparing keys the way the view tells nodes apart.
std::array<int, 6> Words(const DocumentKey& k) { return {k.id, k.source, k.extra, k.id2, k.source2, k.extra2}; }

TreeItem Node(int id, int parent, const QString& name, int image = 0)
{
    TreeItem t;
    t.key = Key(id);
    t.parent = Key(parent);
    t.name = name;
    t.image = image;
    t.selectedImage = image;
    return t;
}

int Send(BusHandle handle, const char16_t* command, void* payload = nullptr, DataStruct* out = nullptr,
         BusHandle field = 0)
{
    DataStruct d = MakeCommand(command);
    d.payload = payload;
    d.handle = field;
    return HostBus::BusSend(handle, &d, out);
}

int SendKey(BusHandle handle, const char16_t* command, const DocumentKey& key, int value2 = 0)
{
    DataStruct d = MakeCommand(command);
    d.key = key;
    d.value2 = value2;
    d.context = value2;
    return HostBus::BusSend(handle, &d, nullptr);
}

std::vector<int> Ids(const DocumentKeyList& keys)
{
    std::vector<int> ids;
    for (const DocumentKey& k : keys) ids.push_back(k.id);
    return ids;
}

void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

void Click(QWidget* target, Qt::MouseButton button, QPoint at)
{
    Mouse(target, QEvent::MouseButtonPress, button, at);
    Mouse(target, QEvent::MouseButtonRelease, button, at);
}

// An F2 edit of item's name to text, committed with Return.
void EditName(QTreeWidget* tree, QTreeWidgetItem* item, const QString& text)
{
    tree->editItem(item);
    auto* line = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(line, &enter);
    QApplication::processEvents();  // the delegate commits through a queued call
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The module loaded once; each test starts with fresh bus tables and an owner.
class TreeModule : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QByteArray path = QByteArray(TREE_TEST_BIN_DIR) + "/DLL/Tree.so";
        lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
    }

    void SetUp() override
    {
        ASSERT_NE(lib, nullptr);
        HostBus::BusClearTables();
        auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
        ASSERT_NE(setPointers, nullptr);
        setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        ownerHandle = HostBus::BusRegister(u"Owner", &owner);
        module = HostBus::BusFind(u"Tree");
        ASSERT_NE(module, 0u);
        frame = std::make_unique<QWidget>();
        frame->resize(300, 400);
        frame->show();
    }

    void TearDown() override
    {
        frame.reset();
        HostBus::BusClearTables();
    }

    // A view made the way owners make one; its handle owned by the stand-in owner.
    BusHandle MakeView(const char16_t* runtimeClass, QWidget** window = nullptr)
    {
        ChildFrameInfo info;
        if (Send(module, runtimeClass, nullptr, reinterpret_cast<DataStruct*>(&info)) != 1 || !info.create) return 0;
        QWidget* view = info.create(frame.get());
        if (!view) return 0;
        view->setGeometry(0, 0, 300, 400);
        view->show();
        if (window) *window = view;
        DataStruct reply;
        if (Send(module, u"GetHObjectByCWnd", view, &reply) != 1) return 0;
        Send(reply.handle, u"SetParentHObject", nullptr, nullptr, ownerHandle);
        return reply.handle;
    }

    // A view with the splitter tabs: its handle, window and tab row (null when not made).
    QTabBar* MakeSplitterView(BusHandle& view, QWidget*& window)
    {
        view = MakeView(u"GetRuntimeClassSplitter", &window);
        return view && window ? window->findChild<QTabBar*>() : nullptr;
    }
    static QPixmap Red16()
    {
        QPixmap bitmap(16, 16);
        bitmap.fill(Qt::red);
        return bitmap;
    }

    static QTreeWidget* Control(BusHandle view)
    {
        DataStruct reply;
        if (Send(view, u"GetTreeCWnd", nullptr, &reply) != 1) return nullptr;
        return dynamic_cast<QTreeWidget*>(static_cast<QWidget*>(reply.payload));
    }

    static void Feed(BusHandle view, TreeItemList items)
    {
        EXPECT_EQ(Send(view, u"SetTreeData", &items), 1);
        items.clear();  // the view keeps its own copy
        EXPECT_EQ(Send(view, u"PasteControls"), 1);
    }

    static DocumentKeyList Get(BusHandle view, const char16_t* command)
    {
        DocumentKeyList keys{Key(999)};  // stale content is replaced
        EXPECT_EQ(Send(view, command, &keys), 1);
        return keys;
    }

    // Root 1 with children 2 and 3; 4 below 3; root 5; 6 hangs below a key no node has.
    // The frame the views sit in, shown and the active window, so the views
    // can take the focus.
    bool ShowActive()
    {
        frame->show();
        QApplication::setActiveWindow(frame.get());
        return TestSupport::WaitUntil([&] { return frame->isActiveWindow(); }, 5000);
    }
    // A view of the demo folders in the shown, active frame: its tree
    // control (null when any step failed).
    QTreeWidget* ShownFolders(QWidget** window = nullptr)
    {
        const BusHandle view = MakeView(u"GetRuntimeClass", window);
        QTreeWidget* tree = Control(view);
        if (!tree) return nullptr;
        Feed(view, Folders());
        return ShowActive() ? tree : nullptr;
    }
    static TreeItemList Folders()
    {
        return {Node(1, 0, "Site"),    Node(2, 1, "News"),     Node(3, 1, "Docs"),
                Node(4, 3, "Manuals"), Node(5, 0, "Settings"), Node(6, 77, "Orphan")};
    }

    // Server folders 100 "Left" and 200 "Right", below each the same plug-in
    // tree: node 7 with its child 8, told apart only by the folder in the
    // second triple of their keys.
    static TreeItemList Grafts()
    {
        TreeItemList items{Node(100, 0, "Left"), Node(200, 0, "Right")};
        for (const int folder : {100, 200}) {
            const QString side = folder == 100 ? "Left" : "Right";
            TreeItem branch = Node(7, 0, side + " branch");
            branch.key = Grafted(7, folder);
            branch.parent = Key(folder);
            TreeItem leaf = Node(8, 0, side + " leaf");
            leaf.key = Grafted(8, folder);
            leaf.parent = branch.key;
            items.push_back(branch);
            items.push_back(leaf);
        }
        return items;
    }

    static inline void* lib = nullptr;
    Owner owner;
    BusHandle ownerHandle = 0;
    BusHandle module = 0;
    std::unique_ptr<QWidget> frame;
};

TEST_F(TreeModule, BuildsTheTreeFromTheItems)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    ASSERT_NE(view, 0u);
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    Feed(view, Folders());

    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTreeWidgetItem* site = tree->topLevelItem(0);
    EXPECT_EQ(site->text(0), "Site");
    ASSERT_EQ(site->childCount(), 2);
    EXPECT_EQ(site->child(0)->text(0), "News");
    EXPECT_EQ(site->child(1)->text(0), "Docs");
    ASSERT_EQ(site->child(1)->childCount(), 1);
    EXPECT_EQ(site->child(1)->child(0)->text(0), "Manuals");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Settings");
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "Orphan");
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_TRUE(owner.heard.empty()) << "building reports nothing";

    // A new feed replaces the whole tree.
    Feed(view, {Node(8, 0, "Only")});
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Only");
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
}

// The focus the window gives the view (its first pane, F6, Tab) is the tree
// control's, so the arrows move through the folders at once.
TEST_F(TreeModule, TheFocusGivenToTheViewIsTheTreesAndTheArrowsMoveThroughTheFolders)
{
    QWidget* window = nullptr;
    QTreeWidget* tree = ShownFolders(&window);
    ASSERT_TRUE(tree && window);

    window->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), tree);
    auto press = [](int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &down);
    };
    press(Qt::Key_Home);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), "Site");
    press(Qt::Key_Right);
    EXPECT_TRUE(tree->currentItem()->isExpanded());
    press(Qt::Key_Down);
    EXPECT_EQ(tree->currentItem()->text(0), "News");
}

// The focus shows where the keys start: a tree that takes it with no current
// folder (after the login) marks its first one, but chooses nothing, so no
// folder's list loads; a click chooses for itself.
TEST_F(TreeModule, TakingTheFocusMarksTheFirstFolderWithoutChoosingIt)
{
    struct Case {
        Qt::FocusReason reason;
        bool marked;
    };
    for (const Case& c : {Case{Qt::OtherFocusReason, true}, Case{Qt::TabFocusReason, true},
                          Case{Qt::ActiveWindowFocusReason, true}, Case{Qt::MouseFocusReason, false}}) {
        SCOPED_TRACE(c.reason);
        QTreeWidget* tree = ShownFolders();
        ASSERT_TRUE(tree);
        owner.heard.clear();

        tree->setFocus(c.reason);
        ASSERT_EQ(QApplication::focusWidget(), tree);
        if (!c.marked) {
            EXPECT_EQ(tree->currentItem(), nullptr);
            tree->clearFocus();
            continue;
        }
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_EQ(tree->currentItem()->text(0), "Site");
        EXPECT_TRUE(tree->selectedItems().isEmpty());
        EXPECT_TRUE(owner.Commands().empty()) << "nothing is reported";
        QStyleOption option;
        option.initFrom(tree);
        EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange) << "its frame shows at once";
        // The keys go on from there: Down chooses the next folder.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(tree, &right);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(tree, &down);
        EXPECT_EQ(tree->currentItem()->text(0), "News");
        EXPECT_EQ(owner.Commands(), std::vector<QString>{"SelectItem"});
        tree->clearFocus();
    }
}

// The folder marked for the keys is chosen by a click on it, once, as any
// other folder is.
TEST_F(TreeModule, AClickOnTheMarkedFolderChoosesIt)
{
    QTreeWidget* tree = ShownFolders();
    ASSERT_TRUE(tree);
    tree->setFocus(Qt::TabFocusReason);
    ASSERT_NE(tree->currentItem(), nullptr);
    owner.heard.clear();
    const QPoint site = tree->visualItemRect(tree->currentItem()).center();
    Click(tree->viewport(), Qt::LeftButton, site);
    EXPECT_EQ(owner.Commands(), std::vector<QString>{"SelectItem"}) << "the click chose it";
    EXPECT_EQ(tree->currentItem()->text(0), "Site");
    Click(tree->viewport(), Qt::LeftButton, site);
    EXPECT_EQ(owner.Commands(), std::vector<QString>{"SelectItem"}) << "a chosen folder is not chosen again";
    tree->clearFocus();
}

// Right after the load no folder is current: every arrow lands on the first
// folder, and Right opens it as well.
TEST_F(TreeModule, TheFirstArrowAfterTheLoadLandsOnTheFirstFolder)
{
    struct Case {
        int key;
        bool expanded;
    };
    for (const Case& c :
         {Case{Qt::Key_Right, true}, Case{Qt::Key_Left, false}, Case{Qt::Key_Up, false}, Case{Qt::Key_Down, false}}) {
        SCOPED_TRACE(c.key);
        const BusHandle view = MakeView(u"GetRuntimeClass");
        QTreeWidget* tree = Control(view);
        ASSERT_NE(tree, nullptr);
        Feed(view, Folders());
        ASSERT_EQ(tree->currentItem(), nullptr);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(tree, &press);
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_EQ(tree->currentItem()->text(0), "Site");
        EXPECT_EQ(tree->currentItem()->isExpanded(), c.expanded);
    }
}

// A name from the server with a bidirectional control is shown with the
// control neutralised, so "bidi<RLO>evil.exe" is not read as "bidiexe.live".
TEST_F(TreeModule, NamesAreShownWithBidiControlsNeutralised)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    Feed(view, {Node(1, 0, QStringLiteral("bidi\u202Eevil.exe")), Node(2, 0, QStringLiteral("\u2067plain\u2069")),
                Node(3, 0, QStringLiteral("\u05E9\u05DC\u05D5\u05DD"))});
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("bidi\uFFFDevil.exe"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("\uFFFDplain\uFFFD"));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("\u05E9\u05DC\u05D5\u05DD"))
        << "right-to-left letters stay";
}

TEST_F(TreeModule, ParentsLaterInTheListAndLoopsStillGiveATree)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    // 10 names its parent 11 listed after it; 20 and 21 are each other's
    // parent; 30 is its own parent.
    Feed(view,
         {Node(10, 11, "Child"), Node(11, 0, "Parent"), Node(20, 21, "A"), Node(21, 20, "B"), Node(30, 30, "Self")});
    std::vector<QString> roots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) roots.push_back(tree->topLevelItem(i)->text(0));
    EXPECT_EQ(roots, (std::vector<QString>{"Parent", "B", "Self"}));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Child");
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), "A");
}

TEST_F(TreeModule, ALoopOfManyFoldersLeavesItsLastOneAsRoot)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    // 1 -> 3 -> 5 -> 2 -> 4 -> 1, listed 1..5; 6 hangs below 2.
    Feed(view, {Node(1, 3, "1"), Node(2, 4, "2"), Node(3, 5, "3"), Node(4, 1, "4"), Node(5, 2, "5"), Node(6, 2, "6")});
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QStringList chain;
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item; item = item->childCount() ? item->child(0) : nullptr)
        chain << item->text(0);
    EXPECT_EQ(chain, (QStringList{"5", "3", "1", "4", "2", "6"}));
}

// A chain deeper than the view shows: the levels past the cap are left out
// and the user is told once.
TEST_F(TreeModule, AChainDeeperThanTheCapShowsTheCappedLevelsAndSaysSo)
{
    QStringList told;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        told << r.text;
        return int(IDOK);
    });
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    const int depth = TreeShape::kMaxDepth + 50;
    TreeItemList chain;
    for (int i = 1; i <= depth + 1; ++i) chain.push_back(Node(i, i - 1, QString::number(i)));
    Feed(view, chain);
    QCoreApplication::processEvents();
    ModalSeam::SetResponder({});
    int levels = 0;
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item; item = item->childCount() ? item->child(0) : nullptr)
        ++levels;
    EXPECT_EQ(levels, TreeShape::kMaxDepth + 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(QStringLiteral("50 folders"))) << told.front().toStdString();

    // A node below the cap cannot be selected; one above it can.
    EXPECT_EQ(SendKey(view, u"SelectNodeById", Key(depth)), 0);
    EXPECT_EQ(SendKey(view, u"SelectNodeById", Key(10)), 1);
}

TEST_F(TreeModule, ExpandedAndSelectedRoundTrips)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    Feed(view, Folders());

    DocumentKeyList expand{Key(1), Key(3), Key(404)};
    EXPECT_EQ(Send(view, u"SetExpandedItems", &expand), 1);
    EXPECT_EQ(Ids(Get(view, u"GetExpandedItems")), (std::vector<int>{1, 3}));
    expand = {Key(3)};
    EXPECT_EQ(Send(view, u"SetExpandedItems", &expand), 1);
    EXPECT_EQ(Ids(Get(view, u"GetExpandedItems")), (std::vector<int>{3}));

    DocumentKeyList select{Key(4)};
    EXPECT_EQ(Send(view, u"SelectNodesById", &select), 1);
    EXPECT_EQ(Ids(Get(view, u"GetSelectedNodesId")), (std::vector<int>{4}));
    EXPECT_EQ(tree->currentItem()->text(0), "Manuals");

    // Single selection keeps one node; multi-select takes them all.
    select = {Key(2), Key(5)};
    EXPECT_EQ(Send(view, u"SelectNodesById", &select), 1);
    EXPECT_EQ(Ids(Get(view, u"GetSelectedNodesId")), (std::vector<int>{2}));
    DataStruct multi = MakeCommand(u"SetMultiSelect");
    multi.value = 1;
    EXPECT_EQ(HostBus::BusSend(view, &multi, nullptr), 1);
    EXPECT_EQ(Send(view, u"SelectNodesById", &select), 1);
    EXPECT_EQ(Ids(Get(view, u"GetSelectedNodesId")), (std::vector<int>{2, 5}));
    EXPECT_EQ(Send(view, u"ResetSelection"), 1);
    EXPECT_TRUE(Get(view, u"GetSelectedNodesId").empty());
    EXPECT_TRUE(owner.heard.empty()) << "restoring the state reports nothing";

    // Null vectors are refused, not followed.
    EXPECT_EQ(Send(view, u"GetExpandedItems"), 0);
    EXPECT_EQ(Send(view, u"GetSelectedNodesId"), 0);

    // Selecting one node by id reports it; an unknown one changes nothing.
    EXPECT_EQ(SendKey(view, u"SelectNodeById", Key(3)), 1);
    EXPECT_EQ(SendKey(view, u"SelectNodeById", Key(404)), 0);
    ASSERT_EQ(owner.Commands(), std::vector<QString>{"SelectItem"});
    EXPECT_EQ(owner.heard[0].key.id, 3);
    EXPECT_EQ(owner.heard[0].sender, view);
    EXPECT_EQ(Ids(Get(view, u"GetSelectedNodesId")), (std::vector<int>{3}));
}

TEST_F(TreeModule, StyleCommandsAreAccepted)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    for (const char16_t* command : {u"SetStyle", u"SetStyleExt", u"SetEmulateControl"}) {
        DataStruct d = MakeCommand(command);
        d.value = command == std::u16string_view(u"SetEmulateControl") ? 1 : 0;
        d.value2 = 7;
        EXPECT_EQ(HostBus::BusSend(view, &d, nullptr), 1) << QString::fromUtf16(command).toStdString();
    }
    EXPECT_EQ(Send(view, u"NoSuchCommand"), 0);
    EXPECT_EQ(Send(module, u"Exit"), 1);
    EXPECT_EQ(Send(view, u"PasteControls"), 1) << "views outlive Exit until their window goes";
}

TEST_F(TreeModule, ImagesComeFromTheOwnersListByIndex)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    TreeImageList images;
    for (QColor c : {Qt::red, Qt::green, Qt::blue}) {
        QPixmap p(16, 16);
        p.fill(c);
        images.push_back(p);
    }
    const auto colour = [](QTreeWidgetItem* item) { return item->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8); };
    Feed(view, {Node(1, 0, "One", 1), Node(2, 0, "Bad index", 9)});
    EXPECT_TRUE(tree->topLevelItem(0)->icon(0).isNull()) << "no list yet";
    EXPECT_EQ(Send(view, u"SetImageList", &images), 1);
    EXPECT_EQ(colour(tree->topLevelItem(0)), QColor(Qt::green));
    EXPECT_TRUE(tree->topLevelItem(1)->icon(0).isNull());

    EXPECT_EQ(SendKey(view, u"SetItemImage", Key(1), 2), 1);
    EXPECT_EQ(colour(tree->topLevelItem(0)), QColor(Qt::blue));
    EXPECT_EQ(SendKey(view, u"SetItemImage", Key(404), 2), 0);

    // The list is the owner's: a rebuilt list and a new "SetImageList" show through.
    images[2].fill(Qt::yellow);
    EXPECT_EQ(Send(view, u"SetImageList", &images), 1);
    EXPECT_EQ(colour(tree->topLevelItem(0)), QColor(Qt::yellow));
}

TEST_F(TreeModule, UserActionsReachTheOwner)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    Feed(view, Folders());
    QWidget* port = tree->viewport();
    const QPoint news = tree->visualItemRect(tree->topLevelItem(1)).center();  // "Settings"
    const QPoint site = tree->visualItemRect(tree->topLevelItem(0)).center();
    const QPoint empty(50, port->height() - 5);

    Click(port, Qt::LeftButton, news);
    Click(port, Qt::RightButton, site);
    Click(port, Qt::RightButton, empty);
    Click(port, Qt::LeftButton, site);
    Mouse(port, QEvent::MouseButtonDblClick, Qt::LeftButton, site);
    Mouse(port, QEvent::MouseButtonRelease, Qt::LeftButton, site);

    ASSERT_EQ(owner.Commands(),
              (std::vector<QString>{"SelectItem", "SelectItem", "NotifyRClick", "NotifyRClick", "NotifyDblClick"}));
    EXPECT_EQ(owner.heard[0].key.id, 5);
    EXPECT_EQ(owner.heard[1].key.id, 1) << "a right click selects the node first";
    EXPECT_EQ(owner.heard[2].key.id, 1);
    EXPECT_EQ(owner.heard[2].value, 0);
    EXPECT_TRUE(owner.heard[3].key.IsEmpty());
    EXPECT_EQ(owner.heard[3].value, 1) << "a click on the empty area";
    EXPECT_EQ(owner.heard[4].key.id, 1);
    for (const Heard& h : owner.heard) EXPECT_EQ(h.sender, view);
}

// The events a drag of `dragged` from `from` ends with over `onto` (a widget
// hears a drop only after it took the drag's enter).
void Drop(QTreeWidget* from, QTreeWidgetItem* dragged, QTreeWidget* onto, QPoint at)
{
    std::unique_ptr<QMimeData> data(from->model()->mimeData({from->indexFromItem(dragged)}));
    ASSERT_NE(data, nullptr);
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto->viewport(), &drop);
}

TEST_F(TreeModule, DroppingANodeOnAnotherAsksTheOwnerToSwap)
{
    const BusHandle first = MakeView(u"GetRuntimeClass");
    const BusHandle second = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(first);
    QTreeWidget* other = Control(second);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(other, nullptr);
    Feed(first, Folders());
    Feed(second, Folders());
    QTreeWidgetItem* site = tree->topLevelItem(0);
    QTreeWidgetItem* settings = tree->topLevelItem(1);
    const QPoint onSite = tree->visualItemRect(site).center();

    Drop(tree, settings, tree, onSite);
    ASSERT_EQ(owner.Commands(), std::vector<QString>{"SwapDocumentsOrder"});
    EXPECT_EQ(owner.heard[0].sender, first);
    EXPECT_EQ(owner.heard[0].key.id, 5);
    EXPECT_EQ(owner.heard[0].secondKey.id, 1);
    EXPECT_EQ(owner.heard[0].text, QString());
    EXPECT_EQ(tree->topLevelItemCount(), 3) << "the tree never moves nodes itself";
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Settings");

    // Onto itself, onto the empty area, or a node of another tree: nothing.
    Drop(tree, site, tree, onSite);
    Drop(tree, settings, tree, QPoint(50, tree->viewport()->height() - 5));
    Drop(other, other->topLevelItem(1), tree, onSite);
    EXPECT_EQ(owner.heard.size(), 1u);
}

TEST_F(TreeModule, GraftedNodesAreToldApartByTheirWholeKey)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    Feed(view, Grafts());
    ASSERT_EQ(tree->topLevelItemCount(), 2);

    struct Case {
        int folder;
        int row;  // the folder's row among the roots
        QString side;
    };
    for (const Case& c : {Case{100, 0, "Left"}, Case{200, 1, "Right"}}) {
        SCOPED_TRACE(c.side.toStdString());
        // Each graft hangs below its own folder, and its child below it.
        QTreeWidgetItem* folder = tree->topLevelItem(c.row);
        ASSERT_EQ(folder->childCount(), 1);
        QTreeWidgetItem* branch = folder->child(0);
        EXPECT_EQ(branch->text(0), c.side + " branch");
        ASSERT_EQ(branch->childCount(), 1);
        QTreeWidgetItem* leaf = branch->child(0);
        EXPECT_EQ(leaf->text(0), c.side + " leaf");
        QTreeWidgetItem* otherBranch = tree->topLevelItem(1 - c.row)->child(0);

        DocumentKeyList keys{Grafted(7, c.folder)};
        EXPECT_EQ(Send(view, u"SetExpandedItems", &keys), 1);
        EXPECT_TRUE(branch->isExpanded());
        EXPECT_FALSE(otherBranch->isExpanded());
        DocumentKeyList expanded = Get(view, u"GetExpandedItems");
        ASSERT_EQ(expanded.size(), 1u);
        EXPECT_EQ(Words(expanded[0]), Words(Grafted(7, c.folder)));

        keys = {Grafted(8, c.folder)};
        EXPECT_EQ(Send(view, u"SelectNodesById", &keys), 1);
        EXPECT_EQ(tree->currentItem(), leaf);
        DocumentKeyList selected = Get(view, u"GetSelectedNodesId");
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(Words(selected[0]), Words(Grafted(8, c.folder)));

        owner.heard.clear();
        EXPECT_EQ(SendKey(view, u"SelectNodeById", Grafted(7, c.folder)), 1);
        EXPECT_EQ(tree->currentItem(), branch);
        ASSERT_EQ(owner.Commands(), std::vector<QString>{"SelectItem"});
        EXPECT_EQ(Words(owner.heard[0].key), Words(Grafted(7, c.folder)));
    }

    // Id and source alone, or with a folder that has no graft, name nothing.
    EXPECT_EQ(SendKey(view, u"SelectNodeById", Key(7, 2)), 0);
    EXPECT_EQ(SendKey(view, u"SelectNodeById", Grafted(7, 300)), 0);

    // A drag carries the very node: each branch dropped on the other.
    DocumentKeyList open{Key(100), Key(200)};
    EXPECT_EQ(Send(view, u"SetExpandedItems", &open), 1);
    for (const int from : {0, 1}) {
        SCOPED_TRACE(from);
        owner.heard.clear();
        QTreeWidgetItem* dragged = tree->topLevelItem(from)->child(0);
        QTreeWidgetItem* target = tree->topLevelItem(1 - from)->child(0);
        Drop(tree, dragged, tree, tree->visualItemRect(target).center());
        ASSERT_EQ(owner.Commands(), std::vector<QString>{"SwapDocumentsOrder"});
        EXPECT_EQ(Words(owner.heard[0].key), Words(Grafted(7, from == 0 ? 100 : 200)));
        EXPECT_EQ(Words(owner.heard[0].secondKey), Words(Grafted(7, from == 0 ? 200 : 100)));
    }
}

TEST_F(TreeModule, AnEditedNameNeedsTheOwnersConsent)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    Feed(view, Folders());
    QTreeWidgetItem* site = tree->topLevelItem(0);

    const auto edit = [&](const QString& text) { EditName(tree, site, text); };
    owner.acceptEdits = false;
    edit("Refused");
    EXPECT_EQ(site->text(0), "Site");
    owner.acceptEdits = true;
    edit("Portal");
    EXPECT_EQ(site->text(0), "Portal");
    ASSERT_EQ(owner.Commands(), (std::vector<QString>{"UpdateItem", "UpdateItem"}));
    EXPECT_EQ(owner.heard[0].text, "Refused");
    EXPECT_EQ(owner.heard[1].text, "Portal");
    EXPECT_EQ(owner.heard[1].key.id, 1);
}

// An owner may feed the tree anew while it answers an edit: the edited item
// is gone then, and the new nodes are fewer than the edited one's position.
TEST_F(TreeModule, AnOwnerMayRebuildTheTreeWhileAnsweringAnEdit)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        owner.whileAnswering = nullptr;
        owner.heard.clear();
        Feed(view, Folders());
        DocumentKeyList open{Key(1), Key(3)};
        EXPECT_EQ(Send(view, u"SetExpandedItems", &open), 1);
        QTreeWidgetItem* manuals = tree->topLevelItem(0)->child(1)->child(0);
        ASSERT_EQ(manuals->text(0), "Manuals");

        owner.acceptEdits = accept;
        owner.whileAnswering = [&] { Feed(view, {Node(8, 0, "Only")}); };
        EditName(tree, manuals, "Handbooks");
        ASSERT_EQ(owner.Commands(), std::vector<QString>{"UpdateItem"});
        EXPECT_EQ(owner.heard[0].key.id, 4);
        EXPECT_EQ(owner.heard[0].text, "Handbooks");
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "Only") << "the owner's new feed stands";

        // The new tree edits as any other.
        owner.whileAnswering = nullptr;
        owner.acceptEdits = true;
        EditName(tree, tree->topLevelItem(0), "Single");
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "Single");
        ASSERT_EQ(owner.heard.size(), 2u);
        EXPECT_EQ(owner.heard[1].key.id, 8);
    }
}

TEST_F(TreeModule, SplitterTabsReportTheirNumber)
{
    QWidget* window = nullptr;
    BusHandle view = 0;
    QTabBar* tabs = MakeSplitterView(view, window);
    ASSERT_NE(tabs, nullptr);
    const QPixmap bitmap = Red16();
    window->resize(800, 400);  // wide enough for the four captions
    TreeSplitterData data{{"Folders", bitmap}, {"Favourites", bitmap}, {"Search", bitmap}, {"Trash", bitmap}};
    EXPECT_EQ(Send(view, u"SetSplitterData", &data), 1);
    data.clear();  // the view keeps its own copy
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(3), "Trash");
    EXPECT_TRUE(owner.heard.empty());
    window->layout()->activate();

    for (int tab : {3, 1, 1}) Click(tabs, Qt::LeftButton, tabs->tabRect(tab).center());
    ASSERT_EQ(owner.Commands(), std::vector<QString>(3, "TreeSplitterSelectItem"));
    EXPECT_EQ(owner.heard[0].value, 3);
    EXPECT_EQ(owner.heard[1].value, 1);
    EXPECT_EQ(owner.heard[2].value, 1) << "the current tab is reported again";

    // The plain kind has no tabs and takes the data all the same.
    QWidget* plain = nullptr;
    const BusHandle other = MakeView(u"GetRuntimeClass", &plain);
    EXPECT_EQ(plain->findChild<QTabBar*>(), nullptr);
    EXPECT_EQ(Send(other, u"SetSplitterData", &data), 1);
}

// The pane is often narrower than four captions: the tabs then show their
// pictures alone, each caption in its tool tip, never a caption cut short.
TEST_F(TreeModule, SplitterTabsShowWholeCaptionsOrNone)
{
    QWidget* window = nullptr;
    BusHandle view = 0;
    QTabBar* tabs = MakeSplitterView(view, window);
    ASSERT_NE(tabs, nullptr);
    const QStringList captions{"Content", "Content templates", "Design templates", "Recycle bin"};
    TreeSplitterData data;
    for (const QString& c : captions) data.push_back({c, Red16()});
    window->resize(900, 400);
    EXPECT_EQ(Send(view, u"SetSplitterData", &data), 1);
    ASSERT_EQ(tabs->count(), 4);
    const QFontMetrics fm(tabs->font());
    for (const int width : {900, 220, 900}) {
        window->resize(width, 400);
        window->layout()->activate();
        QCoreApplication::processEvents();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(tabs->tabToolTip(i), captions[i]) << width;
            if (width == 900) {
                EXPECT_EQ(tabs->tabText(i), captions[i]);
                // The whole caption and its picture lie inside the tab.
                EXPECT_GE(tabs->tabRect(i).width(), fm.horizontalAdvance(captions[i]) + 16) << i;
            } else {
                EXPECT_EQ(tabs->tabText(i), QString()) << "a caption cut at " << width;
            }
        }
    }
}

TEST_F(TreeModule, TwoViewsHaveTheirOwnHandlesUntilTheyGo)
{
    QWidget* windows[2] = {};
    const size_t before = HostBus::BusHandlesInUse();
    const BusHandle first = MakeView(u"GetRuntimeClass", &windows[0]);
    const BusHandle second = MakeView(u"GetRuntimeClassSplitter", &windows[1]);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(BusModuleOf(first), module);
    EXPECT_EQ(BusModuleOf(second), module);
    EXPECT_EQ(windows[0]->parentWidget(), frame.get());
    EXPECT_EQ(HostBus::BusHandlesInUse(), before + 2);
    EXPECT_NE(Control(first), Control(second));

    DataStruct reply;
    reply.handle = 12345;
    int unknown = 0;
    EXPECT_EQ(Send(module, u"GetHObjectByCWnd", &unknown, &reply), 1);
    EXPECT_EQ(reply.handle, 0u) << "a window that is no tree view has no handle";

    // Each view keeps its own nodes and reports under its own handle.
    Feed(first, Folders());
    Feed(second, {Node(9, 0, "Elsewhere")});
    EXPECT_EQ(SendKey(first, u"SelectNodeById", Key(9)), 0);
    EXPECT_EQ(SendKey(second, u"SelectNodeById", Key(9)), 1);
    ASSERT_EQ(owner.heard.size(), 1u);
    EXPECT_EQ(owner.heard[0].sender, second);

    // A view that goes frees its handle and answers nothing more.
    delete windows[0];
    EXPECT_EQ(HostBus::BusHandlesInUse(), before + 1);
    EXPECT_EQ(Send(first, u"PasteControls"), 0);
    EXPECT_EQ(Send(module, u"GetHObjectByCWnd", windows[0], &reply), 1);
    EXPECT_EQ(reply.handle, 0u);
    EXPECT_EQ(Send(second, u"PasteControls"), 1);
    delete windows[1];
    EXPECT_EQ(HostBus::BusHandlesInUse(), before);
}
}  // namespace

// The ten commands the move, select and folder-access dialogs send, in their
// order, and what those dialogs rely on: one "SelectItem" with the whole key
// after "SelectNodeById", and "SetItemImage" with a picture index 0 to 3.
TEST_F(TreeModule, TheFolderDialogsSequence)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");  // 1-3: class, handle, owner
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    for (const char16_t* style : {u"SetStyle", u"SetStyleExt"}) {
        DataStruct d = MakeCommand(style);
        d.value = 0;
        d.value2 = 7;
        EXPECT_EQ(HostBus::BusSend(view, &d, nullptr), 1);
    }
    TreeImageList images;
    for (QColor c : {Qt::red, Qt::green, Qt::blue, Qt::yellow}) {
        QPixmap p(16, 16);
        p.fill(c);
        images.push_back(p);
    }
    EXPECT_EQ(Send(view, u"SetImageList", &images), 1);
    Feed(view, Grafts());
    DocumentKeyList expanded{Key(100), Grafted(7, 100)};
    EXPECT_EQ(Send(view, u"SetExpandedItems", &expanded), 1);
    EXPECT_EQ(Ids(Get(view, u"GetExpandedItems")), (std::vector<int>{100, 7}));

    for (const DocumentKey& target : {Grafted(8, 200), Grafted(8, 100), Grafted(8, 100)}) {
        SCOPED_TRACE(target.id2);
        owner.heard.clear();
        EXPECT_EQ(SendKey(view, u"SelectNodeById", target), 1);
        ASSERT_EQ(owner.Commands(), std::vector<QString>{"SelectItem"}) << "one report, also for the current node";
        EXPECT_EQ(Words(owner.heard[0].key), Words(target));
        EXPECT_EQ(owner.heard[0].sender, view);
    }

    const auto colour = [](QTreeWidgetItem* item) { return item->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8); };
    EXPECT_EQ(SendKey(view, u"SetItemImage", Key(200), 2), 1);  // value2 and context both 2
    EXPECT_EQ(colour(tree->topLevelItem(1)), QColor(Qt::blue));
    EXPECT_EQ(SendKey(view, u"SetItemImage", Key(200), 3), 1);
    EXPECT_EQ(colour(tree->topLevelItem(1)), QColor(Qt::yellow));
}

// ------------------------------------------------------------ large trees

namespace {

// The tree as it shows with every branch opened: captions, each with its
// children in brackets; roots apart by blanks, from the root `from` on.
QString Opened(QTreeWidgetItem* item)
{
    item->setExpanded(true);
    QString s = item->text(0);
    if (!item->childCount()) return s;
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i) children << Opened(item->child(i));
    return s + u'(' + children.join(u',') + u')';
}
QString Opened(QTreeWidget* tree, int from)
{
    QStringList roots;
    for (int i = from; i < tree->topLevelItemCount(); ++i) roots << Opened(tree->topLevelItem(i));
    return roots.join(u' ');
}
int ItemsMade(QTreeWidget* tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++n;
    return n;
}

// A root listed first with as many children as a build makes items at once,
// followed by items: the branches of items are left to be made as they open.
TreeItemList AfterAFullBranch(const TreeItemList& items)
{
    TreeItemList all{Node(900000, 0, "Filler")};
    for (int i = 1; i <= int(CTreeView::kItemsAtOnce); ++i) all.push_back(Node(900000 + i, 900000, "f"));
    all.insert(all.end(), items.begin(), items.end());
    return all;
}

}  // namespace

// A branch made as it opens holds what it holds when the whole tree is made
// at once: the same nodes in the same order, the same roots for orphans and
// loops, and the later of two nodes of one key as the parent its key names.
TEST_F(TreeModule, ABranchMadeAsItOpensHoldsWhatItHoldsWhenMadeAtOnce)
{
    TreeItemList chain;
    for (int i = 1; i <= 5; ++i) chain.push_back(Node(i, i - 1, QString::number(i)));
    struct Case {
        const char* what;
        TreeItemList items;
        QString shape;
    };
    const Case cases[] = {
        {"nested, an orphan", Folders(), "Site(News,Docs(Manuals)) Settings Orphan"},
        {"a parent listed after its child",
         {Node(10, 11, "Child"), Node(11, 0, "Parent"), Node(12, 11, "Second")},
         "Parent(Child,Second)"},
        {"a loop, a node its own parent", {Node(20, 21, "A"), Node(21, 20, "B"), Node(30, 30, "Self")}, "B(A) Self"},
        {"two nodes of one key",
         {Node(1, 0, "Root"), Node(2, 1, "First"), Node(2, 1, "Second"), Node(3, 2, "Below")},
         "Root(First,Second(Below))"},
        {"a chain", chain, "1(2(3(4(5))))"},
    };
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Feed(view, c.items);
        EXPECT_EQ(ItemsMade(tree), int(c.items.size())) << "a small tree is made whole";
        EXPECT_EQ(Opened(tree, 0), c.shape);

        Feed(view, AfterAFullBranch(c.items));
        EXPECT_LT(ItemsMade(tree), int(c.items.size()) + 1) << "only the roots are made";
        EXPECT_EQ(Opened(tree, 1), c.shape);
        EXPECT_TRUE(owner.heard.empty()) << "opening a branch reports nothing";
    }
}

// Commands reach nodes in branches not made yet: the way to them is made.
TEST_F(TreeModule, CommandsReachNodesInBranchesNotMadeYet)
{
    const BusHandle view = MakeView(u"GetRuntimeClass");
    QTreeWidget* tree = Control(view);
    ASSERT_NE(tree, nullptr);
    TreeImageList images;
    for (QColor c : {Qt::red, Qt::green, Qt::blue}) {
        QPixmap p(16, 16);
        p.fill(c);
        images.push_back(p);
    }
    EXPECT_EQ(Send(view, u"SetImageList", &images), 1);
    const TreeItemList folders{Node(1, 0, "Site", 1), Node(2, 1, "News", 1),     Node(3, 2, "Archive", 1),
                               Node(4, 3, "2019", 1), Node(5, 0, "Settings", 1), Node(6, 5, "Local", 1)};
    Feed(view, AfterAFullBranch(folders));
    QTreeWidgetItem* site = tree->topLevelItem(1);
    ASSERT_EQ(site->text(0), "Site");
    EXPECT_EQ(site->childCount(), 0);
    EXPECT_EQ(site->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << "it still shows it can open";

    EXPECT_EQ(SendKey(view, u"SelectNodeById", Key(4)), 1);
    ASSERT_EQ(owner.Commands(), std::vector<QString>{"SelectItem"});
    EXPECT_EQ(owner.heard[0].key.id, 4);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), "2019");
    EXPECT_EQ(Ids(Get(view, u"GetSelectedNodesId")), (std::vector<int>{4}));

    DocumentKeyList expand{Key(3), Key(1), Key(5)};
    EXPECT_EQ(Send(view, u"SetExpandedItems", &expand), 1);
    EXPECT_EQ(Ids(Get(view, u"GetExpandedItems")), (std::vector<int>{1, 3, 5}));
    QTreeWidgetItem* settings = tree->topLevelItem(2);
    ASSERT_EQ(settings->childCount(), 1) << "a branch opened by the command is made";
    EXPECT_EQ(settings->child(0)->text(0), "Local");

    // A picture given to a node not made yet shows when it is made.
    Feed(view, AfterAFullBranch(folders));
    EXPECT_EQ(SendKey(view, u"SetItemImage", Key(6), 2), 1);
    EXPECT_EQ(SendKey(view, u"SetItemImage", Key(404), 2), 0);
    tree->topLevelItem(2)->setExpanded(true);
    ASSERT_EQ(tree->topLevelItem(2)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(2)->child(0)->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(tree->topLevelItem(2)->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));

    // A build with no new data makes the same nodes again.
    EXPECT_EQ(Send(view, u"PasteControls"), 1);
    EXPECT_EQ(Opened(tree, 1), "Site(News(Archive(2019))) Settings(Local)");
}
