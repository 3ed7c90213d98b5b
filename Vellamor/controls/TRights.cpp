/*
 * Runs a rights field: a label, a row of four picker buttons and, below them, an edit that holds
 * the field's value. The field's height at creation decides whether the edit is a one-line editor
 * or a read-only multi-line one, and later code asks for both kinds and uses the one that is
 * there. resizeEvent stacks the parts, and LayOutPickers shares the row's width among the buttons.
 * Until m_windows is set, reading gives an empty text and writing does nothing.
 */
#include "Vellamor/controls/TRights.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JStatic.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XTranslation.h"
#include "xcontrols/XWin.h"
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFontMetrics>
#include <QPushButton>
#include <array>
#include <climits>
#include <algorithm>
#include <utility>

namespace {
// One picker button: its window id and the translation key of its caption. A picker's place in
// kPickers is also its index in m_buttons and in the width arrays of LayOutPickers, so all of
// these must change together.
struct Picker {
    int id;
    const char* key;
};
// The pickers in their order on the row; their captions come from the
// language files.
constexpr Picker kPickers[4] = {{95, "rights_picker_geography"},
                                {97, "rights_picker_activities"},
                                {98, "rights_picker_roles"},
                                {96, "rights_picker_users"}};
// Looked up again for each layout, because a button's own text may already be shortened and cannot
// give the whole caption back.
QString PickerCaption(size_t k) { return XThisModule().Translate(QString::fromLatin1(kPickers[k].key)); }
}  // namespace

bool CTRights::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesRights>(
        road,
        [&](CPropertiesRights& d) {
            d.lineChoice = LineChoice(road);
            const XmlElement* def = extra.Find(QStringLiteral("default_value"));
            d.defaultText = def ? def->text : QString();
        },
        [&](const CPropertiesRights& d) {
            // The default text is kept twice, as the field's data and as an extra property; the
            // dialog is filled from the latter.
            data = d.defaultText;
            extra.Set(QStringLiteral("default_value"), d.defaultText);
            TakeLineChoice(road, d);
        });
}

void CTRights::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold;
    // Without a height from the fonts, lineHeight stays as it was.
    if (const std::optional<int> h = TFonts::Height(normal, bold)) lineHeight = *h;
}

void CTRights::OnCreateWindow()
{
    MakeLabel();

    std::uint32_t style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // height is the control's own field here, not QWidget::height(). The choice is made once: a
    // later resize moves the edit but does not change its kind.
    if (height > HeightForLines(1))
        style |= WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_WANTRETURN;
    else
        style |= ES_AUTOHSCROLL;
    m_edit = new CJEdit;
    m_edit->Create(style, QRect(), this, kEditId);
    // A multi-line edit has no LineEdit, so the length limit holds for the one-line kind only.
    if (QLineEdit* line = m_edit->LineEdit()) line->setMaxLength(kMaxText);
    m_edit->Editor()->installEventFilter(this);
    if (m_normal) m_edit->setFont(*m_normal);

    for (size_t k = 0; k < m_buttons.size(); ++k) {
        auto* b = new QPushButton(PickerCaption(k), this);
        XWin::SetId(b, kPickers[k].id);
        if (m_normal) b->setFont(*m_normal);
        b->show();
        m_buttons[k] = b;
    }
    WindowsMade({m_edit});
    // Earlier resize events returned at once because the parts were not there yet, so the first
    // layout is asked for here.
    resizeEvent(nullptr);
}

void CTRights::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int W = std::max(0, QWidget::width() - 9);
    const int cy = QWidget::height();
    const int row = marginY + lineHeight + 2;
    m_label->setGeometry(marginX, marginY, W, lineHeight);
    LayOutPickers(row, W);
    // The edit takes what is left under the label and the buttons, and shrinks to 0 rather than
    // below it in a low field.
    m_edit->setGeometry(marginX, row + kButtonSize + kGapBelowButtons, W,
                        std::max(0, cy - 4 - kButtonSize - kGapBelowButtons - lineHeight));
}

void CTRights::LayOutPickers(int row, int rowWidth)
{
    // Each picker as wide as its caption. A row too narrow for all of them
    // takes from the widest first (the short ones stay whole) and ends the
    // captions that do not fit in "…"; the whole caption is the tool tip.
    const int gaps = int(m_buttons.size() - 1) * kButtonGap;
    std::array<int, 4> wanted{};
    int total = 0;
    for (size_t k = 0; k < m_buttons.size(); ++k) {
        const QString caption = PickerCaption(k);
        const QFontMetrics fm(m_buttons[k]->font());
        // The padding counts once for each side of the caption, and the same amount is taken off
        // again when the caption is shortened below.
        wanted[k] = std::max(kButtonSize, fm.horizontalAdvance(caption) + 2 * kCaptionPadding);
        total += wanted[k];
    }
    const bool fits = total + gaps <= rowWidth;
    // The widest a picker may be: the level at which the capped widths fill the row.
    int cap = INT_MAX;
    if (!fits) {
        std::array<int, 4> ascending = wanted;
        std::sort(ascending.begin(), ascending.end());
        int room = std::max(0, rowWidth - gaps);
        for (size_t k = 0; k < ascending.size(); ++k) {
            // With 240 to share and wanted widths of 40, 60, 100 and 120, the shares are 60, then
            // 66, then 70. The first two fit and keep their width; 100 exceeds 70, so the cap is
            // 70 and the row is 40 + 60 + 70 + 70 = 240.
            const int share = room / int(ascending.size() - k);
            if (ascending[k] > share) {
                // No picker gets narrower than kButtonSize, so in a very narrow row the last ones
                // run past its end.
                cap = std::max(kButtonSize, share);
                break;
            }
            room -= ascending[k];
        }
    }
    int left = marginX;
    for (size_t k = 0; k < m_buttons.size(); ++k) {
        QPushButton* b = m_buttons[k];
        const QString caption = PickerCaption(k);
        const int w = std::min(wanted[k], cap);
        // The text is set at each layout, so a shortened caption becomes whole again once the row
        // is wide enough.
        b->setText(w >= wanted[k] ? caption
                                  : QFontMetrics(b->font()).elidedText(caption, Qt::ElideRight,
                                                                       std::max(0, w - 2 * kCaptionPadding)));
        b->setToolTip(caption);
        b->setGeometry(left, row, w, kButtonSize);
        left += w + kButtonGap;
    }
}

CTLabelledControl::FocusHandOff CTRights::FocusTarget() const { return {m_windows ? m_edit->Editor() : nullptr}; }

void CTRights::FocusHandedOn(QWidget*)
{
    // The whole text is selected when focus arrives, in whichever of the two editors exists.
    if (QLineEdit* line = m_edit->LineEdit())
        line->selectAll();
    else if (QPlainTextEdit* text = m_edit->TextEdit())
        text->selectAll();
}

CTLabelledControl::InnerFocus CTRights::InnerFocusOf(const QObject* watched) const
{
    // The edit shows its keys to the control itself.
    if (m_windows && watched == m_edit->Editor()) return {.inner = true, .endsHere = true};
    return {};
}

void CTRights::GetValue(QString& out) { out = m_windows ? m_edit->GetWindowText() : QString(); }

int CTRights::SetValue(const QString& value)
{
    // A value given before the edit exists is dropped, and the 0 tells the caller so.
    if (!m_windows) return 0;
    m_edit->SetWindowText(value);
    // Cleared after the text is set, so that a value given by the program does not count as a
    // change by the user.
    m_edit->SetModify(false);
    return 1;
}

// Before the windows exist the field reports itself as modified, and SetModified cannot alter
// that.
int CTRights::IsModified() { return m_windows ? (m_edit->GetModify() ? 1 : 0) : 1; }

void CTRights::SetModified(int flag)
{
    if (m_windows) m_edit->SetModify(flag != 0);
}

void CTRights::Undo()
{
    if (!m_windows) return;
    if (QLineEdit* line = m_edit->LineEdit())
        line->undo();
    else if (QPlainTextEdit* text = m_edit->TextEdit())
        text->undo();
}

void CTRights::SnapHeight(int&, int& h) { SnapToLines(h); }
