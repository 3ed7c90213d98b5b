// The tree field in a real editor view with the built Tree module: the nodes
// its item lines give (read back from the module's own tree control), values
// set and read, the user's selections with their change scripts, refills,
// the property-dialog road, and a program without the module.
#include "QUOR/HostBus.h"
#include "Vellamor/controls/TTree.h"
#include "Vellamor/widgets/JStatic.h"
#include "bus/BusApi.h"
#include "bus/BusGlue.h"
#include "tests/Vellamor/EditorFixture.h"
#include "tests/Vellamor/FocusRecorder.h"
#include "xcontrols/ModalSeam.h"
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <dlfcn.h>

namespace {

// Every command the fields of a test send, in order (with the recorder bus).
QStringList* g_sent = nullptr;

int RecordingSend(BusHandle handle, const DataStruct* in, void* out)
{
    if (g_sent && in) *g_sent << in->Command();
    return Bus::Send(handle, in, out);
}

CTControl* MakeRecordedTree()
{
    EmbeddedViewBus bus = EmbeddedThisModule();
    bus.send = &RecordingSend;
    return new CTTree(bus);
}

// The module loaded once for the program; attached to each test's fresh bus
// tables only where a test wants it.
void* TreeLibrary()
{
    static void* lib = [] {
        const QByteArray path = QByteArray(TREE_FIELD_BIN_DIR) + "/DLL/Tree.so";
        void* l = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(l, nullptr) << dlerror();
        return l;
    }();
    return lib;
}

// A tree field record: code "place", lines in data_parsed, value, extra.
XmlElement TreeRecord(const QString& lines, const QString& value = QString(), const QString& multiselect = QString(),
                      const QString& onChange = QString())
{
    return ControlRecord({{"type", QStringLiteral("9")},
                          {"code", QStringLiteral("place")},
                          {"description", QStringLiteral("Place")},
                          {"data", QStringLiteral("<foreach name=x path='1.*'>…</foreach>")},
                          {"data_parsed", lines},
                          {"value", value},
                          {"x", QStringLiteral("0")},
                          {"y", QStringLiteral("10")},
                          {"width", QStringLiteral("100")},
                          {"height", QStringLiteral("220")}},
                         {{"multiselect", multiselect}, {"script_onchange", onChange}});
}

// The tree as the module shows it: captions with their children in brackets,
// e.g. "Documents(Letters,Reports)"; an empty caption reads ''.
QString Shape(const QTreeWidgetItem* item)
{
    QString s = item->text(0).isEmpty() ? QStringLiteral("''") : item->text(0);
    if (!item->childCount()) return s;
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i) children << Shape(item->child(i));
    return s + u'(' + children.join(u',') + u')';
}

QString Shape(const QTreeWidget* tree)
{
    QStringList roots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) roots << Shape(tree->topLevelItem(i));
    return roots.join(u',');
}

class TreeField : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        g_sent = &sent;
    }
    void TearDown() override
    {
        view.reset();
        g_sent = nullptr;
        CContentView::SetKindFactory(CT_TREE, nullptr);
        TPropertyDialogs::SetFactory<CPropertiesTree>({});
        EditorTest::TearDown();
    }

    static void AttachTree()
    {
        void* lib = TreeLibrary();
        ASSERT_NE(lib, nullptr);
        auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
        ASSERT_NE(setPointers, nullptr);
        setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
    }

    // The field of a one-field template in a shown view.
    CTTree* Open(const XmlElement& record)
    {
        view = MakeView(800, 600);
        view->show();
        EXPECT_EQ(Load(*view, Template({{QStringLiteral("0"), record}})), 1);
        auto* field = dynamic_cast<CTTree*>(ControlOf(*view, QStringLiteral("place")));
        EXPECT_NE(field, nullptr);
        return field;
    }

    static QTreeWidget* Tree(const CTTree* field) { return qobject_cast<QTreeWidget*>(field->TreeWindow()); }

    static QString Value(CTTree* field)
    {
        QString v;
        field->GetValue(v);
        return v;
    }

    static QStringList Selected(const QTreeWidget* tree)
    {
        QStringList s;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree), QTreeWidgetItemIterator::Selected); *it; ++it)
            s << (*it)->text(0);
        return s;
    }

    QStringList sent;
    std::unique_ptr<CContentView> view;
};

const QString kFolders = QStringLiteral("1:0:Documents\n2:1:Letters\n3:1:Reports");

TEST_F(TreeField, ItemLinesGiveTheNodesTheModuleShows)
{
    AttachTree();
    struct Case {
        const char* name;
        QString lines;
        QString shape;
        std::vector<QString> ids;  // by node number
    };
    // clang-format off
    const Case cases[] = {
        {"parent 0 undefined: a root with two children", kFolders, "Documents(Letters,Reports)", {"1", "2", "3"}},
        {"two parts only: ignored", "5::Title", "", {}},
        {"empty caption", "5:0:", "''", {"5"}},
        {"colons in the caption", "5:0:a:b", "a:b", {"5"}},
        {"own parent: a root", "7:7:self", "self", {"7"}},
        {"parent on a later line: a root", "2:1:Child\n1:0:Parent", "Child,Parent", {"2", "1"}},
        {"returns, blank lines, spaces", "1:0:A\r\n\r\n2:1: B \r\n", "A(B)", {"1", "2"}},
        {"leading and inner empty parts dropped", ":1:0:x\n2:1::y", "x(y)", {"1", "2"}},
        {"ids as written", " 4 :0:Spaced", "Spaced", {" 4 "}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTTree* field = Open(TreeRecord(c.lines));
        ASSERT_NE(field, nullptr);
        ASSERT_NE(Tree(field), nullptr);
        EXPECT_EQ(Shape(Tree(field)), c.shape);
        std::vector<QString> ids;
        for (const auto& [n, id] : field->idByIndex) {
            EXPECT_EQ(n, int(ids.size()));
            ids.push_back(id);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(field->items.size(), c.ids.size());
    }
}

TEST_F(TreeField, SetValueSelectsAndOpensTheWayToTheNamedNodes)
{
    AttachTree();
    CContentView::SetKindFactory(CT_TREE, &MakeRecordedTree);
    CTTree* field = Open(TreeRecord(kFolders));
    ASSERT_NE(Tree(field), nullptr);
    QTreeWidget* tree = Tree(field);
    // The view's way to the field: its window, label and tree control.
    EXPECT_EQ(view->windowIndex.value(field, -1), 0);
    EXPECT_EQ(view->windowIndex.value(field->Label(), -1), 0);
    EXPECT_EQ(view->windowIndex.value(tree, -1), 0);

    owner.Clear();
    sent.clear();
    EXPECT_EQ(field->SetValue(QStringLiteral("3,99")), 1);
    EXPECT_EQ(sent, (QStringList{"ResetSelection", "SelectNodesById", "SetExpandedItems"}));
    EXPECT_EQ(Selected(tree), QStringList{"Reports"});
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded()) << "the way to the node is open";
    EXPECT_EQ(Value(field), "3");
    EXPECT_EQ(field->IsModified(), 0) << "a value that is set is no change";
    EXPECT_EQ(owner.Count("VellamorExecuteScript"), 0);

    // Ids are trimmed; unknown ones, an empty part and a trailing comma name nothing.
    struct Case {
        QString value;
        int count;
        QString read;
    };
    // clang-format off
    const Case cases[] = {
        {" 2 ,\r\n1", 2, "2"},       // single selection keeps the first node
        {"99,,", 0, ""},
        {"", 0, ""},
        {",1,", 1, "1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        sent.clear();
        EXPECT_EQ(field->SetValue(c.value), c.count);
        EXPECT_EQ(sent, (QStringList{"ResetSelection", "SelectNodesById", "SetExpandedItems"}));
        EXPECT_EQ(Value(field), c.read);
    }
}

TEST_F(TreeField, TheUsersSelectionsMakeTheValueAndRunTheChangeScriptEachTime)
{
    AttachTree();
    CTTree* field = Open(TreeRecord(kFolders, QString(), QStringLiteral("on"), QStringLiteral("<#[1]._name#>")));
    ASSERT_NE(Tree(field), nullptr);
    QTreeWidget* tree = Tree(field);
    tree->expandAll();
    owner.Clear();

    QTreeWidgetItem* documents = tree->topLevelItem(0);
    for (QTreeWidgetItem* item : {documents->child(0), documents->child(1)}) {
        const QRect at = tree->visualItemRect(item);
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, at.center());
    }
    EXPECT_EQ(Value(field), "2,3");
    EXPECT_EQ(field->IsModified(), 1);
    EXPECT_EQ(owner.Count("VellamorExecuteScript"), 2) << "one change script per selection";

    // Loading a value is no selection of the user's.
    owner.Clear();
    field->SetModified(0);
    EXPECT_EQ(field->SetValue(QStringLiteral("1,3")), 2);
    EXPECT_EQ(Value(field), "1,3");
    EXPECT_EQ(owner.Count("VellamorExecuteScript"), 0);
    EXPECT_EQ(field->IsModified(), 0);

    // Only "SelectItem" is the field's to hear on its own handle.
    DataStruct other = MakeCommand(u"NotifyDblClick");
    EXPECT_EQ(HostBus::BusSend(field->OwnHandle(), &other, nullptr), 0);
    DataStruct select = MakeCommand(u"SelectItem");
    EXPECT_EQ(HostBus::BusSend(field->OwnHandle(), &select, nullptr), 1);
    EXPECT_EQ(field->IsModified(), 1);
    EXPECT_EQ(owner.Count("VellamorExecuteScript"), 1);
}

// Tabbed into, the field hands the focus on to the module's view with the
// tab's reason and becomes the view's current control; the tree taking the
// focus itself (a click) makes it current too.
TEST_F(TreeField, FocusGoesOnToTheTreeAndMakesTheFieldCurrent)
{
    AttachTree();
    CTTree* field = Open(TreeRecord(kFolders));
    QTreeWidget* tree = Tree(field);
    ASSERT_NE(tree, nullptr);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    FocusRecorder last;
    view->currentControl = -1;
    last.Give(field, Qt::TabFocusReason);
    EXPECT_EQ(view->currentControl, field->index);
    // The module's view window, which holds the tree.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(field->isAncestorOf(focused) && focused->isAncestorOf(tree));
    EXPECT_EQ(last.widget, focused);
    EXPECT_EQ(last.reason, Qt::TabFocusReason);

    tree->clearFocus();
    view->currentControl = -1;
    tree->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(view->currentControl, field->index);
}

TEST_F(TreeField, ARefillWithoutLinesKeepsTheTreeAndOneWithLinesReplacesIt)
{
    AttachTree();
    CContentView::SetKindFactory(CT_TREE, &MakeRecordedTree);
    CTTree* field = Open(TreeRecord(kFolders, QStringLiteral("2")));
    ASSERT_NE(Tree(field), nullptr);
    QTreeWidget* tree = Tree(field);
    EXPECT_EQ(Value(field), "2");

    for (const QString& nothing : {QString(), QStringLiteral("5::x\n\n:"), QStringLiteral("no colon")}) {
        SCOPED_TRACE(nothing.toStdString());
        sent.clear();
        field->SetTreeData(nothing);
        EXPECT_EQ(sent, QStringList{"SetMultiSelect"}) << "the view keeps its nodes";
        EXPECT_EQ(Shape(tree), "Documents(Letters,Reports)");
        EXPECT_EQ(field->SetValue(QStringLiteral("3")), 1) << "the ids still name the nodes";
        EXPECT_EQ(Value(field), "3");
    }

    sent.clear();
    field->SetTreeData(QStringLiteral("10:0:Fresh\n11:10:Leaf"));
    EXPECT_EQ(sent, (QStringList{"SetMultiSelect", "SetTreeData", "PasteControls"}));
    EXPECT_EQ(Shape(tree), "Fresh(Leaf)");
    EXPECT_EQ(field->SetValue(QStringLiteral("3")), 0) << "the old ids are gone";
    EXPECT_EQ(field->SetValue(QStringLiteral("11")), 1);
    EXPECT_EQ(Value(field), "11");
}

TEST_F(TreeField, WithoutTheTreeModuleOnlyTheLabelShows)
{
    CTTree* field = Open(TreeRecord(kFolders, QStringLiteral("2")));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->treeHandle, 0u);
    EXPECT_EQ(field->TreeWindow(), nullptr);
    EXPECT_EQ(field->Frame(), nullptr);
    EXPECT_EQ(field->Label()->text(), "Place");
    EXPECT_EQ(Value(field), "");
    field->SetValue(QStringLiteral("1"));
    EXPECT_EQ(Value(field), "");
    field->SetTreeData(QStringLiteral("4:0:x"));
    field->resize(300, 200);
    EXPECT_TRUE(ModalSeam::Shown().empty());
}

// The property dialog as a test scripts it.
struct TreeDialogScript {
    int answer = IDOK;
    int multiSelect = 1;
    int lineChoice = 4;
    int lineCountChanged = 0;
    int runs = 0;
    int multiSeen = -1, lineSeen = -1, indexSeen = -1;
    QString dataSeen, defaultSeen;
};

class FakeTreeDialog : public CPropertiesTree {
public:
    explicit FakeTreeDialog(TreeDialogScript* s) : m_s(s) {}
    int DoModal() override
    {
        ++m_s->runs;
        m_s->multiSeen = multiSelect;
        m_s->lineSeen = lineChoice;
        m_s->indexSeen = index;
        m_s->dataSeen = data;
        m_s->defaultSeen = defaultValue;
        code = QStringLiteral("where");
        description = QStringLiteral("Where");
        data = QStringLiteral("1:0:Root");
        defaultValue = QStringLiteral("1");
        acl = QStringLiteral("5:3");
        multiSelect = m_s->multiSelect;
        lineChoice = m_s->lineChoice;
        lineCountChanged = m_s->lineCountChanged;
        return m_s->answer;
    }

private:
    TreeDialogScript* m_s;
};

TEST_F(TreeField, ThePropertyDialogMakesAndEditsTheField)
{
    AttachTree();
    static TreeDialogScript script;
    script = TreeDialogScript();
    TPropertyDialogs::SetFactory<CPropertiesTree>(
        [](QWidget*) { return std::unique_ptr<CPropertiesTree>(new FakeTreeDialog(&script)); });
    view = MakeView(800, 600);
    ASSERT_EQ(Load(*view, Template({})), 1);

    ASSERT_EQ(view->AddControl(CT_TREE, nullptr), 1);
    auto* field = dynamic_cast<CTTree*>(ControlOf(*view, QStringLiteral("where")));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->height, field->HeightForLines(10)) << "ten lines whatever was chosen";
    EXPECT_EQ(field->width, 100.0);
    EXPECT_EQ(field->data, "1:0:Root");
    EXPECT_TRUE(field->IsMultiSelect());
    EXPECT_EQ(field->extra.Find(QStringLiteral("default_value"))->text, "1");
    EXPECT_EQ(field->acl, "5:3");
    EXPECT_EQ(field->type, int(CT_TREE));

    // Edited: the dialog sees what the field holds; a changed line count sets
    // the height; the tree is not refilled.
    script.multiSelect = 0;
    script.lineCountChanged = 1;
    script.lineChoice = 2;
    EXPECT_EQ(field->EditProperties(), 1);
    EXPECT_EQ(script.multiSeen, 1);
    EXPECT_EQ(script.lineSeen, 0);
    EXPECT_EQ(script.dataSeen, "1:0:Root");
    EXPECT_EQ(script.defaultSeen, "1");
    EXPECT_EQ(field->height, field->HeightForLines(3));
    EXPECT_EQ(field->extra.Find(QStringLiteral("multiselect"))->text, "");
    EXPECT_EQ(field->Label()->text(), "Where");
    EXPECT_TRUE(field->items.empty());

    // Cancelled: nothing changes, nothing is made.
    script.answer = IDCANCEL;
    EXPECT_EQ(field->EditProperties(), 0);
    EXPECT_EQ(field->height, field->HeightForLines(3));
    const size_t before = view->controls.size();
    EXPECT_EQ(view->AddControl(CT_TREE, nullptr), 1);
    EXPECT_EQ(view->controls.size(), before);
}

TEST_F(TreeField, HeightsFollowTheBoldFont)
{
    CTTree field;
    QFont normal, bold;
    normal.setPixelSize(14);
    bold.setPixelSize(20);
    field.SetFonts(&normal, &bold);
    EXPECT_EQ(field.lineHeight, 21);
    EXPECT_EQ(field.HeightForLines(1), 2 * 21 + 4 + 6);
    field.SetFonts(&normal, nullptr);
    EXPECT_EQ(field.lineHeight, 15);
    EXPECT_EQ(field.LinesForHeight(500), 1);
}

}  // namespace
