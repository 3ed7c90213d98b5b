#include "Grid/CellEditors.h"
#include "xcontrols/ClipboardData.h"
#include "Grid/XGrid.h"
#include "xcontrols/XWin.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace {
bool IsTabKey(int key) { return key == Qt::Key_Tab || key == Qt::Key_Backtab; }
bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
// Page Up, Page Down, End, Home, Left, Up, Right, Down: the keys from Page Up
// to Down in the usual key order.
bool IsPageUpToDown(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: return true;
    default: return false;
    }
}
// The modifiers a key forwarded to the grid keeps (the keypad flag is no
// modifier the grid reads).
Qt::KeyboardModifiers Mods(const QKeyEvent* e) { return e->modifiers() & ~Qt::KeypadModifier; }
// Enter goes down to the next row; with Ctrl held the grid would take the
// Down key for a row move, and Ctrl+Enter (the editor's save) would reorder
// the folder on the server.
Qt::KeyboardModifiers EnterModifiers(const QKeyEvent* e) { return Mods(e) & ~Qt::ControlModifier; }
}  // namespace

// ---------------------------------------------------------------- CellEditorLink

void CellEditorLink::Attach(QWidget* editor, QWidget* grid, const QString& className, std::uint32_t style, int id)
{
    m_gridWindow = grid;
    m_grid = dynamic_cast<CXGrid*>(grid);
    auto* area = qobject_cast<QAbstractScrollArea*>(grid);
    editor->setParent(area ? area->viewport() : grid);
    XWin::SetClassName(editor, className);
    XWin::SetId(editor, id);
    XWin::SetStyle(editor, style);
    editor->hide();
}

void CellEditorLink::PostGridKey(int key, Qt::KeyboardModifiers modifiers) const
{
    if (m_gridWindow) QCoreApplication::postEvent(m_gridWindow, new QKeyEvent(QEvent::KeyPress, key, modifiers));
}

bool CellEditorLink::ImmediateSave() const { return m_grid && m_grid->immediateSave; }

void CellEditorLink::CommitIfImmediate(QObject* context, bool queued)
{
    if (!ImmediateSave()) return;
    if (!queued) {
        m_grid->CommitEditor(true);
        return;
    }
    // The context is the editor: a call still waiting when it goes is dropped.
    QPointer<QWidget> window = m_gridWindow;
    CXGrid* grid = m_grid;
    QMetaObject::invokeMethod(
        context,
        [window, grid] {
            if (window && grid->immediateSave) grid->CommitEditor(true);
        },
        Qt::QueuedConnection);
}

void CellEditorLink::ReturnFocus(QWidget* editor) const
{
    if (editor->hasFocus() && m_gridWindow) m_gridWindow->setFocus(Qt::OtherFocusReason);
}

bool CellEditorLink::IsTabPress(const QEvent* e)
{
    return e->type() == QEvent::KeyPress && IsTabKey(static_cast<const QKeyEvent*>(e)->key());
}

bool CellEditorLink::PostCellMove(const QKeyEvent* e) const
{
    if (IsTabKey(e->key()))
        PostGridKey(e->key(), Mods(e));
    else if (IsEnterKey(e->key()))
        PostGridKey(Qt::Key_Down, EnterModifiers(e));
    else
        return false;
    return true;
}

bool CellEditorLink::DropEdit() const
{
    if (!m_grid) return false;
    m_grid->CancelEditor();
    return true;
}

bool CellEditorLink::ForwardRightClick(QWidget* editor, const QContextMenuEvent* e) const
{
    QWidget* area = editor->parentWidget();
    if (e->reason() != QContextMenuEvent::Mouse || !m_grid || !area) return false;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(editor->mapTo(area, e->pos())), QPointF(e->globalPos()),
                      Qt::RightButton, Qt::RightButton, e->modifiers());
    QCoreApplication::sendEvent(area, &press);
    return true;
}

int CellEditorLink::HideEditor(QWidget* editor) const
{
    ReturnFocus(editor);
    editor->setEnabled(false);
    editor->hide();
    editor->setGeometry(0, 0, 0, 0);
    return 1;
}

// ---------------------------------------------------------------- CXEditCtrl

int CXEditCtrl::Create(std::uint32_t style, QWidget* grid, int id)
{
    Attach(this, grid, QStringLiteral("Edit"), style, id);
    setFrame(false);
    setAlignment((style & ES_RIGHT)    ? Qt::AlignRight | Qt::AlignVCenter
                 : (style & ES_CENTER) ? Qt::AlignHCenter | Qt::AlignVCenter
                                       : Qt::AlignLeft | Qt::AlignVCenter);
    return 1;
}

void CXEditCtrl::SetFont(const QFont& font, bool) { QLineEdit::setFont(font); }
void CXEditCtrl::SetModified(int flag) { setModified(flag != 0); }

int CXEditCtrl::Place(int x, int y, int width, int height)
{
    setGeometry(x + 2, y + 2, std::max(0, width - 3), std::max(0, height - 3));
    setEnabled(true);
    show();
    setFocus(Qt::OtherFocusReason);
    selectAll();  // the caret ends at the end of the text, in view
    return 1;
}

int CXEditCtrl::Hide() { return HideEditor(this); }

void CXEditCtrl::SetValue(const CellValue& v)
{
    value = v;
    setText(v.text);
    setModified(false);
}

CellValue CXEditCtrl::GetValue() { return CellValue{text(), value.value}; }
int CXEditCtrl::IsModified() { return isModified() ? 1 : 0; }
int CXEditCtrl::DestroyEditor()
{
    QLineEdit::hide();
    return 1;
}
int CXEditCtrl::CanCut() { return hasSelectedText() ? 1 : 0; }
int CXEditCtrl::CanCopy() { return hasSelectedText() ? 1 : 0; }
int CXEditCtrl::CanPaste()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime && mime->hasText() ? 1 : 0;
}
int CXEditCtrl::CanUndo() { return isUndoAvailable() ? 1 : 0; }
void CXEditCtrl::Cut() { cut(); }
void CXEditCtrl::Copy() { copy(); }
void CXEditCtrl::Paste() { paste(); }
void CXEditCtrl::Undo() { undo(); }

bool CXEditCtrl::event(QEvent* e) { return TabToKeyPress(e) || QLineEdit::event(e); }

void CXEditCtrl::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Escape) {
        // The whole edit goes, not only its last step: the cell keeps the
        // value it had, and nothing is written.
        if (!DropEdit()) SetValue(value);
    } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down) {
        PostGridKey(key, Mods(e));
    } else if (!PostCellMove(e)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
}

void CXEditCtrl::contextMenuEvent(QContextMenuEvent* e)
{
    // The field's own menu (undo, cut, paste) would leave the edit open over
    // the row; the row's menu is what a right click on a cell shows.
    if (ForwardRightClick(this, e)) {
        e->accept();
        return;
    }
    QLineEdit::contextMenuEvent(e);
}

void CXEditCtrl::keyReleaseEvent(QKeyEvent* e)
{
    if (IsTabKey(e->key()) || IsEnterKey(e->key()) || IsPageUpToDown(e->key())) {
        e->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(e);
    // The grid ends a keyboard row move when Ctrl goes up; the edit field
    // would keep that to itself.
    if (e->key() == Qt::Key_Control) e->ignore();
}

// ---------------------------------------------------------------- CXButtonCtrl

CXButtonCtrl::CXButtonCtrl()
{
    // The button's own click: an automatic check box toggles, then an
    // immediate save commits (after the widget has finished its click).
    connect(this, &QAbstractButton::clicked, this, [this] { OnOwnClick(); });
}

bool CXButtonCtrl::IsThreeState() const
{
    const std::uint32_t type = m_style & BS_TYPEMASK;
    return type == BS_3STATE || type == BS_AUTO3STATE;
}

int CXButtonCtrl::Create(std::uint32_t style, QWidget* grid, int id)
{
    Attach(this, grid, QStringLiteral("Button"), style, id);
    m_style = style;
    setText(QString());
    setFocusPolicy(Qt::StrongFocus);
    return 1;
}

void CXButtonCtrl::Toggle()
{
    if (IsThreeState())
        m_check = (m_check + 1) % 3;
    else
        m_check = m_check == 1 ? 0 : 1;
    update();
}

void CXButtonCtrl::OnOwnClick()
{
    const std::uint32_t type = m_style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE) Toggle();
    CommitIfImmediate(this, true);
}

void CXButtonCtrl::OnClick(Qt::KeyboardModifiers, int, int)
{
    // An editor that is not over the cell (a read-only cell) takes no click.
    if (!isEnabled()) return;
    if (IsCheckBox()) {
        Toggle();
        CommitIfImmediate(this, false);
    } else {
        animateClick();
    }
}

void CXButtonCtrl::SetFont(const QFont& font, bool) { QAbstractButton::setFont(font); }

void CXButtonCtrl::SetModified(int flag)
{
    if (flag == 0) m_savedCheck = m_check;
}

int CXButtonCtrl::Place(int x, int y, int width, int height)
{
    if (!text().isEmpty())
        setGeometry(x + 2, y + 2, std::max(0, width - 3), std::max(0, height - 3));
    else  // a bare check box, centred in the cell
        setGeometry(x + 5 + std::max(0, (width - 16) / 2), y + 2, std::max(0, std::min(width - 3, 13)),
                    std::max(0, height - 3));
    setEnabled(true);
    show();
    setFocus(Qt::OtherFocusReason);
    return 1;
}

int CXButtonCtrl::Hide()
{
    setDown(false);
    return HideEditor(this);
}

void CXButtonCtrl::SetValue(const CellValue& v)
{
    value = v;
    setText(v.text);
    if (v.value == 1)
        m_check = 1;
    else if (v.value == 2 && IsThreeState())
        m_check = 2;
    else
        m_check = 0;
    m_savedCheck = m_check;
    update();
}

CellValue CXButtonCtrl::GetValue() { return CellValue{text(), m_check == 1 ? 1 : m_check == 2 ? 2 : 0}; }
int CXButtonCtrl::IsModified() { return m_check != m_savedCheck ? 1 : 0; }

int CXButtonCtrl::Accept()
{
    m_savedCheck = m_check;
    return 1;
}

int CXButtonCtrl::DestroyEditor()
{
    QAbstractButton::hide();
    return 1;
}

bool CXButtonCtrl::event(QEvent* e)
{
    // Navigation keys belong to the grid; the button never sees them.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (IsTabKey(k->key()) || IsEnterKey(k->key()) || IsPageUpToDown(k->key())) {
            PostGridKey(k->key(), Mods(k));
            k->accept();
            return true;
        }
    }
    return QAbstractButton::event(e);
}

QSize CXButtonCtrl::sizeHint() const { return QSize(16, 16); }

void CXButtonCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.text = text();
    if (IsCheckBox()) {
        opt.state |= m_check == 1 ? QStyle::State_On : m_check == 2 ? QStyle::State_NoChange : QStyle::State_Off;
        if (isDown()) opt.state |= QStyle::State_Sunken;
        style()->drawControl(QStyle::CE_CheckBox, &opt, &p, this);
    } else {
        opt.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    }
}

// ---------------------------------------------------------------- CXComboBoxCtrl

CXComboBoxCtrl::CXComboBoxCtrl()
{
    setEditable(false);
    setMaxVisibleItems(7);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { OnSelectionChanged(); });
}

void CXComboBoxCtrl::AddChoice(const QString& text, int v)
{
    const QSignalBlocker quiet(this);
    const int keep = currentIndex();
    addItem(text, v);
    setCurrentIndex(keep);  // adding selects nothing
}

int CXComboBoxCtrl::Create(std::uint32_t style, QWidget* grid, int id)
{
    Attach(this, grid, QStringLiteral("ComboBox"), style, id);
    return 1;
}

QString CXComboBoxCtrl::WindowText() const
{
    const int i = currentIndex();
    return i >= 0 ? itemText(i) : m_text;
}

void CXComboBoxCtrl::OnSelectionChanged()
{
    update();
    CommitIfImmediate(this, true);
}

void CXComboBoxCtrl::OnClick(Qt::KeyboardModifiers, int, int)
{
    if (!isEnabled()) return;
    // Opens the list once the click that placed the editor is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible() && isEnabled()) showPopup();
        },
        Qt::QueuedConnection);
}

void CXComboBoxCtrl::SetFont(const QFont& font, bool)
{
    m_font = font;
    QComboBox::setFont(m_font);
}

void CXComboBoxCtrl::SetModified(int flag)
{
    m_savedText = WindowText();
    if (flag) m_savedText.append(QChar(0x1));  // differs from every text the list shows
}

int CXComboBoxCtrl::Place(int x, int y, int width, int height)
{
    itemHeight = height - 7;
    setGeometry(x + 1, y + 1, std::max(0, width - 1), std::max(0, height - 1));
    setEnabled(true);
    setFocus(Qt::OtherFocusReason);
    if (width - 3 >= 0) show();
    return 1;
}

int CXComboBoxCtrl::Hide()
{
    ReturnFocus(this);  // the grid takes the focus before the open list closes
    if (m_popupOpen) hidePopup();
    return HideEditor(this);
}

void CXComboBoxCtrl::SetValue(const CellValue& v)
{
    value = v;
    const QSignalBlocker quiet(this);
    if (v.value == -1) {
        setCurrentIndex(findText(v.text, Qt::MatchExactly));
        m_text = v.text;
    } else {
        int found = -1;
        for (int i = 0; i < count(); ++i)
            if (itemData(i).toInt() == v.value) found = i;  // the last such item
        setCurrentIndex(found);
        m_text.clear();
    }
    m_savedText = WindowText();
    update();
}

CellValue CXComboBoxCtrl::GetValue()
{
    const int i = currentIndex();
    return CellValue{WindowText(), i >= 0 ? itemData(i).toInt() : -1};
}

int CXComboBoxCtrl::IsModified() { return WindowText() != m_savedText ? 1 : 0; }
int CXComboBoxCtrl::DestroyEditor()
{
    if (m_popupOpen) hidePopup();
    QComboBox::hide();
    return 1;
}
int CXComboBoxCtrl::CanCopy() { return WindowText().isEmpty() ? 0 : 1; }
void CXComboBoxCtrl::Copy() { ClipboardData::PutText(WindowText()); }

void CXComboBoxCtrl::showPopup()
{
    m_popupOpen = true;
    update();
    QComboBox::showPopup();
}

void CXComboBoxCtrl::hidePopup()
{
    QComboBox::hidePopup();
    m_popupOpen = false;
    update();
}

bool CXComboBoxCtrl::event(QEvent* e)
{
    if (TabToKeyPress(e)) return true;
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) update();
    return QComboBox::event(e);
}

void CXComboBoxCtrl::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (key == Qt::Key_Escape) {
        // dropped
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && shift) {
        // The closed list changes its selection.
        QKeyEvent plain(QEvent::KeyPress, key, e->modifiers() & ~Qt::ShiftModifier, e->text());
        QComboBox::keyPressEvent(&plain);
    } else if (IsPageUpToDown(key)) {
        PostGridKey(key, Mods(e));
    } else if (!PostCellMove(e)) {
        QComboBox::keyPressEvent(e);
        return;
    }
    e->accept();
}

void CXComboBoxCtrl::keyReleaseEvent(QKeyEvent* e)
{
    const int key = e->key();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool upDown = key == Qt::Key_Up || key == Qt::Key_Down;
    if (IsTabKey(key) || IsEnterKey(key) || (IsPageUpToDown(key) && !(upDown && shift))) {
        e->accept();
        return;
    }
    QComboBox::keyReleaseEvent(e);
}

void CXComboBoxCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect all = rect();
    const int arrow = std::min(all.height(), all.width());
    const QRect inner(all.left(), all.top(), std::max(0, all.width() - arrow), all.height());
    const QPalette pal = palette();
    const bool focused = hasFocus();
    p.fillRect(inner, pal.color(focused ? QPalette::Highlight : QPalette::Base));
    p.setPen(pal.color(focused ? QPalette::HighlightedText : QPalette::Text));
    p.setFont(m_font);
    const QRect textRect = inner.adjusted(2, 0, -2, 0);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(m_font).elidedText(WindowText(), Qt::ElideRight, std::max(0, textRect.width())));

    // The drop-down arrow in a square at the right end, pushed while the list is open.
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = QRect(all.right() - arrow + 1, all.top(), arrow, all.height());
    button.state |= m_popupOpen ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &p, this);
    QStyleOption arrowOpt;
    arrowOpt.initFrom(this);
    arrowOpt.rect = button.rect.adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOpt, &p, this);
}
