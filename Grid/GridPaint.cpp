// Painting of the grid engine: only the parts and cells that meet the clip
// rectangle are drawn, each part clipped to itself.
#include "Grid/XGridCore.h"
#include "bus/DisplayText.h"
#include "xcontrols/XResources.h"
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace {
// All three colour bytes are equal in each of these two greys, so the order of red and blue in the
// source value makes no difference.
const QColor kHeaderGrey = QColor::fromRgb(RgbFromRef(0xD7D7D7));
const QColor kHeaderRule = QColor::fromRgb(RgbFromRef(0xB2B2B2));

// Centre wins when both horizontal bits are set; with neither set the text goes left, and without
// kVCentre it goes to the top.
int QtFlags(int format)
{
    int f = (format & GridText::kCentre)  ? Qt::AlignHCenter
            : (format & GridText::kRight) ? Qt::AlignRight
                                          : Qt::AlignLeft;
    f |= (format & GridText::kVCentre) ? Qt::AlignVCenter : Qt::AlignTop;
    if (format & GridText::kSingleLine) f |= Qt::TextSingleLine;
    return f;
}

// Text in a rectangle, the way a cell shows it. Cell text does not wrap, so a
// line wider than the cell ends in "…": clipped instead, a right-aligned
// number would lose its first digits and read as another number. Only the
// start of a long text is laid out; what goes on past it ends in "…" too.
void DrawText(QPainter& p, const QRect& r, int format, const QString& text)
{
    if (text.isEmpty() || r.width() <= 0 || r.height() <= 0) return;
    // Measured with the painter's current font, so the caller has to set the font before calling,
    // or the text is elided for the wrong widths.
    const QFontMetrics metrics = p.fontMetrics();
    QString shown = text;
    if (shown.size() > GridText::kShownChars) {
        // Never half of a surrogate pair.
        const qsizetype keep = GridText::kShownChars - (shown.at(GridText::kShownChars - 1).isHighSurrogate() ? 1 : 0);
        shown = text.first(keep) + QChar(0x2026);
    }
    // Each line is elided on its own, so one overlong line does not shorten the others.
    QStringList lines = Bus::DisplayText(shown).split(u'\n');
    for (QString& line : lines)
        if (metrics.horizontalAdvance(line) > r.width()) line = metrics.elidedText(line, Qt::ElideRight, r.width());
    p.drawText(r, QtFlags(format), lines.join(u'\n'));
}

// A one-pixel frame: left and top in one colour, right and bottom in another.
void Edges(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    if (r.width() <= 0 || r.height() <= 0) return;
    p.fillRect(r.left(), r.top(), 1, r.height(), topLeft);
    p.fillRect(r.left(), r.top(), r.width(), 1, topLeft);
    // Drawn after the left and top lines, so the top-right and bottom-left corner pixels take the
    // bottomRight colour.
    p.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
}
}  // namespace

// Works out which rows meet the clip, then draws corner, header, frozen columns and data cells in
// turn, each under its own clip rectangle, and last fills what the cells leave bare. The cell
// painters rely on the font set here and on paintPalette.
void CXGridCore::Paint(QPainter& p, const QRect& clip)
{
    const QPalette pal = view ? view->palette() : QGuiApplication::palette();
    // Points at a local, so it is valid only during this call and has to be cleared before
    // returning.
    paintPalette = &pal;
    p.save();
    p.setFont(normalFont);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(SysColour(QPalette::Text));

    const QSize cs = ClientSize();
    const QRect clipRect = clip & QRect(QPoint(0, 0), cs);
    const int fw = FixedWidth(), hh = HeaderAreaHeight();
    const int fc = fixedColumns, fr = fixedRows;
    const int cols = GetColumnCount(), rows = GetRowCount();
    const QColor window = SysColour(QPalette::Base);

    if (!clipRect.isEmpty()) {
        // Data rows meeting the clip (engine numbers), when any.
        int firstRow = fr, lastRow = fr - 1;
        // Also guards the divisions below. If the test fails the range stays empty, its last row
        // before its first, and the row loops draw nothing.
        if (rows > 0 && rowHeight > 0) {
            const int top = std::max(clipRect.top(), hh), bottom = clipRect.bottom();
            if (bottom >= top) {
                // Example: header 20 high, rows of 18, scrollY 40, clip from y 20 to 100. The
                // first row is (20 - 20 + 40) / 18 = 2, which is partly scrolled away, and the
                // last is (100 - 20 + 40) / 18 = 6. Adding fr turns these into engine rows.
                firstRow = fr + std::max(0, (top - hh + scrollY) / rowHeight);
                lastRow = fr + std::min(rows - 1, (bottom - hh + scrollY) / rowHeight);
            }
        }

        const QRect corner = QRect(0, 0, fw, hh) & clipRect;
        if (!corner.isEmpty()) {
            // The clip is the visible piece, but PaintCorner gets the whole corner, so its edges
            // stay in place however small the repainted area is.
            p.setClipRect(corner);
            PaintCorner(p, QRect(0, 0, fw, hh));
        }
        const QRect header = QRect(fw, 0, cs.width() - fw, hh) & clipRect;
        if (!header.isEmpty()) {
            p.setClipRect(header);
            for (int r = 0; r < fr; ++r) {
                // Goes left of the frozen columns once scrolled; the header clip keeps a
                // half-hidden column from painting over the corner.
                int x = fw - scrollX;
                for (int c = fc; c < fc + cols && x <= header.right(); ++c) {
                    const int w = EngineColumnWidth(c);
                    // Columns of zero width and those wholly left of the clip are not drawn, yet
                    // their width still counts towards x.
                    if (w > 0 && x + w > header.left()) PaintHeaderCell(p, c, r, x, r * headerHeight);
                    x += w;
                }
            }
        }
        // Frozen cells follow the vertical scroll but not the horizontal one, so their x comes
        // from the column number alone.
        const QRect frozen = QRect(0, hh, fw, cs.height() - hh) & clipRect;
        if (!frozen.isEmpty()) {
            p.setClipRect(frozen);
            for (int r = firstRow; r <= lastRow; ++r)
                for (int c = 0; c < fc; ++c) PaintFixedCell(p, c, r, c * fixedColumnWidth, RowContentTop(r) - scrollY);
        }
        const QRect data = QRect(fw, hh, cs.width() - fw, cs.height() - hh) & clipRect;
        if (!data.isEmpty()) {
            p.setClipRect(data);
            for (int r = firstRow; r <= lastRow; ++r) PaintRow(p, r, RowContentTop(r) - scrollY, data);
        }
        // The fills below are each intersected with clipRect, so they need no painter clip; the
        // last part's clip would hide them.
        p.setClipping(false);

        // Right of the last column and below the last row: window colour.
        const int columnsEnd = std::max(fw, totalWidth - scrollX);
        // Example: header 20, three rows of 18 and no scrolling give 20 + 54 = 74. The maximum
        // keeps the fill off the header when the rows end above it.
        const int rowsEnd = std::max(hh, hh + rows * rowHeight - scrollY);
        const QRect right = QRect(columnsEnd, 0, cs.width() - columnsEnd, cs.height()) & clipRect;
        if (!right.isEmpty()) p.fillRect(right, window);
        // Stops at columnsEnd, because the strip on the right already covers the full height.
        const QRect below = QRect(0, rowsEnd, columnsEnd, cs.height() - rowsEnd) & clipRect;
        if (!below.isEmpty()) p.fillRect(below, window);
    }
    p.restore();
    paintPalette = nullptr;
}

// Draws the scrolling cells of one row. It starts at the first column even when that lies far left
// of the clip, since each x is the sum of the widths before it, and stops once past the right
// side.
void CXGridCore::PaintRow(QPainter& p, int row, int y, const QRect& clip)
{
    int x = FixedWidth() - scrollX;
    const int end = fixedColumns + GetColumnCount();
    for (int c = fixedColumns; c < end && x <= clip.right(); ++c) {
        const int w = EngineColumnWidth(c);
        if (w > 0 && x + w > clip.left()) PaintCell(p, c, row, x, y);
        x += w;
    }
}

void CXGridCore::PaintCell(QPainter& p, int column, int row, int x, int y)
{
    // Engine numbers count the fixed columns and header rows, data numbers do not: with one fixed
    // column, engine column 3 is data column 2. The cell getters take data numbers; the current
    // cell and the selection are kept in engine numbers.
    const int dc = column - fixedColumns, dr = row - fixedRows;
    CellValue value;
    GetCellValue(value, dc, dr);
    const CellFormat& f = GetCellFormat(dc, dr);

    // A read-only cell under the cursor does not count as current, so it is painted as selected or
    // plain.
    const bool current = column == currentColumn && row == currentRow && !IsReadOnly(dc, dr);
    bool selected = false;
    // Row selection takes precedence over a cell range; with neither style no cell is painted as
    // selected.
    if (gridStyle & GridStyle::kRowSelect)
        selected = IsRowSelected(row);
    else if (gridStyle & GridStyle::kCellRange)
        selected = selectionRect.contains(column, row);

    QColor bg, fg;
    if (current) {
        bg = Resolve(f.currentBackground, QPalette::Base);
        fg = Resolve(f.currentTextColor, QPalette::Text);
    } else if (!selected) {
        bg = Resolve(f.background, QPalette::Base);
        fg = Resolve(f.textColor, QPalette::Text);
    } else if (HasFocus()) {
        bg = Resolve(f.selectedBackground, QPalette::Highlight);
        fg = Resolve(f.selectedTextColor, QPalette::HighlightedText);
    } else {
        // These are the same palette roles as for an unselected cell, unlike the highlight roles
        // used while the grid has focus.
        bg = Resolve(f.inactiveBackground, QPalette::Base);
        fg = Resolve(f.inactiveTextColor, QPalette::Text);
    }

    const int w = EngineColumnWidth(column), h = rowHeight;
    const QRect cell(x, y, w, h);
    if (gridStyle & GridStyle::kCellColourLines) {
        p.fillRect(cell, bg);
    } else {
        // lineColours holds left, right, top, bottom in that order. Where two lines meet, the one
        // drawn later gets the corner, so the bottom line owns both of its corners.
        p.fillRect(x, y, 1, h, Resolve(f.lineColours[0], QPalette::Base));
        p.fillRect(x, y, w, 1, Resolve(f.lineColours[2], QPalette::Base));
        p.fillRect(x + w - 1, y, 1, h, Resolve(f.lineColours[1], QPalette::Base));
        p.fillRect(x, y + h - 1, w, 1, Resolve(f.lineColours[3], QPalette::Base));
        if (w > 2 && h > 2) p.fillRect(x + 1, y + 1, w - 2, h - 2, bg);
    }

    const int right = x + w - 1;
    int textLeft = x + 6;
    if (HasCellImage(dc, dr)) {
        const QSize size = GetCellImageSize(dc, dr).boundedTo(QSize(w, h));
        const int ix = textLeft + 1;
        if (size.width() > 0 && size.height() > 0) {
            p.save();
            // Intersecting keeps the clip of the data area in force; replacing it would let a
            // half-scrolled cell draw over the header or the frozen columns. The cell limit is
            // needed because the image starts 7 pixels in and may be as wide as the cell.
            p.setClipRect(cell, Qt::IntersectClip);
            switch (GetCellImageKind(dc, dr)) {
            case GridImage::kBitmap: {
                const QPixmap pm = GetCellImageHandle(dc, dr, 0);
                // A bitmap keeps its scale and is cut to the size, whereas an icon below is scaled
                // to it.
                if (!pm.isNull()) p.drawPixmap(ix, y, pm, 0, 0, size.width(), size.height());
                break;
            }
            case GridImage::kIcon: {
                const QPixmap pm = GetCellImageHandle(dc, dr, 0);
                if (!pm.isNull()) p.drawPixmap(QRect(QPoint(ix, y), size), pm);
                break;
            }
            case GridImage::kImageList: {
                ImageDrawParams d;
                GetCellImageList(dc, dr, d, 0);
                if (d.list && d.index >= 0 && d.index < d.list->size())
                    p.drawPixmap(ix, y, d.list->at(d.index), 0, 0, size.width(), size.height());
                break;
            }
            default: break;
            }
            p.restore();
        }
        // Example: with x = 100 and an image 16 wide, the image covers 107 to 122 and the text
        // starts at 124. The text moves over even if no image could be drawn, and never starts
        // beyond the cell's right edge.
        textLeft = std::min(right, textLeft + size.width() + 2);
    }

    p.setPen(fg);
    // Without a font of its own the cell uses normalFont, which is still set from Paint or from
    // the end of the previous cell.
    const QFont* font = current ? f.currentFont : f.font;
    if (font) p.setFont(*font);

    CellFormats formats;
    GetCellFormats(formats, dc, dr);
    const QRect textArea(textLeft, y + 1, std::max(0, right - textLeft), std::max(0, h - 2));
    if (formats.frameType == GridFrame::kScroll && formats.frameState == GridFrame::kComboArrow) {
        // The arrow box covers the cell's right end: the text ends before it
        // ("Publish…", never a "Publishe" cut by the box).
        const QRect arrow = QRect(x + w - h, y, h, h) & cell;
        QRect beside = textArea;
        // Leaves one free pixel before the arrow. With x = 100, w = 80 and h = 18 the arrow covers
        // 162 to 179 and the text ends at 160. In a very narrow cell the width drops to zero or
        // below and DrawText draws nothing.
        beside.setRight(std::min(textArea.right(), arrow.left() - 2));
        DrawText(p, beside, formats.textFormat, value.text);
        DrawComboArrow(p, arrow);
    } else if (formats.frameType == GridFrame::kButton && formats.frameState == GridFrame::kCheckBox) {
        const int by = y + (h - 13) / 2;
        // A box without text is centred in the cell; with text it stands at the text's start and
        // the text follows 15 pixels on, 2 past the box.
        const int bx = value.text.isEmpty() ? x + (w - 13) / 2 : textLeft;
        p.save();
        p.setClipRect(cell, Qt::IntersectClip);
        // Only the value 1 shows a tick; every other number shows an empty box.
        DrawCheckBox(p, QRect(bx, by, 13, 13), value.value == 1);
        p.restore();
        if (!value.text.isEmpty())
            DrawText(p, QRect(bx + 15, y + 1, std::max(0, right - (bx + 15)), std::max(0, h - 2)), formats.textFormat,
                     value.text);
    } else if (formats.editorKind == GridEditor::kPicture) {
        const QImage picture = GetCellPicture(dc, dr);
        if (!picture.isNull() && !textArea.isEmpty()) {
            p.save();
            p.setClipRect(cell, Qt::IntersectClip);
            if (picture.width() <= textArea.width() && picture.height() <= textArea.height()) {
                p.drawImage(textArea.topLeft(), picture);
            } else {
                // Never enlarged; scaled down to fit with its proportions kept.
                const QSize s = picture.size().scaled(textArea.size(), Qt::KeepAspectRatio);
                // A 200 x 100 picture in a 50 x 16 area becomes 32 x 16. A very flat one, such as
                // 1000 x 1, scales to a height of 0 and is not drawn.
                if (!s.isEmpty()) {
                    const QRect target(textArea.topLeft(), s);
                    // Transparent parts of a scaled picture show this colour; those of an unscaled
                    // one show the cell's background.
                    p.fillRect(target, SysColour(QPalette::Base));
                    p.setRenderHint(QPainter::SmoothPixmapTransform);
                    p.drawImage(target, picture);
                }
            }
            p.restore();
        }
    } else {
        DrawText(p, textArea, formats.textFormat, value.text);
    }

    // There is no save and restore around the whole cell, so the next cell would otherwise inherit
    // this font.
    if (font) p.setFont(normalFont);
}

int CXGridCore::HeaderWidthFor(const QString& caption) const
{
    // As LayoutHeaderCell places the parts: insets left (3) and right (3 and
    // the edge), the caption's own margin (6), then the spacing, the gap and
    // the arrow box of a sorted column and its rank.
    const QFontMetrics bold(boldFont);
    const int spacing = 3 * bold.horizontalAdvance(QLatin1Char(' '));
    const int rank = QFontMetrics(smallFont).horizontalAdvance(QStringLiteral("9")) + 1;
    // Example: a caption of 60, spacing 12 and rank 7 give 113. LayoutHeaderCell then has 101
    // after the insets and margin, and 68 for the caption once spacing, gap and arrow are taken
    // off, so the caption is not elided. Bold is assumed throughout.
    return 3 + 6 + bold.horizontalAdvance(Bus::DisplayText(caption)) + spacing + 5 + 16 + rank + 3 + 1;
}

// Computes where everything in a header cell goes without drawing it; PaintHeaderCell draws from
// the result. The rectangles are in the same coordinates as x and y.
HeaderCellLayout CXGridCore::LayoutHeaderCell(int column, int row, int x, int y)
{
    HeaderCellLayout L;
    const int w = EngineColumnWidth(column);
    L.cell = QRect(x, y, w, headerHeight);
    const int dc = column - fixedColumns;
    auto it = std::find_if(sortList.begin(), sortList.end(), [&](const SortKey& k) { return k.column == dc; });
    L.sorted = it != sortList.end();
    if (L.sorted) {
        L.descending = it->descending != 0;
        // The rank is the key's place in the sort list counted from 1, and is shown only when
        // there are at least two keys.
        if (sortList.size() >= 2) L.rank = QString::number(int(it - sortList.begin()) + 1);
    }
    // A sorted column gets its arrow in every header row, but the bold caption and light
    // background only in sortHeaderRow.
    L.bold = L.sorted && row == sortHeaderRow;
    L.background = L.bold ? SysColour(QPalette::Base) : kHeaderGrey;

    const bool pressed = column == pressedHeaderColumn && row == pressedHeaderRow;
    const bool tiny = w < 4 || headerHeight < 4;
    // Pressing moves the left and top insets by one pixel while the right and bottom stay, so the
    // content shifts and its area shrinks by a pixel each way.
    const int insetLeft = (tiny || pressed) ? 4 : 3, insetTop = (tiny || pressed) ? 2 : 1;
    L.textRect = QRect(QPoint(x + insetLeft, y + insetTop), QPoint(x + w - 1 - 3, y + headerHeight - 1 - 2));

    QString caption;
    int format = 0;
    GetColumnCaption(caption, format, dc);
    const QFontMetrics fm(L.bold ? boldFont : normalFont);
    const QRect captionArea = L.textRect.adjusted(6, 0, 0, 0);
    if (!L.sorted) {
        L.captionRect = captionArea;
        L.caption = fm.elidedText(caption, Qt::ElideRight, std::max(0, captionArea.width()));
        return L;
    }

    const int tw = std::max(0, L.textRect.width()), th = std::max(0, L.textRect.height());
    const int boxW = std::min(16, tw), boxH = std::min(11, th);
    const int gap = std::min(5, (tw - boxW) / 2);
    const int spacing = 3 * QFontMetrics(boldFont).horizontalAdvance(QLatin1Char(' '));
    const int boxY = L.textRect.top() + (th - boxH) / 2;
    // Too narrow for a caption: the arrow stands alone in the middle. With tw = 30, a box of 16,
    // gap 5 and spacing 12, 30 is not more than 33, so the box starts 7 pixels in.
    if (tw <= boxW + gap + spacing) {
        L.arrowBox = QRect(L.textRect.left() + (tw - boxW) / 2, boxY, boxW, boxH);
        L.captionRect = QRect();
    } else {
        const int captionWidth = std::max(0, captionArea.width() - spacing - gap - boxW);
        L.caption = fm.elidedText(caption, Qt::ElideRight, captionWidth);
        L.captionRect = QRect(captionArea.left(), L.textRect.top(), captionWidth, th);
        // Measures the caption as elided, so the arrow follows the visible text instead of sitting
        // at the column's right edge.
        const int used = L.caption.isEmpty() ? 0 : fm.horizontalAdvance(L.caption);
        L.arrowBox = QRect(captionArea.left() + used + spacing, boxY, boxW, boxH);
    }
    if (!L.rank.isEmpty())
        L.rankRect =
            QRect(L.arrowBox.right() + 1, L.textRect.top(), QFontMetrics(smallFont).horizontalAdvance(L.rank) + 1, th);
    return L;
}

void CXGridCore::PaintHeaderCell(QPainter& p, int column, int row, int x, int y)
{
    const HeaderCellLayout L = LayoutHeaderCell(column, row, x, y);
    p.fillRect(L.cell, L.background);
    p.fillRect(x, y, 1, headerHeight, SysColour(QPalette::Base));
    p.fillRect(x + L.cell.width() - 1, y, 1, headerHeight, kHeaderRule);

    p.setPen(SysColour(QPalette::Text));
    // Has to match the font LayoutHeaderCell measured with, or the elided caption no longer fits
    // its rectangle.
    if (L.bold) p.setFont(boldFont);
    if (!L.caption.isEmpty() && L.captionRect.width() > 0)
        p.drawText(L.captionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, L.caption);
    if (L.sorted) DrawArrow(p, L.arrowBox, L.descending);
    if (!L.rank.isEmpty()) {
        p.setFont(smallFont);
        p.drawText(L.rankRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, L.rank);
    }
    // Cells whose format has no font draw with whatever is set, so neither the bold nor the small
    // font may stay behind.
    p.setFont(normalFont);
}

void CXGridCore::PaintFixedCell(QPainter& p, int column, int row, int x, int y)
{
    const QRect r(x, y, fixedColumnWidth, EngineRowHeight(row));
    if (r.isEmpty()) return;
    const bool threeD = gridStyle & GridStyle::k3DFixedCells;
    const bool pressed = column == pressedFixedColumn && row == pressedFixedRow;
    p.fillRect(r, SysColour(QPalette::Button));
    // The raised edge leaves out the last pixel on the right and bottom, where the outline goes. A
    // pressed cell has no raised edge and looks flat.
    if (!pressed) Edges(p, r.adjusted(0, 0, -1, -1), SysColour(QPalette::Light), SysColour(QPalette::Dark));
    // Outline on the sides the cell shares with its neighbours below and right.
    const QColor outline = SysColour(threeD ? QPalette::Dark : QPalette::Shadow);
    p.fillRect(r.right(), r.top(), 1, r.height(), outline);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, outline);

    // The Shift state is read at the moment of painting, so a held row header shows the marker
    // only if Shift is up then; the current row shows it regardless.
    const bool marked =
        row == currentRow || (row == pressedFixedRow && !(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier));
    if (column == fixedColumns - 1 && marked && row >= fixedRows) {
        // A small right-pointing triangle, 4 wide and 8 high, centred.
        const int tx = x + (r.width() - 4) / 2, ty = y + (r.height() - 8) / 2;
        const QColor ink = SysColour(QPalette::WindowText);
        // Columns 8, 6, 4 and 2 pixels high, each starting one pixel lower, form the triangle.
        for (int i = 0; i < 4; ++i) p.fillRect(tx + i, ty + i, 1, 8 - 2 * i, ink);
    }
}

// Paints one single button, however many header rows and fixed columns the corner spans.
void CXGridCore::PaintCorner(QPainter& p, const QRect& rect)
{
    if (rect.isEmpty()) return;
    const bool threeD = gridStyle & GridStyle::k3DFixedCells;
    p.fillRect(rect, SysColour(QPalette::Button));
    if (!cornerPressed) Edges(p, rect.adjusted(0, 0, -1, -1), SysColour(QPalette::Light), SysColour(QPalette::Dark));
    const QColor outline = SysColour(threeD ? QPalette::Dark : QPalette::WindowText);
    p.fillRect(rect.right(), rect.top(), 1, rect.height(), outline);
    p.fillRect(rect.left(), rect.bottom(), rect.width(), 1, outline);
}

void CXGridCore::DrawArrow(QPainter& p, const QRect& box, bool descending)
{
    if (box.isEmpty()) return;
    // A reference to the member, so a bitmap loaded once is kept for later calls; while it is
    // null, each call tries to load it again.
    QPixmap& pm = descending ? arrowDown : arrowUp;
    if (pm.isNull())
        pm = XResources::Bitmap(descending ? QStringLiteral("GRID_IDB_ARROW_DOWN")
                                           : QStringLiteral("GRID_IDB_ARROW_UP"));
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    if (!pm.isNull()) {
        p.drawPixmap(box.left() + (box.width() - pm.width()) / 2, box.top() + (box.height() - pm.height()) / 2, pm);
    } else {
        const int cx = box.center().x(), cy = box.top() + (box.height() - 5) / 2;
        for (int i = 0; i < 5; ++i)
            p.fillRect(cx - i, descending ? cy + 4 - i : cy + i, 2 * i + 1, 1, QColor(96, 96, 96));
    }
    p.restore();
}

void CXGridCore::DrawCheckBox(QPainter& p, const QRect& box, bool checked)
{
    // Dark above and left with light below and right makes the box look sunken, the reverse of the
    // fixed cells.
    Edges(p, box, SysColour(QPalette::Dark), SysColour(QPalette::Light));
    Edges(p, box.adjusted(1, 1, -1, -1), SysColour(QPalette::Shadow), SysColour(QPalette::Button));
    p.fillRect(box.adjusted(2, 2, -2, -2), SysColour(QPalette::Base));
    if (!checked) return;
    // The usual tick: seven columns, three pixels high each, in the text
    // colour of the white box (a selected row's text colour is white too).
    const QColor ink = SysColour(QPalette::Text);
    // Offsets from the top of a 13 pixel box. The stroke falls to rows 6 to 8 in the third column
    // and rises to rows 2 to 4 in the last, staying inside the two frames.
    static const int tops[7] = {4, 5, 6, 5, 4, 3, 2};
    for (int i = 0; i < 7; ++i) p.fillRect(box.left() + 3 + i, box.top() + tops[i], 1, 3, ink);
}

void CXGridCore::DrawComboArrow(QPainter& p, const QRect& box)
{
    if (box.width() < 3 || box.height() < 3) return;
    p.fillRect(box, SysColour(QPalette::Button));
    Edges(p, box, SysColour(QPalette::Light), SysColour(QPalette::Shadow));
    Edges(p, box.adjusted(1, 1, -1, -1), SysColour(QPalette::Button), SysColour(QPalette::Dark));
    const int cx = box.left() + box.width() / 2, cy = box.top() + (box.height() - 4) / 2;
    const QColor ink = SysColour(QPalette::ButtonText);
    for (int i = 0; i < 4; ++i) p.fillRect(cx - 3 + i, cy + i, 7 - 2 * i, 1, ink);
}
