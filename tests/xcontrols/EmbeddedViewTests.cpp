// Views of the built Grid and Tree modules embedded in a dialog of this
// program's own module: the road to the view, the notifications that reach
// the dialog, a missing module, and a dialog that goes while a notification
// is still on its way.
#include "xcontrols/EmbeddedView.h"
#include "QUOR/HostBus.h"
#include "bus/BusApi.h"
#include "bus/BusGlue.h"
#include "bus/GridRecords.h"
#include "bus/TreeRecords.h"
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <memory>

QString ModuleName = QStringLiteral("Dialogs");
namespace {
ListenCom theModule(QStringLiteral("Dialogs"));
}
ListenCom* BusModuleListener() { return &theModule; }

namespace {

// A dialog with a grid and a tree: it tells which view each notification came from.
class TwoViewDialog : public QDialog, public CCatcher {
public:
    TwoViewDialog()
    {
        resize(500, 300);
        gridMade = grid.Create(QStringLiteral("Grid"), u"GetRuntimeClassView", this, QRect(10, 10, 230, 280), this);
        treeMade = tree.Create(QStringLiteral("Tree"), u"GetRuntimeClass", this, QRect(260, 10, 230, 280), this);
    }
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        const QString from = grid.IsFrom(*in)   ? QStringLiteral("grid")
                             : tree.IsFrom(*in) ? QStringLiteral("tree")
                                                : QStringLiteral("other");
        heard << from + u':' + in->Command();
        if (out) static_cast<DataStruct*>(out)->value = 1;
        return 1;
    }
    EmbeddedView grid;
    EmbeddedView tree;
    bool gridMade = false;
    bool treeMade = false;
    QStringList heard;
};

void* Load(const char* file)
{
    const QByteArray path = QByteArray(EMBED_TEST_BIN_DIR) + "/DLL/" + file;
    void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr) << dlerror();
    return lib;
}

void Attach(void* lib)
{
    auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
    ASSERT_NE(setPointers, nullptr);
    setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
}

class EmbeddedViews : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        grid = Load("Grid.so");
        tree = Load("Tree.so");
    }
    void SetUp() override { Bind(true); }
    void Bind(bool withTree)
    {
        HostBus::BusClearTables();
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        ASSERT_NE(Bus::OwnHandle(), 0u);
        Attach(grid);
        if (withTree) Attach(tree);
    }
    void TearDown() override { HostBus::BusClearTables(); }

    static inline void* grid = nullptr;
    static inline void* tree = nullptr;
};

int SendTo(BusHandle h, const char16_t* command, const DocumentKey& key = DocumentKey(), void* payload = nullptr,
           BusHandle field = 0)
{
    DataStruct d = MakeCommand(command);
    d.key = key;
    d.payload = payload;
    d.handle = field;
    return HostBus::BusSend(h, &d, nullptr);
}

DocumentKey Key(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

}  // namespace

TEST_F(EmbeddedViews, NotificationsOfBothViewsReachTheDialogTellingThemApart)
{
    TwoViewDialog dialog;
    ASSERT_TRUE(dialog.gridMade);
    ASSERT_TRUE(dialog.treeMade);
    EXPECT_NE(dialog.grid.Handle(), dialog.tree.Handle());
    EXPECT_NE(dialog.grid.OwnerHandle(), dialog.tree.OwnerHandle());
    EXPECT_EQ(BusModuleOf(dialog.grid.OwnerHandle()), Bus::OwnHandle());
    ASSERT_NE(dialog.grid.View(), nullptr);
    EXPECT_EQ(dialog.grid.Frame()->parentWidget(), &dialog);
    EXPECT_EQ(dialog.grid.Frame()->geometry(), QRect(10, 10, 230, 280));
    EXPECT_EQ(dialog.grid.View()->parentWidget(), dialog.grid.Frame());

    std::vector<ColumnDef> columns(1);
    columns[0].width = 80;
    std::vector<GridRow> rows(2, GridRow(1));
    rows[0][0].key = Key(11);
    rows[1][0].key = Key(12);
    EXPECT_EQ(SendTo(dialog.grid.Handle(), u"InitGrid", {}, &columns), 1);
    EXPECT_EQ(SendTo(dialog.grid.Handle(), u"SetGridData", {}, &rows), 1);
    EXPECT_EQ(SendTo(dialog.grid.Handle(), u"SetCurrentDocument", Key(12)), 1);

    TreeItemList items(1);
    items[0].key = Key(5);
    items[0].parent = Key(0);
    items[0].name = QStringLiteral("Site");
    EXPECT_EQ(SendTo(dialog.tree.Handle(), u"SetTreeData", {}, &items), 1);
    EXPECT_EQ(SendTo(dialog.tree.Handle(), u"PasteControls"), 1);
    EXPECT_EQ(SendTo(dialog.tree.Handle(), u"SelectNodeById", Key(5)), 1);

    // A record on the owner's handle that names another sender counts for neither view.
    EXPECT_EQ(SendTo(dialog.tree.OwnerHandle(), u"SelectItem", Key(5), nullptr, dialog.tree.Handle() + 1000), 1);
    EXPECT_EQ(dialog.heard, (QStringList{"grid:SelectItem", "tree:SelectItem", "other:SelectItem"}));
}

TEST_F(EmbeddedViews, WithoutATreeModuleTheDialogHasNoTreeAndRunsOn)
{
    Bind(/*withTree=*/false);
    const size_t handles = HostBus::BusHandlesInUse();
    TwoViewDialog dialog;
    EXPECT_TRUE(dialog.gridMade);
    EXPECT_FALSE(dialog.treeMade);
    EXPECT_FALSE(dialog.tree.IsCreated());
    EXPECT_EQ(dialog.tree.Frame(), nullptr);
    EXPECT_EQ(dialog.tree.OwnerHandle(), 0u);
    DataStruct d = MakeCommand(u"SelectNodeById");
    EXPECT_EQ(dialog.tree.Send(d), 0);
    EXPECT_EQ(dialog.findChildren<QWidget*>(QStringLiteral("EmbeddedViewFrame")).size(), 1);  // the grid's only
    // The grid's view and the dialog's sub-handle for it.
    EXPECT_EQ(HostBus::BusHandlesInUse(), handles + 2);
}

TEST_F(EmbeddedViews, AViewOfAProgramWithoutGlueOrOfAnUnknownClassIsNotMade)
{
    QWidget parent;
    CCatcher owner;
    EmbeddedView noGlue(EmbeddedViewBus{});
    EXPECT_FALSE(noGlue.Create(QStringLiteral("Grid"), u"GetRuntimeClassView", &parent, QRect(0, 0, 10, 10), &owner));
    EmbeddedView wrongClass;
    EXPECT_FALSE(wrongClass.Create(QStringLiteral("Grid"), u"NoSuchClass", &parent, QRect(0, 0, 10, 10), &owner));
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
}

TEST_F(EmbeddedViews, ADialogThatGoesWithANotificationQueuedLeavesNothingBehind)
{
    const size_t handles = HostBus::BusHandlesInUse();
    auto dialog = std::make_unique<TwoViewDialog>();
    ASSERT_TRUE(dialog->treeMade);
    const BusHandle owner = dialog->tree.OwnerHandle();
    const BusHandle view = dialog->tree.Handle();
    TreeItemList items(1);
    items[0].key = Key(5);
    items[0].name = QStringLiteral("Site");
    SendTo(view, u"SetTreeData", {}, &items);
    SendTo(view, u"PasteControls");

    int lateToOwner = -1, lateToView = -1;
    QTimer::singleShot(0, [&] { lateToOwner = SendTo(owner, u"SelectItem", Key(5), nullptr, view); });
    QTimer::singleShot(0, [&] { lateToView = SendTo(view, u"SelectNodeById", Key(5)); });
    dialog.reset();
    QApplication::processEvents();
    EXPECT_EQ(lateToOwner, 0) << "the owner's handle went with the dialog";
    EXPECT_EQ(lateToView, 0) << "and so did the view";
    EXPECT_EQ(HostBus::BusHandlesInUse(), handles);
}
