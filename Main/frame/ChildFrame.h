#pragma once
// The connection window: one MDI child of the host's main window per server
// connection. It owns everything of one connection: the server session, the
// logged-in user's rights, the panes, the picture downloads and their worker
// threads, the plug-in host. It receives bus commands under its own
// sub-handle.
//
// Its life: the factory (Create) builds the object, loads the plug-ins and
// logs in; a login that does not complete leaves no window behind. A logged-in
// window builds its client area and is handed to the host, which shows it.
#include "Catcher.h"
#include "FileFetchQueue.h"
#include "FolderNode.h"
#include "FolderTreeFeed.h"
#include "ImageCache.h"
#include "MainApp.h"
#include "PluginHost.h"
#include "ServerCatalogues.h"
#include "TreeRecords.h"
#include "XmlElement.h"
#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <thread>
#include <vector>

class QAction;
class CMainSplitter;
class CRightSplitter;
class CViewTitle;
class CDocumentContainer;
class CPreviewPane;
class QStatusBar;

// "_acl" of a user record: "folder:rights" pairs separated by commas. A piece
// without a colon is skipped; a later pair for a folder replaces an earlier one.
FolderRights ParseFolderAcl(const QString& acl);
// Answers a command the way most of the window's commands do: the out record
// becomes a copy of the in record with value set. Always 1 (handled).
int ReplyValue(const DataStruct& in, void* out, int value);

// Whether the keyboard focus is on w or inside it.
bool HoldsFocus(const QWidget* w);

// A page's file filter ("Text|*.txt;*.log|All|*.*||") as file dialog filters;
// none when it names no patterns.
QStringList FileDialogFilters(const QString& filter);

// The update check that runs before a session is opened. It is handed the
// known build and the proxy settings; it may raise declined to a build the
// user declined for good. True when it started an update (the program then ends).
using ClientUpdateCheck = std::function<bool(int knownBuild, int& declined, const XmlElement& proxy)>;

class CChildFrame : public QWidget, public CCatcher, public CFrameCommands, public CPluginCommands {
    Q_OBJECT
public:
    // Command numbers the window itself handles.
    enum Command : int {
        CmdConnectionClose = 57602,
        CmdRefreshTree = 32781,
        CmdRefreshList = 32782,
        CmdPreview = 169,
        CmdPreviewCurrent = 32806,
    };
    static constexpr int kQueueCount = 5;
    static constexpr int kHistorySize = 100;
    // How long a folder selection waits for the next before its list loads.
    static constexpr int kListDelayMs = 100;
    // Bound of the wait for a fetch worker at destruction: tries × pause.
    static constexpr int kWorkerJoinTries = 30;
    static constexpr int kWorkerJoinPauseMs = 111;

    CChildFrame();
    ~CChildFrame() override;

    // The factory Main hands the host: loads the plug-ins, logs in, builds the
    // window as a child of parent. Null when the login did not complete or
    // the window could not be made; nothing is left behind then.
    static QWidget* Create(QWidget* parent);
    // Replaces the client update check (none by default: no update is started).
    static void SetClientUpdateCheck(ClientUpdateCheck check);

    // ---- login and session
    // The login step before the window is made; runs once per window.
    bool PreCreateWindow();
    BusHandle OpenServerSession(const XmlElement& connection, const XmlElement& proxy);
    // Closes *session, logging out first when logout is true, and forgets the
    // session's cached data; *session becomes 0.
    void CloseServerSession(BusHandle* session, bool logout);
    // Drops what Main keeps cached for a session (only the documents, or the
    // folders' data too).
    static void ForgetSessionCaches(BusHandle session, bool documentsOnly = false);
    // Drops one folder's cached data of this window's session.
    void ForgetCachedFolder(const DocumentKey& folder);
    // True while the upper right pane shows a document list.
    bool HasCurrentList() const;
    void ReadUser();

    // ---- window creation
    // 0 when created, -1 when the window cannot be made (a module missing).
    int OnCreate();
    // Builds the panes of a logged-in window.
    bool OnCreateClient();

    // ---- bus
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;
    bool OnFrameCommand(BusHandle handle, const DataStruct& command, const DataStruct* in, void* out,
                        int& result) override;
    int OnPluginCommand(int pluginNumber, PluginDataStruct* in, PluginDataStruct* out) override;
    // What plug-ins (by number, from 1) and hosted pages ask of the window.
    int ExecuteFrameCommand(int pluginNumber, PluginDataStruct* in, PluginDataStruct* out);
    // The window's one way of running a server template script: a failure is
    // shown and gives an empty text.
    QString ExecuteServerScript(const QString& script);
    // Uploads for an editor ("VellamorUploadFile") and for a page.
    int UploadFile(const DataStruct& request);
    QString UploadLocalFile(const QString& path, const QString& mask, int id);
    // The preview address of a document: the connection's scheme and host,
    // the script's folder, "ins?_action=preview&userkey=…&id=…".
    static QString PreviewAddress(const QString& host, const QString& path, const QString& userKey, int id);
    // True when host names the window's own server (scheme, name and port).
    bool IsOwnServer(const QString& host, const QString& path) const;
    // Refreshes the tree (target = the tree, or the tree has the focus) or
    // the list target (0: the focused list).
    void Refresh(BusHandle target);
    void OnRefreshGrid();

    // ---- host commands (menu, toolbar, keys)
    Q_INVOKABLE bool OnCommand(int id);
    Q_INVOKABLE bool OnUpdateCommand(int id, QAction* ui);

    // ---- server messages (any thread)
    void OnServerMessage(const QString& message);
    void OnDocumentUpdated(const DocumentKey& document);

    // ---- pictures of grid cells
    // The picture of a cell whose text is its URL or path, drawn on
    // background; null while it is being fetched (the download is queued and
    // the grid asks again when it repaints). The image stays valid until the
    // next look-up in the window's downloaded pictures.
    const QImage* RequestImage(const QString& cellText, COLORREF background);
    // The cache key and the address of a cell's picture: "http://" + host + path.
    static void PictureAddress(const QString& cellText, const QString& connectionHost, QString& host, QString& path);
    // A finished download (a fetch worker's thread).
    int AsyncLoadImage(const DataStruct* in);
    // The module-wide counter that deals downloads to the queues.
    static int& DealingCounter();
    // Fetch workers of any window that are still running (a window let go of
    // those that did not stop in time), and a bounded wait for them to end,
    // for before the modules they may be running in are unloaded.
    static int RunningWorkers();
    static bool WaitForRunningWorkers(int milliseconds);

    // ---- state, for the window's parts and for tests
    BusHandle OwnHandle() const { return m_ownHandle; }
    BusHandle SessionHandle() const { return m_session; }
    BusHandle TreeHandle() const { return m_treeHandle; }
    bool LoginFailed() const { return m_loginFailed; }
    int ServerVersion() const { return m_serverVersion; }
    int UserId() const { return m_userId; }
    int UserRights() const { return m_userRights; }
    const FolderRights& Rights() const { return m_folderRights; }
    const XmlElement& Parameters() const { return m_parameters; }
    const XmlElement& Connection() const { return m_connection; }
    const QString& Host() const { return m_host; }
    const QString& Login() const { return m_login; }
    const QString& Capabilities() const { return m_capabilities; }
    // How this server's times are read: UTC when the server says its times
    // are GMT, else the workstation's zone. Kept per window, never for the
    // whole process.
    QTimeZone ServerTimeZone() const { return m_serverTimeZone; }
    PluginHost& Plugins() { return m_plugins; }
    ServerCatalogues& Catalogues() { return m_catalogues; }
    ImageCache& DownloadedImages() { return m_shared->images; }
    FileFetchQueue& Queue(int i) { return m_shared->queues[size_t(i)]; }
    int WorkerCount() const;
    const std::vector<DocumentKey>& History() const { return m_history; }
    const std::vector<DocumentKey>& CopyList() const { return m_copyList; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    QWidget* TreeView() const { return m_treeView; }
    CMainSplitter* MainSplitter() const { return m_mainSplitter; }
    CRightSplitter* RightSplitter() const { return m_rightSplitter; }
    CViewTitle* ViewTitle() const { return m_viewTitle; }
    // The list view of the upper right pane; null while it shows none.
    CDocumentContainer* CurrentList() const;
    // The lower right pane when it is the preview; null otherwise.
    CPreviewPane* GetPreviewPane() const;
    FolderTreeFeed& Feed() { return m_feed; }
    const DocumentKey& SelectedFolder() const { return m_selectedFolder; }
    const DocumentKey& RememberedFolder() const { return m_rememberedFolder; }
    const DocumentKey& PreviewedDocument() const { return m_previewedDocument; }
    bool LowerHoldsPreview() const { return m_lowerHoldsPreview; }
    bool PreviewSwitchedOn() const { return m_previewSwitchedOn; }
    bool ListTimerPending() const { return m_pendingTimer != 0; }
    const TreeImageList& TreeImages() const { return m_treeImages; }
    const std::map<int, int>& TypeImageIndex() const { return m_typeImageIndex; }

    // ---- panes
    // Puts a new list view of that kind into the upper right pane.
    void SetContainer(int kind);
    // Shows the list of a folder (sender 0 only); 1 when shown.
    int ShowFolder(BusHandle sender, const XmlElement& data, int value, const DocumentKey& folder);
    void SetPreviewPane(bool show);
    void TogglePreviewPane();
    void PreviewDocument(bool force, const DocumentKey& document);
    void PreviewCurrentDocument();
    // The tree's tabs: 0 back to the folder before, 1 content templates,
    // 2 design templates, 3 the recycle bin.
    void SelectSpecialFolder(int kind);
    // A selection in the tree or a list ("SelectItem").
    void OnSelectItem(const DataStruct& request);
    // The tree image list and its two index maps from the type pictures.
    void BuildTreeImageList();

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // What the fetch workers share with the window; it outlives the window
    // while a worker that did not stop in time still holds it.
    struct WorkerShared {
        std::atomic<int> stop{0};
        std::vector<FileFetchQueue> queues;
        ImageCache images;
        // Pictures asked for and not yet back, under Main's module lock: a
        // grid asks again at every paint, and one download is enough.
        std::set<QString> fetching;
        WorkerShared() : queues(kQueueCount) {}
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // The bus commands, by table; each returns the command's result.
    int CmdHandled(const DataStruct& in, void* out);
    int CmdNotYet(const DataStruct& in, void* out);
    int CmdValueZero(const DataStruct& in, void* out);
    int CmdReplyValueZero(const DataStruct& in, void* out);
    int CmdAsyncLoadImage(const DataStruct& in, void* out);
    int CmdRefresh(const DataStruct& in, void* out);
    int CmdDeleteTrayMessage(const DataStruct& in, void* out);
    int CmdGetDocumentTypeIcon(const DataStruct& in, void* out);
    int CmdGetDocumentTypeBitmap(const DataStruct& in, void* out);
    int CmdGetDocumentTypeName(const DataStruct& in, void* out);
    int CmdGetCapabilities(const DataStruct& in, void* out);
    int CmdVellamorExecuteScript(const DataStruct& in, void* out);
    int CmdGetFolderType(const DataStruct& in, void* out);
    int CmdRegetGrid(const DataStruct& in, void* out);
    int CmdGetPlugins(const DataStruct& in, void* out);
    int CmdCopyDocument(const DataStruct& in, void* out);
    int CmdGetGridIdByTreeId(const DataStruct& in, void* out);
    int CmdSetGridIdByTreeId(const DataStruct& in, void* out);
    int CmdGetPreviewPath(const DataStruct& in, void* out);
    int CmdExecuteCommand(const DataStruct& in, void* out);
    int CmdExecutePlugin(const DataStruct& in, void* out);
    int CmdOnChangeDocument(const DataStruct& in, void* out);
    int CmdSwapDocumentsOrder(const DataStruct& in, void* out);
    int CmdGetCellImage(const DataStruct& in, void* out);
    int CmdUpdateItem(const DataStruct& in, void* out);
    int CmdCommunicatorMessage(const DataStruct& in, void* out);
    int CmdSelectItem(const DataStruct& in, void* out);
    int CmdTreeSplitterSelectItem(const DataStruct& in, void* out);
    int CmdGetMediaBlocksCount(const DataStruct& in, void* out);
    int CmdVellamorUploadFile(const DataStruct& in, void* out);
    int CmdGetList(const DataStruct& in, void* out);
    int CmdGetServerVersion(const DataStruct& in, void* out);
    int CmdGetUserRights(const DataStruct& in, void* out);
    int CmdRefreshTreeNode(const DataStruct& in, void* out);

    // Page functions ("ExecuteCommand" of a page): 1 for a known function.
    int PageFunction(const XmlElement& call, PluginDataStruct* out);
    QString PageHttpRequest(const QString& host, const QString& path, const QString& body, const QString& header);
    QString SelectFileForPage(const QString& filter);
    XmlElement ReadServerProfile();
    int PluginReadProfile(const QString& plugin, PluginDataStruct* out);
    int PluginWriteProfile(const QString& plugin, const QString& text);
    void SelectTreeNode(const DocumentKey& key);
    // The kind of a folder of the tree (0 for an unknown node).
    int FolderKind(const DocumentKey& folder) const;
    static constexpr int kMediaBlocksFolder = 24;
    void ReloadFolderTree();
    // The handle of the document list that holds the focus; 0 when none.
    BusHandle FocusedListHandle() const;

    void RunLogin();
    bool RunUpdateCheck();
    void HandPendingMessages(const QString& reply);
    void BuildCommands();
    void StartWorkers();
    void StopWorkers();
    static void ImageWorkerThread(std::shared_ptr<WorkerShared> shared, std::shared_ptr<std::atomic<bool>> done);
    void ShowFolderList();
    void WipeSecrets();

    PluginHost m_plugins;
    BusHandle m_ownHandle = 0;
    BusHandle m_session = 0;
    BusHandle m_treeHandle = 0;
    bool m_loginFailed = false;
    XmlElement m_connection;
    XmlElement m_proxy;
    XmlElement m_parameters;
    // The nine texts of the connection.
    QString m_capabilities;
    QString m_connectionId;
    QString m_host;
    QString m_path;
    QString m_login;
    QString m_password;
    QString m_proxyUrl;
    QString m_proxyUser;
    QString m_proxyPassword;
    int m_serverVersion = 0;
    int m_serverBuild = 0;
    int m_userId = 0;
    int m_userRights = 0;
    FolderRights m_folderRights;
    QTimeZone m_serverTimeZone = QTimeZone::systemTimeZone();

    DocumentKey m_selectedFolder;
    DocumentKey m_rememberedFolder;
    DocumentKey m_previewedDocument;
    int m_pendingTimer = 0;

    QStatusBar* m_statusBar = nullptr;
    CMainSplitter* m_mainSplitter = nullptr;
    CRightSplitter* m_rightSplitter = nullptr;
    CViewTitle* m_viewTitle = nullptr;
    bool m_lowerHoldsPreview = false;
    bool m_previewSwitchedOn = false;
    FolderTreeFeed m_feed;
    TreeImageList m_treeImages;
    std::map<int, int> m_imageIndex;      // image record id -> tree image index
    std::map<int, int> m_typeImageIndex;  // image record or type id -> tree image index
    TreeSplitterData m_splitterData;
    QPointer<QWidget> m_treeView;

    std::shared_ptr<WorkerShared> m_shared;
    std::vector<Worker> m_workers;

    ServerCatalogues m_catalogues;

    std::vector<DocumentKey> m_history;
    int m_historyFirst = 0;
    int m_historyLast = 0;
    std::vector<DocumentKey> m_copyList;
    // Files the user picked for this window's pages, by the token the page got.
    std::map<QString, QString> m_pickedFiles;
    std::vector<DocumentKey> m_markedDocuments;

    // The window's commands by number, with their update handlers.
    struct CommandEntry {
        std::function<void()> run;
        std::function<void(QAction*)> update;  // empty: always enabled
    };
    std::map<int, CommandEntry> m_commands;
};
