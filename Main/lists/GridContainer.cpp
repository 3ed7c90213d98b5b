#include "Main/lists/GridContainer.h"
#include "Main/DateTimeFormat.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "bus/BusGlue.h"
#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

namespace {

constexpr int kCloseWaitMs = 500;  // what a closing list gives its own workers

// ---------------------------------------------------------------- the workers

// Every grid worker of the module, so that closing lists and Main's "Exit"
// can wait for them. Finished threads are joined by the next start or wait.
struct Worker {
    std::thread thread;
    BusHandle owner = 0;
    bool done = false;
};

struct WorkerTable {
    std::mutex lock;
    std::condition_variable ended;
    std::list<Worker> workers;

    // At process end: what has ended is joined, what still runs is let go.
    ~WorkerTable()
    {
        std::lock_guard l(lock);
        for (Worker& w : workers) {
            if (!w.thread.joinable()) continue;
            if (w.done)
                w.thread.join();
            else
                w.thread.detach();
        }
    }

    void ReapLocked()
    {
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->done) {
                if (it->thread.joinable()) it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }
    int RunningLocked(BusHandle owner) const
    {
        int n = 0;
        for (const Worker& w : workers) n += !w.done && (owner == 0 || w.owner == owner);
        return n;
    }
};

WorkerTable& Workers()
{
    static WorkerTable table;
    return table;
}

// The live grid containers by handle (GUI thread only).
std::map<BusHandle, CGridContainer*>& LiveContainers()
{
    static std::map<BusHandle, CGridContainer*> map;
    return map;
}

// A worker's outcome on its way to the GUI thread. The outcomes wait in a
// mailbox under its own lock, which the GUI thread empties on a short timer
// while workers run: nothing of a reply travels inside Qt's event queue, and
// a worker never waits for the GUI thread.
struct Posted {
    BusHandle handle = 0;
    QString command;
    DocumentKey key;
    int serial = 0;
    bool ok = false;
    XmlElement reply;
    QString error;
    bool fromWorker = true;  // else handed over on the bus
};

struct Mailbox {
    std::mutex lock;
    std::deque<Posted> items;
};

Mailbox& Replies()
{
    static Mailbox box;
    return box;
}

// GUI thread: every outcome to the list it belongs to, if it is still there.
void DeliverReplies()
{
    std::deque<Posted> items;
    {
        std::lock_guard l(Replies().lock);
        items.swap(Replies().items);
    }
    for (Posted& p : items) {
        const auto it = LiveContainers().find(p.handle);
        if (it == LiveContainers().end()) continue;  // closed meanwhile
        CGridContainer* c = it->second;
        if (p.fromWorker) c->WorkerEnded();
        // A list taken out of its pane has given its handle back already.
        if (Bus::FindWindowHandle(c) == p.handle) c->AcceptReply(p.command, p.key, p.serial, p.ok, p.reply, p.error);
        // The list may have gone while it answered (a box's own loop).
        if (LiveContainers().count(p.handle)) c->StartPending();
    }
}

// Any thread; the worker does not wait.
void PostReply(BusHandle handle, const QString& command, const DocumentKey& key, int serial, bool ok, XmlElement reply,
               const QString& error, bool fromWorker = true)
{
    std::lock_guard l(Replies().lock);
    Replies().items.push_back(Posted{handle, command, key, serial, ok, std::move(reply), error, fromWorker});
}

constexpr int kMailboxPollMs = 10;

// GUI thread: the timer that empties the mailbox while anything may arrive.
QPointer<QTimer>& MailboxTimer()
{
    static QPointer<QTimer> timer;
    return timer;
}

int RunningWorkerCount();

void PollMailbox()
{
    DeliverReplies();
    bool empty = false;
    {
        std::lock_guard l(Replies().lock);
        empty = Replies().items.empty();
    }
    if (empty && RunningWorkerCount() == 0 && MailboxTimer()) MailboxTimer()->stop();
}

void WatchMailbox()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QPointer<QTimer>& timer = MailboxTimer();
    if (!timer) {
        timer = new QTimer(app);
        timer->setInterval(kMailboxPollMs);
        QObject::connect(timer.data(), &QTimer::timeout, &PollMailbox);
    }
    if (!timer->isActive()) timer->start();
}

int IntText(const QString& text)
{
    // Leading blanks, a sign, digits; anything else ends the number.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    qint64 v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        v = v * 10 + (text[i++].unicode() - u'0');
        if (v > 0x7fffffffLL) break;
    }
    v = std::min<qint64>(v, 0x7fffffffLL);
    return int(negative ? -v : v);
}

QString ChildText(const XmlElement& e, const char* name)
{
    const XmlElement* c = e.Find(QString::fromLatin1(name));
    return c ? c->text : QString();
}

const XmlElement* Path(const XmlElement& e, std::initializer_list<QString> names)
{
    const XmlElement* at = &e;
    for (const QString& n : names)
        if (!(at = at->Find(n))) return nullptr;
    return at;
}

}  // namespace

// ---------------------------------------------------------------- module helpers

namespace {
// Waits until no worker of owner (0: of anybody) runs, at most ms. On the GUI
// thread it serves posted work meanwhile: a worker inside the Communicator
// may be waiting for the GUI thread (a box, a notification).
bool WaitForWorkers(BusHandle owner, int ms)
{
    WorkerTable& t = Workers();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    QCoreApplication* app = QCoreApplication::instance();
    const bool gui = app && QThread::currentThread() == app->thread();
    std::unique_lock lock(t.lock);
    while (t.RunningLocked(owner) != 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) break;
        if (gui) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            lock.lock();
            t.ended.wait_for(lock, std::chrono::milliseconds(5));
        } else {
            t.ended.wait_until(lock, end);
        }
    }
    const bool none = t.RunningLocked(owner) == 0;
    t.ReapLocked();
    return none;
}
}  // namespace

bool Main::WaitForGridWorkers(int ms)
{
    const bool none = WaitForWorkers(0, ms);
    // What the ended workers handed to the GUI thread (their replies, and
    // what the Communicator posted on their behalf) is delivered now, not
    // after the modules that made it are gone.
    QCoreApplication* app = QCoreApplication::instance();
    if (none && app && QThread::currentThread() == app->thread()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        PollMailbox();
    }
    return none;
}

namespace {
int RunningWorkerCount()
{
    WorkerTable& t = Workers();
    std::lock_guard lock(t.lock);
    return t.RunningLocked(0);
}
}  // namespace

int Main::RunningGridWorkers()
{
    WorkerTable& t = Workers();
    std::lock_guard lock(t.lock);
    return t.RunningLocked(0);
}

bool Main::IsXmlName(const QString& name)
{
    if (name.isEmpty()) return false;
    const QChar first = name[0];
    if (!(first.isLetter() || first == u'_')) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')) return false;
    return true;
}

std::int32_t Main::GridColour(const QString& text)
{
    std::uint32_t v = 0;
    for (qsizetype i = 1; i < text.size() && i <= 6; ++i) {
        const char16_t c = text[i].unicode();
        const int digit = (c >= u'0' && c <= u'9')   ? c - u'0'
                          : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                          : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                     : 0;
        v = v * 16 + std::uint32_t(digit);
    }
    return std::int32_t((v & 0xFF) << 16 | (v & 0xFF00) | v >> 16);
}

// ---------------------------------------------------------------- construction

CGridContainer::CGridContainer(Kind kind, QWidget* parent) : CDocumentContainer(kind, parent)
{
    LiveContainers()[ownHandle] = this;
    CreateGridView();
    m_pages = new CPagesControl(this);
    m_find = new CFindControl(this);
    // Searching and paging belong to the list tools; until they are here the
    // bars show the list's state and take no input.
    m_find->setEnabled(false);
    m_pages->setEnabled(false);
    m_pages->show();
    m_find->show();
    LayOut();
}

CGridContainer::~CGridContainer()
{
    LiveContainers().erase(ownHandle);
    // A reply of a worker still running finds no list any more; give the
    // workers a short while, then let them go (Main's "Exit" waits for them).
    WaitForWorkers(ownHandle, kCloseWaitMs);
}

CMainDocumentGridContainer::CMainDocumentGridContainer(QWidget* parent) : CGridContainer(Kind::DocumentGrid, parent) {}

int CGridContainer::RunningWorkers() const
{
    WorkerTable& t = Workers();
    std::lock_guard lock(t.lock);
    return t.RunningLocked(ownHandle);
}

int CGridContainer::SendGrid(const char16_t* command, int value, void* payload, int value2)
{
    DataStruct d = MakeCommand(command);
    d.value = value;
    d.value2 = value2;
    d.payload = payload;
    return SendToGrid(d);
}

void CGridContainer::SetSharedImages(const QList<QPixmap>* images, const std::map<int, int>* typeImages)
{
    m_sharedImages = images;
    m_sharedImageMap = typeImages;
}

// ---------------------------------------------------------------- window

void CGridContainer::LayOut()
{
    const int w = width(), h = height();
    if (m_find) m_find->move(w - m_find->width(), 21 - m_find->height() / 2);
    const int n = m_pages ? m_pages->sizeHint().height() : 0;
    if (m_pages) m_pages->setGeometry(0, h - n, std::max(0, w - 1), n);
    const int y = kStripHeight;
    if (innerView) innerView->setGeometry(0, y, std::max(0, w - 1), std::max(0, h - n - y));
}

void CGridContainer::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayOut();
}

void CGridContainer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    p.fillRect(0, 0, w, kStripHeight, QColor(178, 178, 178));
    // Our own strip picture: a soft gradient from the top.
    QLinearGradient g(0, 0, 0, kStripHeight);
    g.setColorAt(0, QColor(150, 156, 168));
    g.setColorAt(1, QColor(178, 178, 178));
    p.fillRect(0, 1, w, kStripHeight - 1, g);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(21);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(font);
    p.setPen(Qt::white);
    const int searchWidth = m_find ? m_find->width() : 0;
    const QFontMetrics fm(font);
    p.setClipRect(0, 0, std::max(0, w - searchWidth), height());
    p.drawText(8, 19 - fm.height() / 2 + fm.ascent(), title);
}

// ---------------------------------------------------------------- loading

void CGridContainer::SetFolder(const DocumentKey& key, const XmlElement& folder, int flag)
{
    m_lastFlag = flag;
    Load(key, folder, flag, 1);
}

void CGridContainer::Load(const DocumentKey& key, const XmlElement& folder, int reloadFlag, int writeFilterPage)
{
    m_reloadFlag = reloadFlag;
    m_writeFilterPage = writeFilterPage;
    m_reselect = GetCurrentDocument();
    if (!key.IsEmpty()) {
        folderKey = key;
        folderElement = folder;
    }
    m_requestKey = folderKey;

    QString profileText;
    DataStruct profile = MakeCommand(u"ReadProfile");
    profile.payload = &profileText;
    profile.value = 0;
    if (sessionHandle && Bus::Send(sessionHandle, &profile, &profile) && profile.value == 1)
        m_profile = XmlElement(profileText);
    else
        m_profile = XmlElement();

    DataStruct ask = MakeCommand(u"GetGridIdByTreeId");
    ask.key = folderKey;
    ask.value = 0;
    const int templateId = ownerHandle && Bus::Send(ownerHandle, &ask, &ask) ? ask.value : 0;

    SendGrid(u"SetLoading", 1);
    m_loading = true;

    QStringList fields;
    if (const XmlElement* chosen = Path(m_profile, {QStringLiteral("GridHeaderData"), QString::number(templateId)}))
        for (const XmlElement& c : chosen->children) fields << c.text;
    m_fields = fields.join(u',');

    if (templateId == m_gridTemplateId) {
        RequestData();
        return;
    }
    m_gridTemplateId = templateId;
    if (Main::GridTemplateState(sessionHandle, templateId).Value(QStringLiteral("hasFilter")) == u"no") {
        RequestData();
        return;
    }
    XmlElement header;
    header.Add(QStringLiteral("limit"), QStringLiteral("0"));
    header.Add(QStringLiteral("fields"), m_fields);
    GridRequest r;
    r.replyCommand = QStringLiteral("GetHeader");
    r.replyHandle = ownHandle;
    r.sessionHandle = sessionHandle;
    r.request = header;
    r.key = folderKey;
    r.serial = ++m_serial;
    StartReadThread(r);
}

void CGridContainer::RequestData()
{
    const QString folderId = QString::number(folderKey.id);
    if (const XmlElement* sort = Path(m_profile, {QStringLiteral("gridSort"), folderId}))
        if (!ChildText(*sort, "sortField").isEmpty())
            folderElement.Set(QStringLiteral("sort"), ChildText(*sort, "sortRequest"));

    XmlElement r = folderElement;
    if (!whereText.isEmpty()) {
        const QString where = ChildText(r, "where");
        r.Set(QStringLiteral("where"),
              where.isEmpty() ? whereText : QStringLiteral("(") + where + QStringLiteral(") && (") + whereText + u')');
    }
    r.Set(QStringLiteral("limit"), QStringLiteral("%1,%2").arg((m_currentPage - 1) * kPageSize).arg(kPageSize));
    r.Set(QStringLiteral("fields"), m_fields);
    m_lastDataRequest = KeyedElement(folderKey, r);

    GridResponseCache& cache = Main::FolderDataCache(sessionHandle);
    if (m_reloadFlag) cache.Remove(m_lastDataRequest);
    if (cache.Contains(m_lastDataRequest)) {
        ++m_serial;  // whatever is still on its way is stale now
        ApplyData(cache.Get(m_lastDataRequest));
        return;
    }
    GridRequest request;
    request.replyCommand = QStringLiteral("GetData");
    request.replyHandle = ownHandle;
    request.sessionHandle = sessionHandle;
    request.request = r;
    request.key = folderKey;
    request.serial = ++m_serial;
    StartReadThread(request);
}

void CGridContainer::StartReadThread(const GridRequest& request)
{
    // One request of a list at a time: while one is out, only the latest
    // waits to follow it (what it replaces would be dropped anyway), so quick
    // switching never takes all of the session's connections.
    if (m_inFlight > 0) {
        m_pending = request;
        m_hasPending = true;
        return;
    }
    ++m_inFlight;
    WatchMailbox();
    WorkerTable& t = Workers();
    std::lock_guard lock(t.lock);
    t.ReapLocked();
    Worker& w = t.workers.emplace_back();
    w.owner = ownHandle;
    Worker* self = &w;
    w.thread = std::thread([request, self] {
        ReadThread(request);
        WorkerTable& table = Workers();
        std::lock_guard done(table.lock);
        self->done = true;
        table.ended.notify_all();
    });
}

void CGridContainer::WorkerEnded()
{
    if (m_inFlight > 0) --m_inFlight;
}

void CGridContainer::StartPending()
{
    if (m_inFlight > 0 || !m_hasPending) return;
    m_hasPending = false;
    StartReadThread(m_pending);
}

void CGridContainer::ReadThread(GridRequest request)
{
    XmlElement root;
    root.Merge(request.request);
    QString text = root.ToString();
    DataStruct ask = MakeCommand(u"ReadGrid");
    ask.value = request.key.id;
    ask.payload = &text;
    DataStruct reply = ask;
    reply.value = 0;
    const bool sent = request.sessionHandle && Bus::Send(request.sessionHandle, &ask, &reply);
    const bool ok = sent && reply.value == 1;
    XmlElement parsed;
    if (ok) parsed = XmlElement(text);
    PostReply(request.replyHandle, request.replyCommand, request.key, request.serial, ok, std::move(parsed),
              ok ? QString() : text);
}

void CGridContainer::AcceptReply(const QString& command, const DocumentKey& key, int serial, bool ok,
                                 const XmlElement& reply, const QString& error)
{
    if (!(key == m_requestKey) || serial != m_serial) return;  // not the latest request
    if (!ok) {
        // Nothing is cached and no template is reported: the next visit asks again.
        const QPointer<CGridContainer> self(this);
        Main::ShowErrorBox(this, QStringLiteral("error_documents_get"), error);
        if (!self) return;  // closed while the box was up
        EndLoading();
        return;
    }
    m_lastReply = reply;
    if (command == u"GetHeader") {
        ApplyHeaderReply(reply);
        RequestData();
    } else {
        Main::FolderDataCache(sessionHandle).Store(m_lastDataRequest, reply);
        ApplyData(reply);
    }
}

void CGridContainer::EndLoading()
{
    m_loading = false;
    SendGrid(u"SetLoading", 0);
}

void CGridContainer::ApplyHeaderReply(const XmlElement& reply)
{
    // The filter page belongs to the list tools; what the header tells of it
    // is kept for the template.
    const XmlElement* filter = Path(reply, {QStringLiteral("header"), QStringLiteral("filter")});
    if (!filter || filter->text.isEmpty())
        Main::GridTemplateState(sessionHandle, m_gridTemplateId).Set(QStringLiteral("hasFilter"), QStringLiteral("no"));
}

// ---------------------------------------------------------------- applying a reply

void CGridContainer::ApplyData(const XmlElement& reply)
{
    const XmlElement* header = reply.Find(QStringLiteral("header"));
    m_gridTemplateId = IntText(Path(reply, {QStringLiteral("grid"), QStringLiteral("id")})
                                   ? Path(reply, {QStringLiteral("grid"), QStringLiteral("id")})->text
                                   : QString());
    const XmlElement* filter = header ? header->Find(QStringLiteral("filter")) : nullptr;
    const bool hasFilter = filter && !filter->text.isEmpty();
    Main::GridTemplateState(sessionHandle, m_gridTemplateId)
        .Set(QStringLiteral("hasFilter"), hasFilter ? QStringLiteral("yes") : QStringLiteral("no"));

    DataStruct remember = MakeCommand(u"SetGridIdByTreeId");
    remember.key = folderKey;
    remember.value = m_gridTemplateId;
    if (ownerHandle) Bus::Send(ownerHandle, &remember, &remember);

    m_imageLists[1] = ColumnImageList{const_cast<GridImageList*>(m_sharedImages), 16, 16};

    const int total = IntText(ChildText(reply, "total"));
    m_pageCount = int((qint64(std::max(total, 0)) + kPageSize - 1) / kPageSize);
    m_pages->pageCount = std::max(m_pageCount, 1);
    m_pages->SetPage(m_currentPage);

    const XmlElement emptyHeader;
    const XmlElement& h = header ? *header : emptyHeader;
    const QString headerText = header ? header->ToString() : QString();
    if (headerText != m_lastHeaderText || m_lastColumns.empty()) {
        m_lastHeaderText = headerText;
        m_lastHeader = h;
        InitGridFromHeader(h, 1);
    }
    if (!hasFilter) m_find->filterButton->hide();

    SendGrid(u"SetImageList", 0, &m_imageLists);
    const std::map<int, int>* map = m_sharedImageMap;
    SendGrid(u"SetImageListMapTypes", 0, &map);

    const XmlElement* data = reply.Find(QStringLiteral("data"));
    BuildRows(data ? *data : XmlElement(), 0, -1, 1);
    SetCurrentDocument(m_reselect);
}

void CGridContainer::InitGridFromHeader(const XmlElement& header, int keepSort)
{
    m_choiceLabels.clear();
    m_combo.clear();
    m_header = XmlElement();
    for (const XmlElement& c : header.children)
        if (c.name == u"row") m_header.AddChild(c);

    const QString folderId = QString::number(folderKey.id);
    const XmlElement* sort = Path(m_profile, {QStringLiteral("gridSort"), folderId});
    const QString sortField = sort ? ChildText(*sort, "sortField") : QString();

    std::vector<ColumnDef> columns;
    for (int j = 0; j < m_header.ChildCount(); ++j) {
        const XmlElement& col = m_header.children[j];
        ColumnDef d;
        d.width = IntText(ChildText(col, "width"));
        d.caption = ChildText(col, "desc");
        const QString readOnly = ChildText(col, "readonly");
        d.readOnly = readOnly.isEmpty() ? 1 : IntText(readOnly);
        // A field that cannot name an element of a write is never edited.
        const QString field = ChildText(col, "fieldname");
        if (!field.isEmpty() && !Main::IsXmlName(field)) d.readOnly = 1;
        const QString align = ChildText(col, "align");
        d.alignment = align == u"right" ? kAlignRight : align == u"center" ? kAlignCentre : kAlignLeft;
        const QString type = ChildText(col, "type");
        if (type == u"checkbox") {
            d.type = kColumnCheckBox;
        } else if (type == u"image") {
            d.type = kColumnPicture;
        } else if (type == u"select") {
            d.type = kColumnChoice;
            const QString script = ChildText(col, "script");
            for (const QString& piece : script.split(u'\n')) {
                const qsizetype colon = piece.indexOf(u':');
                const int value = colon < 0 ? 0 : IntText(piece.left(colon));
                const QString label = colon < 0 ? piece : piece.mid(colon + 1);
                GridCell choice;
                choice.background = kSystemColour;
                choice.textColor = kSystemColour;
                choice.text = label;
                choice.sortValue = value;
                m_combo[j].push_back(choice);
                m_choiceLabels[j][value] = label;
            }
        } else {
            d.type = kColumnText;
            if (type != u"datetime") {
                const auto it = m_imageLists.find(j);
                if (it != m_imageLists.end() && it->second.list) {
                    d.imageWidth = it->second.width;
                    d.imageHeight = it->second.height;
                }
            }
        }
        if (!keepSort) {
            if (!sortField.isEmpty()) {
                if (ChildText(col, "fieldname") == sortField) {
                    m_sortColumn = j;
                    m_sortDescending = ChildText(*sort, "sortRequest").startsWith(u'-');
                }
            } else if (const QString s = ChildText(col, "sort"); !s.isEmpty()) {
                m_sortColumn = j;
                m_sortDescending = s == u"desc";
            }
        }
        columns.push_back(d);
    }
    m_lastColumns = columns;
    SendGrid(u"InitGrid", 0, &columns, 0);
    SendGrid(u"SetComboControls", 0, &m_combo);
}

void CGridContainer::BuildRows(const XmlElement& data, int readOnly, int source, int keepSort)
{
    std::vector<GridRow> rows;
    rows.reserve(size_t(data.ChildCount()));
    const int columnCount = m_header.ChildCount();
    std::vector<QString> names, types, formats;
    for (const XmlElement& col : m_header.children) {
        names.push_back(ChildText(col, "name"));
        types.push_back(ChildText(col, "type"));
        formats.push_back(ChildText(col, "dateformat"));
    }
    DateTimeFormat format;
    for (int k = 0; k < data.ChildCount(); ++k) {
        const XmlElement& row = data.children[k];
        DocumentKey key;
        key.id = IntText(ChildText(row, "_id"));
        key.source = source;
        if (key.id == 0 && key.source == -1) key.id = k;
        const int type = IntText(ChildText(row, "_type"));
        const int imageKey = IntText(ChildText(row, "_image"));
        const QString rowColour = row.GetAttribute(QStringLiteral("color"));
        const QString rowBack = row.GetAttribute(QStringLiteral("bgcolor"));
        const std::int32_t rowText = rowColour.startsWith(u'#') ? Main::GridColour(rowColour) : 0;
        const std::int32_t rowBackground = rowBack.startsWith(u'#') ? Main::GridColour(rowBack) : kSystemColour;

        int imageIndex = 1;
        if (m_sharedImageMap) {
            const auto& map = *m_sharedImageMap;
            auto at = [&map](int k2) {
                const auto it = map.find(k2);
                return it == map.end() ? 0 : it->second;
            };
            if (imageKey > 1)
                imageIndex = at(imageKey);
            else if (map.count(key.id))
                imageIndex = at(key.id);
            else
                imageIndex = at(type);
        }

        GridRow cells;
        cells.reserve(size_t(columnCount));
        for (int j = 0; j < columnCount; ++j) {
            const XmlElement* e = row.Find(names[size_t(j)]);
            const QString v = e ? e->text : QString();
            GridCell cell;
            cell.fontStyle = kFontNormal;
            cell.tag = type;
            cell.key = key;
            cell.imageIndex = imageIndex;
            const QChar kind = types[size_t(j)].isEmpty() ? QChar(u't') : types[size_t(j)][0];
            if (kind == u'd') {
                cell.sortValue = IntText(v);
                if (cell.sortValue != 0) {
                    format.SetFormat(formats[size_t(j)]);
                    format.SetTime(cell.sortValue);
                    cell.text = format.Format();
                }
            } else if (kind == u'c') {
                cell.sortValue = v.isEmpty() ? 0 : 1;
            } else if (kind == u's') {
                cell.sortValue = IntText(v);
                const auto& labels = m_choiceLabels[j];
                const auto it = labels.find(cell.sortValue);
                cell.text = it == labels.end() ? QString() : it->second;
            } else {
                cell.text = v;
                cell.sortValue = IntText(v);
            }
            const QString colour = e ? e->GetAttribute(QStringLiteral("color")) : QString();
            const QString back = e ? e->GetAttribute(QStringLiteral("bgcolor")) : QString();
            const QString style = e ? e->GetAttribute(QStringLiteral("style")) : QString();
            cell.tooltip = e ? e->GetAttribute(QStringLiteral("hint")) : QString();
            cell.textColor = colour.startsWith(u'#') ? Main::GridColour(colour) : rowText;
            cell.background = back.startsWith(u'#') ? Main::GridColour(back) : rowBackground;
            if (style.contains(QLatin1String("bold"))) cell.fontStyle |= kFontBold;
            if (style.contains(QLatin1String("italic"))) cell.fontStyle |= kFontItalic;
            cells.push_back(std::move(cell));
        }
        rows.push_back(std::move(cells));
    }
    m_lastRows = rows;
    SendGrid(u"SetGridData", 0, &rows);
    m_loading = false;
    SendGrid(u"SetLoading", 0);
    SendGrid(u"Stretch");
    SendGrid(u"SelectRow", 1);
    SendGrid(u"SetReadOnly", readOnly);
    SendGrid(u"ImmediateSave", readOnly == 0 ? 1 : 0);
    if (!keepSort) SendGrid(u"SetSort", m_sortColumn, nullptr, m_sortDescending);
    SendGrid(u"Resort");
}

// ---------------------------------------------------------------- in-place edits

int CGridContainer::UpdateItem(const GridCell& cell)
{
    if (cell.key.source != -1 || cell.column < 0 || cell.column >= m_header.ChildCount()) return 0;
    const XmlElement& col = m_header.children[cell.column];
    const QString field = ChildText(col, "fieldname");
    if (ChildText(col, "name") == u"_id" || field.isEmpty() || !Main::IsXmlName(field)) return 0;
    const QString type = ChildText(col, "type");
    QString value;
    if (type == u"datetime") {
        DateTimeFormat f;
        f.SetFormat(ChildText(col, "dateformat"));
        if (!f.Parse(cell.text)) return 0;  // no date in it: nothing to write
        value = QString::number(std::int32_t(f.GetTime()));
    } else if (type == u"checkbox") {
        value = cell.sortValue != 0 ? QStringLiteral("on") : QString();
    } else if (type == u"select") {
        value = QString::number(cell.sortValue);
    } else {
        value = cell.text;
    }
    XmlElement root;
    root.Add(field, value);
    QString text = root.ToString();
    DataStruct write = MakeCommand(u"WriteDocument");
    write.value = cell.key.id;
    write.value2 = 0;
    write.context = 1;
    write.payload = &text;
    DataStruct reply = write;
    reply.value = 0;
    if (sessionHandle) Bus::Send(sessionHandle, &write, &reply);
    if (reply.value == 1) {
        // The list's cached pages of this folder show the old value.
        Main::FolderDataCache(sessionHandle).ForgetFolder(folderKey);
        return 1;
    }
    Main::ShowErrorBox(this, QStringLiteral("error_document_update"), text);
    return 0;
}

// ---------------------------------------------------------------- bus receiver

int CGridContainer::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    if (in->Is(u"GetCurrentDirectory")) {
        if (out) static_cast<DataStruct*>(out)->key = folderKey;
        return 1;
    }
    if (in->Is(u"SelectDocument")) {
        SetCurrentDocument(in->key);
        return 1;
    }
    if (in->Is(u"Refresh")) {
        Reload(1);
        return 1;
    }
    if (in->Is(u"GetHeader") || in->Is(u"GetData")) {
        // A reply handed over on the bus takes the workers' road: posted, and
        // judged on the GUI thread.
        const auto* reply = static_cast<const XmlElement*>(in->payload);
        PostReply(ownHandle, in->Is(u"GetHeader") ? QStringLiteral("GetHeader") : QStringLiteral("GetData"), in->key,
                  in->value, true, reply ? *reply : XmlElement(), QString(), /*fromWorker=*/false);
        if (QThread::currentThread() == thread()) WatchMailbox();
        return 1;
    }
    if (in->Is(u"UpdateItem")) {
        const auto* cell = static_cast<const GridCell*>(in->payload);
        const int result = cell && QThread::currentThread() == thread() ? UpdateItem(*cell) : 0;
        if (out) {
            DataStruct reply = Bus::FreshReply();
            reply.value = result;
            Bus::CopyReply(reply, out);
        }
        return result;
    }
    if (in->Is(u"UpdateColumnSort") || in->Is(u"UpdateColumnWidth")) return 1;  // kept by the list tools
    if (!ownerHandle) return 0;
    DataStruct forward = *in;
    forward.handle = gridHandle;
    return Bus::Send(ownerHandle, &forward, out);
}
