// The grid view as its owner drives it over the bus: the dispatch table,
// columns and rows, the current document, search, stretching, the row-count
// message, notifications of clicks and focus, the keyboard row move, copying
// rows and the display hooks.
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "xcontrols/ClipboardData.h"
#include "Grid/GridApp.h"
#include "QUOR/HostBus.h"
#include "tests/Grid/ViewFixture.h"
#include <QFontInfo>
#include <QFontMetrics>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>

namespace {

std::vector<GridRow> FiveRows()
{
    std::vector<GridRow> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back(MakeRow({QStringLiteral("doc %1").arg(i), QStringLiteral("x%1").arg(i)}, i * 10));
    return rows;
}

// ---------------------------------------------------------------- dispatch

TEST_F(ViewTest, DispatchTable)
{
    const DocumentKey empty;
    struct Case {
        const char* name;
        bool toModule;  // else to the view
        const char16_t* command;
        int result;
        // clang-format off
    } cases[] = {
        {"document lists send it, but no view answers it", false, u"SetImageListMapTypes", 0},
        {"a view command needs a view handle", true, u"InitGrid", 0},
        {"a view command needs a view handle", true, u"GetCurrentDocument", 0},
        {"unknown", false, u"NoSuchCommand", 0},
        {"names compare case-sensitively", false, u"invalidate", 0},
        {"Exit is accepted and changes nothing", true, u"Exit", 0},
        {"module commands answer on a view handle too", false, u"GetRuntimeClassView", 1},
        {"view command", false, u"Invalidate", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        DataStruct out = MakeCommand(u"untouched");
        out.value = 77;
        EXPECT_EQ(SendTo(c.toModule ? gridModule : view->Handle(), c.command, {}, &out), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(out.value, 77) << c.name;
        }
    }
    EXPECT_EQ(view->ColumnDefs().size(), 0u);  // the InitGrid to the module did nothing

    DataStruct out = MakeCommand(u"GetCurrentDocument");
    out.key.id = 5;
    out.key.source = 3;
    EXPECT_EQ(Send(u"GetCurrentDocument", {}, &out), 1);
    EXPECT_TRUE(out.key.IsEmpty());
    EXPECT_EQ(out.key.source, empty.source);
    EXPECT_EQ(out.Command(), "GetCurrentDocument");  // the whole record comes back
}

TEST_F(ViewTest, RuntimeClassAndHandleLookup)
{
    EXPECT_EQ(SendTo(gridModule, u"GetRuntimeClassView"), 1);  // no reply record: nothing written
    ChildFrameInfo info;
    info.instance = &info;
    const DataStruct ask = MakeCommand(u"GetRuntimeClassView");
    EXPECT_EQ(HostBus::BusSend(gridModule, &ask, &info), 1);
    EXPECT_EQ(info.instance, nullptr);
    EXPECT_EQ(info.menuName, nullptr);
    ASSERT_NE(info.create, nullptr);

    QWidget* second = info.create(parent);
    ASSERT_NE(second, nullptr);
    DataStruct reply;
    EXPECT_EQ(SendTo(
                  gridModule, u"GetHObjectByCWnd", [&](DataStruct& d) { d.payload = second; }, &reply),
              1);
    const BusHandle handle = reply.handle;
    EXPECT_NE(handle, 0u);
    EXPECT_NE(handle, view->Handle());
    EXPECT_EQ(BusModuleOf(handle), gridModule);

    ListenCom* app = BusModuleListener();
    const size_t views = app->registry.Size();
    QWidget stranger;
    EXPECT_EQ(SendTo(
                  gridModule, u"GetHObjectByCWnd", [&](DataStruct& d) { d.payload = &stranger; }, &reply),
              1);
    EXPECT_EQ(reply.handle, 0u);
    EXPECT_EQ(app->registry.Size(), views);
    EXPECT_EQ(app->registry.Size(), views);

    delete second;
    EXPECT_EQ(app->registry.Size(), views - 1);
    EXPECT_EQ(SendTo(handle, u"Invalidate"), 0);
    EXPECT_EQ(Send(u"Invalidate"), 1);
}

TEST_F(ViewTest, PayloadCommandsCopyWhatTheyKeep)
{
    Init({MakeColumn(60, "A"), MakeColumn(60, "B", kColumnChoice)});
    SetData(FiveRows());
    {
        ComboControlMap choices;
        choices[1] = {GridCell()};
        GridImageList images;
        ColumnImageListMap lists;
        lists[0] = ColumnImageList{&images, 16, 16};
        Send(u"SetComboControls", [&](DataStruct& d) { d.payload = &choices; });
        Send(u"SetImageList", [&](DataStruct& d) { d.payload = &lists; });
    }  // the sender's maps are gone; the view's copies stay
    EXPECT_EQ(view->comboChoices.size(), 1u);
    EXPECT_EQ(view->imageLists.size(), 1u);
    // Its own map handed back, or none at all, changes nothing.
    Send(u"SetComboControls", [&](DataStruct& d) { d.payload = &view->comboChoices; });
    Send(u"SetComboControls");
    EXPECT_EQ(view->comboChoices.size(), 1u);

    view->SelectAllRows(5);
    std::vector<int> selected = {99};
    std::vector<DocumentKey> keys(3);
    Send(u"GetSelectedRows", [&](DataStruct& d) { d.payload = &selected; });
    Send(u"GetSelectedDocuments", [&](DataStruct& d) { d.payload = &keys; });
    EXPECT_EQ(selected, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[4].id, 50);
}

TEST_F(ViewTest, FlagsFromTheBus)
{
    Init({MakeColumn(60, "A")});
    SetData(FiveRows());
    Send(u"SelectRow", [](DataStruct& d) { d.value = 1; });
    EXPECT_TRUE(view->Style() & GridStyle::kRowSelect);
    Send(u"SelectRow", [](DataStruct& d) { d.value = 0; });
    EXPECT_FALSE(view->Style() & GridStyle::kRowSelect);
    Send(u"ImmediateSave", [](DataStruct& d) { d.value = 1; });
    EXPECT_EQ(view->immediateSave, 1);
    Send(u"StretchMode", [](DataStruct& d) { d.value = 0; });
    EXPECT_EQ(view->stretchMode, 0);
    Send(u"SetLoading", [](DataStruct& d) { d.value = 1; });
    EXPECT_EQ(view->loading, 1);
    SetData(FiveRows());  // data ends the loading state
    EXPECT_EQ(view->loading, 0);

    view->SetCurrentCell(0, 2, false);
    Send(u"SetReadOnly", [](DataStruct& d) { d.value = 1; });
    EXPECT_EQ(view->readOnly, 1);
    EXPECT_EQ(view->currentColumn, 0);
    EXPECT_EQ(view->currentRow, 2);
    Send(u"SetFrozenCols", [](DataStruct& d) { d.value = 1; });
    EXPECT_EQ(view->fixedColumns, 1);
    EXPECT_EQ(view->currentColumn, 1);  // the current cell stays on its data column
}

// ---------------------------------------------------------------- columns and rows

TEST_F(ViewTest, ColumnKindsGiveEditorsFramesAndFormats)
{
    ColumnDef right = MakeColumn(50, "text right");
    right.alignment = kAlignRight;
    ColumnDef centreCheck = MakeColumn(50, "check", kColumnCheckBox);
    centreCheck.alignment = kAlignCentre;
    ColumnDef oneSize = MakeColumn(50, "one image size");
    oneSize.imageWidth = 16;
    ColumnDef images = MakeColumn(50, "images");
    images.imageWidth = 16;
    images.imageHeight = 12;
    Init({right, MakeColumn(50, "button", kColumnPushButton), MakeColumn(50, "choice", kColumnChoice), centreCheck,
          MakeColumn(50, "picture", kColumnPicture), MakeColumn(50, "odd", 17), oneSize, images});
    const auto& c = view->Columns();
    ASSERT_EQ(c.size(), 8u);
    struct Expect {
        int editorKind;
        std::uint32_t style;
        int frameType, frameState, textFormat, imageKind;
        // clang-format off
    } expected[] = {
        {GridEditor::kEdit, 0x40000082, 0, 0, 0x806, 0},
        {GridEditor::kButton, 0x40000000, 0, 0, 0x804, 0},
        {GridEditor::kList, 0x40200003, 3, 5, 0x804, 0},
        {GridEditor::kButton, 0x40000003, 4, 0, 0x805, 0},  // still an automatic check box
        {GridEditor::kPicture, 0x40000000, 0, 0, 0x804, 0},
        {GridEditor::kEdit, 0x40000080, 0, 0, 0x804, 0},
        {GridEditor::kEdit, 0x40000080, 0, 0, 0x804, 0},
        {GridEditor::kEdit, 0x40000080, 0, 0, 0x804, GridImage::kImageList},
    };
    // clang-format on
    for (size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c[i].editorKind, expected[i].editorKind) << i;
        EXPECT_EQ(c[i].editorStyle, expected[i].style) << i;
        EXPECT_EQ(c[i].frameType, expected[i].frameType) << i;
        EXPECT_EQ(c[i].frameState, expected[i].frameState) << i;
        EXPECT_EQ(c[i].cellTextFormat, expected[i].textFormat) << i;
        EXPECT_EQ(c[i].headerTextFormat, 0x8025) << i;
        EXPECT_EQ(c[i].imageKind, expected[i].imageKind) << i;
        EXPECT_EQ(c[i].controlId, 1900 + int(i)) << i;
    }
    EXPECT_EQ(c[7].imageWidth, 16);
    EXPECT_EQ(c[7].imageHeight, 12);
    EXPECT_EQ(view->rowHeight, 64);  // a picture column
}

TEST_F(ViewTest, AnEmptyColumnListGivesOneBlankColumnFillingTheView)
{
    Init({MakeColumn(80, "A"), MakeColumn(90, "B")}, 0, 7);
    Init({}, 1, 5);
    ASSERT_EQ(view->GetColumnCount(), 1);
    EXPECT_EQ(view->Columns()[0].caption, QString());
    EXPECT_EQ(view->Columns()[0].cellTextFormat, GridText::kCellCentre);
    EXPECT_EQ(view->Columns()[0].editorKind, GridEditor::kNone);
    EXPECT_EQ(view->fixedColumns, 0);
    EXPECT_EQ(view->GetRowCount(), 0);
    EXPECT_EQ(view->GetColumnWidth(0, 0), view->pageX);
    EXPECT_TRUE(view->Stretched());
}

TEST_F(ViewTest, TheRowCountMessageFollowsAnnouncedAndDeliveredRows)
{
    Init({MakeColumn(80, "A")}, 0, 100);
    EXPECT_EQ(view->GetRowCount(), 100);
    SetData({MakeRow({"a"}, 1), MakeRow({"b"}, 2), MakeRow({"c"}, 3)});
    SetData({MakeRow({"a"}, 1), MakeRow({"b"}, 2), MakeRow({"c"}, 3)});  // unchanged: no message
    Pump();
    std::vector<qintptr> counts;
    for (size_t i = 0; i < parent->messages.size(); ++i)
        if (parent->messages[i] == GridMessage::kRowCountChanged) {
            counts.push_back(parent->params[i].second);
            EXPECT_EQ(parent->params[i].first, quintptr(static_cast<QWidget*>(view)));
        }
    EXPECT_EQ(counts, (std::vector<qintptr>{100, 3}));
    // Announced rows without data show empty, plain cells.
    Init({MakeColumn(80, "A")}, 0, 10);
    CellValue v;
    view->GetCellValue(v, 0, 7);
    EXPECT_EQ(v.text, QString());
    EXPECT_EQ(v.value, kNoCellValue);
    EXPECT_FALSE(view->cellFormat.background.isValid());
}

TEST_F(ViewTest, ShortRowsAndOutOfRangeCellsNeverReachOutside)
{
    Init({MakeColumn(60, "A"), MakeColumn(60, "B"), MakeColumn(60, "C")});
    std::vector<GridRow> rows = {MakeRow({"a0", "b0", "c0"}, 1), MakeRow({"a1"}, 2), GridRow(),
                                 MakeRow({"a3", "b3"}, 4)};
    rows[1][0].row = 77;  // the sender's numbers are overwritten
    SetData(rows);
    EXPECT_EQ(CellOf(0, 1).row, 1);
    EXPECT_EQ(CellOf(1, 3).column, 1);
    EXPECT_EQ(view->Rows()[1].size(), 1u);

    CellValue v;
    view->GetCellValue(v, 2, 1);
    EXPECT_EQ(v.value, kNoCellValue);
    view->RenderImage();  // paints every row, short ones included

    GridCell c;
    c.text = "new";
    for (auto [row, column] : std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {9, 0}, {-1, 0}, {0, -1}, {0, 3}}) {
        c.row = row;
        c.column = column;
        Send(u"SetGridElement", [&](DataStruct& d) { d.payload = &c; });
    }
    Send(u"SetGridElement");
    EXPECT_EQ(CellOf(0, 1).text, "a1");
    EXPECT_EQ(CellOf(2, 0).text, "c0");

    c.row = 3;
    c.column = 1;
    c.sortValue = kImageIndexOnly;
    c.imageIndex = 4;
    Send(u"SetGridElement", [&](DataStruct& d) { d.payload = &c; });
    EXPECT_EQ(CellOf(1, 3).text, "b3");
    EXPECT_EQ(CellOf(1, 3).imageIndex, 4);
    c.sortValue = 9;
    Send(u"SetGridElement", [&](DataStruct& d) { d.payload = &c; });
    EXPECT_EQ(CellOf(1, 3).text, "new");
    EXPECT_EQ(CellOf(1, 3).sortValue, 9);

    // A row without cells has no document.
    view->SetCurrentCell(0, 3, false);
    EXPECT_TRUE(view->GetCurrentDocument().IsEmpty());
    view->SelectAllRows(4);
    EXPECT_EQ(view->GetSelectedDocuments().size(), 3u);
}

TEST_F(ViewTest, DisplayHooksGiveTextColoursFontsImagesAndPictures)
{
    ColumnDef images = MakeColumn(60, "A");
    images.imageWidth = images.imageHeight = 16;
    Init({images, MakeColumn(60, "B", kColumnPicture)});
    std::vector<GridRow> rows = {MakeRow({"a", "p"}, 1, {3})};
    rows[0][0].background = 0x0000FF;
    rows[0][0].textColor = kSystemColour;
    rows[0][0].fontStyle = kFontBoldItalic;
    rows[0][0].imageIndex = 2;
    SetData(rows);

    CellValue v;
    view->GetCellValue(v, 0, 0);
    EXPECT_EQ(v.text, "a");
    EXPECT_EQ(v.value, 3);
    EXPECT_EQ(view->cellFormat.background, QColor(255, 0, 0));
    EXPECT_FALSE(view->cellFormat.textColor.isValid());
    ASSERT_NE(view->cellFormat.font, nullptr);
    EXPECT_TRUE(view->cellFormat.font->bold());
    EXPECT_TRUE(view->cellFormat.font->italic());

    ImageDrawParams params;
    view->GetCellImageList(0, 0, params, 0);
    EXPECT_EQ(params.list, nullptr);        // no list for the column
    EXPECT_TRUE(view->imageLists.empty());  // and a lookup adds none
    GridImageList list{QPixmap(16, 16)};
    view->imageLists[0] = ColumnImageList{&list, 16, 16};
    view->GetCellImageList(0, 0, params, 0);
    EXPECT_EQ(params.list, &list);
    EXPECT_EQ(params.index, 2);

    EXPECT_TRUE(view->GetCellPicture(1, 0).isNull());  // the owner has none
    owner.picture = QImage(40, 30, QImage::Format_RGB32);
    EXPECT_EQ(view->GetCellPicture(1, 0).size(), QSize(40, 30));
    const Note n = owner.Named("GetCellImage").back();
    EXPECT_EQ(n.value, 0xFFFFFF);
    EXPECT_EQ(n.cell.text, "p");
    EXPECT_TRUE(n.hadOut);
    EXPECT_TRUE(view->GetCellPicture(1, 5).isNull());

    Send(u"ModifyFontStyle", [](DataStruct& d) {
        d.key.id = 1;
        d.value = kFontItalic;
    });
    EXPECT_EQ(CellOf(1, 0).fontStyle, kFontItalic);
}

// An editor put over a cell shows the text in the font the cell is drawn
// with: a choice made in a list must not turn smaller than its neighbours.
TEST_F(ViewTest, CellEditorsShowTheCellsOwnFont)
{
    Init({MakeColumn(80, "text", kColumnText, 0), MakeColumn(80, "choice", kColumnChoice, 0)});
    SetData({MakeRow({"one", "Editors"}, 1), MakeRow({"two", "Reviewers"}, 2)});
    const QFont drawn = view->StyleFont(kFontNormal);
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        Click(CellCentre(column, 0));
        auto* editor = dynamic_cast<QWidget*>(view->GetCellEditor(column, 0));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(QFontInfo(editor->font()).pixelSize(), QFontInfo(drawn).pixelSize());
        EXPECT_EQ(QFontInfo(editor->font()).family(), QFontInfo(drawn).family());
    }
}

// ---------------------------------------------------------------- current document and search

TEST_F(ViewTest, SetCurrentDocument)
{
    Init({MakeColumn(60, "A")});
    DataStruct reply;
    EXPECT_EQ(Send(
                  u"SetCurrentDocument", [](DataStruct& d) { d.key.id = 30; }, &reply),
              1);
    EXPECT_EQ(reply.value, 0);  // no rows
    SetData(FiveRows());

    EXPECT_EQ(Send(
                  u"SetCurrentDocument", [](DataStruct& d) { d.key.id = 30; }, &reply),
              1);
    EXPECT_EQ(reply.value, 1);
    EXPECT_EQ(view->GetCurrentDocument().id, 30);
    EXPECT_EQ(view->GetSelectedRows(), std::vector<int>{2});
    ASSERT_EQ(owner.Count("SelectItem"), 1);
    EXPECT_EQ(owner.Named("SelectItem")[0].key.id, 30);
    EXPECT_EQ(owner.Named("SelectItem")[0].handle, view->Handle());

    // A key no row has: the first row, answer 0, reported since a key was reported before.
    EXPECT_EQ(Send(
                  u"SetCurrentDocument", [](DataStruct& d) { d.key.id = 99; }, &reply),
              1);
    EXPECT_EQ(reply.value, 0);
    EXPECT_EQ(view->GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(view->GetCurrentDocument().id, 10);
    EXPECT_EQ(owner.Named("SelectItem").back().key.id, 10);

    // Fresh data forgets the last key: the first row is taken quietly.
    SetData(FiveRows());
    owner.notes.clear();
    EXPECT_EQ(view->SetCurrentDocument(DocumentKey{99}), 0);
    EXPECT_TRUE(owner.notes.empty());
    EXPECT_EQ(view->lastKey.id, 10);
}

// The place a list keeps over a reload: what GetPlace gives and where
// SetPlace stands in new rows, by what is left of the picked documents.
TEST_F(ViewTest, APlaceIsStoodOnAgainInNewRowsByWhatIsLeftOfIt)
{
    Init({MakeColumn(60, "A"), MakeColumn(60, "B")});
    const auto rowsOf = [](std::initializer_list<int> ids) {
        std::vector<GridRow> rows;
        for (int id : ids) rows.push_back(MakeRow({QStringLiteral("doc %1").arg(id), QString()}, id));
        return rows;
    };
    const auto ids = [](const DocumentKeyList& keys) {
        std::vector<int> out;
        for (const DocumentKey& k : keys) out.push_back(k.id);
        return out;
    };
    SetData(rowsOf({10, 20, 30, 40, 50}));
    EXPECT_TRUE(view->GetPlace().IsEmpty()) << "no current row, nothing selected";
    view->SetCurrentDocument(DocumentKey{20});
    Click(CellCentre(0, 2), Qt::ControlModifier);
    const GridPlace place = view->GetPlace();
    EXPECT_EQ(place.current.id, 30);
    EXPECT_EQ(ids(place.selected), (std::vector<int>{20, 30}));
    EXPECT_EQ(ids(place.after), (std::vector<int>{40, 50}));
    EXPECT_EQ(ids(place.before), (std::vector<int>{20, 10})) << "nearest first";

    struct Case {
        const char* name;
        std::vector<GridRow> rows;
        int answer;
        int current;
        std::vector<int> selected;  // data rows
        int reported;               // the document "SelectItem" names; 0: none
    };
    // clang-format off
    const Case cases[] = {
        {"all there, in another order", rowsOf({50, 40, 30, 20, 10}), 1, 30, {2, 3}, 30},
        {"the current one gone: a selected one", rowsOf({10, 20, 40, 50}), 1, 20, {1}, 20},
        {"the picked ones gone: the nearest after", rowsOf({10, 40, 50}), 1, 40, {1}, 40},
        {"all after them gone too: the nearest before", rowsOf({10}), 1, 10, {0}, 10},
        {"nothing of it left: the first row, quietly", rowsOf({60, 70}), 0, 60, {0}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetData(c.rows);
        owner.notes.clear();
        DataStruct reply;
        EXPECT_EQ(Send(
                      u"SetPlace", [&](DataStruct& d) { d.payload = const_cast<GridPlace*>(&place); }, &reply),
                  1);
        EXPECT_EQ(reply.value, c.answer);
        EXPECT_EQ(view->GetCurrentDocument().id, c.current);
        EXPECT_EQ(view->GetSelectedRows(), c.selected);
        const std::vector<Note> told = owner.Named("SelectItem");
        EXPECT_EQ(told.empty() ? 0 : told.back().key.id, c.reported) << "the preview follows";
    }

    // No place (a first visit): as SetCurrentDocument with no key.
    SetData(rowsOf({10, 20}));
    EXPECT_EQ(view->SetPlace(GridPlace()), 0);
    EXPECT_EQ(view->GetCurrentDocument().id, 10);
    EXPECT_EQ(Send(u"SetPlace"), 1) << "a null place changes nothing";
}

// A menu opened by the keys goes under the current cell: where it shows on
// the screen, nothing when no row is current or it is scrolled out of sight.
TEST_F(ViewTest, TheCurrentCellsPlaceOnTheScreen)
{
    Init({MakeColumn(60, "A"), MakeColumn(80, "B")});
    const auto current = [this] {
        QRect r(1, 2, 3, 4);
        Send(u"GetCurrentCellRect", [&r](DataStruct& d) { d.payload = &r; });
        return r;
    };
    EXPECT_TRUE(current().isEmpty()) << "no rows";
    SetData(FiveRows());
    Send(u"SetCurrentDocument", [](DataStruct& d) { d.key.id = 30; });
    const QRect cell = current();
    ASSERT_FALSE(cell.isEmpty());
    EXPECT_TRUE(cell.contains(view->viewport()->mapToGlobal(CellCentre(0, 2)))) << "the third row's first cell";
    // Two rows high, the first row current, scrolled to the last.
    const int row = CellCentre(0, 1).y() - CellCentre(0, 0).y();
    view->resize(view->width(), view->height() - view->viewport()->height() + CellCentre(0, 0).y() + 2 * row);
    Send(u"SetCurrentDocument", [](DataStruct& d) { d.key.id = 10; });
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_FALSE(view->viewport()->rect().contains(CellCentre(0, 0)));
    EXPECT_TRUE(current().isEmpty()) << "a row out of sight";
}

TEST_F(ViewTest, SearchTextWrapsAndMatchesTheStartIgnoringCase)
{
    Init({MakeColumn(60, "A")});
    SetData({MakeRow({"Apple"}, 1), MakeRow({"banana"}, 2), MakeRow({"apricot"}, 3), MakeRow({"Cherry"}, 4)});
    QString text = "AP";
    auto search = [&](int fromNext) {
        Send(u"SearchText", [&](DataStruct& d) {
            d.payload = &text;
            d.value = fromNext;
        });
        return view->GetCurrentDocument().id;
    };
    EXPECT_EQ(search(0), 1);
    EXPECT_EQ(search(1), 3);
    EXPECT_EQ(search(1), 1);  // wrapped
    text = "cherry";
    EXPECT_EQ(search(1), 4);
    text = "apx";
    EXPECT_EQ(search(0), 4);  // no match: nothing moves
    text = "apple pie";
    EXPECT_EQ(search(0), 4);  // longer than the cell text
    EXPECT_EQ(view->GetSelectedRows(), std::vector<int>{3});
}

// ---------------------------------------------------------------- stretching and widths

TEST_F(ViewTest, StretchWidensTheWidestColumnAndWidthsReachTheOwner)
{
    Init({MakeColumn(60, "A"), MakeColumn(100, "B"), MakeColumn(100, "C")});
    EXPECT_TRUE(view->Stretched());
    EXPECT_EQ(view->GetColumnWidth(1, 0), 100 + view->pageX - 260);  // the first of the widest
    EXPECT_EQ(view->GetColumnWidth(2, 0), 100);
    EXPECT_EQ(owner.Count("UpdateColumnWidth"), 0);  // stretching reports nothing

    // The user narrows the last but one column: the last column's share grows.
    view->SetColumnWidth(1, 0, 70);
    ASSERT_EQ(owner.Count("UpdateColumnWidth"), 1);
    EXPECT_EQ(owner.Named("UpdateColumnWidth")[0].value, 1);
    EXPECT_EQ(owner.Named("UpdateColumnWidth")[0].value2, 70);
    EXPECT_EQ(view->ColumnWidths(), (std::vector<int>{60, 70, 130}));

    // Wider than the view: nothing to stretch.
    Init({MakeColumn(300, "A"), MakeColumn(300, "B")});
    EXPECT_FALSE(view->Stretched());
    EXPECT_EQ(view->GetColumnWidth(0, 0), 300);

    // With stretch mode, a resize stretches again.
    Init({MakeColumn(50, "A"), MakeColumn(60, "B")});
    view->resize(500, 300);
    EXPECT_EQ(view->GetColumnWidth(1, 0), view->pageX - 50);
}

// A dialog's columns sized for one language: "FitCaptions" widens each
// column its caption does not fit and takes that back from columns wider than
// their captions need, so the grid scrolls sideways no more than before.
TEST_F(ViewTest, FitCaptionsWidensNarrowColumnsAtTheCostOfWideOnes)
{
    const QString longCaption = QStringLiteral("Пользователь с длинным именем");
    Init({MakeColumn(40, "Id"), MakeColumn(30, longCaption), MakeColumn(300, "Properties")});
    const int need = view->HeaderWidthFor(longCaption);
    ASSERT_GT(need, 30);
    const int room = view->pageX;
    owner.notes.clear();
    Send(u"FitCaptions", [](DataStruct&) {});
    EXPECT_EQ(view->GetColumnWidth(1, 0), need);
    EXPECT_GE(view->GetColumnWidth(0, 0), view->HeaderWidthFor(QStringLiteral("Id")));
    EXPECT_GE(view->GetColumnWidth(2, 0), view->HeaderWidthFor(QStringLiteral("Properties")));
    // What the widened column took came from the wide one, as far as the
    // captions let it: wider than the view only where the captions need it.
    int sum = 0, needs = 0;
    for (int i = 0; i < 3; ++i) {
        sum += view->GetColumnWidth(i, 0);
        needs += view->HeaderWidthFor(view->ColumnDefs()[size_t(i)].caption);
    }
    EXPECT_LE(sum, std::max(room, needs));
    EXPECT_LT(view->GetColumnWidth(2, 0), 300);
    EXPECT_EQ(owner.Count("UpdateColumnWidth"), 0);

    // The header paints the whole caption: the layout's caption is not elided.
    const HeaderCellLayout layout = view->LayoutHeaderCell(1, 0, 0, 0);
    EXPECT_EQ(layout.caption, longCaption);

    // Columns that fit stay as they are.
    Init({MakeColumn(200, "A"), MakeColumn(200, "B")});
    const std::vector<int> before{view->GetColumnWidth(0, 0), view->GetColumnWidth(1, 0)};
    Send(u"FitCaptions", [](DataStruct&) {});
    EXPECT_EQ((std::vector<int>{view->GetColumnWidth(0, 0), view->GetColumnWidth(1, 0)}), before);
}

// Given the texts a column is known to hold (a dialog's fixed labels in the
// user's language), "FitCaptions" widens it until each shows whole in a
// plain cell, and takes that back from the wide column as for a caption.
TEST_F(ViewTest, FitCaptionsWithTextsWidensAColumnToItsLongestText)
{
    const QString longText = QStringLiteral("Удаление пользователя из группы");
    Init({MakeColumn(40, "Id"), MakeColumn(60, "Event"), MakeColumn(300, "Properties")});
    const std::vector<QStringList> texts{{}, {QStringLiteral("Вход"), longText}};
    Send(u"FitCaptions", [&](DataStruct& d) { d.payload = const_cast<std::vector<QStringList>*>(&texts); });
    const int width = view->GetColumnWidth(1, 0);
    EXPECT_EQ(width, view->CellWidthFor(longText));
    // A plain cell's text: the application's font at 13 pixels, from 6
    // pixels in to the pixel before the cell's right edge.
    QFont font = QApplication::font();
    font.setPixelSize(13);
    EXPECT_GE(width - 7, QFontMetrics(font).horizontalAdvance(longText));
    EXPECT_LT(view->GetColumnWidth(2, 0), 300);
}

// ---------------------------------------------------------------- mouse, focus and tooltips

TEST_F(ViewTest, RightClicks)
{
    Init({MakeColumn(60, "A"), MakeColumn(60, "B")});
    auto rows = FiveRows();
    rows[3][0].tag = 1234;
    SetData(rows);

    // Below the rows with no current row: the variant without a document.
    Mouse(QEvent::MouseButtonPress, QPoint(30, 280), Qt::RightButton);
    ASSERT_EQ(owner.Count("NotifyRClick"), 1);
    Note n = owner.Named("NotifyRClick")[0];
    EXPECT_TRUE(n.key.IsEmpty());
    EXPECT_EQ(n.value2, 1);
    EXPECT_EQ(n.context, 1);
    EXPECT_EQ(n.point, view->viewport()->mapToGlobal(QPoint(30, 280)));

    // On a row: it becomes current and selected first.
    Mouse(QEvent::MouseButtonPress, CellCentre(1, 3), Qt::RightButton);
    n = owner.Named("NotifyRClick").back();
    EXPECT_EQ(n.key.id, 40);
    EXPECT_EQ(n.context, 1234);
    EXPECT_EQ(n.value2, 0);
    EXPECT_EQ(view->GetSelectedRows(), std::vector<int>{3});

    // With several rows selected the selection stays as it is.
    view->SelectAllRows(5);
    Mouse(QEvent::MouseButtonPress, CellCentre(0, 1), Qt::RightButton);
    EXPECT_EQ(owner.Named("NotifyRClick").back().key.id, 40);
    EXPECT_EQ(view->GetSelectedRows().size(), 5u);

    Mouse(QEvent::MouseButtonPress, QPoint(30, 5), Qt::RightButton);
    ASSERT_EQ(owner.Count("NotifyRClickHeader"), 1);
    EXPECT_EQ(owner.Named("NotifyRClickHeader")[0].value, 0);
    EXPECT_EQ(owner.Count("NotifyRClick"), 3);
}

TEST_F(ViewTest, DoubleClickOnARowOnly)
{
    Init({MakeColumn(60, "A"), MakeColumn(60, "B")});
    SetData(FiveRows());
    Mouse(QEvent::MouseButtonPress, CellCentre(1, 2));
    Mouse(QEvent::MouseButtonRelease, CellCentre(1, 2));
    Mouse(QEvent::MouseButtonDblClick, CellCentre(1, 2));
    ASSERT_EQ(owner.Count("NotifyDblClick"), 1);
    const Note n = owner.Named("NotifyDblClick")[0];
    EXPECT_EQ(n.key.id, 30);
    EXPECT_EQ(n.value2, 1);
    EXPECT_EQ(n.context, 2);
    // Below the rows, right of the columns and on the header: nothing.
    Mouse(QEvent::MouseButtonDblClick, QPoint(30, 280));
    Mouse(QEvent::MouseButtonDblClick, QPoint(view->totalWidth + 5, CellCentre(0, 1).y()));
    EXPECT_EQ(owner.Count("NotifyDblClick"), 1);
}

TEST_F(ViewTest, FocusReportsTheLastKeyAndTooltipsFollowThePointer)
{
    Init({MakeColumn(60, "A"), MakeColumn(60, "B")});
    auto rows = FiveRows();
    rows[1][1].tooltip = "second row, second column";
    rows[1][0].tooltip = "second row, first column";
    SetData(rows);
    view->SetCurrentDocument(DocumentKey{20});
    owner.notes.clear();
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(view, &in);
    ASSERT_EQ(owner.Count("SelectItem"), 1);
    EXPECT_EQ(owner.Named("SelectItem")[0].value, 0);
    EXPECT_EQ(owner.Named("SelectItem")[0].key.id, 20);

    Mouse(QEvent::MouseMove, CellCentre(1, 1));
    EXPECT_EQ(view->viewport()->toolTip(), "second row, second column");
    Mouse(QEvent::MouseMove, CellCentre(1, 2));
    EXPECT_EQ(view->viewport()->toolTip(), QString());
    // Over the header the current row stands in.
    view->SetCurrentCell(view->fixedColumns, view->fixedRows + 1, false);
    EXPECT_EQ(view->TooltipAt(QPoint(CellCentre(0, 0).x(), 5)), "second row, first column");
    EXPECT_EQ(view->TooltipAt(QPoint(5, 290)), QString());
}

// ---------------------------------------------------------------- keyboard row move

class RowMoveTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Init({MakeColumn(60, "A"), MakeColumn(60, "B")});
        SetData(FiveRows());
    }
    void CtrlArrow(int key) { Key(view, QEvent::KeyPress, key, Qt::ControlModifier); }
    void ReleaseCtrl() { Key(view, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier); }
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const GridRow& r : view->Rows()) ids.push_back(r[0].key.id);
        return ids;
    }
};

TEST_F(RowMoveTest, MovesAreReportedOnceWhenCtrlIsReleased)
{
    view->SetCurrentDocument(DocumentKey{40});
    CtrlArrow(Qt::Key_Up);
    CtrlArrow(Qt::Key_Up);
    EXPECT_EQ(Ids(), (std::vector<int>{10, 40, 20, 30, 50}));
    EXPECT_EQ(view->GetSelectedRows(), std::vector<int>{1});
    EXPECT_EQ(view->GetCurrentDocument().id, 40);
    EXPECT_EQ(owner.Count("SwapDocumentsOrder"), 0);
    ReleaseCtrl();
    ASSERT_EQ(owner.Count("SwapDocumentsOrder"), 1);
    const Note n = owner.Named("SwapDocumentsOrder")[0];
    EXPECT_EQ(n.key.id, 40);
    EXPECT_EQ(n.secondKey.id, 20);  // the last row it passed
    EXPECT_EQ(n.handle, view->Handle());

    CtrlArrow(Qt::Key_Down);
    ReleaseCtrl();
    EXPECT_EQ(owner.Named("SwapDocumentsOrder").back().secondKey.id, 20);
    EXPECT_EQ(Ids(), (std::vector<int>{10, 20, 40, 30, 50}));
    ReleaseCtrl();  // no move since: nothing
    EXPECT_EQ(owner.Count("SwapDocumentsOrder"), 2);
}

TEST_F(RowMoveTest, EdgesAndSeveralSelectedRowsMoveNothing)
{
    view->SetCurrentDocument(DocumentKey{10});
    CtrlArrow(Qt::Key_Up);
    view->SetCurrentDocument(DocumentKey{50});
    CtrlArrow(Qt::Key_Down);
    view->SelectAllRows(2);
    CtrlArrow(Qt::Key_Up);
    ReleaseCtrl();
    EXPECT_EQ(Ids(), (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(owner.Count("SwapDocumentsOrder"), 0);
}

// An open edit belongs to the row it was typed in, also when that row moves
// or the rows are sorted under it.
TEST_F(RowMoveTest, AnOpenEditGoesToItsOwnRowBeforeRowsMove)
{
    Click(CellCentre(1, 3));
    auto* edit = dynamic_cast<QLineEdit*>(view->GetCellEditor(1, 3));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    edit->setText("edited");
    edit->setModified(true);
    CtrlArrow(Qt::Key_Up);
    ASSERT_EQ(owner.Count("UpdateItem"), 1);
    EXPECT_EQ(owner.Named("UpdateItem")[0].cell.key.id, 40);
    EXPECT_EQ(Ids(), (std::vector<int>{10, 20, 40, 30, 50}));
    EXPECT_EQ(CellOf(1, 2).text, "edited");
    EXPECT_EQ(CellOf(1, 3).text, "x3");

    Click(CellCentre(1, 4));
    edit->setText("sorted");
    edit->setModified(true);
    view->sortList = {{0, 1}};
    Send(u"Resort");
    EXPECT_EQ(owner.Named("UpdateItem").back().cell.key.id, 50);
    EXPECT_EQ(view->Rows()[0][0].key.id, 50);
    EXPECT_EQ(CellOf(1, 0).text, "sorted");
}

// ---------------------------------------------------------------- clipboard

TEST_F(ViewTest, CopyPutsTheSelectedRowsAsTabSeparatedText)
{
    Init({MakeColumn(60, "A"), MakeColumn(60, "B")});
    SetData({MakeRow({"a", "b"}, 1), MakeRow({"x", "y"}, 2), MakeRow({"c", "d"}, 3), GridRow()});
    QGuiApplication::clipboard()->setText("before");
    Send(u"CopySelectedDocumentsData");  // nothing selected: the clipboard stays
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    view->SelectAllRows(4);
    view->selectedRows[2] = 0;  // row 1 unselected
    Send(u"CopySelectedDocumentsData");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\tb\r\nc\td\r\n");
    EXPECT_EQ(ClipboardData::Read().text, "a\tb\r\nc\td\r\n");
    EXPECT_TRUE(ClipboardData::Read().documents.isEmpty());
}

TEST(ClipboardData, OneMimeDataCarriesTextAndDocuments)
{
    ClipboardData::Content c{QStringLiteral("t"), QByteArray("keys")};
    ASSERT_TRUE(ClipboardData::Put(c));
    const ClipboardData::Content back = ClipboardData::Read();
    EXPECT_EQ(back.text, "t");
    EXPECT_EQ(back.documents, QByteArray("keys"));
    EXPECT_FALSE(ClipboardData::Put({}));
    EXPECT_EQ(ClipboardData::Read().text, "t");
}
}  // namespace
