#include "Main/frame/parts/EditorManager.h"
#include "bus/BusGlue.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/lists/PluginLists.h"
#include "Main/MainBus.h"
#include "Main/server/ServerScripts.h"
#include "xcontrols/WinStyles.h"

namespace {
constexpr COLORREF kTitleBackground = RGB(222, 222, 222);

// No attributes, no children, no text: nothing to send.
bool IsBlank(const XmlElement& e) { return e.ChildCount() == 0 && e.attributes.empty() && e.text.isEmpty(); }

bool HasSecondTriple(const DocumentKey& k) { return k.id2 != 0 || k.source2 != -1; }
}  // namespace

EditorManager::EditorManager(const FrameContext& context, EditorRegistry& registry, DocumentEditorWindows& windows)
    : m_context(context), m_registry(registry), m_windows(windows)
{
    // Plug-in editors hold no lock: the window neither waits for them at its
    // close nor ends them; their opener hears no "DoCloseDocument".
    m_registry.AddKind(EditorKind::Plugin, *this, {.tellsOpenerAtEnd = false, .holdsWindow = false});
}

int EditorManager::Open(BusHandle refreshTarget, const DocumentKey& documentKey, const DocumentKey& parentKey,
                        const XmlElement& pluginSettings, const XmlElement& documentData, const XmlElement& precreate)
{
    if (const PluginDocumentEditor* open = m_registry.FindIf<PluginDocumentEditor>(
            EditorKind::Plugin,
            [&](const PluginDocumentEditor& e) { return e.documentKey == documentKey && e.parentKey == parentKey; })) {
        EditorRegistry::Front(*open);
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

    const EditorWindow editor = m_windows.CreateEditorWindow();
    if (!editor.handle) return 1;

    auto e = std::make_unique<PluginDocumentEditor>();
    e->TakeWindow(editor);
    e->refreshTarget = refreshTarget;
    e->documentKey = documentKey;
    e->parentKey = parentKey;
    e->pluginSettings = settings;
    e->precreate = precreate;
    e->type = Main::ReplyInt(tmpl.ChildText("_type"));
    e->name = tmpl.ChildText("_name");
    const int type = e->type;
    m_registry.Add(EditorKind::Plugin, std::move(e));

    // Set up as a server document's editor is.
    m_windows.PrepareDocumentEditor(editor, documentKey, tmpl, type);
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
    PluginDocumentEditor* found = FindEditor(editor);
    if (!found || IsBlank(values)) return 0;
    PluginDocumentEditor& e = *found;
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
    const bool made = e.documentKey.id == 0;
    if (made) e.documentKey.id = Main::ReplyInt(reply.ChildText("id"));
    // Made or renamed by this save: the tab says so, as a server document's does.
    const QString named = values.ChildText("_name");
    if (!named.isEmpty()) e.name = named;
    if (made || !named.isEmpty()) m_windows.ShowDocumentCaption(e.window, e.documentKey, e.name, e.type);
    // The list the document was opened from shows what was saved, now.
    if (e.refreshTarget) {
        DataStruct refresh = MakeCommand(u"Refresh");
        Bus::Send(e.refreshTarget, &refresh, nullptr);
    }
    return 1;
}
