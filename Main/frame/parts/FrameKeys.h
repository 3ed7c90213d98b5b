#pragma once
// The connection window's keyboard: its own table of keys instead of the
// host's accelerators. The window sees the key events of its panes before
// they do (an event filter on the application, acting for the focus widget
// inside the window): Tab switches between tree and list, Ctrl+A selects
// the focused list's rows (not while a cell's editor holds the focus, and
// never those of a list the focus is not on), the loaded plug-ins may claim
// a key, and then the table runs every entry that matches the key and the
// exact modifier set. The table acts on what the focus is on: from the tree
// or a list's rows every entry runs; from anywhere else (a list's search
// box, the preview's page) only the global ones, and the focused widget
// gets the key.
// While the focus is inside the window, its table's keys and the keys a
// plug-in claims win over the host's accelerators (ShortcutOverride).
// Editors of other modules forward their keys with "TranslateAccelerators";
// only the entries marked global answer those. GUI thread only.
#include "bus/DataStruct.h"
#include "Main/frame/PartInterfaces.h"
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

struct KeyMessage;
class FrameCommandTable;
class CDocumentContainer;
class QKeyEvent;

namespace Main {
// Virtual-key codes the table and the plug-ins compare.
enum VirtualKey : int {
    VkBack = 0x08,
    VkTab = 0x09,
    VkReturn = 0x0D,
    VkShift = 0x10,
    VkControl = 0x11,
    VkMenu = 0x12,
    VkEscape = 0x1B,
    VkSpace = 0x20,
    VkInsert = 0x2D,
    VkDelete = 0x2E,
    VkF1 = 0x70,
    VkF2 = 0x71,
    VkF6 = 0x75,
    VkF10 = 0x79,
    VkApps = 0x5D,  // the Menu key
    VkF11 = 0x7A,
    VkF24 = 0x87,
};
// Modifier set bits: Shift 1, Ctrl 2, Alt 4.
enum ModifierBit : int { ModShift = 1, ModCtrl = 2, ModAlt = 4 };

// The virtual-key code of a Qt key: letters and digits as their upper-case
// character (a letter of another layout by its key's position when the
// platform gives the scan code), editing, navigation and function keys,
// the keypad and the punctuation of a US keyboard. 0 when it has none.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers = {}, quint32 nativeScanCode = 0);
int VirtualKeyOf(const QKeyEvent& event);
int ModifierSetOf(Qt::KeyboardModifiers modifiers);
}  // namespace Main

class FrameKeys : public QObject {
public:
    // What an entry of the table does. Most are the window's host commands
    // (run without their update handler, as the menu would drop a disabled
    // one but a key goes straight to the operation); three are operations
    // of their parts.
    enum class Operation {
        Insert,
        InsertChoosingType,
        Delete,
        Publish,
        ViewPublished,
        Open,
        Properties,
        ReopenClosed,
        EditCurrentType,
        DesignTemplate,
        ContentTemplate,
        Copy,
        Paste,
        PasteSpecial,
        PreviewCurrent,
    };
    struct KeyBinding {
        int key = 0;        // virtual-key code
        int modifiers = 0;  // the exact set: ModShift | ModCtrl | ModAlt
        bool global = false;
        Operation operation = Operation::Insert;
    };
    // The operations that are no host command.
    // The panes the focus walks between.
    enum class Pane { Tree, List, Preview, Search };
    struct PartOperations {
        std::function<void()> insert;           // where the focus is
        std::function<void()> reopenClosed;     // the navigation history's newest
        std::function<void()> editCurrentType;  // the current document's type
        // The context menu of the tree's selected folder or the list's
        // current document, opened at a point (global) beside it.
        std::function<void(Pane, const QPoint&)> contextMenu;
    };
    using Runner = std::function<void(Operation)>;

    FrameKeys(const FrameServices& services, const FrameSelection& selection, const FrameCommandTable& commands,
              PartOperations operations);

    // "TranslateAccelerators" (receiver): the payload a KeyMessage.
    void Register(FrameCommandTable& table);

    const std::vector<KeyBinding>& Bindings() const { return m_bindings; }
    // Tests put a recorder in place of the operations; empty: the window's.
    void SetRunner(Runner run) { m_run = std::move(run); }

    // A key pressed inside the window; true when consumed.
    bool OnKeyDown(const QKeyEvent& event);
    // A key released; true when a plug-in claimed it.
    bool OnKeyUp(const QKeyEvent& event);
    // Shift+F10 or the Menu key: the focused tree's or list's context menu
    // (a cell being edited is the list's; the search box keeps its own);
    // true when the key was the window's.
    bool OpenContextMenu();
    // The pane holding widget (the list's search box apart from the list).
    std::optional<Pane> PaneOf(const QWidget* widget) const;
    // Focuses the next (or previous) shown pane of the Tab chain (tree,
    // list, search box) or of the pane cycle (tree, list, preview, search
    // box); true when the focus moved.
    bool FocusNext(bool forward, bool withPreview);
    // Gives the focus to a pane; false when it is not shown or takes none.
    bool FocusPane(Pane pane);
    // The focus came to a widget of the window: kept as the pane to go back to.
    void RememberFocus(QWidget* widget);
    // The focus goes back to the widget focused last (its pane when it is
    // gone), else to the tree.
    void RestoreFocus();
    // The same once the sub-window holding the window, just activated, has
    // placed the focus (unless the user went elsewhere meanwhile).
    void RestoreFocusLater();
    // An editor of the window ended: the focus goes back to where it was when
    // the editor opened (focusBefore; its pane when it is gone, the list when
    // that is unknown) as the window comes back. A widget of another window
    // is left to that window.
    void ReturnFocus(QWidget* focusBefore);

    // Whether the window takes this key before the host's accelerators.
    bool OnShortcutOverride(const QKeyEvent& event);
    // A key forwarded by an editor: 1 when a global entry ran.
    int TranslateKey(const KeyMessage& message);

    // Asks every loaded plug-in in load order (all of them, also after one
    // claimed it) with the key text; true when any claimed it.
    bool AskPlugins(int key) const;
    // Runs every matching entry in table order (global ones only when
    // globalOnly); true when at least one ran.
    bool RunMatching(int key, int modifiers, bool globalOnly);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunOperation(Operation operation);
    // The document list whose rows hold the focus (a cell's editor among
    // them, not the list's search box); null when none does.
    CDocumentContainer* FocusedList() const;
    // The focus is in a text field of the list's rows (a cell's editor).
    bool InCellEditor() const;
    // Whether the focus stands where the table's entries act: the tree or a
    // list's rows. Elsewhere only the global entries run.
    bool TableActsHere() const;
    // Whether the focused list takes the key itself: it says so, or the key
    // goes to a text field inside it (its search box, a cell being edited)
    // and is a field's key or none of the window's table.
    bool FocusedListWants(int key, int modifiers) const;
    QWidget* PaneWidget(Pane pane) const;
    void Restore(QWidget* last, std::optional<Pane> pane);

    const FrameContext& m_context;
    const FrameCommandTable& m_commands;
    PluginHost& m_plugins;
    const FrameSelection& m_selection;
    PartOperations m_operations;
    std::vector<KeyBinding> m_bindings;
    Runner m_run;
    // The plug-ins' answer to a key press they were asked about before the
    // host's accelerators, kept for the press that follows, so that they
    // hear of each press once.
    struct Asked {
        int key = 0;
        int modifiers = 0;
        bool claimed = false;
    };
    std::optional<Asked> m_asked;
    // The widget of a pane that held the focus last, and its pane.
    QPointer<QWidget> m_lastFocus;
    std::optional<Pane> m_lastPane;
    // An activation's focus being given back; why the focus moved last.
    bool m_activating = false;
    bool m_walking = false;  // the part itself moves the focus to a pane
    Qt::FocusReason m_lastReason = Qt::OtherFocusReason;
};
