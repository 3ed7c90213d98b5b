/*
 * Offers a fixed set of characters in an icon list and keeps the one selected when OK is given.
 * OnInitDialog fills the list and m_characters in the same order, so a row number of the list is
 * also the index of its text, and OnOK relies on that. DoDataExchange ties the list window to
 * m_letters, whose PreSubclassWindow sets the look and starts watching for double clicks. A double
 * click on a character sends the dialog a queued IDOK command.
 */
#include "Vellamor/controls/SelectCharacter.h"
#include "Vellamor/widgets/DialogFrame.h"
#include "xcontrols/XFonts.h"
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>

namespace {
// Inclusive ranges of code points, in the order the list shows them.
struct Span {
    // One UTF-16 unit each, so a span cannot reach characters that need a surrogate pair. A single
    // character has first equal to last.
    char16_t first, last;
};
// clang-format off
constexpr Span kSpans[] = {
    {0x20AC, 0x20AC}, {0x2105, 0x2105}, {0x2113, 0x2113}, {0x2116, 0x2116},
    {0x2122, 0x2122}, {0x2126, 0x2126}, {0x212E, 0x212E}, {0x215B, 0x215E},
    {0x2260, 0x2260}, {0x2264, 0x2265}, {0x00A1, 0x0192}, {0x0384, 0x03CE},
};
// clang-format on
}  // namespace

// ---------------------------------------------------------------- the list

QListWidget* BigLettersCtrl::List() const { return qobject_cast<QListWidget*>(GetSafeHwnd()); }

void BigLettersCtrl::PreSubclassWindow()
{
    ModifyStyle(0, LVS_SINGLESEL);
    QListWidget* list = List();
    if (!list) return;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    QFont font = XFonts::DefaultGuiFont();
    font.setPixelSize(kLetterHeight);
    font.setWeight(QFont::Thin);
    font.setStyleStrategy(QFont::PreferAntialias);
    list->setFont(font);
    list->setGridSize(QSize(kLetterHeight * 3 / 2, kLetterHeight * 3 / 2));
    // An item view gets its mouse events on the viewport, so a filter on the list itself would
    // miss the double clicks.
    list->viewport()->installEventFilter(this);
}

bool BigLettersCtrl::eventFilter(QObject* watched, QEvent* event)
{
    QListWidget* list = List();
    if (list && watched == list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (!list->indexAt(at).isValid()) {
            // Empty space: like a click there, it leaves nothing selected.
            list->clearSelection();
            // True stops the event here, so the list does not handle this double click itself.
            return true;
        }
        // The click selects first; OK follows once the event is done, as a
        // posted command, so the dialog does not end inside the list's handler.
        QPointer<QWidget> dialog = list->window();
        // Either window may be gone before the queued call runs; the QPointers are then null and
        // nothing is sent. The selection is tested at that time too, not when the click came.
        QMetaObject::invokeMethod(
            list,
            [list = QPointer<QListWidget>(list), dialog] {
                if (!list || !dialog || list->selectedItems().isEmpty()) return;
                if (auto* target = dynamic_cast<XCommandTarget*>(dialog.data()))
                    target->OnCommand(IDOK, BN_CLICKED, nullptr);
            },
            Qt::QueuedConnection);
        return false;
    }
    return XWnd::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the dialog

XDialogTemplate CSelectCharacter::Description()
{
    XDialogTemplate d = DialogFrame::Make("IDD_VELLAMOR_SELECT_CHARACTER", "select_character", 316, 220, DS_CENTER);
    d.controls = {
        XT::Control(QString(), kListId, QStringLiteral("SysListView32"),
                    LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE | WS_BORDER | WS_TABSTOP, 7, 7, 302,
                    186),
    };
    DialogFrame::AddOkCancel(d, 199);
    return d;
}

QStringList CSelectCharacter::Characters()
{
    QStringList all;
    // The counter has 16 bits too: a span ending at 0xFFFF would wrap to 0 and never finish. The
    // span 0x215B to 0x215E gives four entries.
    for (const Span& s : kSpans)
        for (char16_t c = s.first; c <= s.last; ++c) all << QString(QChar(c));
    return all;
}

CSelectCharacter::CSelectCharacter(QWidget* owner) : XDialog(Description(), owner) {}

void CSelectCharacter::DoDataExchange(XDataExchange& dx) { DDX_Control(dx, kListId, m_letters); }

bool CSelectCharacter::OnInitDialog()
{
    XDialog::OnInitDialog();
    m_characters.clear();
    m_chosen.clear();
    QListWidget* list = m_letters.List();
    if (!list) return true;
    list->clear();
    for (const QString& c : Characters()) {
        auto* item = new QListWidgetItem(c, list);
        item->setTextAlignment(Qt::AlignCenter);
        m_characters << c;
    }
    return true;
}

// With nothing selected row is -1 and m_chosen stays empty, as OnInitDialog left it. The choice is
// stored before the base class handles OK.
void CSelectCharacter::OnOK()
{
    if (QListWidget* list = m_letters.List()) {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        const int row = selected.isEmpty() ? -1 : list->row(selected.first());
        if (row >= 0 && row < m_characters.size()) m_chosen = m_characters[row];
    }
    XDialog::OnOK();
}
