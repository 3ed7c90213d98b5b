// The document chooser on a logged-in window with the built "Tree" and
// "Grid" modules and the fake server's documents: opening on a named
// document, choosing in the tree and in the list, who may choose, OK and
// Cancel, the cut below static 1105, the anchors, the window's filter, a
// program without "Tree", and a picture for reviewers (QUOR_SHOT_FILE).
#include "Main/dialogs/SelectDocument.h"
#include "tests/support/ShotReport.h"
#include "Main/lists/GridContainer.h"
#include "tests/Main/dialogs/ChooserTestSupport.h"
#include "tests/Main/dialogs/LangTexts.h"
#include <QAbstractScrollArea>
#include <algorithm>

using namespace FrameTest;
using namespace ChooserTest;

namespace {

const QString kKind = QStringLiteral("IDD_MAIN_SELECT_DOCUMENT");

EmbeddedViewBus NoTreeBus()
{
    EmbeddedViewBus b = EmbeddedThisModule();
    b.find = [](const QString& name) -> BusHandle { return name == u"Tree" ? 0 : Bus::Find(name); };
    return b;
}

std::vector<int> Ids(const DocumentKeyList& keys)
{
    std::vector<int> ids;
    for (const DocumentKey& k : keys) ids.push_back(k.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

class SelectDocumentTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AddFolders(server);
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        frame.reset();
        FrameOnBus::TearDown();
    }
    std::unique_ptr<CSelectDocument> Make(EmbeddedViewBus bus = EmbeddedThisModule())
    {
        auto d = std::make_unique<CSelectDocument>(frame.get(), bus);
        d->sessionHandle = frame->Session().Handle();
        return d;
    }
    // Runs the dialog shown; act names the button to press.
    int Run(CSelectDocument& d, const std::function<int(CSelectDocument&)>& act)
    {
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (r.kind != kKind) return int(IDOK);
            d.show();
            QTest::qWait(20);
            return ModalSeam::PressButton(r.dialog, act(d));
        });
        return d.DoModal();
    }
    static CGridContainer* List(CSelectDocument& d) { return qobject_cast<CGridContainer*>(d.Grid()); }
    // The list shows folder's documents once they came from the server.
    static bool Shows(CSelectDocument& d, int folder)
    {
        return WaitFor([&] {
            CGridContainer* l = List(d);
            return l && l->FolderKey().id == folder && !l->Loading() && l->RunningWorkers() == 0;
        });
    }
    static std::vector<int> RowIds(CSelectDocument& d)
    {
        std::vector<int> ids;
        for (const GridRow& r : List(d)->LastRows()) ids.push_back(r.empty() ? 0 : r[0].key.id);
        return ids;
    }
    static QString CurrentFolderName(CSelectDocument& d)
    {
        QTreeWidget* t = TreeWidgetOf(d.TreeView().View());
        return t && t->currentItem() ? t->currentItem()->text(0) : QString();
    }
    std::unique_ptr<CChildFrame> frame;
};

}  // namespace

TEST_F(SelectDocumentTest, OpensOnTheNamedDocumentInItsFolder)
{
    auto d = Make();
    d->SelectDocument(Key(12), Key(7));
    EXPECT_EQ(Run(*d,
                  [&](CSelectDocument& dlg) {
                      EXPECT_EQ(CurrentFolderName(dlg), QStringLiteral("Press"));
                      EXPECT_TRUE(Shows(dlg, 7));
                      EXPECT_EQ(RowIds(dlg), std::vector<int>({12, 13, 14}));
                      EXPECT_EQ(List(dlg)->GetCurrentDocument().id, 12);
                      EXPECT_EQ(dlg.current.id, 12);
                      EXPECT_EQ(dlg.folder.id, 7);
                      return int(IDOK);
                  }),
              IDOK);
    EXPECT_EQ(d->current.id, 12);
    EXPECT_EQ(d->folder.id, 7);
}

TEST_F(SelectDocumentTest, ARowSetsOnlyTheCurrentKeyAndAFolderChangesTheListToo)
{
    auto d = Make();
    d->SelectDocument(Key(12), Key(7));
    Run(*d, [&](CSelectDocument& dlg) {
        EXPECT_TRUE(Shows(dlg, 7));
        // The user moves to the next row with the keyboard.
        auto* gridView = dlg.Grid()->findChild<QAbstractScrollArea*>();
        EXPECT_TRUE(gridView);
        if (gridView) {
            gridView->setFocus();
            QTest::keyClick(gridView, Qt::Key_Down);
        }
        EXPECT_EQ(dlg.current.id, 13);
        EXPECT_EQ(dlg.folder.id, 7);
        EXPECT_EQ(CurrentFolderName(dlg), QStringLiteral("Press"));
        EXPECT_EQ(List(dlg)->FolderKey().id, 7);

        // A folder clicked last is the current key, and the list shows it.
        EXPECT_TRUE(ClickFolder(dlg.TreeView().View(), QStringLiteral("News")));
        EXPECT_EQ(dlg.current.id, 2);
        EXPECT_EQ(dlg.folder.id, 2);
        EXPECT_TRUE(Shows(dlg, 2));
        EXPECT_EQ(RowIds(dlg).size(), 30u);
        return int(IDOK);
    });
    EXPECT_EQ(d->current.id, 2);
}

TEST_F(SelectDocumentTest, OnlyTheDialogsOwnTreeAndListChoose)
{
    auto d = Make();
    d->SelectDocument(Key(12), Key(7));
    Run(*d, [&](CSelectDocument& dlg) {
        EXPECT_TRUE(Shows(dlg, 7));
        // To the list's owner handle and to the tree's, from the window and from no one.
        for (BusHandle to : {dlg.OwnHandle(), dlg.TreeView().OwnerHandle()}) {
            for (BusHandle from : {frame->OwnHandle(), BusHandle(0)}) {
                SCOPED_TRACE(testing::Message() << to << " from " << from);
                EXPECT_EQ(SelectFromElsewhere(to, from, Key(2)), 0);
                EXPECT_EQ(dlg.current.id, 12);
                EXPECT_EQ(dlg.folder.id, 7);
                EXPECT_EQ(List(dlg)->FolderKey().id, 7);
            }
        }
        return int(IDCANCEL);
    });
}

TEST_F(SelectDocumentTest, OkGivesTheSelectedRowsAndCancelGivesNothing)
{
    // clang-format off
    struct Case { int button; int current; std::vector<int> selected; };
    const Case cases[] = {
        {IDOK,     12, {12, 13, 14}},
        {IDCANCEL, 0,  {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto d = Make();
        d->SelectDocument(Key(12), Key(7));
        EXPECT_EQ(Run(*d,
                      [&](CSelectDocument& dlg) {
                          EXPECT_TRUE(Shows(dlg, 7));
                          dlg.Grid()->SelectAll();
                          return c.button;
                      }),
                  c.button);
        EXPECT_EQ(d->current.id, c.current);
        EXPECT_EQ(Ids(d->selected), c.selected);
    }
}

TEST_F(SelectDocumentTest, TheWindowEndsAboveTheSpareControlsWhichNeverShow)
{
    auto d = Make();
    Run(*d, [&](CSelectDocument& dlg) {
        QWidget* cut = dlg.GetDlgItem(CSelectDocument::kCutId);
        if (!cut) return int(IDCANCEL);
        EXPECT_LE(dlg.height(), cut->y());
        for (int id : {int(CSelectDocument::kCutId), int(CSelectDocument::kSpareListId), int(CSelectDocument::kAddId),
                       int(CSelectDocument::kDeleteId)}) {
            SCOPED_TRACE(id);
            EXPECT_TRUE(dlg.GetDlgItem(id) && !dlg.GetDlgItem(id)->isVisible());
        }
        for (int id : {IDOK, IDCANCEL}) {
            QWidget* b = dlg.GetDlgItem(id);
            EXPECT_TRUE(b->isVisible());
            EXPECT_EQ(b->geometry().bottom() + 1, cut->y() - 7);
        }
        return int(IDCANCEL);
    });
}

TEST_F(SelectDocumentTest, ResizingStretchesTheListBothWaysAndTheTreeInHeight)
{
    auto d = Make();
    d->SelectDocument(Key(12), Key(7));
    Run(*d, [&](CSelectDocument& dlg) {
        QWidget* treeView = dlg.TreeView().Frame();
        QWidget* list = dlg.GridHost();
        QWidget* ok = dlg.GetDlgItem(IDOK);
        EXPECT_EQ(treeView->geometry(), dlg.GetDlgItem(CSelectDocument::kTreePlaceId)->geometry());
        EXPECT_EQ(list->geometry(), dlg.GetDlgItem(CSelectDocument::kListPlaceId)->geometry());
        const QRect treeBefore = treeView->geometry(), listBefore = list->geometry(), okBefore = ok->geometry();
        dlg.resize(dlg.size() + QSize(150, 90));
        EXPECT_EQ(list->geometry(), listBefore.adjusted(0, 0, 150, 90));
        EXPECT_EQ(treeView->geometry(), treeBefore.adjusted(0, 0, 0, 90));
        EXPECT_EQ(ok->geometry(), okBefore.translated(150, 90));
        EXPECT_EQ(List(dlg)->size(), list->size());
        return int(IDCANCEL);
    });
}

TEST_F(SelectDocumentTest, TheWindowFillsTheTreeThroughTheFilter)
{
    const std::vector<FolderNode>& folders = frame->Tree().Feed().Folders();
    const auto press = std::find_if(folders.begin(), folders.end(), [](const FolderNode& n) { return n.key.id == 7; });
    ASSERT_NE(press, folders.end());
    ASSERT_FALSE(press->path.isEmpty());
    QStringList all;
    for (const FolderNode& n : folders) all << n.name;
    std::sort(all.begin(), all.end());
    // clang-format off
    struct Case { QString filter; QStringList names; };
    const Case cases[] = {
        {QString(),                       all},
        {press->path + QStringLiteral(".$"), {QStringLiteral("Press")}},
        {QStringLiteral("no.such.path.*"), {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        auto d = Make();
        d->treeFilter = c.filter;
        Run(*d, [&](CSelectDocument& dlg) {
            QStringList shown = Names(TreeWidgetOf(dlg.TreeView().View()));
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, c.names);
            EXPECT_FALSE(dlg.GetDlgItem(CSelectDocument::kNoTreeId)->isVisible());
            return int(IDCANCEL);
        });
    }
}

TEST_F(SelectDocumentTest, WithoutTheTreeModuleALineSaysSoAndTheListShowsTheFolder)
{
    auto d = Make(NoTreeBus());
    d->SelectDocument(Key(12), Key(7));
    EXPECT_EQ(Run(*d,
                  [&](CSelectDocument& dlg) {
                      EXPECT_FALSE(dlg.TreeView().IsCreated());
                      QWidget* line = dlg.GetDlgItem(CSelectDocument::kNoTreeId);
                      EXPECT_TRUE(line && line->isVisible());
                      EXPECT_TRUE(Shows(dlg, 7));
                      EXPECT_EQ(List(dlg)->GetCurrentDocument().id, 12);
                      return int(IDOK);
                  }),
              IDOK);
    EXPECT_EQ(d->current.id, 12);
}

TEST_F(SelectDocumentTest, Screenshot)
{
    const QString file = qEnvironmentVariable("QUOR_SHOT_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "QUOR_SHOT_FILE not set";
    const QMap<QString, QString> texts = MainLangTexts("ru");
    for (auto it = texts.begin(); it != texts.end(); ++it) system->translations[it.key()] = it.value();
    auto d = Make();
    d->SelectDocument(Key(205), Key(2));
    Run(*d, [&](CSelectDocument& dlg) {
        dlg.move(20, 20);
        EXPECT_TRUE(Shows(dlg, 2));
        QTest::qWait(400);
        EXPECT_TRUE(dlg.grab().save(file));
        EXPECT_TRUE(ShotReport::WriteBeside(file, &dlg));
        return int(IDCANCEL);
    });
}
