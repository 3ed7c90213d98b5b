#pragma once
// The editor windows a connection window has open, of every kind, by the
// editor's bus handle: the content editor ("Vellamor": documents and content
// templates), the text editor ("TextEdit": design templates) and the
// plug-in documents' editors (the content editor's window with the plug-in's
// form). One register holds them all: which kind, the window, the object
// edited, who opened it and the server's edit lock. What every kind does
// alike is done here once — making the module's window, fronting an open
// editor, ending an editor (out of the register, the kind's own ending, the
// opener told), the window's close and its destruction. How a kind opens,
// saves and gives its lock back stays in the kind's class (parts/), behind
// EditorKindHandler. GUI thread only.
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "Main/server/EditLock.h"
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class XmlElement;
struct EditorWindow;

// In the order the window ends them: content editors before text editors.
enum class EditorKind { Content, Text, Plugin };

// One open editor. A kind's session extends it with what only that kind keeps.
struct OpenEditor {
    virtual ~OpenEditor() = default;
    EditorKind kind = EditorKind::Content;
    QPointer<QWidget> window;  // the editor frame
    BusHandle editorHandle = 0;
    BusHandle refreshTarget = 0;  // the opener: hears "Refresh" and "DoCloseDocument"; 0: nobody
    QIcon icon;
    DocumentKey documentKey;    // what is edited; the empty key: a new document not created yet
    int blockId = 0;            // the server's edit lock, given back when the editor ends
    Main::LockWatch lockWatch;  // the lock across the session's logins
    // Where the keyboard was when the editor opened (the list, usually): it
    // goes back there when the editor ends.
    QPointer<QWidget> focusBefore;

    // The window made for the editor, its handle and the focus before it.
    void TakeWindow(const EditorWindow& made);
};

// An editor frame made by a module and the handle it takes commands under.
struct EditorWindow {
    QPointer<QWidget> window;
    BusHandle handle = 0;
    QPointer<QWidget> focusBefore;  // the focus widget before the window was made
};

inline void OpenEditor::TakeWindow(const EditorWindow& made)
{
    window = made.window;
    editorHandle = made.handle;
    focusBefore = made.focusBefore;
}

// What differs between the kinds when one of their editors ends.
class EditorKindHandler {
public:
    virtual ~EditorKindHandler() = default;
    // The editor has left the register: what its kind does before the
    // opener is told (the lock given back, publishing asked for at exit).
    virtual void Ended(const OpenEditor& editor) = 0;
    // The object an editor of the kind holds under the server's edit lock,
    // as a new take reads and compares it; none when the editor holds no
    // lock (a kind without locks, a new document not created yet).
    virtual std::optional<Main::HeldObject> HeldObjectOf(const OpenEditor&) const { return std::nullopt; }
};

// What the plug-in documents' editors borrow from the content editor: its
// window, set up as a server document's editor is.
class DocumentEditorWindows {
public:
    virtual ~DocumentEditorWindows() = default;
    // An editor frame of "Vellamor" handed to the host; no window (and the
    // box "Vellamor module error!") without the module.
    virtual EditorWindow CreateEditorWindow() = 0;
    // The editor set up for document with its form tmpl and type.
    virtual void PrepareDocumentEditor(const EditorWindow& editor, const DocumentKey& document, XmlElement& tmpl,
                                       int type) = 0;
    // The editor's caption for document as it stands now: its name, or what
    // it is while it has none (made or not yet).
    virtual void ShowDocumentCaption(QWidget* window, const DocumentKey& document, const QString& name, int type) = 0;
};

class EditorRegistry {
public:
    // How a kind's editors take part in the window's life.
    struct KindRules {
        // "DoCloseDocument" with the edited object goes to the opener at the end.
        bool tellsOpenerAtEnd = true;
        // The window's close asks these editors to close first (and stays
        // open while one stays); its destruction ends the ones left.
        bool holdsWindow = true;
    };

    EditorRegistry() = default;
    EditorRegistry(const EditorRegistry&) = delete;
    EditorRegistry& operator=(const EditorRegistry&) = delete;

    // Each kind announces itself once, before its first editor opens.
    void AddKind(EditorKind kind, EditorKindHandler& handler, KindRules rules);

    // Registers an open editor of kind under its editorHandle.
    void Add(EditorKind kind, std::unique_ptr<OpenEditor> editor);

    OpenEditor* Find(BusHandle editor) const;
    // The editor of that kind under handle; null for another kind's.
    template <class Session>
    Session* Find(EditorKind kind, BusHandle editor) const
    {
        OpenEditor* e = Find(editor);
        return e && e->kind == kind ? static_cast<Session*>(e) : nullptr;
    }
    // The first editor of kind that matches.
    template <class Session, class Match>
    Session* FindIf(EditorKind kind, Match match) const
    {
        for (const auto& [handle, e] : m_editors)
            if (e->kind == kind && match(static_cast<const Session&>(*e))) return static_cast<Session*>(e.get());
        return nullptr;
    }
    std::vector<BusHandle> Handles(EditorKind kind) const;
    int Count(EditorKind kind) const;
    bool Empty(EditorKind kind) const { return Count(kind) == 0; }

    // Ends an editor of kind: out of the register first (whatever its window
    // reports while it goes finds nothing to act on again), the kind's own
    // ending, "Refresh" to the opener when asked, the window deleted when
    // asked (its owner is going), "DoCloseDocument" to the opener when the
    // kind tells it; an editor that ends itself hands its focusBefore to the
    // focus return. 0 for an editor not of that kind.
    int Exit(EditorKind kind, BusHandle editor, bool closeWindow, bool refresh);

    // What the window does with the keyboard when one of its editors ends by
    // itself (its user closed it): given where the focus was when that
    // editor opened, null when that widget is gone.
    using FocusReturn = std::function<void(QWidget* focusBefore)>;
    void SetFocusReturn(FocusReturn giveBack) { m_focusReturn = std::move(giveBack); }

    // Asks every editor window of kind to close (each may keep itself open).
    void CloseAll(EditorKind kind);
    // The window's close: the editors of every kind that holds the window,
    // content editors first, then text editors.
    void CloseAll();
    // An editor that holds the window is still open.
    bool HoldsWindow() const;
    // The session logged in again: each editor holding its object under an
    // older login's lock takes it over (Main::TakeOver), so that the old lock
    // blocks none of the window's writes of that object — the editor's own,
    // a paste's, a properties dialog's, a move's. One whose copy another
    // changed meanwhile keeps its text and says so at its own save.
    void TakeOverOldLocks();

    // Ends every editor of kind left, windows included.
    void EndAll(EditorKind kind);
    // The window's destruction: the content editors ended, then the text
    // editors; the kinds that do not hold the window stay.
    void EndAll();

    // Makes a window of the editor module and hands it to the host, which
    // shows it as it shows a connection window (tab strip, window order,
    // closing); a host that does not take it leaves it on its own. No window
    // when the module makes none. The focus widget of that moment comes with
    // it: the new window takes the focus as it shows.
    static EditorWindow MakeModuleWindow(BusHandle module);
    // What closes and goes: the MDI sub-window around an editor frame when
    // it has one, else the frame.
    static QWidget* Closable(QWidget* window);
    // Brings an open editor's window to the front.
    static void Front(const OpenEditor& editor);

private:
    struct Kind {
        EditorKindHandler* handler = nullptr;
        KindRules rules;
    };
    const Kind* KindOf(EditorKind kind) const;

    std::map<EditorKind, Kind> m_kinds;
    std::map<BusHandle, std::unique_ptr<OpenEditor>> m_editors;
    FocusReturn m_focusReturn;
};
