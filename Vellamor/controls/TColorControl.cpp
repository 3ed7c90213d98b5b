/*
 * Edits a colour as text and paints the edit in the colour that text names. ParseColour reads the
 * text, PaintEdit applies the result, and the line edit's textChanged signal calls PaintEdit
 * again. The colour dialog writes its choice back through SetValue. Whether the field was changed
 * is kept in the edit's modify flag, which SetValue leaves unset while m_loading is true.
 */
#include "Vellamor/controls/TColorControl.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JStatic.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/XTranslation.h"
#include <QFocusEvent>
#include <QLineEdit>
#include <algorithm>
#include <utility>

CTColorControl::CTColorControl()
{
    m_buttonFont.setFamily(QStringLiteral("Tahoma"));
    m_buttonFont.setPixelSize(12);
    m_buttonFont.setWeight(QFont::Bold);
}

CTColorControl::~CTColorControl() = default;

int CTColorControl::Create(const XmlElement* record, int i, QWidget* parentWindow)
{
    // The value a field is made with is shown, not changed.
    m_loading = true;
    // A SetValue made during this call finds m_loading true and passes flag 0 to SetDefaultValue.
    const int made = CTControl::Create(record, i, parentWindow);
    m_loading = false;
    return made;
}

bool CTColorControl::RunPropertyDialog(PropertyRoad road) { return ExchangeProperties<CPropertiesColor>(road); }

void CTColorControl::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (!m_bold) return;
    lineHeight = TFonts::Height(*m_bold);
}

void CTColorControl::OnCreateWindow()
{
    MakeLabel();

    m_edit = new CJEdit;
    m_edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, QRect(), this, 0);
    XWin::SetExStyle(m_edit, WS_EX_CLIENTEDGE);
    if (m_normal) m_edit->setFont(*m_normal);
    m_edit->Editor()->installEventFilter(this);
    if (QLineEdit* line = m_edit->LineEdit()) connect(line, &QLineEdit::textChanged, this, [this] { PaintEdit(); });

    m_button = new XButton;
    m_button->setParent(this);
    m_button->Create(XThisModule().Translate(QStringLiteral("to_open")), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER,
                     QRect(), this, kOpenButtonId);
    if (QWidget* b = m_button->GetSafeHwnd()) b->setFont(m_buttonFont);

    WindowsMade({m_edit, m_button->GetSafeHwnd()});
    // An edit that is still empty has sent no textChanged, so the first painting is asked for
    // here: black with white text.
    PaintEdit();
    resizeEvent(nullptr);
}

void CTColorControl::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int cx = QWidget::width();
    const int cy = QWidget::height();
    // With cx 209, w is 200: the edit takes 130, two pixels stay free, and the button's 68 end at
    // marginX + 200.
    const int w = cx - 9;
    m_label->setGeometry(marginX, marginY, std::max(0, w), lineHeight);
    m_edit->setGeometry(marginX, marginY + lineHeight, std::max(0, w - 70), std::max(0, cy - 4 - lineHeight));
    if (QWidget* b = m_button->GetSafeHwnd())
        b->setGeometry(marginX + w - 68, marginY + lineHeight - 2, 68, std::max(0, cy - 2 * marginY - lineHeight + 4));
}

CTLabelledControl::FocusHandOff CTColorControl::FocusTarget() const { return {m_windows ? m_edit->Editor() : nullptr}; }

CTLabelledControl::InnerFocus CTColorControl::InnerFocusOf(const QObject* watched) const
{
    // The edit shows its keys to the control itself.
    if (m_windows && watched == m_edit->Editor()) return {.inner = true, .endsHere = true};
    return {};
}

bool CTColorControl::OnCommand(int id, int notifyCode, QWidget*)
{
    if (id != kOpenButtonId || notifyCode != BN_CLICKED) return false;
    OpenColourDialog();
    return true;
}

void CTColorControl::OpenColourDialog()
{
    XColorDialog dialog(ParseColour(), this);
    if (dialog.DoModal() != IDOK) return;
    const COLORREF c = dialog.GetColor();
    // A COLORREF has red in its low byte while the text starts with red, so the bytes are
    // reordered. Red 255, green 128, blue 0 gives "#FF8000"; padding to six digits keeps leading
    // zeros, as in "#0000FF".
    const unsigned rrggbb = (unsigned(GetRValue(c)) << 16) | (unsigned(GetGValue(c)) << 8) | GetBValue(c);
    const QString text = QStringLiteral("#%1").arg(rrggbb, 6, 16, QLatin1Char('0')).toUpper();
    QString now;
    GetValue(now);
    // The texts are compared, not the colours: picking the same colour over "#ff8000" rewrites it
    // in capitals and counts as a change.
    if (text != now) SetValue(text);
}

COLORREF CTColorControl::ParseColour(const QString& text)
{
    QString value = text;
    if (value.isEmpty()) GetValue(value);
    // Text before the "#" is skipped. If the field's own value is empty as well, there is no "#"
    // and the answer is black.
    const qsizetype hash = value.indexOf(QLatin1Char('#'));
    if (hash < 0) return 0;
    unsigned v = 0;
    for (qsizetype i = hash + 1; i < value.size(); ++i) {
        const char16_t ch = value[i].unicode();
        int digit = -1;
        if (ch >= u'0' && ch <= u'9')
            digit = ch - u'0';
        else if (ch >= u'a' && ch <= u'f')
            digit = ch - u'a' + 10;
        else if (ch >= u'A' && ch <= u'F')
            digit = ch - u'A' + 10;
        if (digit < 0) break;
        // The mask keeps the last six digits: "#11223344" reads as 0x223344. Short forms are not
        // widened: "#F00" is 0x000F00, a green of 15.
        v = ((v << 4) | unsigned(digit)) & 0xFFFFFF;
    }
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

bool CTColorControl::TextIsBlack(COLORREF c)
{
    // Green counts twice, and the weighted sum must exceed 382.5 for black text: pure green gives
    // 510 and gets black, pure red gives 255 and gets white.
    return double(GetRValue(c) + 2 * GetGValue(c) + GetBValue(c)) / (3.0 * 255.0) > 0.5;
}

void CTColorControl::PaintEdit()
{
    if (!m_windows) return;
    const COLORREF c = ParseColour();
    QPalette p = m_edit->Editor()->palette();
    p.setColor(QPalette::Base, ToQColor(c));
    p.setColor(QPalette::Text, TextIsBlack(c) ? Qt::black : Qt::white);
    m_edit->Editor()->setPalette(p);
    // m_painted starts at 1, so a first colour of black, which is 0, still differs and is
    // recorded.
    if (c != m_painted) {
        m_painted = c;
        m_edit->Editor()->update();
    }
}

void CTColorControl::GetValue(QString& out) { out = m_windows ? m_edit->GetWindowText() : QString(); }

int CTColorControl::SetValue(const QString& value)
{
    SetDefaultValue(value, m_loading ? 0 : 1);
    return 1;
}

void CTColorControl::SetDefaultValue(const QString& value, int flag)
{
    // An equal text returns early, so the modify flag keeps its state.
    if (!m_windows || m_edit->GetWindowText() == value) return;
    m_edit->SetWindowText(value);
    // Marked after the text is set, because setting a QLineEdit's text clears its modified mark.
    if (flag) m_edit->SetModify(true);
}

// Before its windows exist the field answers 1, as if changed.
int CTColorControl::IsModified() { return m_windows ? (m_edit->GetModify() ? 1 : 0) : 1; }

void CTColorControl::SetModified(int flag)
{
    if (m_windows) m_edit->SetModify(flag != 0);
}

void CTColorControl::Undo()
{
    // Undoing changes the line's text, so textChanged repaints the edit in the restored colour.
    if (m_windows)
        if (QLineEdit* line = m_edit->LineEdit()) line->undo();
}
