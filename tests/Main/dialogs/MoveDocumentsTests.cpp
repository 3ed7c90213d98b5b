// The move target chooser on a logged-in window with the built "Tree"
// module: the window's folders from "GetTreeData" in the dialog's tree, OK
// only once a folder was clicked, only the dialog's own tree choosing, the
// folder texts, the anchors, and no tree data or no "Tree" module at all.
#include "Main/dialogs/MoveDocuments.h"
#include "tests/support/ShotReport.h"
#include "tests/Main/dialogs/ChooserTestSupport.h"
#include "tests/Main/dialogs/LangTexts.h"
#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

using namespace FrameTest;
using namespace ChooserTest;

namespace {

const QString kKind = QStringLiteral("IDD_MAIN_MOVEDOCUMENT");

// What the dialog sent to views (sub-handles; modules have none).
std::vector<DataStruct> g_toViews;

int SpySend(BusHandle handle, const DataStruct* in, void* out)
{
    if (in && BusLow(handle) != 0) g_toViews.push_back(*in);
    return Bus::Send(handle, in, out);
}

EmbeddedViewBus SpyBus()
{
    EmbeddedViewBus b = EmbeddedThisModule();
    b.send = &SpySend;
    return b;
}

// The bus of a program without the module "Tree".
EmbeddedViewBus NoTreeBus()
{
    EmbeddedViewBus b = EmbeddedThisModule();
    b.find = [](const QString& name) -> BusHandle { return name == u"Tree" ? 0 : Bus::Find(name); };
    return b;
}

bool SameWords(const DocumentKey& a, const DocumentKey& b)
{
    return a.id == b.id && a.source == b.source && a.extra == b.extra && a.id2 == b.id2 && a.source2 == b.source2 &&
           a.extra2 == b.extra2;
}

class MoveDocumentsTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AddFolders(server);
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString() << " " << errorBoxes.join(u',').toStdString();
        request.items = &items;
        DataStruct ask = MakeCommand(u"GetTreeData");
        ask.payload = &request;
        ASSERT_EQ(HostBus::BusSend(frame->OwnHandle(), &ask, &ask), 1);
        ASSERT_EQ(ask.value, 1);
        ASSERT_TRUE(std::any_of(items.begin(), items.end(), [](const TreeItem& i) { return i.key.id == 42; }));
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        g_toViews.clear();
        frame.reset();
        FrameOnBus::TearDown();
    }
    void HandOver(CMoveDocuments& d)
    {
        d.treeData = &items;
        d.imageList = request.images;
        d.expandedItems = request.expanded;
    }
    // Runs the dialog; act works on it while it is shown and names the
    // button to press.
    int Run(CMoveDocuments& d, const std::function<int(CMoveDocuments&)>& act)
    {
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (r.kind != kKind) return int(IDOK);
            d.show();
            QTest::qWait(20);  // the posted focus
            return ModalSeam::PressButton(r.dialog, act(d));
        });
        return d.DoModal();
    }
    static bool OkEnabled(CMoveDocuments& d) { return d.GetDlgItem(IDOK) && d.GetDlgItem(IDOK)->isEnabled(); }

    std::unique_ptr<CChildFrame> frame;
    TreeItemList items;
    TreeDataRequest request;
};

}  // namespace

TEST_F(MoveDocumentsTest, TheTreeHoldsTheWindowsFoldersAndOkWaitsForAFolderClicked)
{
    CMoveDocuments d(frame.get());
    HandOver(d);
    EXPECT_EQ(Run(d,
                  [&](CMoveDocuments& dlg) {
                      QStringList expected;
                      for (const TreeItem& i : items) expected << i.name;
                      QStringList shown = Names(TreeWidgetOf(dlg.TreeView().View()));
                      std::sort(expected.begin(), expected.end());
                      std::sort(shown.begin(), shown.end());
                      EXPECT_EQ(shown, expected);
                      EXPECT_EQ(dlg.TreeView().Frame()->geometry(), CMoveDocuments::kTreeRect);

                      // Nothing chosen: OK cannot be pressed.
                      EXPECT_FALSE(OkEnabled(dlg));
                      EXPECT_EQ(ModalSeam::PressButton(&dlg, IDOK), -1);
                      EXPECT_TRUE(dlg.target.IsEmpty());

                      // Another sender's "SelectItem" chooses nothing.
                      EXPECT_EQ(SelectFromElsewhere(dlg.TreeView().OwnerHandle(), frame->OwnHandle(), Key(3)), 0);
                      EXPECT_TRUE(dlg.target.IsEmpty());
                      EXPECT_FALSE(OkEnabled(dlg));

                      EXPECT_TRUE(ClickFolder(dlg.TreeView().View(), QStringLiteral("Reports")));
                      EXPECT_TRUE(OkEnabled(dlg));
                      return int(IDOK);
                  }),
              IDOK);
    EXPECT_TRUE(SameWords(d.target, Key(42)));
}

// By keys alone: the tree holds the first focus, the arrows choose a folder,
// and Enter presses OK.
TEST_F(MoveDocumentsTest, TheKeysChooseAFolderAndEnterMovesThere)
{
    CMoveDocuments d(frame.get());
    HandOver(d);
    int ended = -1;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        if (r.kind != kKind) return int(IDOK);
        d.show();
        QApplication::setActiveWindow(&d);
        QTreeWidget* view = TreeWidgetOf(d.TreeView().View());
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == view; })) return -2;
        QObject::connect(&d, &QDialog::finished, &d, [&ended](int code) { ended = code; });
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down}) QTest::keyClick(view, key);
        if (!OkEnabled(d)) return -3;
        QTest::keyClick(view, Qt::Key_Return);
        return ended;
    });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_FALSE(d.target.IsEmpty());
}

TEST_F(MoveDocumentsTest, MovingAFolderShowsTheFolderTexts)
{
    // clang-format off
    struct Case { int folderMove; const char* caption; const char* group; };
    const Case cases[] = {
        {0, "document_move_dialog", "document_move_select_target"},
        {1, "folder_move_dialog",   "folder_move_select_target"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderMove);
        CMoveDocuments d(frame.get());
        HandOver(d);
        d.folderMove = c.folderMove;
        Run(d, [&](CMoveDocuments& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QLatin1String(c.caption));
            EXPECT_EQ(XWin::Text(dlg.GetDlgItem(CMoveDocuments::kGroupId)), QLatin1String(c.group));
            return int(IDCANCEL);
        });
        EXPECT_TRUE(d.target.IsEmpty());
    }
}

TEST_F(MoveDocumentsTest, ResizingStretchesTreeAndGroupAndKeepsTheButtonsBottomRight)
{
    CMoveDocuments d(frame.get());
    HandOver(d);
    Run(d, [&](CMoveDocuments& dlg) {
        QWidget* treeView = dlg.TreeView().Frame();
        QWidget* group = dlg.GetDlgItem(CMoveDocuments::kGroupId);
        QWidget* ok = dlg.GetDlgItem(IDOK);
        QWidget* cancel = dlg.GetDlgItem(IDCANCEL);
        const QRect treeBefore = treeView->geometry(), groupBefore = group->geometry();
        const QSize before = dlg.size();
        const auto fromCorner = [&](QWidget* w) { return QPoint(dlg.width(), dlg.height()) - w->geometry().topLeft(); };
        const QPoint okCorner = fromCorner(ok), cancelCorner = fromCorner(cancel);
        const QSize okSize = ok->size();

        dlg.resize(before + QSize(120, 80));
        EXPECT_EQ(treeView->geometry(), treeBefore.adjusted(0, 0, 120, 80));
        EXPECT_EQ(group->geometry(), groupBefore.adjusted(0, 0, 120, 80));
        EXPECT_EQ(fromCorner(ok), okCorner);
        EXPECT_EQ(fromCorner(cancel), cancelCorner);
        EXPECT_EQ(ok->size(), okSize);
        // The tree stays inside its group.
        EXPECT_TRUE(group->geometry().contains(treeView->geometry()));
        return int(IDCANCEL);
    });
}

TEST_F(MoveDocumentsTest, TheTreeIsStyledAndGetsItemsOnlyWhenTheCallerHandsThemOver)
{
    // clang-format off
    struct Case { const char* name; bool data; QStringList commands; };
    const Case cases[] = {
        {"no tree data", false,
         {"SetParentHObject", "SetStyle", "SetStyleExt", "SetImageList", "PasteControls"}},
        {"tree data", true,
         {"SetParentHObject", "SetStyle", "SetStyleExt", "SetImageList", "PasteControls", "SetTreeData",
          "PasteControls", "SetExpandedItems"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_toViews.clear();
        CMoveDocuments d(frame.get(), SpyBus());
        if (c.data)
            HandOver(d);
        else
            d.imageList = request.images;
        Run(d, [&](CMoveDocuments& dlg) {
            EXPECT_TRUE(dlg.TreeView().IsCreated());
            EXPECT_EQ(Names(TreeWidgetOf(dlg.TreeView().View())).size(), c.data ? qsizetype(items.size()) : 0);
            EXPECT_FALSE(OkEnabled(dlg));
            return int(IDCANCEL);
        });
        QStringList commands;
        for (const DataStruct& sent : g_toViews) {
            commands << sent.Command();
            if (sent.Is(u"SetStyle") || sent.Is(u"SetStyleExt")) {
                EXPECT_EQ(sent.value2, 7);
            }
            if (sent.Is(u"SetImageList")) {
                EXPECT_EQ(sent.payload, request.images);
            }
        }
        EXPECT_EQ(commands, c.commands);
    }
}

TEST_F(MoveDocumentsTest, WithoutTheTreeModuleALineSaysSoAndOkStaysDisabled)
{
    CMoveDocuments d(frame.get(), NoTreeBus());
    HandOver(d);
    Run(d, [&](CMoveDocuments& dlg) {
        EXPECT_FALSE(dlg.TreeView().IsCreated());
        QWidget* line = dlg.GetDlgItem(CMoveDocuments::kNoTreeId);
        if (!line) return int(IDCANCEL);
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(XWin::Text(line), QStringLiteral("tree_module_missing"));
        EXPECT_TRUE(CMoveDocuments::kTreeRect.contains(line->geometry().topLeft()));
        EXPECT_FALSE(OkEnabled(dlg));
        EXPECT_EQ(ModalSeam::PressButton(&dlg, IDOK), -1);
        return int(IDCANCEL);
    });
    EXPECT_TRUE(d.target.IsEmpty());
}

TEST_F(MoveDocumentsTest, Screenshot)
{
    const QString file = qEnvironmentVariable("QUOR_MOVE_SHOT_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "QUOR_MOVE_SHOT_FILE not set";
    const QMap<QString, QString> texts = MainLangTexts("ru");
    for (auto it = texts.begin(); it != texts.end(); ++it) system->translations[it.key()] = it.value();
    CMoveDocuments d(frame.get());
    HandOver(d);
    Run(d, [&](CMoveDocuments& dlg) {
        EXPECT_TRUE(ClickFolder(dlg.TreeView().View(), QStringLiteral("Reports")));
        QTest::qWait(300);
        EXPECT_TRUE(dlg.grab().save(file));
        EXPECT_TRUE(ShotReport::WriteBeside(file, &dlg));
        return int(IDCANCEL);
    });
}
