#pragma once
// The document list that shows a folder's documents in a grid view of the
// module "Grid": a 40-pixel header strip with the title and the search box,
// the grid, and the page navigator at the bottom.
//
// Loading: SetFolder reads the profile and the folder's grid template id,
// asks for the template's header once per session (when its filter page is
// unknown or exists), then for one page of at most 500 rows. A request the
// session's reply cache (Main::FolderDataCache) holds is applied at once;
// any other runs on a worker thread of its own, which calls the session's
// "ReadGrid" and leaves the outcome in a mailbox that the GUI thread empties
// on a short timer while workers run. There the container is
// looked up by its handle (a closed one is gone: the reply is dropped) and
// the reply is taken only when it answers this container's latest request
// (same folder, same serial; every container counts its own requests). A
// failed request shows "error_documents_get" once on the GUI thread, ends the
// "loading" state and is not cached; the next visit asks again.
//
// Workers never wait for the GUI thread. A closing container waits a short
// while for its own workers; any worker still inside the Communicator then is
// let go, and Main's "Exit" waits for it (Main::WaitForGridWorkers) before
// the modules are unloaded.
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/GridBar.h"
#include "Main/model/ListRules.h"
#include "Main/model/server/FrameCaches.h"
#include "bus/GridRecords.h"
#include <map>
#include <optional>
#include <set>
#include <utility>

class QKeyEvent;
class HTML;

// What a worker is handed: its own copy, shared with nothing.
struct GridRequest {
    QString replyCommand;  // "GetHeader" or "GetData"
    BusHandle replyHandle = 0;
    BusHandle sessionHandle = 0;
    XmlElement request;
    DocumentKey key;
    int serial = 0;
};

namespace Main {
// Waits up to ms for every grid worker still running (all containers);
// true when none is left. On the GUI thread it serves posted work while it
// waits and then delivers what the workers posted.
bool WaitForGridWorkers(int ms);
// Workers started and not yet ended.
int RunningGridWorkers();
// The sort request text of sort keys over header rows ("fieldname", "type"):
// keys in order, "," between, "-" for descending and "#" for a number
// column before the field name. sortField receives the first key's field.
// Keys naming no row are skipped.
QString SortRequest(const XmlElement& header, const SortList& keys, QString* sortField = nullptr);
// The header sizes text: "root" with "width" (one child per named column)
// and "sort" (one per column with a sort).
QString HeaderSizes(const XmlElement& header);
}  // namespace Main

class CGridContainer : public CDocumentContainer {
    Q_OBJECT
public:
    static constexpr int kPageSize = 500;
    static constexpr int kStripHeight = 40;

    ~CGridContainer() override;

    void SetSharedImages(const QList<QPixmap>* images, const std::map<int, int>* typeImages) override;
    // While the folder's rows are on their way the key (the place) is kept
    // and stood on when they arrive.
    int SetCurrentDocument(const DocumentKey& key) override;
    GridPlace GetPlace() const override;
    int SetPlace(const GridPlace& place) override;
    void SetFolder(const DocumentKey& key, const XmlElement& folder, int flag) override;
    // Rows on their way report the row the list stands on once they arrive
    // (the place kept, or the row after a document that went): the current
    // document is announced then, not also now, so that the preview and the
    // document behind it are not read twice. A list filled at once announces
    // it at once.
    int Reload(int flag) override;
    virtual void Load(const DocumentKey& key, const XmlElement& folder, int reloadFlag, int writeFilterPage);

    // The data request of the current page; applied from the cache or sent.
    void RequestData();
    // False when the list went while its filter page was waited for: the
    // caller then ends at once, touching nothing.
    bool ApplyHeaderReply(const XmlElement& reply);
    void ApplyData(const XmlElement& reply);
    void InitGridFromHeader(const XmlElement& header, int keepSort);
    void BuildRows(const XmlElement& data, int readOnly, int source, int keepSort);
    // An in-place edit written to the server document: 1 written, 0 nothing
    // to write (not a field of the document), -1 refused (said why; the cell
    // stays in edit).
    int UpdateItem(const GridCell& cell);

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    // The list tools: a bar's command (page change, search, filter page).
    void OnBarCommand(int id);
    void Search();
    void ChangePage();
    void UpdateColumnSort(const SortList& keys);
    void UpdateColumnWidth(int column, int width);
    void SaveHeaderSizes();
    void ShowFilterPanel(int show);
    // A page call of the filter page ("Resize", "Refresh", others to the owner).
    int ExecuteCommand(const DataStruct* in, void* out);
    int FilterHeight() const { return m_filterHeight; }
    // The template's filter page; null until a template brings one.
    HTML* FilterPage() const;
    // Whether the filter page is loading what the list last wrote into it.
    bool FilterPageLoading() const { return m_filterLoading; }
    bool FilterShown() const { return m_showFilter != 0; }
    int CurrentPage() const { return m_currentPage; }
    // The grid's open cell edit dropped, nothing written.
    void CancelCellEdit();
    // Ctrl+E (by key position) to the search edit, an open cell edit
    // dropped; true when taken.
    bool HandleSearchKey(QKeyEvent* e);
    // Ctrl+E as above, Esc to the grid; true when taken.
    bool HandleListKey(QKeyEvent* e);

    // A worker's outcome on the GUI thread (also "GetHeader"/"GetData" sent
    // on the bus): taken when it answers the latest request.
    void AcceptReply(const QString& command, const DocumentKey& key, int serial, bool ok, const XmlElement& reply,
                     const QString& error);
    // A reply held more rows than a page (cut rows dropped before it was
    // parsed): said once in the list's life.
    void TellRowsCut(qsizetype cut);

    // State tests and the window look at.
    int GridTemplateId() const { return m_gridTemplateId; }
    int Serial() const { return m_serial; }
    const KeyedElement& LastDataRequest() const { return m_lastDataRequest; }
    const XmlElement& Header() const { return m_header; }
    const XmlElement& LastReply() const { return m_lastReply; }
    const std::vector<GridRow>& LastRows() const { return m_lastRows; }
    const std::vector<ColumnDef>& LastColumns() const { return m_lastColumns; }
    // The columns the grid's header shows sorted (its arrows), in order.
    SortList ShownSort();
    const ComboControlMap& LastChoices() const { return m_combo; }
    int PageCount() const { return m_pageCount; }
    bool Loading() const { return m_loading; }
    CFindControl* SearchBox() const { return m_find; }
    bool HoldsRows(const QWidget* w) const override;
    CPagesControl* Navigator() const { return m_pages; }
    // Workers of this container still running.
    // What a worker makes of one read of a folder: the session's answer to
    // "ReadGrid", refused unless it is one whole element, a page cut to the
    // rows asked for before it is parsed (a header's request asks for none).
    struct PageReply {
        bool ok = false;
        XmlElement parsed;  // ok: the reply
        QString error;      // not ok: the server's text, if any
        qsizetype cutRows = 0;
    };
    static PageReply ReadPage(BusHandle session, int folderId, const XmlElement& request, bool header);

    int RunningWorkers() const;
    // A worker's reply reached the GUI thread; the request waiting behind it
    // goes out then.
    void WorkerEnded();
    void StartPending();
    bool HasPendingRequest() const { return m_hasPending; }

protected:
    explicit CGridContainer(Kind kind, QWidget* parent = nullptr);
    void StartReadThread(const GridRequest& request);
    // A read of the folder, answered to the list's own handle as replyCommand.
    void StartFolderRead(const QString& replyCommand, const XmlElement& request);
    static void ReadThread(GridRequest request);

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // What the plug-in grid, which loads on the GUI thread from a plug-in,
    // shares of the loading state.
    int SendGrid(const char16_t* command, int value = 0, void* payload = nullptr, int value2 = 0);
    void SetPageCount(int count);
    void SetTemplateId(int id) { m_gridTemplateId = id; }
    void SetLoadingShown(bool on);
    // The place to stand on after the load of key begins: the user's, when
    // it is the folder shown; none for another folder.
    void KeepPlaceFor(const DocumentKey& key);
    // The kept place stood on in the rows just built, then forgotten.
    void ApplyPlace();
    bool HasPlace() const { return !m_place.IsEmpty(); }

private:
    void LayOut();
    void EndLoading();
    // The list read again under the filter page's where-expression ("GetWhere";
    // none when it gives no text); nothing once the list went meanwhile.
    void ReloadFiltered();
    // The same once the page answers, without waiting for it.
    void ReloadFilteredLater();
    HTML* EnsureFilterPage();
    void ShowFilterHtml(const QString& html);
    // The page's "GetWhere" once the page has loaded; nullopt unless it gives
    // text, and when the list or its page went during the waits.
    std::optional<QString> CallGetWhere();
    void KeepFilterProperties();

    const QList<QPixmap>* m_sharedImages = nullptr;
    const std::map<int, int>* m_sharedImageMap = nullptr;
    ColumnImageListMap m_imageLists;
    XmlElement m_profile;
    CFindControl* m_find = nullptr;
    CPagesControl* m_pages = nullptr;
    int m_sortColumn = 0;
    int m_sortDescending = 0;
    XmlElement m_header;
    int m_gridTemplateId = 0;
    std::map<int, std::map<int, QString>> m_choiceLabels;
    int m_reloadFlag = 0;
    int m_writeFilterPage = 0;
    // The user's place when the last load began (or as given while it
    // runs): stood on again in the rows that load brings.
    GridPlace m_place;
    DocumentKey m_requestKey;
    QString m_fields;
    KeyedElement m_lastDataRequest;
    XmlElement m_lastReply;
    int m_currentPage = 1;
    int m_pageCount = 1;
    XmlElement m_lastHeader;
    QString m_lastHeaderText;
    int m_serial = 0;  // this container's own request count
    bool m_loading = false;
    bool m_toldRowsCut = false;
    // Cells shown cut (document id, column): never written back from the list.
    std::set<std::pair<int, int>> m_cutCells;
    std::vector<GridRow> m_lastRows;
    std::vector<ColumnDef> m_lastColumns;
    ComboControlMap m_combo;
    int m_inFlight = 0;  // workers whose reply has not reached the GUI thread
    GridRequest m_pending;
    bool m_hasPending = false;
    QWidget* m_filterPage = nullptr;  // an HTML page, made when a template brings one
    bool m_filterPropertiesGiven = false;
    bool m_filterLoading = false;
    int m_filterHeight = 0;
    int m_showFilter = 0;
};

// The folder document list of the connection window.
class CMainDocumentGridContainer : public CGridContainer {
    Q_OBJECT
public:
    explicit CMainDocumentGridContainer(QWidget* parent = nullptr);
    // The right click in the grid, the right click on its header and the
    // insertion of a document concern the folder; the rest is the list's.
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;
    // hit: the click was on a row.
    void ReportRightClick(bool hit);
};
