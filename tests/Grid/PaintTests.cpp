// Painting, checked on images of the viewport: the placeholder of an empty
// grid, header sort arrows and ranks, cell colours, check boxes, pictures,
// and that only what meets the clip is asked for.
#include "bus/BusGlue.h"
#include "tests/Grid/GridFixture.h"
#include "QUOR/HostBus.h"
#include "xcontrols/XResources.h"
#include <QPainter>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QScrollBar>
#include <algorithm>
#include <map>
#include <set>

namespace {
// "System" answering "Translate" from a table.
struct FakeSystem : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (!in->Is(u"Translate")) return 0;
        auto* text = static_cast<QString*>(in->payload);
        keys.push_back(*text);
        contexts.push_back(reinterpret_cast<const QString*>(in->context));
        auto it = texts.find(*text);
        if (it != texts.end()) *text = it->second;
        return 1;
    }
    std::map<QString, QString> texts;
    std::vector<QString> keys;
    std::vector<const QString*> contexts;
};

// Bounding box of the pixels in `area` that differ from `background`.
QRect Ink(const QImage& img, const QRect& area, QRgb background)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
    return box;
}

QRgb Base(const QWidget* w) { return w->palette().color(QPalette::Active, QPalette::Base).rgb(); }

class PaintTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        HostBus::BusClearTables();
        Bus::Install(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                     HostBus::BusReleaseHandle);
    }
    void TearDown() override
    {
        HostBus::BusClearTables();
        Bus::Install(nullptr, nullptr, nullptr, nullptr, nullptr);
        GridTest::TearDown();
    }
    // One read-only column of that frame kind, rows counted as SetRowCount counts them.
    void OneColumn(const QString& caption, int textFormat, int frameType, int frameState, int rows)
    {
        grid->RemoveAllColumns();
        grid->InsertColumn(0, 80, caption, GridText::kHeaderInsert, textFormat, frameType, frameState, 0);
        grid->SetRowCount(rows);
        grid->readOnly = 1;
    }
    // The first column's data cells as painted, row r showing texts[r].
    QList<QImage> CellsShowing(const QStringList& texts)
    {
        grid->cellOverride = [texts](int, int row, CellValue& v) {
            v.text = texts.value(row);
            return true;
        };
        const QImage img = grid->RenderImage();
        QList<QImage> cells;
        for (int row = 0; row < texts.size(); ++row) cells << img.copy(grid->CellRect(0, row + 1));
        return cells;
    }
    // The placeholder's ink must be exactly one line of `text`, centred
    // below the header.
    void ExpectPlaceholder(const QString& text)
    {
        const QImage img = grid->RenderImage();
        const QSize cs = grid->ClientSize();
        const QRect below(0, 23, cs.width(), cs.height() - 23);
        const QRect ink = Ink(img, below, Base(grid));
        ASSERT_FALSE(ink.isEmpty()) << text.toStdString();
        const int advance = QFontMetrics(grid->normalFont).horizontalAdvance(text);
        EXPECT_NEAR(ink.width(), advance, 3) << text.toStdString();
        EXPECT_NEAR(ink.center().x(), cs.width() / 2, 3) << text.toStdString();
        EXPECT_NEAR(ink.center().y(), 23 + (cs.height() - 23) / 2, 4) << text.toStdString();
    }
};

TEST_F(PaintTest, EmptyGridShowsTheTranslatedPlaceholder)
{
    FakeSystem system;
    system.texts = {{QStringLiteral("no_data"), QStringLiteral("Nothing in this folder")},
                    {QStringLiteral("data_pending"), QStringLiteral("Wait")}};
    HostBus::BusRegister(u"System", &system);
    grid->Fill({100, 100}, 0);

    ExpectPlaceholder(QStringLiteral("Nothing in this folder"));
    ASSERT_FALSE(system.keys.empty());
    EXPECT_EQ(system.keys.back(), "no_data");
    EXPECT_EQ(system.contexts.back(), &ModuleName);  // translated for this module

    grid->loading = 1;
    ExpectPlaceholder(QStringLiteral("Wait"));
    EXPECT_EQ(system.keys.back(), "data_pending");

    // With rows there is no placeholder, loading or not.
    system.keys.clear();
    grid->SetRowCount(3);
    const QImage img = grid->RenderImage();
    EXPECT_TRUE(system.keys.empty());
    const QRect rowsEnd(0, 23 + 3 * grid->rowHeight, grid->ClientSize().width(),
                        grid->ClientSize().height() - 23 - 3 * grid->rowHeight);
    EXPECT_TRUE(Ink(img, rowsEnd, Base(grid)).isEmpty());
}

TEST_F(PaintTest, WithoutSystemTheKeyIsShown)
{
    grid->Fill({100, 100}, 0);
    ExpectPlaceholder(QStringLiteral("no_data"));
}

TEST_F(PaintTest, TwoSortKeysShowRanksOneKeyShowsNone)
{
    grid->Fill({150, 150, 150}, 5);
    grid->forcedModifiers = Qt::ControlModifier;  // Ctrl held: keys are added
    grid->ToggleSortColumn(0, 0, false);
    grid->ToggleSortColumn(2, 0, true);
    ASSERT_EQ(grid->sortList, (SortList{{0, 0}, {2, 1}}));
    ASSERT_FALSE(XResources::Bitmap(QStringLiteral("GRID_IDB_ARROW_UP")).isNull());
    ASSERT_FALSE(XResources::Bitmap(QStringLiteral("GRID_IDB_ARROW_DOWN")).isNull());

    QImage img = grid->RenderImage();
    const QRgb white = Base(grid);
    const HeaderCellLayout first = grid->LayoutHeaderCell(0, 0, grid->CellRect(0, 0).x(), 0);
    const HeaderCellLayout second = grid->LayoutHeaderCell(2, 0, grid->CellRect(2, 0).x(), 0);
    const HeaderCellLayout unsorted = grid->LayoutHeaderCell(1, 0, grid->CellRect(1, 0).x(), 0);
    EXPECT_EQ(first.rank, "1");
    EXPECT_EQ(second.rank, "2");
    EXPECT_FALSE(first.descending);
    EXPECT_TRUE(second.descending);
    EXPECT_TRUE(unsorted.rank.isEmpty());
    for (const HeaderCellLayout* L : {&first, &second}) {
        EXPECT_TRUE(L->bold);
        EXPECT_EQ(L->background.rgb(), white);
        EXPECT_FALSE(Ink(img, L->arrowBox, white).isEmpty());  // the arrow
        EXPECT_FALSE(Ink(img, L->rankRect, white).isEmpty());  // its rank, after the arrow
        EXPECT_GT(L->rankRect.left(), L->arrowBox.right());
        EXPECT_GT(L->arrowBox.left(), L->captionRect.left());  // after the caption
    }
    // Ranks 1 and 2 differ on the image too.
    const QImage r1 = img.copy(first.rankRect), r2 = img.copy(second.rankRect.topLeft().x(), first.rankRect.y(),
                                                              first.rankRect.width(), first.rankRect.height());
    EXPECT_NE(r1, r2);
    EXPECT_EQ(img.pixel(unsorted.cell.right() - 3, 3) & 0xFFFFFF, 0xD7D7D7u);

    grid->forcedModifiers = Qt::NoModifier;  // a plain click keeps one key
    grid->ToggleSortColumn(1, 0, false);
    img = grid->RenderImage();
    const HeaderCellLayout only = grid->LayoutHeaderCell(1, 0, grid->CellRect(1, 0).x(), 0);
    EXPECT_TRUE(only.rank.isEmpty());
    EXPECT_FALSE(Ink(img, only.arrowBox, white).isEmpty());
    const QRect afterArrow(only.arrowBox.right() + 1, only.textRect.top(),
                           only.cell.right() - 2 - only.arrowBox.right(), only.textRect.height());
    EXPECT_TRUE(Ink(img, afterArrow, white).isEmpty());
    EXPECT_TRUE(grid->LayoutHeaderCell(0, 0, 0, 0).rank.isEmpty());
    EXPECT_FALSE(grid->LayoutHeaderCell(0, 0, 0, 0).sorted);
}

TEST_F(PaintTest, ANarrowSortedHeaderShowsOnlyTheArrowCentred)
{
    grid->Fill({30, 150}, 2);
    grid->forcedModifiers = Qt::NoModifier;
    grid->ToggleSortColumn(0, 0, false);
    const HeaderCellLayout L = grid->LayoutHeaderCell(0, 0, 0, 0);
    EXPECT_TRUE(L.caption.isEmpty());
    EXPECT_NEAR(L.arrowBox.center().x(), L.textRect.center().x(), 1);
}

TEST_F(PaintTest, SelectedCellsOfAnUnfocusedGridAreGrey)
{
    grid->ModifyStyle(0, GridStyle::kRowSelect);
    grid->Fill({100, 100}, 6);
    Click(*grid, Centre(1, 2));
    Click(*grid, Centre(1, 4), Qt::ControlModifier);
    ASSERT_EQ(grid->GetSelectedRows(), (std::vector<int>{1, 3}));
    auto at = [&](const QImage& img, int column, int row) {
        const QRect r = grid->CellRect(column, row);
        return img.pixel(r.right() - 4, r.top() + 3) & 0xFFFFFF;
    };

    QImage img = grid->RenderImage();
    EXPECT_EQ(at(img, 0, 2), 0xDDDDDDu);
    EXPECT_EQ(at(img, 1, 2), 0xDDDDDDu);
    EXPECT_EQ(at(img, 0, 4), 0xDDDDDDu);
    EXPECT_EQ(at(img, 1, 4), Base(grid) & 0xFFFFFF);  // the current cell, editable
    EXPECT_EQ(at(img, 0, 3), Base(grid) & 0xFFFFFF);  // not selected

    grid->SetFocusForPaint(true);
    img = grid->RenderImage();
    const QRgb highlight = grid->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
    EXPECT_EQ(at(img, 0, 2), highlight);

    // The current cell of a read-only grid is drawn as selected.
    grid->readOnly = 1;
    img = grid->RenderImage();
    EXPECT_EQ(at(img, 1, 4), highlight);
}

// Ctrl+Home and Ctrl+End add the first and the last row to the rows chosen
// (Ctrl toggles, as with a click), and a grid without the focus shows every
// row chosen in its light grey, the current one too.
TEST_F(PaintTest, CtrlHomeAndCtrlEndToggleTheEndRowsAndTheGreyShowsThem)
{
    grid->ModifyStyle(0, GridStyle::kRowSelect);
    grid->Fill({100, 100}, 6);
    grid->readOnly = 1;
    Click(*grid, Centre(1, 3));
    const QRgb base = Base(grid) & 0xFFFFFF;
    const QRgb grey = 0xDDDDDD;
    struct Step {
        const char* name;
        int key;
        std::vector<int> selected;  // data rows
        int current;                // engine row
    };
    // clang-format off
    const Step steps[] = {
        {"Ctrl+Home", Qt::Key_Home, {0, 2},    1},
        {"Ctrl+End",  Qt::Key_End,  {0, 2, 5}, 6},
        {"Ctrl+Home", Qt::Key_Home, {2, 5},    1},  // the first row taken out again
    };
    // clang-format on
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        SendKey(*grid, s.key, Qt::ControlModifier);
        EXPECT_EQ(grid->GetSelectedRows(), s.selected);
        EXPECT_EQ(grid->currentRow, s.current);
        const QImage img = grid->RenderImage();
        for (int row = 0; row < 6; ++row) {
            SCOPED_TRACE(row);
            const bool chosen = std::find(s.selected.begin(), s.selected.end(), row) != s.selected.end();
            const QRect r = grid->CellRect(0, row + 1);
            EXPECT_EQ(img.pixel(r.right() - 4, r.top() + 3) & 0xFFFFFF, chosen ? grey : base);
        }
    }
}

TEST_F(PaintTest, CellsFollowTheSystemColours)
{
    grid->Fill({100, 100}, 3);
    QPalette pal = grid->palette();
    pal.setColor(QPalette::Base, QColor(10, 200, 30));
    grid->setPalette(pal);
    const QImage img = grid->RenderImage();
    const QRect r = grid->CellRect(1, 2);
    EXPECT_EQ(img.pixel(r.right() - 4, r.top() + 3) & 0xFFFFFF, QColor(10, 200, 30).rgb() & 0xFFFFFF);
}

TEST_F(PaintTest, ACheckBoxWithValueTwoIsDrawnUnchecked)
{
    OneColumn(QStringLiteral("Check"), GridText::kCellCentre, GridFrame::kButton, GridFrame::kCheckBox, 3);
    grid->cellOverride = [](int, int row, CellValue& v) {
        v.text.clear();
        v.value = row;  // rows 0, 1, 2: values 0, 1, 2
        return true;
    };
    const QImage img = grid->RenderImage();
    auto box = [&](int row) {
        const QRect r = grid->CellRect(0, row + 1);
        return img.copy(r.x() + (r.width() - 13) / 2, r.y() + (r.height() - 13) / 2, 13, 13);
    };
    EXPECT_EQ(box(2), box(0));
    EXPECT_NE(box(1), box(0));
}

// The box is white whatever the row: its tick must not take the selected
// text's colour, or a ticked box in a highlighted row looks empty.
TEST_F(PaintTest, ATickedBoxInAHighlightedRowShowsItsTick)
{
    grid->RemoveAllColumns();
    grid->InsertColumn(0, 80, QStringLiteral("Check"), GridText::kHeaderInsert, GridText::kCellCentre,
                       GridFrame::kButton, GridFrame::kCheckBox, 0);
    grid->InsertColumn(1, 80, QStringLiteral("Name"), GridText::kHeaderInsert, GridText::kCellLeft, 0, 0, 0);
    grid->ModifyStyle(0, GridStyle::kRowSelect);
    grid->SetRowCount(3);
    grid->readOnly = 1;
    grid->cellOverride = [](int column, int, CellValue& v) {
        v.text.clear();
        v.value = column == 0 ? 1 : 0;
        return true;
    };
    Click(*grid, Centre(1, 2));
    grid->SetFocusForPaint(true);
    const QImage img = grid->RenderImage();
    auto darkPixels = [&](int row) {
        const QRect r = grid->CellRect(0, row);
        const QImage box = img.copy(r.x() + (r.width() - 13) / 2 + 2, r.y() + (r.height() - 13) / 2 + 2, 9, 9);
        int dark = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) dark += qGray(box.pixel(x, y)) < 128;
        return dark;
    };
    ASSERT_EQ(grid->GetSelectedRows(), std::vector<int>{1});
    EXPECT_GT(darkPixels(1), 10) << "an unselected row's tick";
    EXPECT_EQ(darkPixels(2), darkPixels(1)) << "the highlighted row's tick";
}

TEST_F(PaintTest, PicturesShrinkToFitKeepingProportionsAndNeverGrow)
{
    grid->Fill({150, 100}, 3);
    ASSERT_EQ(grid->SetColumnEditor(0, GridEditor::kPicture, GridEditor::kChildStyle, 0), 1);
    ASSERT_EQ(grid->rowHeight, 64);
    Size(400, 400);
    auto solid = [](int w, int h) {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(QColor(255, 0, 0));
        return i;
    };
    grid->picture = [&](int column, int row) -> QImage {
        if (column != 0) return QImage();
        return row == 0 ? solid(300, 100) : row == 1 ? solid(20, 10) : solid(50, 200);
    };
    const QImage img = grid->RenderImage();
    auto red = [&](int row) {
        const QRect cell = grid->CellRect(0, row + 1);
        QRect box;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (qGreen(img.pixel(x, y)) < 128 && qRed(img.pixel(x, y)) > 128) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect cell0 = grid->CellRect(0, 1);
    const QSize area(150 - 7, 64 - 2);  // the text area: 6 pixels in, inside the outline

    const QRect wide = red(0);
    EXPECT_EQ(wide.topLeft(), cell0.topLeft() + QPoint(6, 1));
    EXPECT_NEAR(wide.width(), area.width(), 1);
    EXPECT_LE(wide.height(), area.height());
    EXPECT_NEAR(double(wide.width()) / wide.height(), 3.0, 0.1);

    const QRect small = red(1);
    EXPECT_EQ(small.size(), QSize(20, 10));  // at its own size
    EXPECT_EQ(small.topLeft(), grid->CellRect(0, 2).topLeft() + QPoint(6, 1));

    const QRect tall = red(2);
    EXPECT_NEAR(tall.height(), area.height(), 1);
    EXPECT_NEAR(double(tall.height()) / tall.width(), 4.0, 0.3);
}

// A cell too narrow for its text shows the text's start and "…", never a cut
// that reads as other text: a right-aligned "151203" clipped on the left
// would read "51203". The first row holds the long text, the second what it
// must look like.
TEST_F(PaintTest, TextWiderThanItsCellEndsInAnEllipsisInsteadOfBeingCut)
{
    for (const int format : {GridText::kCellRight, GridText::kCellLeft, GridText::kCellCentre}) {
        SCOPED_TRACE(format);
        grid->RemoveAllColumns();
        grid->InsertColumn(0, 40, QStringLiteral("Id"), GridText::kHeaderInsert, format, 0, 0, 0);
        grid->SetRowCount(2);
        grid->readOnly = 1;
        const QFontMetrics metrics(grid->normalFont);
        const int room = grid->CellRect(0, 1).width() - 7;  // the text area inside the cell
        const QString number = QStringLiteral("151203");
        ASSERT_GT(metrics.horizontalAdvance(number), room);
        const QString shown = metrics.elidedText(number, Qt::ElideRight, room);
        ASSERT_TRUE(shown.startsWith(u'1') && shown.endsWith(QChar(0x2026))) << shown.toStdString();
        const QList<QImage> cells = CellsShowing({number, shown});
        EXPECT_EQ(cells[0], cells[1]);
    }
}

// A cell's text of megabytes is laid out only as far as a cell can show it:
// the cell looks as it does with the start of the text alone, which is too
// wide for it too, also when the cut falls inside a character of two units.
TEST_F(PaintTest, ATextOfMegabytesShowsItsStartAsTheStartAloneDoes)
{
    grid->RemoveAllColumns();
    grid->InsertColumn(0, 300, QStringLiteral("Name"), GridText::kHeaderInsert, GridText::kCellLeft, 0, 0, 0);
    grid->SetRowCount(2);
    grid->readOnly = 1;
    const QString pair = QStringLiteral("\U0001F600");
    struct Case {
        const char* name;
        QString text;
    } const cases[] = {
        {"plain words", QStringLiteral("Report on the year ").repeated(400000)},
        {"a pair across the cut",
         QString(GridText::kShownChars - 1, u'w') + pair + QStringLiteral("tail").repeated(2000000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QImage> cells = CellsShowing({c.text, c.text.left(300)});
        EXPECT_EQ(cells[0], cells[1]);
    }
}

// A drop-down cell's arrow box lies over its right end: the text ends in
// "…" before the box ("Publish…"), never cut by it ("Publishe"). The first
// row holds the long text, the second what it must look like.
TEST_F(PaintTest, ADropDownCellsTextEndsBeforeItsArrow)
{
    OneColumn(QStringLiteral("Status"), GridText::kCellLeft, GridFrame::kScroll, GridFrame::kComboArrow, 4);
    const QRect cellRect = grid->CellRect(0, 1);
    const int room = cellRect.width() - cellRect.height() - 7;  // from the text's left margin to the box
    const QFontMetrics metrics(grid->normalFont);
    const QString status = QStringLiteral("Published today");
    ASSERT_GT(metrics.horizontalAdvance(status), room);
    const QString shown = metrics.elidedText(status, Qt::ElideRight, room);
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    const QList<QImage> cells = CellsShowing({status, shown, QStringLiteral("Draft")});
    EXPECT_EQ(cells[0], cells[1]);
    EXPECT_NE(cells[0], cells[2]);
}

TEST_F(PaintTest, TheCurrentRowIsMarkedInTheLastFrozenColumn)
{
    grid->Fill({100, 100}, 8);
    grid->SetFixedColumns(2);
    ASSERT_EQ(grid->SetCurrentCell(2, 3, false), 1);
    const QImage img = grid->RenderImage();
    auto frozen = [&](int column, int row) { return img.copy(grid->CellRect(column, row)); };
    EXPECT_NE(frozen(1, 3), frozen(1, 4));  // the marker
    EXPECT_EQ(frozen(1, 4), frozen(1, 5));
    EXPECT_EQ(frozen(0, 3), frozen(0, 4));  // only in the last frozen column
}

TEST_F(PaintTest, OnlyCellsMeetingTheClipAreAskedFor)
{
    std::vector<int> widths(10, 60);
    grid->Fill(widths, 100000);
    Size(500, 400);
    int asked = 0;
    std::set<int> rowsAsked;
    grid->cellOverride = [&](int, int row, CellValue& v) {
        ++asked;
        rowsAsked.insert(row);
        v.text = QStringLiteral("x");
        return true;
    };
    grid->ScrollTo(0, grid->MaxScrollY() / 2);
    grid->RenderImage();
    const int visibleRows = (grid->ClientSize().height() - 23) / grid->rowHeight + 2;
    EXPECT_GT(asked, 0);
    EXPECT_LE(int(rowsAsked.size()), visibleRows);
    const int visibleColumns = grid->ClientSize().width() / 60 + 2;
    EXPECT_LE(asked, visibleRows * visibleColumns);

    // One cell's rectangle asks for that cell only.
    asked = 0;
    rowsAsked.clear();
    QImage img(grid->ClientSize(), QImage::Format_RGB32);
    QPainter p(&img);
    const QRect cell = grid->CellRect(3, grid->HitTest({200, 200}).row).adjusted(1, 1, -1, -1);
    grid->Render(p, cell);
    EXPECT_EQ(asked, 1);
}
}  // namespace

namespace {
// What the window shows after scrolling (moved pixels plus repainted strips)
// is what a full paint at the new position draws.
TEST_F(GridTest, ScrolledContentOnScreenMatchesAFullPaint)
{
    grid->Fill({120, 130, 140, 150}, 300);
    // No in-cell editor comes over the current cell: the screen shows the grid's own paint only.
    grid->readOnly = 1;
    grid->sortList = {{1, 0}};
    grid->sortHeaderRow = 0;
    grid->SetCurrentCell(1, 5, false);
    Pump();
    // Window updates arrive on a short timer; a wrong scroll leaves wrong
    // pixels on the screen for good, so wait until the two agree or give up.
    auto screenMatchesPaint = [&] {
        QElapsedTimer t;
        t.start();
        do {
            Pump();
            const QImage shot =
                parent->screen()
                    ->grabWindow(parent->winId(), 0, 0, grid->viewport()->width(), grid->viewport()->height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
            if (shot == grid->RenderImage()) return true;
            QThread::msleep(2);
        } while (t.elapsed() < 3000);
        return false;
    };
    EXPECT_TRUE(screenMatchesPaint());
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + 37);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->value() + 45);
    EXPECT_TRUE(screenMatchesPaint());
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() - 20);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->value() - 13);
    EXPECT_TRUE(screenMatchesPaint());
    grid->ProcessKeyDown(Qt::Key_End, Qt::NoModifier);
    EXPECT_TRUE(screenMatchesPaint());
}
}  // namespace
