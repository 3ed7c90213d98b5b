#include "Main/lists/PluginLists.h"
#include "Main/MainBus.h"
#include "bus/PluginApi.h"
#include "xcontrols/MenuSeam.h"
#include <QMenu>
#include <QResizeEvent>

namespace {
int IntText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The ids of keys, as the window's document commands take them.
std::vector<std::int32_t> IdsOf(const std::vector<DocumentKey>& keys)
{
    std::vector<std::int32_t> ids;
    ids.reserve(keys.size());
    for (const DocumentKey& k : keys) ids.push_back(k.id);
    return ids;
}
}  // namespace

std::optional<QString> Main::AskPlugin(BusHandle owner, int pluginIndex, const QString& command, const QString& text,
                                       QWidget* window, QWidget** answerWindow)
{
    PluginDataStruct in{};
    PluginDataStruct out{};
    in.Prepare(command);
    out.Prepare(command);
    if (!text.isEmpty()) in.SetText(text);
    in.hwnd = window;
    DataStruct ask = MakeCommand(u"ExecutePlugin");
    ask.value = pluginIndex;
    ask.payload = &in;
    const int answered = owner && pluginIndex >= 0 ? Bus::Send(owner, &ask, &out) : 0;
    std::optional<QString> answer;
    if (answered) answer = out.GetText();
    if (answered && answerWindow) *answerWindow = static_cast<QWidget*>(out.hwnd);
    in.FreeBuffers();
    out.FreeBuffers();
    return answer;
}

// ---------------------------------------------------------------- the plug-in grid

CMainPluginGridContainer::CMainPluginGridContainer(QWidget* parent) : CGridContainer(Kind::PluginGrid, parent) {}

std::optional<QString> CMainPluginGridContainer::Ask(const QString& command, const QString& text) const
{
    return Main::AskPlugin(ownerHandle, folderKey.source - 1, command, text);
}

XmlElement CMainPluginGridContainer::Request(int id) const
{
    XmlElement r;
    r.SetName(QStringLiteral("root"));
    r.AddInt(QStringLiteral("id"), id);
    XmlElement settings;
    if (const XmlElement* own = pluginDocument.Find(QStringLiteral("_plugin"))) settings = *own;
    settings.SetName(QStringLiteral("_plugin"));
    r.AddChild(settings);
    return r;
}

void CMainPluginGridContainer::StoreFolder(const DocumentKey& key, const XmlElement& folder)
{
    if (key.IsEmpty()) return;
    folderKey = key;
    folderElement = folder;
    pluginDocument = XmlElement();
    if (key.id == 0) return;
    // The folder's own record is the server's, named by the second triple
    // when the folder hangs below a server folder.
    const bool below = key.id2 != 0 || key.source2 != -1;
    DataStruct get = MakeCommand(u"GetDocument");
    get.value = 1;
    get.key = DocumentKey{below ? key.id2 : key.id, -1, 0, 0, -1, 0};
    get.payload = &pluginDocument;
    if (ownerHandle) Bus::Send(ownerHandle, &get, nullptr);
}

void CMainPluginGridContainer::SetFolder(const DocumentKey& key, const XmlElement& folder, int flag)
{
    m_lastFlag = flag;
    XmlElement element = folder;
    const int page = std::max(CurrentPage(), 1);
    element.Set(QStringLiteral("limit"), QStringLiteral("%1,%2").arg((page - 1) * kPageSize).arg(kPageSize));
    element.Set(QStringLiteral("custom"), whereText);
    KeepPlaceFor(key);
    StoreFolder(key, element);
    SetLoadingShown(true);

    if (flag) Ask(QStringLiteral("DropGridCache"), QString());

    XmlElement listRequest = Request(folderKey.id);
    XmlElement filter;
    filter.SetName(QStringLiteral("filter"));
    filter.AddChild(element);
    listRequest.AddChild(filter);
    const QString listText = listRequest.ToString();

    if (const std::optional<QString> header = Ask(QStringLiteral("GetGridHeader"), listText)) {
        const XmlElement h(*header);
        const int total = std::max(IntText(h.GetAttribute(QStringLiteral("total"))), 0);
        SetTemplateId(IntText(h.GetAttribute(QStringLiteral("grid_id"))));
        SetPageCount(int((qint64(total) + kPageSize - 1) / kPageSize));
        InitGridFromHeader(h, 0);
    }
    const std::optional<QString> editable = Ask(QStringLiteral("IsGridEditable"), Request(folderKey.id).ToString());
    const int readOnly = editable && *editable == u"yes" ? 0 : 1;
    if (const std::optional<QString> rows = Ask(QStringLiteral("GetDirectoryList"), listText)) {
        BuildRows(XmlElement(*rows), readOnly, folderKey.source, 0);
        // A first visit makes no row current: only a place the user had is stood on.
        if (HasPlace()) ApplyPlace();
    }
    SetLoadingShown(false);
}

int CMainPluginGridContainer::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    if (in->Is(u"GetCurrentFolder")) {
        if (out) {
            DataStruct reply = Bus::FreshReply();
            reply.key = folderKey;
            Bus::CopyReply(reply, out);
        }
        return 1;
    }
    if (in->Is(u"NotifyRClick")) return 1;
    if (in->Is(u"UpdateItem")) {
        int accepted = 0;
        if (const auto* cell = static_cast<const GridCell*>(in->payload)) {
            XmlElement r;
            r.SetName(QStringLiteral("root"));
            r.AddInt(QStringLiteral("id"), cell->key.id);
            r.AddInt(QStringLiteral("col"), cell->column);
            r.AddInt(QStringLiteral("row"), cell->row);
            r.Add(QStringLiteral("value"), cell->text);
            XmlElement settings;
            if (const XmlElement* own = pluginDocument.Find(QStringLiteral("_plugin"))) settings = *own;
            settings.SetName(QStringLiteral("_plugin"));
            r.AddChild(settings);
            const std::optional<QString> answer = Ask(QStringLiteral("UpdateItem"), r.ToString());
            accepted = answer && *answer == u"yes" ? 1 : 0;
        }
        if (out) {
            DataStruct reply = Bus::FreshReply();
            reply.value = accepted;
            Bus::CopyReply(reply, out);
        }
        return 1;
    }
    if (in->Is(u"NotifyRClickHeader")) {
        DataStruct forward = *in;
        forward.value = folderKey.id;
        forward.value2 = folderKey.source;
        forward.handle = gridHandle;
        return CGridContainer::OnBusCommand(handle, &forward, out);
    }
    if (in->Is(u"UpdateColumnWidth")) {
        UpdateColumnWidth(in->value, in->value2);
        return 1;
    }
    DataStruct forward = *in;
    // A row's key is the plug-in's; "no row" (the empty key) stays no row,
    // never a plug-in object numbered 0.
    if (!forward.key.IsEmpty()) forward.key.source = folderKey.source;
    return CGridContainer::OnBusCommand(handle, &forward, out);
}

bool CMainPluginGridContainer::OnWindowCommand(int id)
{
    if (id < 4096 || id > 4351) return false;
    // Insert: the owner makes the document, in the plug-in's folder.
    if (id == 4096 && ownerHandle) {
        XmlElement root;
        root.SetName(QStringLiteral("root"));
        DataStruct insert = MakeCommand(u"InsertDocument");
        insert.handle = gridHandle;
        insert.value = folderKey.id;
        insert.key = folderKey;
        insert.payload = &root;
        Bus::Send(ownerHandle, &insert, nullptr);
    }
    return true;
}

// ---------------------------------------------------------------- the plug-in view

CMainPluginView::CMainPluginView(QWidget* parent) : CDocumentContainer(Kind::PluginView, parent) {}

void CMainPluginView::SetFolder(const DocumentKey& key, const XmlElement& folder, int flag)
{
    m_lastFlag = flag;
    if (!key.IsEmpty()) {
        folderKey = key;
        folderElement = folder;
    }
    // The plug-in's window of the folder before goes first.
    if (pluginWindow) {
        pluginWindow->close();
        pluginWindow->deleteLater();
        pluginWindow = nullptr;
    }
    XmlElement request;
    request.SetName(QStringLiteral("root"));
    request.AddInt(QStringLiteral("id"), folderKey.id);
    QWidget* made = nullptr;
    if (Main::AskPlugin(ownerHandle, folderKey.source - 1, QStringLiteral("CreateView"), request.ToString(), this,
                        &made) &&
        made) {
        // Only a window the plug-in made inside this view is taken.
        if (made->parentWidget() == this) {
            pluginWindow = made;
            made->setGeometry(0, 0, width(), height());
            made->show();
        }
    }
    const XmlElement* shown = folderElement.Find(QStringLiteral("data"));
    Main::AskPlugin(ownerHandle, folderKey.source - 1, QStringLiteral("ShowData"),
                    shown ? shown->ToString() : QString(), this);
}

bool CMainPluginView::OnCommand(int id)
{
    if (id != 278 || folderKey.IsEmpty()) return false;
    SetFolder(folderKey, XmlElement(folderElement), m_lastFlag);
    return true;
}

void CMainPluginView::resizeEvent(QResizeEvent* e)
{
    CDocumentContainer::resizeEvent(e);
    if (pluginWindow) pluginWindow->setGeometry(0, 0, e->size().width(), e->size().height());
}

std::vector<std::pair<int, QString>> CMainPluginView::ContextMenuItems(bool hit)
{
    auto T = [](const char* key) { return Main::GetTranslation(QString::fromLatin1(key)); };
    auto withKey = [&](const char* key, const char* shortcut) { return T(key) + u'\t' + T(shortcut); };
    std::vector<std::pair<int, QString>> items;
    if (hit) {
        items.push_back({1, T("edit")});
        items.push_back({3, T("design_template_edit")});
        items.push_back({2, T("content_template_edit")});
        items.push_back({0, QString()});
    }
    items.push_back({21, withKey("document_add", "accelerator_document_insert")});
    if (hit) {
        items.push_back({19, T("document_move")});
        items.push_back({20, withKey("document_delete", "accelerator_document_delete")});
        items.push_back({22, withKey("document_copy", "accelerator_document_copy")});
    }
    items.push_back({23, withKey("document_paste", "accelerator_document_paste")});
    if (hit) {
        items.push_back({0, QString()});
        items.push_back({9, T("status_change")});
        items.push_back({6, T("logs_view")});
        items.push_back({7, T("rules")});
        items.push_back({-1, T("repository")});
        items.push_back({11, T("repository_document_put")});
        items.push_back({12, T("repository_document_mark")});
        items.push_back({13, T("repository_document_restore")});
        items.push_back({-2, QString()});
        items.push_back({0, QString()});
        items.push_back({5, withKey("publish", "accelerator_document_publish")});
        items.push_back({10, withKey("view_published_document", "accelerator_document_published_view")});
        items.push_back({0, QString()});
        items.push_back({4, withKey("properties", "accelerator_document_properties")});
    }
    return items;
}

void CMainPluginView::RunContextMenu(bool hit, const QPoint& screen)
{
    QMenu menu(this);
    QMenu* into = &menu;
    for (const auto& [id, text] : ContextMenuItems(hit)) {
        if (id == -1) {
            into = menu.addMenu(text);
        } else if (id == -2) {
            into = &menu;
        } else if (id == 0) {
            into->addSeparator();
        } else {
            QAction* a = MenuSeam::AddItem(into, id, text);
            if (into == &menu && menu.actions().size() == 1) menu.setDefaultAction(a);
        }
    }
    const int chosen = MenuSeam::Track(&menu, screen);
    if (chosen == 0 || !ownerHandle) return;

    std::vector<DocumentKey> selected;
    GetSelectedDocuments(selected);
    std::vector<std::int32_t> ids = IdsOf(selected);
    const int current = GetCurrentDocument().id;
    const int folder = folderKey.id;
    XmlElement emptyRoot;
    emptyRoot.SetName(QStringLiteral("root"));

    struct Row {
        int id;
        const char16_t* command;
        bool byDocument;  // value = the current document, value2 = the folder; else value = the folder
        bool withIds;
        bool reload;
    };
    // clang-format off
    static const Row rows[] = {
        {1,  u"EditDocument",           true,  false, true},
        {2,  u"EditContentTemplate",    true,  false, false},
        {3,  u"EditDesignTemplate",     true,  false, false},
        {4,  u"EditDocumentProperties", false, true,  true},
        {5,  u"PublishDocument",        false, true,  true},
        {6,  u"LogView",                true,  false, false},
        {7,  u"RulesView",              true,  false, false},
        {9,  u"ChangeStatus",           true,  false, false},
        {10, u"ViewPublishDocument",    true,  false, false},
        {11, u"CVSPutDocument",         false, true,  true},
        {12, u"CVSMarkDocument",        false, true,  true},
        {13, u"CVSGetDocument",         false, true,  true},
        {19, u"MoveDocument",           false, true,  true},
        {20, u"DeleteDocument",         false, true,  true},
        {21, u"InsertDocument",         false, false, true},
        {22, u"CopyDocument",           false, true,  true},
        {23, u"PasteDocument",          false, false, true},
    };
    // clang-format on
    for (const Row& r : rows) {
        if (r.id != chosen) continue;
        DataStruct d = MakeCommand(r.command);
        d.handle = gridHandle;
        if (r.byDocument) {
            d.value = current;
            d.value2 = folder;
        } else {
            d.value = folder;
        }
        if (r.withIds) d.payload = &ids;
        if (chosen == 21) d.payload = &emptyRoot;
        DataStruct reply = d;
        reply.value = 0;
        Bus::Send(ownerHandle, &d, &reply);
        if (r.reload && reply.value != 0) Reload(1);
        return;
    }
}

int CMainPluginView::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    if (in->Is(u"NotifyRClick")) {
        const auto* point = static_cast<const QPoint*>(in->payload);
        RunContextMenu(in->value2 == 0, point ? *point : QCursor::pos());
        return 1;
    }
    if (in->Is(u"NotifyRClickHeader")) {
        DataStruct forward = *in;
        forward.handle = gridHandle;
        return CDocumentContainer::OnBusCommand(handle, &forward, out);
    }
    return CDocumentContainer::OnBusCommand(handle, in, out);
}
