/*
 * Builds a toolbar from child widgets and computes where each one goes. The add methods append a
 * ToolbarItem to m_items and run RecalcLayout, which has Layout produce one Place per item and
 * applies them by index. CalcHeight counts rows with the same Layout when horizontal and sums
 * heights itself when vertical. Sizes, spacing and orientation are read at each layout, so
 * changing them moves nothing until the next RecalcLayout.
 */
#include "Vellamor/widgets/MyToolbar.h"
#include "Vellamor/widgets/JCommand.h"
#include "Vellamor/widgets/JStatic.h"
#include "Vellamor/widgets/SharedPalette.h"
#include "xcontrols/XFonts.h"
#include "xcontrols/XResources.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <map>
#include <set>

namespace {
constexpr COLORREF kFace = RGB(224, 224, 224);
constexpr int kDroppedHeight = 206;  // the list's open part, below the box

// A button's picture, made once for the program: an icon's scaled copies are
// kept in the program's pixmap cache by the picture's identity, so a picture
// made anew for every editor's toolbar left its copies behind when the editor
// closed. The pictures are the module's few toolbar bitmaps.
QPixmap ButtonPicture(const QString& bitmap)
{
    // Pictures may not outlive the application object: the store goes with
    // the module when the module is unloaded while the application lives,
    // and is left to the process's end when the application has gone first.
    struct Store {
        // Held by pointer so that the destructor can choose to leave the pictures alone.
        QHash<QString, QPixmap>* pictures = new QHash<QString, QPixmap>;
        Store() = default;
        Store(const Store&) = delete;
        Store& operator=(const Store&) = delete;
        ~Store()
        {
            if (QCoreApplication::instance()) delete pictures;
        }
    };
    static Store made;
    const auto found = made.pictures->constFind(bitmap);
    if (found != made.pictures->cend()) return *found;
    const QPixmap picture = XResources::WithTransparentColour(XResources::Bitmap(bitmap), QColor(252, 0, 255));
    made.pictures->insert(bitmap, picture);
    return picture;
}
}  // namespace

CMyToolbar::CMyToolbar(QWidget* parent) : QWidget(parent), m_font(XFonts::Font(QStringLiteral("Verdana"), 13, 400)) {}

void CMyToolbar::AddButton(int id, const QString& bitmap, const QString& toolTip, bool checkButton)
{
    auto* b = new QToolButton(this);
    XWin::SetClassName(b, QStringLiteral("Button"));
    XWin::SetId(b, id);
    XWin::SetStyle(b, checkButton ? (WS_CHILD | WS_VISIBLE | BS_PUSHLIKE | BS_AUTOCHECKBOX | BS_BITMAP | BS_CENTER)
                                  : (WS_CHILD | WS_VISIBLE | BS_BITMAP | BS_CENTER));
    b->setCheckable(checkButton);
    b->setAutoRaise(true);
    QPalette pal = b->palette();
    const QColor face(GetRValue(kFace), GetGValue(kFace), GetBValue(kFace));
    pal.setColor(QPalette::Button, face);
    pal.setColor(QPalette::Window, face);
    b->setPalette(pal);
    b->setAutoFillBackground(true);
    const QPixmap picture = ButtonPicture(bitmap);
    b->setIcon(QIcon(picture));
    b->setIconSize(picture.size());
    if (!toolTip.isEmpty()) b->setToolTip(toolTip);
    XWin::WireNotifications(b);
    b->show();
    ToolbarItem item;
    item.kind = ToolbarItem::kButton;
    item.button = b;
    m_items.push_back(item);
    RecalcLayout();
}

void CMyToolbar::AddSeparator()
{
    ToolbarItem item;
    item.kind = ToolbarItem::kSeparator;
    m_items.push_back(item);
    RecalcLayout();
}

QComboBox* CMyToolbar::AddComboBox(const QString& label, int id, const QStringList& strings)
{
    auto* combo = new SharedPaletteWidget<QComboBox, QStyleOptionComboBox>(this);
    XWin::SetClassName(combo, QStringLiteral("ComboBox"));
    XWin::SetId(combo, id);
    XWin::SetStyle(combo, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST);
    combo->setFont(m_font);
    combo->addItems(strings);
    // The list is limited by rows, not pixels: a font 16 high gives 206 / 18 = 11 rows. The inner
    // max keeps the divisor above zero, the outer one keeps at least one row.
    combo->setMaxVisibleItems(std::max(1, kDroppedHeight / std::max(1, QFontMetrics(m_font).height() + 2)));
    XWin::WireNotifications(combo);
    combo->show();

    auto* text = new CJStatic(this);
    // The empty rectangle is a placeholder; RecalcLayout below sets the real one once the item is
    // in m_items.
    text->Create(label, WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, QRect(), this, 0xFFFF);
    text->SetBackColor(kFace);
    text->setFont(m_font);

    ToolbarItem item;
    item.kind = ToolbarItem::kComboBox;
    item.rowOffset = 1;
    item.label = text;
    item.comboBox = combo;
    m_items.push_back(item);
    RecalcLayout();
    return combo;
}

// Walks the items in order, keeping the pixels used in each row. A row number is wraps plus the
// item's rowOffset, so one wrap moves all later items down, whatever their offset. With places
// null only the row count is wanted.
int CMyToolbar::Layout(int W, std::vector<Place>* places) const
{
    const int w = buttonWidth, h = buttonHeight, s = spacing;
    std::map<int, int> used;  // row -> width (height in a vertical column) used so far
    // Kept apart from `used`, whose operator[] adds an entry for each row merely looked at.
    std::set<int> rows;
    int wraps = 0;  // only grows
    // The row for an item needing `need` more pixels: later rows while the row has
    // items and no room.
    const auto rowFor = [&](int offset, int need) {
        // An empty row takes an item however wide it is, which also ends the loop when need
        // exceeds W. An exact fit wraps too: with W = 104 and 26-pixel buttons, three use 78, and
        // 78 + 26 >= 104 sends the fourth to the next row.
        int row = wraps + offset;
        while (used[row] != 0 && used[row] + need >= W) row = ++wraps + offset;
        return row;
    };
    for (const ToolbarItem& item : m_items) {
        Place place;
        if (item.kind == ToolbarItem::kButton) {
            if (vertical) {
                // Here row is a column number and `used` a height; buttons never wrap, so W plays
                // no part.
                const int row = wraps + item.rowOffset;
                place.button = QRect((s + w) * row, used[row], w, h);
                used[row] += s + h;
                rows.insert(row);
            } else {
                const int row = rowFor(item.rowOffset, w + s);
                place.button = QRect(used[row], (h + s) * row, w, h);
                used[row] += s + w;
                rows.insert(row);
            }
        } else if (item.kind == ToolbarItem::kSeparator) {
            // A separator never starts a new row, and with zero spacing it doesn't make its row
            // count.
            const int row = wraps + item.rowOffset;
            used[row] += s;
            if (s > 0) rows.insert(row);
        } else {
            // The space asked for equals what is used below: 2 + 6 = 8 button widths with their
            // spacing. At the defaults that is 208 pixels, 52 for the label and 156 for the list.
            const int row = rowFor(item.rowOffset, (s + w) * 8);
            place.label = QRect(used[row], (h + s) * row, 2 * w + 2 * s, h);
            used[row] += 2 * w + 2 * s;
            place.comboBox = QRect(used[row], (h + s) * row, 6 * w + 5 * s, h);
            used[row] += 6 * (s + w);
            rows.insert(row);
        }
        if (places) places->push_back(place);
    }
    return int(rows.size());
}

int CMyToolbar::CalcHeight(int width) const
{
    const int h = buttonHeight, s = spacing;
    if (vertical) {
        std::map<int, int> column;
        int tallest = 0;
        for (const ToolbarItem& item : m_items) {
            // Totals are kept per rowOffset, and the tallest column decides: three buttons of 26
            // without spacing give 78.
            int& total = column[item.rowOffset];
            if (item.kind == ToolbarItem::kButton)
                total += s + h;
            else if (item.kind == ToolbarItem::kSeparator)
                total += s;
            tallest = std::max(tallest, total);
        }
        return tallest;
    }
    return (s + h) * Layout(width > 0 ? width : this->width(), nullptr);
}

// Nothing in this class reacts to a resize, so a horizontal toolbar must have this called after
// its width changes. Items without a widget, such as separators, only shift their neighbours.
void CMyToolbar::RecalcLayout()
{
    std::vector<Place> places;
    Layout(width(), &places);
    for (size_t i = 0; i < m_items.size() && i < places.size(); ++i) {
        const ToolbarItem& item = m_items[i];
        if (item.button) item.button->setGeometry(places[i].button);
        if (item.label) item.label->setGeometry(places[i].label);
        if (item.comboBox) item.comboBox->setGeometry(places[i].comboBox);
    }
    // The vertical height doesn't depend on the width, hence the 0.
    if (vertical) setGeometry(7, 84, buttonWidth + 100, CalcHeight(0));
}

void CMyToolbar::SetEnabledAll(bool enabled)
{
    // Labels are left as they are; only buttons and lists change state.
    for (const ToolbarItem& item : m_items) {
        if (item.button) item.button->setEnabled(enabled);
        if (item.comboBox) item.comboBox->setEnabled(enabled);
    }
}

void CMyToolbar::DisableAll() { SetEnabledAll(false); }

void CMyToolbar::EnableAll() { SetEnabledAll(true); }

bool CMyToolbar::OnCommand(int id, int code, QWidget* control)
{
    // Answers true whatever becomes of the command further up.
    JWidgets::SendCommand(this, id, code, control);
    return true;
}
