#include "Main/frame/parts/EditorManager.h"
#include "bus/BusGlue.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/frame/parts/ContentEditorSessions.h"
#include "Main/lists/PluginLists.h"
#include "Main/MainBus.h"
#include "Main/server/ServerScripts.h"
#include "xcontrols/WinStyles.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
constexpr COLORREF kTitleBackground = RGB(222, 222, 222);

// No attributes, no children, no text: nothing to send.
bool IsBlank(const XmlElement& e) { return e.ChildCount() == 0 && e.attributes.empty() && e.text.isEmpty(); }

bool HasSecondTriple(const DocumentKey& k) { return k.id2 != 0 || k.source2 != -1; }

QWidget* Closable(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub;
    return window;
}
}  // namespace

EditorManager::EditorManager(const FrameContext& context, ConnectionSession& session,
                             ContentEditorSessions& contentEditors)
    : m_context(context), m_session(session), m_contentEditors(contentEditors)
{}

const EditorManager::PluginDocumentEditor* EditorManager::Find(BusHandle editor) const
{
    const auto it = m_editors.find(editor);
    return it == m_editors.end() ? nullptr : &it->second;
}

int EditorManager::Open(BusHandle refreshTarget, const DocumentKey& documentKey, const DocumentKey& parentKey,
                        const XmlElement& pluginSettings, const XmlElement& documentData, const XmlElement& precreate)
{
    for (const auto& [handle, e] : m_editors) {
        if (e.documentKey != documentKey || e.parentKey != parentKey) continue;
        if (e.window) {
            QWidget* window = Closable(e.window);
            if (auto* sub = qobject_cast<QMdiSubWindow*>(window); sub && sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            window->raise();
            window->activateWindow();
        }
        return 0;
    }

    XmlElement settings = pluginSettings;
    settings.SetName(QStringLiteral("_plugin"));
    XmlElement tmpl = documentData;
    if (IsBlank(tmpl)) {
        XmlElement request;
        request.SetName(QStringLiteral("root"));
        request.Add(QStringLiteral("id"), QString::number(documentKey.id));
        request.AddChild(settings);
        const std::optional<QString> answer = Main::AskPlugin(m_context.ownHandle, documentKey.source - 1,
                                                              QStringLiteral("OpenDocument"), request.ToString());
        // Half a form would be edited and saved as if it were the whole.
        if (!answer || !Main::IsWholeReply(*answer)) return 0;
        tmpl = XmlElement(*answer);
    }
    const XmlElement* first = tmpl.Find(QStringLiteral("0"));
    if (!first || IsBlank(*first)) return 0;

    const ContentEditorSessions::EditorWindow editor = ContentEditorSessions::CreateEditorWindow(m_context.window);
    if (!editor.handle) return 1;

    PluginDocumentEditor e;
    e.window = editor.window;
    e.editorHandle = editor.handle;
    e.refreshTarget = refreshTarget;
    e.documentKey = documentKey;
    e.parentKey = parentKey;
    e.pluginSettings = settings;
    e.precreate = precreate;
    e.type = Main::ReplyInt(tmpl.ChildText("_type"));
    m_editors[editor.handle] = e;

    // Set up as a server document's editor is.
    m_contentEditors.PrepareDocumentEditor(editor, documentKey, tmpl, e.type);
    return 1;
}

// ---------------------------------------------------------------- reports

int EditorManager::OnEditorCommand(const DataStruct& in, void* out)
{
    if (!Find(in.handle)) return 0;
    DataStruct reply = in;
    if (in.Is(u"VellamorSaveDocument")) {
        const auto* values = static_cast<const XmlElement*>(in.payload);
        reply.value = values ? SaveDocument(in.handle, *values) : 0;
        if (const PluginDocumentEditor* e = Find(in.handle)) reply.key = e->documentKey;
    } else if (in.Is(u"VellamorExit")) {
        reply.value = Exit(in.handle, in.value);
    } else if (in.Is(u"VellamorSaveTemplate") || in.Is(u"VellamorCreateDocument") ||
               in.Is(u"VellamorPublishDocument")) {
        // A plug-in document has no template, no separate creation and no
        // publishing of its own: acknowledged, nothing done.
        reply.value = 1;
    } else {
        return 0;
    }
    Bus::CopyReply(reply, out);
    return 1;
}

int EditorManager::SaveDocument(BusHandle editor, const XmlElement& values)
{
    const auto it = m_editors.find(editor);
    if (it == m_editors.end() || IsBlank(values)) return 0;
    PluginDocumentEditor& e = it->second;
    const int plugin = e.documentKey.source != -1 ? e.documentKey.source : e.parentKey.source;

    XmlElement request;
    request.SetName(QStringLiteral("root"));
    request.Add(QStringLiteral("id"), QString::number(e.documentKey.id));
    if (HasSecondTriple(e.parentKey)) request.Add(QStringLiteral("folder"), QString::number(e.parentKey.id));
    XmlElement data;
    data.SetName(QStringLiteral("data"));
    XmlElement saved = values;
    saved.SetName(QStringLiteral("data"));
    data.AddChild(saved);
    XmlElement precreate = e.precreate;
    precreate.SetName(QStringLiteral("_precreate"));
    data.AddChild(precreate);
    request.AddChild(data);
    request.AddChild(e.pluginSettings);

    const std::optional<QString> answer =
        Main::AskPlugin(m_context.ownHandle, plugin - 1, QStringLiteral("SaveDocument"), request.ToString());
    // An answer cut short may hold half of the new document's id.
    if (!answer || !Main::IsWholeReply(*answer)) return 0;
    const XmlElement reply(*answer);
    if (reply.ChildText("result") != u"yes") return 0;
    if (e.documentKey.id == 0) e.documentKey.id = Main::ReplyInt(reply.ChildText("id"));
    // The list the document was opened from shows what was saved, now.
    if (e.refreshTarget) {
        DataStruct refresh = MakeCommand(u"Refresh");
        Bus::Send(e.refreshTarget, &refresh, nullptr);
    }
    return 1;
}

int EditorManager::Exit(BusHandle editor, int refresh)
{
    const auto it = m_editors.find(editor);
    if (it == m_editors.end()) return 0;
    const BusHandle target = it->second.refreshTarget;
    m_editors.erase(it);
    if (refresh && target) {
        DataStruct d = MakeCommand(u"Refresh");
        Bus::Send(target, &d, nullptr);
    }
    return 1;
}

// ---------------------------------------------------------------- rows

void EditorManager::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    for (const char16_t* name : {u"VellamorSaveDocument", u"VellamorCreateDocument", u"VellamorSaveTemplate",
                                 u"VellamorPublishDocument", u"VellamorExit", u"VellamorOpenDocument"})
        table.AddBus(Stage::Receiver, name, [this](const DataStruct& in, void* out) {
            // "VellamorOpenDocument" opens a server document whoever asks.
            if (!in.Is(u"VellamorOpenDocument") && OnEditorCommand(in, out)) return 1;
            return m_contentEditors.OnEditorCommand(in, out);
        });
}
