#include "Main/lists/PreviewPane.h"
#include "Main/MainBus.h"
#include "Main/lists/PluginLists.h"
#include "Main/lists/PreviewPage.h"
#include "Main/plugins/PluginHost.h"
#include "Main/model/server/FrameCaches.h"
#include "xcontrols/web/WebBrowser2.h"
#include "xcontrols/XTabWindow.h"
#include "xcontrols/XWin.h"
#include <QResizeEvent>
#include <QWebEngineView>

namespace {

const XmlElement* Path(const XmlElement& e, std::initializer_list<const char*> names)
{
    const XmlElement* at = &e;
    for (const char* n : names)
        if (!(at = at->Find(QString::fromLatin1(n)))) return nullptr;
    return at;
}

int IntText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A server's document: what the server's preview and the links' lists are
// about. A plug-in's row (source not -1) is the plug-in's own object, whose
// number names nothing on the server, nor does the empty key.
bool IsServerDocument(const DocumentKey& k) { return k.source == -1 && k.id != 0; }

XmlElement Root()
{
    XmlElement e;
    e.SetName(QStringLiteral("root"));
    return e;
}

// The server's page of a document. The address it is asked for carries the
// session key, which PreviewPage keeps from the page; the view shows no
// address and offers no context menu all the same. What its links open
// outside is PreviewPage's rule.
class CPreviewHtml : public CWebBrowser2 {
public:
    explicit CPreviewHtml(QWidget* parent) : CWebBrowser2(parent), m_page(new PreviewPage(WebControl()))
    {
        setObjectName(QStringLiteral("CPreviewHtml"));
        SetPage(m_page);
        WebControl()->setContextMenuPolicy(Qt::NoContextMenu);
        // A page whose process ended is fetched anew, under the live key.
        SetReloader([this] { m_page->LoadAgain(); });
    }
    void Navigate(const QUrl& url) override { m_page->Load(url); }

private:
    PreviewPage* m_page;
};

}  // namespace

bool PreviewTab::operator==(const PreviewTab& o) const
{
    return view == o.view && caption == o.caption && code == o.code && sort == o.sort &&
           viewData.ToString() == o.viewData.ToString() && pluginSettings.ToString() == o.pluginSettings.ToString() &&
           folderKey.id == o.folderKey.id && folderKey.source == o.folderKey.source;
}

CPreviewPane::CPreviewPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPreviewPane"));
    m_own = Bus::RegisterWindow(this, this);
}

CPreviewPane::~CPreviewPane()
{
    Bus::UnregisterWindowOf(this);
    // The lists go while the pane is whole: a closing list may wait for its
    // workers and serve events meanwhile, which must not reach a pane that
    // is half taken down.
    for (auto* list : {&m_pages, &m_leaving})
        for (QPointer<QWidget>& page : *list) {
            if (!page) continue;
            Bus::UnregisterWindowOf(page.data());
            delete page.data();
        }
}

void CPreviewPane::EnsureTabControl()
{
    if (m_tabCtrl.Tabs()) return;
    m_tabCtrl.Create(WS_VISIBLE, QRect(), this, kTabsId);
    if (XTabWindow* tabs = m_tabCtrl.Tabs()) {
        tabs->setGeometry(0, 0, width(), height());
        connect(tabs, &XTabWindow::selectionChanged, this, [this](int) { OnTabSelChange(); });
    }
}

QRect CPreviewPane::PageRect() const
{
    XTabWindow* tabs = m_tabCtrl.Tabs();
    if (!tabs) return QRect();
    QRect r(0, 0, tabs->width(), tabs->height());
    tabs->AdjustRect(false, &r);
    return QRect(QPoint(r.left() - 2, r.top() + 2), QPoint(r.right() + 2, r.bottom() + 2));
}

QWidget* CPreviewPane::PageWindow(int index) const
{
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)].data() : nullptr;
}

int CPreviewPane::SelectedTab() const
{
    const int index = m_tabCtrl.GetCurSel();
    return index >= 0 && index < int(m_tabs.size()) ? index : -1;
}

// ---------------------------------------------------------------- showing a document

XmlElement CPreviewPane::GetCachedDocument(const DocumentKey& key)
{
    TimedCache& cache = Main::DocumentCache(sessionHandle);
    if (cache.Contains(key)) return cache.Get(key);
    XmlElement record;
    DataStruct get = MakeCommand(u"GetDocument");
    get.key = key;
    get.payload = &record;
    DataStruct reply = get;
    reply.value = 0;
    if (frameHandle) Bus::Send(frameHandle, &get, &reply);
    // A failed or empty answer is not kept: the next document asks again
    // rather than go without its tabs for ten minutes.
    if (reply.value != 0 && record.ChildCount() > 0) cache.Store(key, record);
    return record;
}

void CPreviewPane::ShowDocument(bool showHtml, const DocumentKey& folder, const DocumentKey& document)
{
    m_showHtml = showHtml;
    m_document = document;
    m_folder = folder;
    std::vector<PreviewTab> tabs;
    if (showHtml) {
        PreviewTab html;
        html.view = PreviewTab::View::Html;
        html.caption = Main::GetTranslation(QStringLiteral("preview_html"));
        tabs.push_back(html);
    }

    XmlElement folderPlugins = Root();
    if (folder.id2 != 0 || folder.source2 != -1) {
        const XmlElement record = GetCachedDocument(DocumentKey{folder.id2, folder.source2, folder.extra2, 0, -1, 0});
        if (const XmlElement* plugins = record.Find(QStringLiteral("plugins"))) folderPlugins = *plugins;
    }

    DataStruct ask = MakeCommand(u"GetPlugins");
    DataStruct answer = ask;
    answer.payload = nullptr;
    if (frameHandle) Bus::Send(frameHandle, &ask, &answer);
    const auto* host = static_cast<const PluginHost*>(answer.payload);
    auto indexOf = [host](const QString& name) { return host ? host->FindIndex(name) : -1; };

    XmlElement links;
    DataStruct getLinks = MakeCommand(u"GetDocumentLinks");
    getLinks.key = folder;
    getLinks.payload = &links;
    if (frameHandle) Bus::Send(frameHandle, &getLinks, nullptr);
    if (const XmlElement* list = links.Find(QStringLiteral("_links"))) {
        for (const XmlElement& link : list->children) {
            const DocumentKey linked{IntText(link.ChildText("id")), folder.source2, 0, 0, -1, 0};
            const XmlElement record = GetCachedDocument(linked);
            if (record.ChildCount() == 0) continue;
            PreviewTab tab;
            tab.caption = record.ChildText("_name");
            tab.code = link.ChildText("code");
            tab.sort = link.ChildText("sort");
            tab.folderKey = linked;
            tab.viewData = Root();
            tab.pluginSettings = Root();
            const XmlElement* viewPlugin = Path(record, {"_plugin", "view"});
            const XmlElement* gridPlugin = Path(record, {"_plugin", "grid"});
            const QString viewName = viewPlugin ? viewPlugin->ChildText("name") : QString();
            const QString gridName = gridPlugin ? gridPlugin->ChildText("name") : QString();
            if (!viewName.isEmpty() || !gridName.isEmpty()) {
                const char* role = viewName.isEmpty() ? "grid" : "view";
                tab.folderKey.source = indexOf(viewName.isEmpty() ? gridName : viewName) + 1;
                XmlElement found;
                if (const XmlElement* d = Path(record, {"_plugin", role, "data"})) found = *d;
                found.SetName(QStringLiteral("data"));
                tab.viewData.AddChild(found);
                tab.view = viewName.isEmpty() ? PreviewTab::View::PluginGrid : PreviewTab::View::PluginView;
            } else if (tab.folderKey.source == -1) {
                tab.view = PreviewTab::View::DocumentGrid;
            } else {
                tab.pluginSettings = folderPlugins;
                tab.view = PreviewTab::View::PluginGrid;
            }
            tabs.push_back(tab);
        }
    }
    ApplyTabs(tabs);
    OnTabSelChange();
}

void CPreviewPane::ClearTabs()
{
    std::erase_if(m_leaving, [](const QPointer<QWidget>& p) { return p.isNull(); });
    if (XTabWindow* tabs = m_tabCtrl.Tabs()) tabs->DeleteAllItems();
    m_tabs.clear();
    for (QPointer<QWidget>& page : m_pages) {
        if (!page) continue;
        // A closed list takes no command and no late reply from now on. It
        // leaves the tab control at once and goes later (a list may be the
        // one whose report led here), or with the pane, before the pane's
        // own parts are taken down.
        Bus::UnregisterWindowOf(page.data());
        page->hide();
        page->setParent(this);
        page->deleteLater();
        m_leaving.emplace_back(page.data());
    }
    m_pages.clear();
}

QWidget* CPreviewPane::MakePage(const PreviewTab& tab, int index)
{
    XTabWindow* parent = m_tabCtrl.Tabs();
    QWidget* page = nullptr;
    switch (tab.view) {
    case PreviewTab::View::Html: page = new CPreviewHtml(parent); break;
    case PreviewTab::View::DocumentGrid:
        page = CDocumentContainer::Make(CDocumentContainer::Kind::DocumentGrid, parent);
        break;
    case PreviewTab::View::PluginGrid:
        page = CDocumentContainer::Make(CDocumentContainer::Kind::PluginGrid, parent);
        break;
    case PreviewTab::View::PluginView:
        page = CDocumentContainer::Make(CDocumentContainer::Kind::PluginView, parent);
        break;
    case PreviewTab::View::None: break;
    }
    if (!page) return nullptr;
    XWin::SetId(page, index);
    page->setGeometry(PageRect());
    page->setVisible(index == 0);
    return page;
}

void CPreviewPane::ApplyTabs(const std::vector<PreviewTab>& tabs)
{
    if (tabs == m_tabs && m_pages.size() == tabs.size()) return;
    EnsureTabControl();
    ClearTabs();
    m_tabs = tabs;
    for (int i = 0; i < int(tabs.size()); ++i) m_tabCtrl.InsertItem(i, tabs[size_t(i)].caption);
    if (!tabs.empty() && m_tabCtrl.GetCurSel() < 0) m_tabCtrl.SetCurSel(0);
    for (int i = 0; i < int(tabs.size()); ++i) m_pages.emplace_back(MakePage(tabs[size_t(i)], i));
}

void CPreviewPane::OnTabSelChange()
{
    const int index = m_tabCtrl.GetCurSel();
    if (index < 0 || index >= int(m_pages.size())) return;
    for (const QPointer<QWidget>& page : m_pages)
        if (page) page->hide();
    if (QWidget* page = m_pages[size_t(index)]) page->show();
    ActivateTab(index);
}

void CPreviewPane::ActivateTab(int index)
{
    if (index < 0) return;
    if (index == 0 && m_showHtml && !m_pages.empty()) {
        auto* html = qobject_cast<CWebBrowser2*>(m_pages[0].data());
        // No current row, or a plug-in's: there is no page to ask the
        // server for, and the last document's page does not stay as if it
        // were this one's.
        if (!IsServerDocument(m_document)) {
            if (html && !html->WebControl()->url().isEmpty()) html->Navigate(QUrl(QStringLiteral("about:blank")));
            return;
        }
        QString address;
        DataStruct path = MakeCommand(u"GetPreviewPath");
        path.key = m_document;
        path.payload = &address;
        if (frameHandle) Bus::Send(frameHandle, &path, nullptr);
        if (html) {
            const QUrl url(address);
            // The page may reach the server that renders it, and nothing else.
            html->SetServer(url.scheme() + QStringLiteral("://") + url.authority());
            if (url.isValid() && !address.isEmpty()) html->Navigate(url);
        }
        return;
    }
    if (index >= int(m_pages.size())) return;
    auto* list = qobject_cast<CDocumentContainer*>(m_pages[size_t(index)].data());
    if (!list) return;
    const PreviewTab& tab = m_tabs[size_t(index)];
    list->ownerHandle = m_own;
    list->sessionHandle = sessionHandle;
    XmlElement element = Root();
    element.Add(QStringLiteral("where"), tab.code + QStringLiteral(" has %1").arg(m_document.id));
    if (tab.folderKey.source != -1) {
        XmlElement sent;
        if (const XmlElement* d = tab.viewData.Find(QStringLiteral("data"))) sent = *d;
        sent.SetName(QStringLiteral("data"));
        sent.Set(QStringLiteral("id"), QString::number(m_document.id));
        sent.Set(QStringLiteral("folderId"), QString::number(m_folder.id));
        element.AddChild(sent);
    }
    if (IsServerDocument(m_document)) list->SetFolder(tab.folderKey, element, 0);
}

// ---------------------------------------------------------------- the selected tab's list

DocumentInFolder CPreviewPane::GetCurrentDocument() const
{
    const int index = SelectedTab();
    auto* grid = index >= 0 ? qobject_cast<CGridContainer*>(PageWindow(index)) : nullptr;
    if (!grid) return {};
    return {grid->GetCurrentDocument(), m_tabs[size_t(index)].folderKey};
}

std::vector<DocumentInFolder> CPreviewPane::GetSelectedDocuments() const
{
    const int index = SelectedTab();
    auto* grid = index >= 0 ? qobject_cast<CGridContainer*>(PageWindow(index)) : nullptr;
    if (!grid) return {};
    std::vector<DocumentKey> keys;
    grid->GetSelectedDocuments(keys);
    std::vector<DocumentInFolder> out;
    out.reserve(keys.size());
    for (const DocumentKey& k : keys) out.push_back({k, m_tabs[size_t(index)].folderKey});
    return out;
}

XmlElement CPreviewPane::GetInsertData() const
{
    XmlElement root = Root();
    const int index = SelectedTab();
    if (index < 0) return root;
    const PreviewTab& tab = m_tabs[size_t(index)];
    root.AddInt(QStringLiteral("_parent_id"), tab.folderKey.id);
    // The link field names the document; a code that is no element name adds nothing.
    if (Main::IsXmlName(tab.code)) root.AddInt(tab.code, m_document.id);
    return root;
}

void CPreviewPane::OnInsertCommand()
{
    XmlElement root = Root();
    DataStruct insert = MakeCommand(u"InsertDocument");
    insert.payload = &root;
    if (frameHandle) Bus::Send(frameHandle, &insert, nullptr);
}

int CPreviewPane::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    DataStruct record = *in;
    const int index = SelectedTab();
    if (record.Is(u"NotifyDblClick")) {
        if (index < 0) return 1;
        DataStruct edit = MakeCommand(u"EditDocument");
        edit.handle = record.handle;
        edit.key = record.key;
        edit.secondKey = m_tabs[size_t(index)].folderKey;
        if (frameHandle) Bus::Send(frameHandle, &edit, nullptr);
        return 1;
    }
    if (record.Is(u"SelectItem")) return 1;
    if (record.Is(u"NotifyRClick")) {
        if (frameHandle) Bus::Send(frameHandle, &record, out);
        return 1;
    }
    if (!frameHandle) return 0;
    if (record.Is(u"InsertDocument")) {
        XmlElement insertData = GetInsertData();
        record.SetCommand(u"InsertLink");
        record.payload = &insertData;
        return Bus::Send(frameHandle, &record, out);
    }
    if (record.Is(u"SwapDocumentsOrder")) {
        QString sort = index >= 0 ? m_tabs[size_t(index)].sort : QString();
        record.payload = &sort;
        return Bus::Send(frameHandle, &record, out);
    }
    return Bus::Send(frameHandle, &record, out);
}

void CPreviewPane::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    EnsureTabControl();
    if (XTabWindow* tabs = m_tabCtrl.Tabs()) tabs->setGeometry(0, 0, e->size().width(), e->size().height());
    XTabWindow* tabs = m_tabCtrl.Tabs();
    if (!tabs) return;
    QRect r(0, 0, tabs->width(), tabs->height());
    tabs->AdjustRect(false, &r);
    const QRect page(QPoint(r.left() - 2, r.top() + 2), QPoint(r.right() + 4, r.bottom() + 2));
    for (const QPointer<QWidget>& p : m_pages)
        if (p) p->setGeometry(page);
}
