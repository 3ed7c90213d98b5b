#include "Main/frame/parts/FrameKeys.h"
#include "bus/BusGlue.h"
#include "bus/KeyRecords.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/GridBar.h"
#include "Main/lists/GridContainer.h"
#include "Main/lists/PreviewPane.h"
#include "Main/plugins/PluginHost.h"
#include "xml/XmlElement.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>
#include <array>
#include <utility>

namespace {
using Main::ModAlt;
using Main::ModCtrl;
using Main::ModShift;
using Op = FrameKeys::Operation;

// Host commands of the table that no part of the window has numbered yet.
constexpr int kCmdInsertChoosingType = 32783;
constexpr int kCmdViewPublished = 32787;
constexpr int kCmdContentTemplate = 32837;
constexpr int kCmdDesignTemplate = 32838;

constexpr std::uint32_t kSysKeyDown = 0x0104;

// Keys whose code does not follow from the character they type.
// clang-format off
constexpr std::pair<int, int> kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Backtab, 0x09},  {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},    {Qt::Key_Enter, 0x0D},    {Qt::Key_Shift, 0x10},    {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},       {Qt::Key_AltGr, 0x12},    {Qt::Key_Pause, 0x13},    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},    {Qt::Key_Space, 0x20},    {Qt::Key_PageUp, 0x21},   {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},     {Qt::Key_Left, 0x25},     {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},     {Qt::Key_Select, 0x29},   {Qt::Key_Printer, 0x2A},
    {Qt::Key_Execute, 0x2B},   {Qt::Key_Print, 0x2C},    {Qt::Key_Insert, 0x2D},   {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},      {Qt::Key_Meta, 0x5B},     {Qt::Key_Super_L, 0x5B},  {Qt::Key_Super_R, 0x5C},
    {Qt::Key_Menu, 0x5D},      {Qt::Key_Sleep, 0x5F},    {Qt::Key_NumLock, 0x90},  {Qt::Key_ScrollLock, 0x91},
    // The punctuation of a US keyboard, shifted or not, by its key.
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA},    {Qt::Key_Equal, 0xBB},    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},     {Qt::Key_Less, 0xBC},     {Qt::Key_Minus, 0xBD},    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},    {Qt::Key_Greater, 0xBE},  {Qt::Key_Slash, 0xBF},    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC},      {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE},
    // Shifted digits.
    {Qt::Key_Exclam, 0x31},    {Qt::Key_At, 0x32},       {Qt::Key_NumberSign, 0x33}, {Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, 0x35},   {Qt::Key_AsciiCircum, 0x36}, {Qt::Key_Ampersand, 0x37}, {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39}, {Qt::Key_ParenRight, 0x30},
};
// The keypad's keys other than its digits.
constexpr std::pair<int, int> kKeypad[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B}, {Qt::Key_Minus, 0x6D}, {Qt::Key_Period, 0x6E},
    {Qt::Key_Comma, 0x6E},    {Qt::Key_Slash, 0x6F},
};
// Letters by the position of their key (X keycodes: evdev + 8), for layouts
// whose letters are not Latin: Ctrl+C stays Ctrl+C under a Cyrillic layout.
constexpr std::pair<int, char> kLetterKeys[] = {
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'},
    {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'},
    {46, 'L'}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
};
// clang-format on

int Find(const auto& table, int key)
{
    for (const auto& [from, to] : table)
        if (from == key) return to;
    return 0;
}

// The table, in the order its entries run.
std::vector<FrameKeys::KeyBinding> MakeBindings()
{
    using Main::VkDelete, Main::VkF11, Main::VkF2, Main::VkInsert, Main::VkReturn, Main::VkSpace;
    // clang-format off
    return {
        {VkInsert, 0,                  false, Op::Insert},
        {VkInsert, ModAlt,             false, Op::InsertChoosingType},
        {VkDelete, 0,                  false, Op::Delete},
        {'P',      ModCtrl,            false, Op::Publish},
        {'P',      ModCtrl | ModShift, false, Op::Publish},  // publishing reads Shift itself
        {VkSpace,  0,                  false, Op::ViewPublished},
        {VkReturn, 0,                  false, Op::Open},
        {VkF2,     0,                  false, Op::Properties},
        {'T',      ModCtrl | ModShift, true,  Op::ReopenClosed},
        {VkF11,    0,                  true,  Op::EditCurrentType},
        {VkReturn, ModAlt,             false, Op::Properties},
        {VkReturn, ModShift,           false, Op::DesignTemplate},
        {VkReturn, ModCtrl,            false, Op::ContentTemplate},
        {'C',      ModCtrl,            false, Op::Copy},
        {VkInsert, ModCtrl,            false, Op::Copy},
        {'V',      ModCtrl,            false, Op::Paste},
        {VkInsert, ModShift,           false, Op::Paste},
        {'V',      ModCtrl | ModShift, false, Op::PasteSpecial},
        {VkInsert, ModCtrl | ModShift, false, Op::PasteSpecial},
        {VkSpace,  ModCtrl,            false, Op::PreviewCurrent},
    };
    // clang-format on
}

// The keys of the window's table a text field uses itself: Space, Enter,
// Delete, Insert, and C and V with Ctrl (copy and paste); none with Alt.
bool IsTextFieldKey(int key, int modifiers)
{
    using Main::VkDelete, Main::VkInsert, Main::VkReturn, Main::VkSpace;
    if (modifiers & ModAlt) return false;
    return key == VkSpace || key == VkReturn || key == VkDelete || key == VkInsert || key == 'C' || key == 'V';
}

// Shift+F10 and the Menu key open the context menu of what has the focus.
bool IsContextMenuKey(int key, int modifiers)
{
    return (key == Main::VkF10 && modifiers == ModShift) || (key == Main::VkApps && modifiers == 0);
}

// The Alt key, its combinations and F10 are the system's keys: the plug-ins
// hear nothing of them.
bool IsSystemKey(int key, int modifiers) { return (modifiers & ModAlt) || key == Main::VkF10 || key == Main::VkMenu; }

// Whether widget has the keyboard, or gets it as soon as its window is the
// active one again. While no window of the program is active — a box has
// just closed, and the desktop gives the main window back only a moment
// later, as a Wayland compositor does — a widget given the focus is only
// marked as its window's focus widget; the window's activation focuses it.
bool HoldsFocusOfItsWindow(const QWidget* widget)
{
    if (Main::HoldsFocus(widget)) return true;
    const QWidget* window = widget ? widget->window() : nullptr;
    if (!window || window->isActiveWindow()) return false;
    const QWidget* marked = window->focusWidget();
    return marked && (marked == widget || widget->isAncestorOf(marked));
}
}  // namespace

// ---------------------------------------------------------------- key codes

int Main::VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + (qtKey - Qt::Key_0);
        if (const int vk = Find(kKeypad, qtKey)) return vk;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VkF1 + (qtKey - Qt::Key_F1);
    if (const int vk = Find(kKeys, qtKey)) return vk;
    // A letter of another alphabet: the Latin letter of its key.
    if (qtKey > 0x7F && qtKey < 0x01000000 && QChar::isLetter(char32_t(qtKey)))
        if (const int vk = Find(kLetterKeys, int(nativeScanCode))) return vk;
    return 0;
}

int Main::VirtualKeyOf(const QKeyEvent& event)
{
    return VirtualKeyOf(event.key(), event.modifiers(), event.nativeScanCode());
}

int Main::ModifierSetOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? ModShift : 0) | (modifiers & Qt::ControlModifier ? ModCtrl : 0) |
           (modifiers & Qt::AltModifier ? ModAlt : 0);
}

// ---------------------------------------------------------------- the part

FrameKeys::FrameKeys(const FrameServices& services, const FrameSelection& selection, const FrameCommandTable& commands,
                     PartOperations operations)
    : m_context(services.context),
      m_commands(commands),
      m_plugins(services.plugins),
      m_selection(selection),
      m_operations(std::move(operations)),
      m_bindings(MakeBindings())
{
    // Application filters see an event before its receiver does; the filter
    // acts only for the focus widget inside this window.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void FrameKeys::Register(FrameCommandTable& table)
{
    table.AddHost(CmdNextPane, [this] { FocusNext(true, true); });
    table.AddHost(CmdPreviousPane, [this] { FocusNext(false, true); });
    table.AddBus(FrameCommandTable::Stage::Receiver, u"TranslateAccelerators", [this](const DataStruct& in, void* out) {
        const auto* message = static_cast<const KeyMessage*>(in.payload);
        const int ran = message ? TranslateKey(*message) : 0;
        Bus::ReplyValue(in, out, ran);
        return ran;
    });
}

void FrameKeys::RunOperation(Operation operation)
{
    const auto call = [](const std::function<void()>& f) {
        if (f) f();
    };
    switch (operation) {
    case Op::Insert: call(m_operations.insert); return;
    case Op::ReopenClosed: call(m_operations.reopenClosed); return;
    case Op::EditCurrentType: call(m_operations.editCurrentType); return;
    case Op::InsertChoosingType: m_commands.RunHostDirect(kCmdInsertChoosingType); return;
    case Op::Delete: m_commands.RunHostDirect(CmdDocumentDelete); return;
    case Op::Publish: m_commands.RunHostDirect(CmdPublish); return;
    case Op::ViewPublished: m_commands.RunHostDirect(kCmdViewPublished); return;
    case Op::Open: m_commands.RunHostDirect(CmdOpenDocument); return;
    case Op::Properties: m_commands.RunHostDirect(CmdProperties); return;
    case Op::DesignTemplate: m_commands.RunHostDirect(kCmdDesignTemplate); return;
    case Op::ContentTemplate: m_commands.RunHostDirect(kCmdContentTemplate); return;
    case Op::Copy: m_commands.RunHostDirect(CmdCopy); return;
    case Op::Paste: m_commands.RunHostDirect(CmdPaste); return;
    case Op::PasteSpecial: m_commands.RunHostDirect(CmdPasteSpecial); return;
    case Op::PreviewCurrent: m_commands.RunHostDirect(CmdPreviewCurrent); return;
    }
}

bool FrameKeys::RunMatching(int key, int modifiers, bool globalOnly)
{
    if (key == 0) return false;
    // An operation may run a dialog; the table is the window's and stays.
    bool ran = false;
    for (const KeyBinding& binding : m_bindings) {
        if (binding.key != key || binding.modifiers != modifiers || (globalOnly && !binding.global)) continue;
        if (m_run)
            m_run(binding.operation);
        else
            RunOperation(binding.operation);
        ran = true;
    }
    return ran;
}

bool FrameKeys::AskPlugins(int key) const
{
    const int count = m_plugins.PluginCount();
    if (count == 0) return false;
    XmlElement message;
    message.SetName(QStringLiteral("root"));
    message.Add(QStringLiteral("type"), QStringLiteral("keyboard"));
    message.AddInt(QStringLiteral("key"), key);
    const QString text = message.ToString();
    bool claimed = false;
    for (int index = 0; index < count; ++index)
        claimed = m_plugins.Ask(index, QStringLiteral("TranslateMessage"), text).result != 0 || claimed;
    return claimed;
}

CDocumentContainer* FrameKeys::FocusedList() const
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (auto* list = qobject_cast<CDocumentContainer*>(w)) return list->HoldsRows(focus) ? list : nullptr;
    return nullptr;
}

bool FrameKeys::InCellEditor() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && FocusedList() && focus->testAttribute(Qt::WA_InputMethodEnabled);
}

bool FrameKeys::TableActsHere() const { return FocusedList() || PaneOf(QApplication::focusWidget()) == Pane::Tree; }

bool FrameKeys::FocusedListWants(int key, int modifiers) const
{
    const CDocumentContainer* list = FocusedList();
    if (!list) return false;
    if (list->WantsKey(key)) return true;
    // Typing into a text field (a cell's editor, the search box): Space,
    // Enter, Delete, Insert and the clipboard keys are the field's; the rest
    // of the window's table (F2, Ctrl+P, F11, …) is seen before the field.
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || !focus->testAttribute(Qt::WA_InputMethodEnabled)) return false;
    if (IsTextFieldKey(key, modifiers)) return true;
    for (const KeyBinding& binding : m_bindings)
        if (binding.key == key && binding.modifiers == modifiers) return false;
    // A field types nothing with a function key: F1, F6 and the like stay the
    // program's keys while the user types.
    return key < Main::VkF1 || key > Main::VkF24;
}

// ---------------------------------------------------------------- the panes' focus

QWidget* FrameKeys::PaneWidget(Pane pane) const
{
    QWidget* widget = nullptr;
    switch (pane) {
    case Pane::Tree: widget = m_selection.PaneWidget(FrameSelection::Pane::Tree); break;
    case Pane::List: widget = m_selection.CurrentList(); break;
    case Pane::Preview: widget = m_selection.PreviewPane(); break;
    case Pane::Search:
        if (const auto* grid = dynamic_cast<const CGridContainer*>(m_selection.CurrentList()))
            if (const CFindControl* find = grid->SearchBox()) widget = find->edit;
        break;
    }
    const QWidget* window = m_context.window;
    if (!widget || !window || !widget->isVisibleTo(window) || !widget->isEnabled()) return nullptr;
    return widget;
}

std::optional<FrameKeys::Pane> FrameKeys::PaneOf(const QWidget* widget) const
{
    if (!widget) return std::nullopt;
    const auto holds = [widget](const QWidget* pane) { return pane && (pane == widget || pane->isAncestorOf(widget)); };
    // The search box lies inside the list, the preview's own lists inside the preview.
    for (const Pane pane : {Pane::Search, Pane::Tree, Pane::Preview, Pane::List})
        if (holds(PaneWidget(pane))) return pane;
    return std::nullopt;
}

bool FrameKeys::FocusPane(Pane pane)
{
    QWidget* widget = PaneWidget(pane);
    if (!widget) return false;
    const QScopedValueRollback walking(m_walking, true);
    if (pane == Pane::List) {
        m_selection.CurrentList()->SetFocus();
    } else if (pane == Pane::Preview) {
        // The page of the shown tab, else the pane itself.
        auto* preview = static_cast<CPreviewPane*>(widget);
        QWidget* page = preview->PageWindow(preview->SelectedTab());
        if (page && page->isVisibleTo(widget)) page->setFocus(Qt::TabFocusReason);
        if (!Main::HoldsFocus(widget)) widget->setFocus(Qt::TabFocusReason);
    } else {
        widget->setFocus(Qt::TabFocusReason);
    }
    return HoldsFocusOfItsWindow(widget);
}

bool FrameKeys::FocusNext(bool forward, bool withPreview)
{
    std::vector<Pane> order{Pane::Tree, Pane::List};
    if (withPreview) order.push_back(Pane::Preview);
    order.push_back(Pane::Search);
    const std::optional<Pane> current = PaneOf(QApplication::focusWidget());
    const auto count = std::ptrdiff_t(order.size());
    std::ptrdiff_t at = 0;
    if (current) {
        const auto found = std::find(order.begin(), order.end(), *current);
        // The preview outside the walk (Tab): the walk goes on from the list.
        at = found != order.end() ? found - order.begin() : 1;
    } else {
        at = forward ? count - 1 : 0;  // from nowhere: the tree first
    }
    for (std::ptrdiff_t step = 1; step <= count; ++step) {
        const std::ptrdiff_t next = ((at + (forward ? step : -step)) % count + count) % count;
        if (current && order[std::size_t(next)] == *current) break;
        if (FocusPane(order[std::size_t(next)])) {
            // The list drawn again without the focus it lost.
            if (current == Pane::List && order[std::size_t(next)] != Pane::Search)
                if (CDocumentContainer* list = m_selection.CurrentList()) list->Invalidate();
            return true;
        }
    }
    return false;
}

bool FrameKeys::OpenContextMenu()
{
    const std::optional<Pane> pane = PaneOf(QApplication::focusWidget());
    if (pane != Pane::Tree && pane != Pane::List) return false;
    QWidget* focus = QApplication::focusWidget();
    // Under the current item or row, as a right click on it would open it;
    // inside the pane's top left corner when none is in sight.
    QPoint at = PaneWidget(*pane)->mapToGlobal(QPoint(24, 24));
    if (const auto* view = qobject_cast<const QAbstractItemView*>(focus)) {
        const QRect item = view->visualRect(view->currentIndex());
        if (item.isValid() && view->viewport()->rect().intersects(item))
            at = view->viewport()->mapToGlobal(QPoint(item.left() + item.height(), item.bottom()));
    } else if (const CDocumentContainer* list = pane == Pane::List ? m_selection.CurrentList() : nullptr;
               list && list->GridHandle()) {
        QRect cell;
        DataStruct ask = MakeCommand(u"GetCurrentCellRect");
        ask.payload = &cell;
        Bus::Send(list->GridHandle(), &ask, nullptr);
        if (!cell.isEmpty()) at = QPoint(cell.left() + std::min(cell.height(), cell.width()), cell.bottom());
    }
    if (m_operations.contextMenu) m_operations.contextMenu(*pane, at);
    return true;
}

void FrameKeys::RememberFocus(QWidget* widget)
{
    // The sub-window's own choice while it becomes active is not the user's.
    // Nor is the area's while it leaves the window behind: only a click
    // counts while the window is not the active one.
    const QWidget* window = m_context.window;
    const auto* sub = window ? qobject_cast<const QMdiSubWindow*>(window->parentWidget()) : nullptr;
    const bool active = !sub || (sub->windowState() & Qt::WindowActive);
    if ((m_activating || !active) && m_lastReason != Qt::MouseFocusReason) return;
    // Every Tab inside the window is the window's own walk; a Tab move
    // without one is the area passing the focus on as it switches windows.
    const bool tab = m_lastReason == Qt::TabFocusReason || m_lastReason == Qt::BacktabFocusReason;
    if (tab && !m_walking) return;
    if (const std::optional<Pane> pane = PaneOf(widget)) {
        m_lastFocus = widget;
        m_lastPane = pane;
    }
}

void FrameKeys::RestoreFocus() { Restore(m_lastFocus, m_lastPane); }

void FrameKeys::ReturnFocus(QWidget* focusBefore)
{
    QWidget* window = m_context.window;
    // A widget of another window (an editor that opened the one that ended)
    // gets the keyboard back with its own window.
    if (!window || (focusBefore && focusBefore != window && !window->isAncestorOf(focusBefore))) return;
    const std::optional<Pane> pane = PaneOf(focusBefore);
    m_lastFocus = focusBefore;
    m_lastPane = pane ? pane : Pane::List;
    // Given back as the window's sub-window becomes the active one again; at
    // once when it is the active one already (the editor stood elsewhere).
    const auto* sub = qobject_cast<const QMdiSubWindow*>(window->parentWidget());
    if (!sub || (sub->windowState() & Qt::WindowActive)) RestoreFocusLater();
}

void FrameKeys::RestoreFocusLater()
{
    // What was focused before the activation: the sub-window gives the
    // focus to a widget of its own choice meanwhile, and a click that
    // brought the window forward focused its pane before.
    QPointer<QWidget> last = m_lastFocus;
    const std::optional<Pane> pane = m_lastPane;
    m_activating = true;
    QTimer::singleShot(0, this, [this, last, pane] {
        m_activating = false;
        const QWidget* window = m_context.window;
        const QWidget* focus = QApplication::focusWidget();
        // The user went on elsewhere meanwhile.
        if (!window || (focus && focus != window->parentWidget() && !window->isAncestorOf(focus))) return;
        Restore(last, pane);
    });
}

void FrameKeys::Restore(QWidget* last, std::optional<Pane> pane)
{
    QWidget* window = m_context.window;
    if (last && window && window->isAncestorOf(last) && last->isVisibleTo(window) && last->isEnabled()) {
        last->setFocus(Qt::ActiveWindowFocusReason);
        if (HoldsFocusOfItsWindow(last)) return;
    }
    if (pane && FocusPane(*pane)) return;
    FocusPane(Pane::Tree);
}

bool FrameKeys::OnKeyDown(const QKeyEvent& event)
{
    const int key = Main::VirtualKeyOf(event);
    const int modifiers = Main::ModifierSetOf(event.modifiers());
    const bool system = IsSystemKey(key, modifiers);

    if (key == Main::VkTab && !(modifiers & ModCtrl)) {
        m_asked.reset();
        FocusNext(!(modifiers & ModShift), false);
        return true;
    }
    // Before a cell's editor opens its own menu of the Menu key.
    if (IsContextMenuKey(key, modifiers) && OpenContextMenu()) {
        m_asked.reset();
        return true;
    }
    // Ctrl+A selects the rows of the list whose rows hold the focus, and of
    // no other: the search box, the tree or a page keep it for themselves,
    // and so does a cell's editor for its text. Rows selected behind the
    // user's back would stay selected for the next Delete to take them all.
    if (key == 'A' && (modifiers & ModCtrl) && !InCellEditor())
        if (CDocumentContainer* list = FocusedList()) list->SelectAll();

    // The plug-ins first; they may have heard of this press already, before
    // the host's accelerators.
    if (!system) {
        bool claimed = false;
        if (m_asked && m_asked->key == key && m_asked->modifiers == modifiers)
            claimed = m_asked->claimed;
        else
            claimed = AskPlugins(key);
        m_asked.reset();
        if (claimed) return true;
    }

    // The table acts on the tree's folder or the focused list's rows; from
    // anywhere else (the search box, the page navigator, the preview's page
    // or tabs) only the entries that act on no pane run, and the key goes on
    // to the focused widget.
    if (!FocusedListWants(key, modifiers) && RunMatching(key, modifiers, !TableActsHere())) return true;
    // Next and previous pane, when no host's accelerator took F6 before.
    if (key == Main::VkF6 && (modifiers & ~ModShift) == 0) {
        FocusNext(modifiers == 0, true);
        return true;
    }

    // The character the press types, which the plug-ins hear of as well.
    // Delete types no character, whatever the platform's text says.
    const QString text = event.text();
    if (!system && !text.isEmpty() && text.at(0) != QChar(0x7F) && AskPlugins(text.at(0).unicode())) return true;
    return false;
}

bool FrameKeys::OnKeyUp(const QKeyEvent& event)
{
    const int key = Main::VirtualKeyOf(event);
    const int modifiers = Main::ModifierSetOf(event.modifiers());
    if (IsSystemKey(key, modifiers)) return false;
    return AskPlugins(key);
}

bool FrameKeys::OnShortcutOverride(const QKeyEvent& event)
{
    const int key = Main::VirtualKeyOf(event);
    const int modifiers = Main::ModifierSetOf(event.modifiers());
    m_asked.reset();
    if (key == 0) return false;
    if (IsContextMenuKey(key, modifiers) && PaneOf(QApplication::focusWidget()).has_value()) return true;
    // A key the focused list handles itself is the list's.
    if (FocusedListWants(key, modifiers)) return true;
    for (const KeyBinding& binding : m_bindings)
        if (binding.key == key && binding.modifiers == modifiers) return true;
    if (IsSystemKey(key, modifiers)) return false;
    m_asked = Asked{key, modifiers, AskPlugins(key)};
    return m_asked->claimed;
}

int FrameKeys::TranslateKey(const KeyMessage& message)
{
    if (message.message != KeyMessage::kKeyDown && message.message != kSysKeyDown) return 0;
    const auto modifiers = Qt::KeyboardModifiers::fromInt(int(message.modifiers));
    const int key = Main::VirtualKeyOf(message.key, modifiers);
    return RunMatching(key, Main::ModifierSetOf(modifiers), true) ? 1 : 0;
}

bool FrameKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Why the focus moves: told before the application reports the change.
    if (type == QEvent::FocusIn) m_lastReason = static_cast<QFocusEvent*>(event)->reason();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    // Only the first receiver of a key event: the focus widget. The parents
    // an ignored event travels to afterwards do not count again. Nothing of
    // watched is touched before it is known to be the focus widget: key
    // events also reach objects on their way out.
    QWidget* widget = QApplication::focusWidget();
    if (!widget || watched != widget) return false;
    QWidget* window = m_context.window;
    if (!window || (widget != window && !window->isAncestorOf(widget))) return false;

    const auto& key = *static_cast<QKeyEvent*>(event);
    switch (type) {
    case QEvent::ShortcutOverride:
        if (!OnShortcutOverride(key)) return false;
        event->accept();  // the window's, not the host's accelerator
        return true;
    case QEvent::KeyPress: return OnKeyDown(key);
    default: return OnKeyUp(key);
    }
}
