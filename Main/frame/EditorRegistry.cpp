#include "Main/frame/EditorRegistry.h"
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "Main/MainBus.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
void Tell(BusHandle target, const char16_t* name, const DocumentKey& key = DocumentKey())
{
    if (!target) return;
    DataStruct d = MakeCommand(name);
    d.key = key;
    Bus::Send(target, &d, nullptr);
}

constexpr EditorKind kKindOrder[] = {EditorKind::Content, EditorKind::Text, EditorKind::Plugin};
}  // namespace

void EditorRegistry::AddKind(EditorKind kind, EditorKindHandler& handler, KindRules rules)
{
    m_kinds[kind] = Kind{&handler, rules};
}

const EditorRegistry::Kind* EditorRegistry::KindOf(EditorKind kind) const
{
    const auto it = m_kinds.find(kind);
    return it == m_kinds.end() ? nullptr : &it->second;
}

void EditorRegistry::Add(EditorKind kind, std::unique_ptr<OpenEditor> editor)
{
    editor->kind = kind;
    const BusHandle handle = editor->editorHandle;
    m_editors[handle] = std::move(editor);
}

OpenEditor* EditorRegistry::Find(BusHandle editor) const
{
    const auto it = m_editors.find(editor);
    return it == m_editors.end() ? nullptr : it->second.get();
}

std::vector<BusHandle> EditorRegistry::Handles(EditorKind kind) const
{
    std::vector<BusHandle> handles;
    for (const auto& [handle, e] : m_editors)
        if (e->kind == kind) handles.push_back(handle);
    return handles;
}

int EditorRegistry::Count(EditorKind kind) const { return int(Handles(kind).size()); }

// ---------------------------------------------------------------- ending

int EditorRegistry::Exit(EditorKind kind, BusHandle editor, bool closeWindow, bool refresh)
{
    const auto it = m_editors.find(editor);
    if (it == m_editors.end() || it->second->kind != kind) return 0;
    // Out of the register first: whatever the window reports while it goes
    // finds no editor to act on again.
    const std::unique_ptr<OpenEditor> e = std::move(it->second);
    m_editors.erase(it);
    const Kind* rules = KindOf(kind);
    if (rules && rules->handler) rules->handler->Ended(*e);
    if (refresh) Tell(e->refreshTarget, u"Refresh");
    if (closeWindow && e->window) Closable(e->window)->deleteLater();
    if (!rules || rules->rules.tellsOpenerAtEnd) Tell(e->refreshTarget, u"DoCloseDocument", e->documentKey);
    // The window that goes with its owner leaves the keyboard to the owner's end.
    if (!closeWindow && m_focusReturn) m_focusReturn(e->focusBefore);
    return 1;
}

void EditorRegistry::CloseAll(EditorKind kind)
{
    // Each editor that closes reports its exit, which removes it from the
    // register while this walk goes on over the copy.
    std::vector<QPointer<QWidget>> windows;
    for (const auto& [handle, e] : m_editors)
        if (e->kind == kind && e->window) windows.push_back(Closable(e->window));
    for (const QPointer<QWidget>& w : windows)
        if (w) w->close();
}

void EditorRegistry::CloseAll()
{
    for (const EditorKind kind : kKindOrder)
        if (const Kind* k = KindOf(kind); k && k->rules.holdsWindow) CloseAll(kind);
}

bool EditorRegistry::HoldsWindow() const
{
    for (const auto& [handle, e] : m_editors)
        if (const Kind* k = KindOf(e->kind); k && k->rules.holdsWindow) return true;
    return false;
}

void EditorRegistry::TakeOverOldLocks()
{
    // By handle: an editor that goes while a take's request runs is passed over.
    std::vector<BusHandle> handles;
    for (const auto& [handle, e] : m_editors) handles.push_back(handle);
    for (const BusHandle handle : handles) {
        OpenEditor* e = Find(handle);
        const Kind* kind = e ? KindOf(e->kind) : nullptr;
        if (!kind || !kind->handler) continue;
        if (const std::optional<Main::HeldObject> held = kind->handler->HeldObjectOf(*e))
            Main::TakeOver(*held, e->blockId, e->lockWatch);
    }
}

void EditorRegistry::EndAll(EditorKind kind)
{
    for (const BusHandle editor : Handles(kind)) Exit(kind, editor, true, false);
}

void EditorRegistry::EndAll()
{
    for (const EditorKind kind : kKindOrder)
        if (const Kind* k = KindOf(kind); k && k->rules.holdsWindow) EndAll(kind);
}

// ---------------------------------------------------------------- windows

EditorWindow EditorRegistry::MakeModuleWindow(BusHandle module)
{
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    DataStruct ask = MakeCommand(u"GetRuntimeClass");
    ChildFrameInfo info;
    QWidget* window = nullptr;
    if (Bus::Send(module, &ask, &info) == 1 && info.create) window = info.create(nullptr);
    const BusHandle handle = window ? Main::HandleOfModuleWindow(module, window) : 0;
    if (!handle) {
        delete window;
        return {};
    }
    DataStruct add = MakeCommand(u"AddChildWindow");
    add.payload = window;
    DataStruct added = Bus::FreshReply();
    Bus::Send(Bus::Find(QStringLiteral("System")), &add, &added);
    if (added.value != 1) window->show();
    return {window, handle, focusBefore};
}

QWidget* EditorRegistry::Closable(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub;
    return window;
}

void EditorRegistry::Front(const OpenEditor& editor)
{
    if (!editor.window) return;
    QWidget* window = Closable(editor.window);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    window->raise();
    window->activateWindow();
}
