#include "Vellamor/controls/TEdit.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/controls/PropertyDialogs.h"
#include "Vellamor/controls/TemplateNumbers.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JStatic.h"
#include "bus/AnsiText.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/WinStyles.h"
#include "xcontrols/XWin.h"
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <utility>
#include <vector>

CTEdit::CTEdit(QWidget* surface) : CTControl(surface) { index = 0; }

CTEdit::~CTEdit() = default;

bool CTEdit::IsPassword() const
{
    const XmlElement* p = extra.Find(QStringLiteral("isPassword"));
    return p && TemplateNumbers::ReadInt(p->text) != 0;
}

bool CTEdit::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesCEdit>(
        road,
        [&](CPropertiesCEdit& d) {
            const XmlElement* def = extra.Find(QStringLiteral("default_value"));
            d.defaultText = def ? def->text : QString();
            d.password = IsPassword() ? 1 : 0;
            d.lineChoice = LineChoice(road);
        },
        [&](const CPropertiesCEdit& d) {
            data = d.defaultText;
            extra.Set(QStringLiteral("default_value"), d.defaultText);
            extra.Set(QStringLiteral("isPassword"), QString::number(d.password));
            TakeLineChoice(road, d);
        });
}

void CTEdit::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (!normal) return;
    // The font's height in pixels is the label's; a text line takes that
    // height in points on the screen.
    labelHeight = TFonts::Height(*normal);
    lineHeight = PointsOnScreen(labelHeight);
}

void CTEdit::OnCreateWindow()
{
    if (view) view->windowIndex.insert(this, index);
    m_windows = false;
    m_waiting = view && height > HeightForLines(1);
    m_keptCaption = description;
    if (!m_waiting) MakeWindows();
}

bool CTEdit::Ready()
{
    if (m_waiting) MakeWindows();
    return m_windows;
}

void CTEdit::MakeWindows()
{
    m_windows = true;
    const bool late = std::exchange(m_waiting, false);
    // Made late, the label and the edit come last in the focus chain: they go
    // right after the field, where they came when made with it. setTabOrder
    // looks back from both widgets to the nearest one that takes the focus;
    // as in JEditCore::MakeTextEditor, the widgets around take it for the call.
    QWidget* last = late ? window()->previousInFocusChain() : nullptr;

    // The label is made inside the control and takes its font before it has
    // children, so no font change has to travel down a widget tree.
    m_label = new CJStatic(this);
    if (m_bold) m_label->setFont(*m_bold);
    m_label->Create(m_keptCaption, WS_CHILD | WS_VISIBLE, QRect(), this, 0);
    m_label->SetBackColor(m_backColour);

    std::uint32_t style = 0;
    if (height > HeightForLines(1)) style |= ES_MULTILINE;
    if (IsPassword()) style |= ES_PASSWORD;
    // The inner edit is a child of the field: no holder window around it.
    m_edit = std::make_unique<JEditCore>(this);
    m_edit->focusAfter = m_label;
    m_edit->made = [this](QWidget* editor) {
        if (m_normal) editor->setFont(*m_normal);
        XWin::SetId(editor, kEditId);
        XWin::SetExStyle(editor, WS_EX_CLIENTEDGE);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(kMaxText);
        if (view) view->windowIndex.insert(editor, index);
    };
    // A multi-line edit is made when the field first shows: the fields of
    // the tabs not shown cost little.
    m_edit->Create(style, true);
    m_edit->FilterEditor(this);
    if (view) view->windowIndex.insert(m_label, index);
    if (late) {
        QWidget* editor = m_edit->MadeEditor();
        std::vector<std::pair<QWidget*, Qt::FocusPolicy>> policies;
        for (QWidget* w :
             {previousInFocusChain(), static_cast<QWidget*>(this), last, static_cast<QWidget*>(m_label), editor})
            if (w && !w->focusProxy() && !(w->focusPolicy() & Qt::TabFocus)) {
                policies.emplace_back(w, w->focusPolicy());
                w->setFocusPolicy(Qt::TabFocus);
            }
        QWidget::setTabOrder(this, m_label);
        if (editor) QWidget::setTabOrder(m_label, editor);
        for (const auto& [w, policy] : policies) w->setFocusPolicy(policy);
        m_edit->SetWindowText(std::exchange(m_keptValue, QString()));
        m_edit->SetModify(m_keptModified);
    }
    // Shown with the field; a deferred one shows when it is made.
    if (QWidget* editor = m_edit->MadeEditor()) editor->show();
    PlaceWindows();
}

JEditCore* CTEdit::Edit() const
{
    const_cast<CTEdit*>(this)->Ready();
    return m_edit.get();
}

CJStatic* CTEdit::Label() const
{
    const_cast<CTEdit*>(this)->Ready();
    return m_label;
}

void CTEdit::setVisible(bool visible)
{
    // The windows come before the field shows: shown with it, the edit makes
    // its own inner edit in its place after them.
    if (visible) Ready();
    CTControl::setVisible(visible);
}

bool CTEdit::event(QEvent* event)
{
    // Placed on a surface that is not shown yet (a template being loaded), the
    // field makes its deferred edit now: made once the surface shows, every
    // edit would queue its layout and scroll bar updates behind all the others.
    if (event->type() == QEvent::ShowToParent && Ready() && !isVisible()) m_edit->Editor();
    // Shown with the surface, it makes it as it shows.
    if (event->type() == QEvent::Show && m_windows && m_edit->Deferred()) m_edit->MakeTextEditor();
    return CTControl::event(event);
}

void CTEdit::resizeEvent(QResizeEvent*) { PlaceWindows(); }

void CTEdit::PlaceWindows()
{
    if (!m_windows) return;
    const int cx = QWidget::width();
    const int cy = QWidget::height();
    m_label->setGeometry(marginX, marginY, std::max(0, cx - 9), labelHeight);
    m_edit->Place(QRect(marginX, labelHeight + 1, std::max(0, cx - 9), std::max(0, cy + 1 + marginY - lineHeight)));
    update();
}

void CTEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (view) view->currentControl = index;
    if (!Ready()) return;
    m_edit->Editor()->setFocus(Qt::OtherFocusReason);
    if (QLineEdit* line = m_edit->LineEdit())
        line->selectAll();
    else if (QPlainTextEdit* text = m_edit->TextEdit())
        text->selectAll();
}

bool CTEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The edit's own focus and keys reach us through our filter on it, before
    // the edit's own filter sees the keys.
    if (m_windows && watched == m_edit->MadeEditor()) {
        if (event->type() == QEvent::FocusIn && view) view->currentControl = index;
        if (event->type() == QEvent::KeyPress) return CTControl::eventFilter(watched, event);
        return false;
    }
    return CTControl::eventFilter(watched, event);
}

void CTEdit::SetCaption(QString text)
{
    if (m_windows)
        m_label->setText(text);
    else
        m_keptCaption = text;
}

void CTEdit::GetValue(QString& out)
{
    // The text as the edit gives it back (a multi-line one keeps its line
    // breaks as a text document does), so the windows are made first.
    const QString text = Ready() ? m_edit->GetWindowText() : QString();
    if (!IsPassword()) {
        out = text;
        return;
    }
    // A text the code page cannot hold has no digest: CanClose refuses it.
    out = AnsiText::MD5HexOfText(text).value_or(QString());
}

int CTEdit::SetValue(const QString& value)
{
    if (m_waiting) {
        m_keptValue = value;
        m_keptModified = false;
        return 1;
    }
    if (!m_windows) return 0;
    m_edit->SetWindowText(value);
    m_edit->SetModify(false);
    return 1;
}

int CTEdit::CanClose(int)
{
    if (!IsPassword() || !Ready()) return 1;
    QString error;
    if (AnsiText::ToAnsi(m_edit->GetWindowText(), &error)) return 1;
    ModalSeam::MessageBox(
        this, QStringLiteral("The password of the field \"%1\" cannot be saved: %2.").arg(description, error),
        QStringLiteral("QUOR"), MB_OK | MB_ICONERROR);
    return 0;
}

void CTEdit::SnapHeight(int&, int& h) { SnapToLines(h); }

int CTEdit::IsModified()
{
    if (m_waiting) return m_keptModified ? 1 : 0;
    return m_windows ? (m_edit->GetModify() ? 1 : 0) : 1;
}

void CTEdit::SetModified(int flag)
{
    if (m_waiting)
        m_keptModified = flag != 0;
    else if (m_windows)
        m_edit->SetModify(flag != 0);
}

void CTEdit::SetBackColor(COLORREF colour)
{
    m_backColour = colour;
    if (m_label) m_label->SetBackColor(colour);
}

void CTEdit::Undo()
{
    // A field not shown yet has nothing to undo (a new edit has no history).
    if (!m_windows) return;
    if (QLineEdit* line = m_edit->LineEdit())
        line->undo();
    else if (QPlainTextEdit* text = m_edit->TextEdit())
        text->undo();
}
