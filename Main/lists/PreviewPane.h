#pragma once
// The lower right pane of a connection window: under the folder's list it
// shows the document selected there, on tabs: the server's HTML preview of
// it (when the window's preview switch is on) and one list per link of the
// folder, each listing the documents of the linked folder that point to it
// ("<code> has <id>"). The list tabs are ordinary document lists whose owner
// is the pane; the pane passes their reports on to the window, turning a
// few into what makes sense for a linked list.
#include "bus/Catcher.h"
#include "bus/DocumentKey.h"
#include "xcontrols/XTabCtrl.h"
#include "xml/XmlElement.h"
#include <QPointer>
#include <QWidget>
#include <vector>

class CWebBrowser2;

struct PreviewTab {
    enum class View { None, Html, DocumentGrid, PluginGrid, PluginView };
    View view = View::None;
    QString caption;
    QString code;  // the field of the linked documents that holds the link
    QString sort;
    XmlElement viewData;        // "root"; for plug-in tabs a child "data"
    XmlElement pluginSettings;  // "root"; a plug-in folder's "plugins" settings
    DocumentKey folderKey;      // the linked folder; source: the plug-in's index + 1, or -1

    // Same view, texts, data (as written) and folder id and source.
    bool operator==(const PreviewTab& o) const;
};

struct DocumentInFolder {
    DocumentKey document;
    DocumentKey folder;
};

class CPreviewPane : public QWidget, public CCatcher {
    Q_OBJECT
public:
    static constexpr int kTabsId = 1016;
    static constexpr int kInsertCommand = 32779;

    explicit CPreviewPane(QWidget* parent = nullptr);
    ~CPreviewPane() override;

    // Set by the window before the first ShowDocument.
    BusHandle frameHandle = 0;
    BusHandle sessionHandle = 0;

    // Rebuilds the tabs for document, selected in folder (kept when the
    // tabs come out the same), and activates the selected tab again.
    void ShowDocument(bool showHtml, const DocumentKey& folder, const DocumentKey& document);
    DocumentKey ShownDocument() const { return m_document; }

    // The selected tab's list: its current and selected documents with the tab's folder.
    DocumentInFolder GetCurrentDocument() const;
    std::vector<DocumentInFolder> GetSelectedDocuments() const;
    // "root" with "_parent_id" (the tab's folder) and the link field naming
    // the document: a new document made from it already points there.
    XmlElement GetInsertData() const;
    // Window command 32779 ("document_insert").
    void OnInsertCommand();

    void ApplyTabs(const std::vector<PreviewTab>& tabs);
    void OnTabSelChange();
    void ActivateTab(int index);
    // The record from the session's document cache, else "GetDocument" (an
    // answer that failed or came back empty is not kept).
    XmlElement GetCachedDocument(const DocumentKey& key);

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    BusHandle OwnHandle() const { return m_own; }
    const std::vector<PreviewTab>& Tabs() const { return m_tabs; }
    QWidget* PageWindow(int index) const;
    XTabCtrl& TabControl() { return m_tabCtrl; }
    int SelectedTab() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void EnsureTabControl();
    void ClearTabs();
    QRect PageRect() const;
    QWidget* MakePage(const PreviewTab& tab, int index);

    BusHandle m_own = 0;
    bool m_showHtml = false;
    XTabCtrl m_tabCtrl;
    std::vector<QPointer<QWidget>> m_pages;
    std::vector<QPointer<QWidget>> m_leaving;  // closed, deleted later
    std::vector<PreviewTab> m_tabs;
    DocumentKey m_document;
    DocumentKey m_folder;
};
