#include "Main/lists/GridContainer.h"
#include "bus/ThreadSignalStack.h"
#include "Main/model/DateTimeFormat.h"
#include "Main/model/lists/ReplyRows.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/server/ServerScripts.h"
#include "bus/BusGlue.h"
#include "bus/CommGui.h"
#include "bus/CommRecords.h"
#include "bus/ServerWait.h"
#include "xcontrols/web/HTML.h"
#include <QApplication>
#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QChildEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>
#include <QEventLoop>
#include <QWebEnginePage>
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
    qsizetype cutRows = 0;   // rows of the reply past those asked for, dropped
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
        if (p.cutRows > 0 && LiveContainers().count(p.handle)) c->TellRowsCut(p.cutRows);
        // The list may have gone while it answered (a box's own loop).
        if (LiveContainers().count(p.handle)) c->StartPending();
    }
}

// Any thread; the worker does not wait.
void PostReply(BusHandle handle, const QString& command, const DocumentKey& key, int serial, bool ok, XmlElement reply,
               const QString& error, bool fromWorker = true, qsizetype cutRows = 0)
{
    std::lock_guard l(Replies().lock);
    Replies().items.push_back(Posted{handle, command, key, serial, ok, std::move(reply), error, fromWorker, cutRows});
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
// may be waiting for the GUI thread (a box, a notification). That is a wait
// for a server, as the program's end sees it: the end does not close the
// windows around it, and ends it first; a closing list's wait (owner given)
// then lets its workers go at once, their transfers being stopped.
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
            if (owner != 0 && ServerWait::Abandoning()) break;
            lock.unlock();
            CommGui::ServeWorkers(std::chrono::milliseconds(10));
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

QString Main::SortRequest(const XmlElement& header, const SortList& keys, QString* sortField)
{
    QString request;
    for (const SortKey& k : keys) {
        if (k.column < 0 || k.column >= header.ChildCount()) continue;
        const XmlElement& col = header.children[k.column];
        const QString field = col.ChildText("fieldname");
        if (request.isEmpty()) {
            if (sortField) *sortField = field;
        } else {
            request += u',';
        }
        const bool number = col.ChildText("type") == u"number";
        request += (k.descending ? (number ? QStringLiteral("-#") : QStringLiteral("-"))
                                 : (number ? QStringLiteral("#") : QString())) +
                   field;
    }
    return request;
}

QString Main::HeaderSizes(const XmlElement& header)
{
    XmlElement root;
    XmlElement& width = root.Child(QStringLiteral("width"));
    XmlElement& sort = root.Child(QStringLiteral("sort"));
    for (const XmlElement& col : header.children) {
        const QString name = col.ChildText("name");
        // A name that cannot name an element would spoil the whole text.
        if (!Main::IsXmlName(name)) continue;
        width.Add(name, col.ChildText("width"));
        if (const QString s = col.ChildText("sort"); !s.isEmpty()) sort.Add(name, s);
    }
    return root.ToString();
}

// ---------------------------------------------------------------- construction

CGridContainer::CGridContainer(Kind kind, QWidget* parent) : CDocumentContainer(kind, parent)
{
    LiveContainers()[ownHandle] = this;
    CreateGridView();
    m_pages = new CPagesControl(this);
    m_find = new CFindControl(this);
    connect(m_find, &CFindControl::Command, this, &CGridContainer::OnBarCommand);
    connect(m_pages, &CPagesControl::Command, this, &CGridContainer::OnBarCommand);
    // Ctrl+E and Esc reach the list from wherever the focus is inside it.
    m_find->edit->installEventFilter(this);
    if (innerView) {
        innerView->installEventFilter(this);
        for (QWidget* w : innerView->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    m_pages->show();
    m_find->show();
    LayOut();
}

CGridContainer::~CGridContainer()
{
    // The page's properties outlive the list: the template's next list gets them.
    KeepFilterProperties();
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

SortList CGridContainer::ShownSort()
{
    SortList shown;
    SendGrid(u"GetSort", 0, &shown);
    return shown;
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
    int y = kStripHeight;
    if (m_filterPage) {
        const int fh = m_showFilter ? std::clamp(m_filterHeight, 0, std::max(0, h - n - y)) : 0;
        m_filterPage->setGeometry(0, y, std::max(0, w - 1), fh);
        m_filterPage->setVisible(fh > 0);
        y += fh;
    }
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

int CGridContainer::SetCurrentDocument(const DocumentKey& key)
{
    if (m_loading) {
        m_place = GridPlace();
        m_place.current = key;
    }
    return CDocumentContainer::SetCurrentDocument(key);
}

GridPlace CGridContainer::GetPlace() const
{
    // A list still waiting for its first rows stands where it was told to.
    GridPlace place = CDocumentContainer::GetPlace();
    return place.IsEmpty() && m_loading ? m_place : place;
}

int CGridContainer::SetPlace(const GridPlace& place)
{
    if (m_loading) m_place = place;
    return CDocumentContainer::SetPlace(place);
}

void CGridContainer::KeepPlaceFor(const DocumentKey& key)
{
    // Another folder's rows hold nothing of this one's place.
    m_place = key.IsEmpty() || key == folderKey ? GetPlace() : GridPlace();
}

void CGridContainer::ApplyPlace() { CDocumentContainer::SetPlace(std::exchange(m_place, GridPlace())); }

int CGridContainer::Reload(int flag)
{
    SetFolder(folderKey, XmlElement(folderElement), flag);
    if (m_loading || m_hasPending) return 1;
    return AnnounceCurrentDocument();
}

void CGridContainer::SetFolder(const DocumentKey& key, const XmlElement& folder, int flag)
{
    m_lastFlag = flag;
    Load(key, folder, flag, 1);
}

void CGridContainer::Load(const DocumentKey& key, const XmlElement& folder, int reloadFlag, int writeFilterPage)
{
    m_reloadFlag = reloadFlag;
    m_writeFilterPage = writeFilterPage;
    KeepPlaceFor(key);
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
    StartFolderRead(QStringLiteral("GetHeader"), header);
}

void CGridContainer::RequestData()
{
    const QString folderId = QString::number(folderKey.id);
    if (const XmlElement* sort = Path(m_profile, {QStringLiteral("gridSort"), folderId}))
        if (!sort->ChildText("sortField").isEmpty())
            folderElement.Set(QStringLiteral("sort"), sort->ChildText("sortRequest"));

    XmlElement r = folderElement;
    if (!whereText.isEmpty()) {
        const QString where = r.ChildText("where");
        r.Set(QStringLiteral("where"),
              where.isEmpty() ? whereText : QStringLiteral("(") + where + QStringLiteral(") && (") + whereText + u')');
    }
    r.Set(QStringLiteral("limit"), QStringLiteral("%1,%2").arg((m_currentPage - 1) * kPageSize).arg(kPageSize));
    r.Set(QStringLiteral("fields"), m_fields);
    m_lastDataRequest = KeyedElement(folderKey, r);
    KeepFilterProperties();

    GridResponseCache& cache = Main::FolderDataCache(sessionHandle);
    if (m_reloadFlag) cache.Remove(m_lastDataRequest);
    if (cache.Contains(m_lastDataRequest)) {
        ++m_serial;  // whatever is still on its way is stale now
        ApplyData(cache.Get(m_lastDataRequest));
        return;
    }
    StartFolderRead(QStringLiteral("GetData"), r);
}

void CGridContainer::StartFolderRead(const QString& replyCommand, const XmlElement& request)
{
    GridRequest read;
    read.replyCommand = replyCommand;
    read.replyHandle = ownHandle;
    read.sessionHandle = sessionHandle;
    read.request = request;
    read.key = folderKey;
    read.serial = ++m_serial;
    StartReadThread(read);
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
        const ThreadSignalStack signalStack;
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

CGridContainer::PageReply CGridContainer::ReadPage(BusHandle session, int folderId, const XmlElement& request,
                                                   bool header)
{
    PageReply page;
    QString text;
    {
        XmlElement root;
        root.Merge(request);
        text = root.ToString();
    }
    // A page holds at most the rows asked for; the header's request asks
    // for none (said only of pages). The session cuts them from the reply
    // before it makes the text.
    GridPageCap cap;
    cap.maxRows = header ? 0 : kPageSize;
    DataStruct ask = MakeCommand(u"ReadGrid");
    ask.value = folderId;
    ask.context = reinterpret_cast<std::intptr_t>(&cap);
    ask.payload = &text;
    DataStruct reply = ask;
    reply.value = 0;
    const bool sent = session && Bus::Send(session, &ask, &reply);
    // A reply that is not one whole element fails like a refusal (with no
    // server text to show): a part of a list must not stand for the list.
    page.ok = sent && reply.value == 1 && Main::IsWholeReply(text);
    if (!page.ok) {
        if (!sent || reply.value != 1) page.error = std::move(text);
        return page;
    }
    if (!header) page.cutRows = qsizetype(cap.cutRows);
    page.parsed = XmlElement(text);
    return page;
}

void CGridContainer::ReadThread(GridRequest request)
{
    PageReply page =
        ReadPage(request.sessionHandle, request.key.id, request.request, request.replyCommand == u"GetHeader");
    PostReply(request.replyHandle, request.replyCommand, request.key, request.serial, page.ok, std::move(page.parsed),
              page.error, true, page.cutRows);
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
        if (ApplyHeaderReply(reply)) RequestData();
    } else {
        Main::FolderDataCache(sessionHandle).Store(m_lastDataRequest, reply);
        ApplyData(reply);
    }
}

void CGridContainer::TellRowsCut(qsizetype cut)
{
    // Once per list: every page of a faulty server would say it again.
    if (std::exchange(m_toldRowsCut, true)) return;
    Main::ShowRowsLeftOut(this, qint64(cut) + kPageSize, kPageSize);
}

void CGridContainer::EndLoading()
{
    m_loading = false;
    SendGrid(u"SetLoading", 0);
}

bool CGridContainer::ApplyHeaderReply(const XmlElement& reply)
{
    const XmlElement* filter = Path(reply, {QStringLiteral("header"), QStringLiteral("filter")});
    const QString html = filter ? filter->text : QString();
    // A page is made only for a template that has one: a browser per list
    // that shows nothing would cost every list a browser process's work.
    if (!html.isEmpty() || m_filterPage) ShowFilterHtml(html);
    if (html.isEmpty())
        Main::GridTemplateState(sessionHandle, m_gridTemplateId).Set(QStringLiteral("hasFilter"), QStringLiteral("no"));
    if (!m_filterPage) return true;
    const QPointer<CGridContainer> self(this);
    const std::optional<QString> where = CallGetWhere();
    if (!self) return false;
    if (where) {
        whereText = *where;
        ShowFilterPanel(1);
    }
    return true;
}

void CGridContainer::ShowFilterHtml(const QString& html)
{
    m_filterLoading = true;
    EnsureFilterPage()->ShowHTML(html);
}

std::optional<QString> CGridContainer::CallGetWhere()
{
    // Both waits below run timers and posted calls: the user's next folder
    // replaces this list meanwhile, and the page goes with it. Neither is
    // touched after a wait unless both are still there.
    const QPointer<HTML> page = FilterPage();
    if (!page) return std::nullopt;
    const QPointer<CGridContainer> self(this);
    // The page is written asynchronously here: its script exists once it
    // has loaded, so the call waits for that (bounded, like the call itself).
    if (m_filterLoading) {
        QEventLoop loop;
        QTimer::singleShot(kCallScriptWaitMs, &loop, &QEventLoop::quit);
        connect(page->Page(), &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
        connect(page.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!self || !page) return std::nullopt;
    }
    const QVariant where = page->CallScript(QStringLiteral("GetWhere"));
    if (!self || !page || where.typeId() != QMetaType::QString) return std::nullopt;
    return where.toString();
}

HTML* CGridContainer::FilterPage() const { return static_cast<HTML*>(m_filterPage); }

HTML* CGridContainer::EnsureFilterPage()
{
    if (!m_filterPage) {
        auto* page = new HTML(this);
        page->SetOwner(ownHandle);
        connect(page->Page(), &QWebEnginePage::loadFinished, this, [this] { m_filterLoading = false; });
        page->hide();
        m_filterPage = page;
        LayOut();
    }
    return static_cast<HTML*>(m_filterPage);
}

void CGridContainer::KeepFilterProperties()
{
    // Only a page that was given the template's properties has them to keep:
    // a new page's empty node would wipe what an earlier list left.
    if (auto* page = FilterPage(); page && m_filterPropertiesGiven)
        Main::GridTemplateState(sessionHandle, m_gridTemplateId).Child(QStringLiteral("data")) = [&] {
            XmlElement properties = page->GetProperties();
            properties.SetName(QStringLiteral("data"));
            return properties;
        }();
}

void CGridContainer::ReloadFiltered()
{
    const QPointer<CGridContainer> self(this);
    const QString where = CallGetWhere().value_or(QString());
    if (!self) return;
    whereText = where;
    Load(DocumentKey(), XmlElement(), 1, 0);
}

void CGridContainer::ReloadFilteredLater()
{
    HTML* page = FilterPage();
    if (!page) return;
    const QPointer<CGridContainer> self(this);
    const BusHandle handle = ownHandle;
    page->Page()->CallScriptLater(QStringLiteral("GetWhere"), {}, [self, handle](const QVariant& where) {
        // Nothing for a list that went or is going (its page answers as it goes).
        const auto live = LiveContainers().find(handle);
        if (!self || live == LiveContainers().end() || live->second != self.data()) return;
        self->whereText = where.typeId() == QMetaType::QString ? where.toString() : QString();
        self->Load(DocumentKey(), XmlElement(), 1, 0);
    });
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

    const int total = IntText(reply.ChildText("total"));
    SetPageCount(int((qint64(std::max(total, 0)) + kPageSize - 1) / kPageSize));

    const XmlElement emptyHeader;
    const XmlElement& h = header ? *header : emptyHeader;
    const QString headerText = header ? header->ToString() : QString();
    if (headerText != m_lastHeaderText || m_lastColumns.empty()) {
        m_lastHeaderText = headerText;
        m_lastHeader = h;
        InitGridFromHeader(h, 1);
    }
    XmlElement& state = Main::GridTemplateState(sessionHandle, m_gridTemplateId);
    if (!hasFilter) {
        m_find->filterButton->hide();
    } else if (m_writeFilterPage) {
        m_find->filterButton->show();
        HTML* page = EnsureFilterPage();
        const XmlElement* stored = state.Find(QStringLiteral("data"));
        page->SetProperties(stored ? *stored : XmlElement());
        m_filterPropertiesGiven = true;
        ShowFilterHtml(filter->text);
    }
    ShowFilterPanel(state.ChildText("showfilter") == u"on" ? 1 : 0);

    SendGrid(u"SetImageList", 0, &m_imageLists);
    const std::map<int, int>* map = m_sharedImageMap;
    SendGrid(u"SetImageListMapTypes", 0, &map);

    const XmlElement* replyData = reply.Find(QStringLiteral("data"));
    BuildRows(replyData ? *replyData : XmlElement(), 0, -1, 1);
    ApplyPlace();
}

void CGridContainer::SetPageCount(int count)
{
    m_pageCount = count;
    m_pages->pageCount = std::max(m_pageCount, 1);
    m_pages->SetPage(m_currentPage);
}

void CGridContainer::SetLoadingShown(bool on)
{
    m_loading = on;
    SendGrid(u"SetLoading", on ? 1 : 0);
}

void CGridContainer::InitGridFromHeader(const XmlElement& header, int keepSort)
{
    m_choiceLabels.clear();
    m_combo.clear();
    m_header = XmlElement();
    for (const XmlElement& c : header.children)
        if (c.name == u"row" && m_header.ChildCount() < Main::kMaxListColumns) m_header.AddChild(c);

    const QString folderId = QString::number(folderKey.id);
    const XmlElement* sort = Path(m_profile, {QStringLiteral("gridSort"), folderId});
    const QString sortField = sort ? sort->ChildText("sortField") : QString();

    std::vector<ColumnDef> columns;
    // The user's sort, which the server applies to the rows it sends (the
    // folder's request carries it): new columns start unsorted in the grid,
    // so it is told again and the header's arrow shows what the rows follow.
    int shownSort = -1;
    bool shownDescending = false;
    for (int j = 0; j < m_header.ChildCount() && shownSort < 0 && !sortField.isEmpty(); ++j)
        if (m_header.children[j].ChildText("fieldname") == sortField) {
            shownSort = j;
            shownDescending = sort->ChildText("sortRequest").startsWith(u'-');
        }
    for (int j = 0; j < m_header.ChildCount(); ++j) {
        const XmlElement& col = m_header.children[j];
        ColumnDef d;
        d.width = IntText(col.ChildText("width"));
        d.caption = col.ChildText("desc");
        const QString readOnly = col.ChildText("readonly");
        d.readOnly = readOnly.isEmpty() ? 1 : IntText(readOnly);
        // A field that cannot name an element of a write is never edited.
        const QString field = col.ChildText("fieldname");
        if (!field.isEmpty() && !Main::IsXmlName(field)) d.readOnly = 1;
        const QString align = col.ChildText("align");
        d.alignment = align == u"right" ? kAlignRight : align == u"center" ? kAlignCentre : kAlignLeft;
        const QString type = col.ChildText("type");
        if (type == u"checkbox") {
            d.type = kColumnCheckBox;
        } else if (type == u"image") {
            d.type = kColumnPicture;
        } else if (type == u"select") {
            d.type = kColumnChoice;
            const QString script = col.ChildText("script");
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
                if (col.ChildText("fieldname") == sortField) {
                    m_sortColumn = j;
                    m_sortDescending = sort->ChildText("sortRequest").startsWith(u'-');
                }
            } else if (const QString s = col.ChildText("sort"); !s.isEmpty()) {
                m_sortColumn = j;
                m_sortDescending = s == u"desc";
            }
        }
        columns.push_back(d);
    }
    m_lastColumns = columns;
    SendGrid(u"InitGrid", 0, &columns, 0);
    SendGrid(u"SetComboControls", 0, &m_combo);
    if (shownSort >= 0) SendGrid(u"SetSort", shownSort, nullptr, shownDescending ? 1 : 0);
}

void CGridContainer::BuildRows(const XmlElement& rowData, int readOnly, int source, int keepSort)
{
    std::vector<GridRow> rows;
    rows.reserve(size_t(rowData.ChildCount()));
    m_cutCells.clear();
    const int columnCount = m_header.ChildCount();
    std::vector<QString> names, types, formats;
    for (const XmlElement& col : m_header.children) {
        names.push_back(col.ChildText("name"));
        types.push_back(col.ChildText("type"));
        formats.push_back(col.ChildText("dateformat"));
    }
    DateTimeFormat format;
    for (int k = 0; k < rowData.ChildCount(); ++k) {
        const XmlElement& row = rowData.children[k];
        DocumentKey key;
        key.id = IntText(row.ChildText("_id"));
        key.source = source;
        if (key.id == 0 && key.source == -1) key.id = k;
        const int type = IntText(row.ChildText("_type"));
        const int imageKey = IntText(row.ChildText("_image"));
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
            } else if (v.size() > Main::kMaxCellChars) {
                // Shown cut; an edit of it would write the cut text back.
                cell.text = v.left(Main::kMaxCellChars) + QChar(0x2026);
                cell.sortValue = IntText(v);
                m_cutCells.insert({key.id, j});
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
    const QString field = col.ChildText("fieldname");
    if (col.ChildText("name") == u"_id" || field.isEmpty() || !Main::IsXmlName(field)) return 0;
    const QString type = col.ChildText("type");
    if (m_cutCells.count({cell.key.id, cell.column})) {
        Main::ShowErrorBox(this, QStringLiteral("error_document_update"),
                           Main::GetTranslation(QStringLiteral("list_cell_too_long")));
        return -1;
    }
    QString value;
    if (type == u"datetime") {
        DateTimeFormat f;
        f.SetFormat(col.ChildText("dateformat"));
        if (!f.ParseWhole(cell.text)) {
            // Not wholly a date: refused, and the cell stays in edit with the text.
            Main::ShowErrorBox(this, QStringLiteral("error_date_value"), cell.text);
            return -1;
        }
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
    return -1;  // refused: the cell stays in edit with what was typed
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
    if (in->Is(u"UpdateColumnSort")) {
        if (const auto* keys = static_cast<const SortList*>(in->payload)) UpdateColumnSort(SortList(*keys));
        return 1;
    }
    if (in->Is(u"UpdateColumnWidth")) {
        UpdateColumnWidth(in->value, in->value2);
        return 1;
    }
    if (in->Is(u"ExecuteCommand")) return ExecuteCommand(in, out);
    if (!ownerHandle) return 0;
    DataStruct forward = *in;
    forward.handle = gridHandle;
    return Bus::Send(ownerHandle, &forward, out);
}

// ---------------------------------------------------------------- the list tools

void CGridContainer::OnBarCommand(int id)
{
    if (id == kCmdSearch)
        Search();
    else if (id == kCmdPageChanged)
        ChangePage();
    else if (id == kCmdFilterPage)
        ShowFilterPanel(m_showFilter ? 0 : 1);
}

void CGridContainer::Search()
{
    if (!innerView) return;
    whereText = Main::SearchWhere(m_find->Text());
    m_currentPage = 1;
    Reload(1);
}

void CGridContainer::ChangePage()
{
    m_currentPage = m_pages->GetPage();
    SetFolder(DocumentKey(), XmlElement(), 0);
}

// Reads the profile again; false when the session has none to give.
namespace {
bool ReadProfileNow(BusHandle session, XmlElement& profile)
{
    QString text;
    DataStruct ask = MakeCommand(u"ReadProfile");
    ask.payload = &text;
    ask.value = 0;
    if (!session || !Bus::Send(session, &ask, &ask) || ask.value != 1) return false;
    profile = XmlElement(text);
    return true;
}
}  // namespace

void CGridContainer::UpdateColumnSort(const SortList& keys)
{
    for (XmlElement& col : m_header.children) col.Set(QStringLiteral("sort"), QString());
    SortList taken;
    for (const SortKey& k : keys) {
        if (k.column < 0 || k.column >= m_header.ChildCount()) continue;
        m_header.children[k.column].Set(QStringLiteral("sort"),
                                        k.descending ? QStringLiteral("desc") : QStringLiteral("asc"));
        m_currentPage = 1;
        taken.push_back(k);
    }
    QString field;
    const QString request = Main::SortRequest(m_header, taken, &field);
    if (!request.isEmpty()) {
        // A profile that could not be read is not overwritten by one that
        // holds only the sort.
        XmlElement profile;
        if (ReadProfileNow(sessionHandle, profile)) {
            profile.SetName(QStringLiteral("root"));
            XmlElement& entry = profile.Child(QStringLiteral("gridSort")).Child(QString::number(folderKey.id));
            entry.Set(QStringLiteral("sortField"), field);
            entry.Set(QStringLiteral("sortRequest"), request);
            QString text = profile.ToString();
            DataStruct write = MakeCommand(u"WriteProfile");
            write.payload = &text;
            if (sessionHandle) Bus::Send(sessionHandle, &write, &write);
            m_profile = profile;
        }
        if (m_pageCount > 1) {
            folderElement.Set(QStringLiteral("sort"), request);
            Reload(1);
        }
    }
    SaveHeaderSizes();
}

void CGridContainer::UpdateColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_header.ChildCount()) return;
    m_header.children[column].Set(QStringLiteral("width"), QString::number(width));
    SaveHeaderSizes();
}

void CGridContainer::SaveHeaderSizes()
{
    if (folderKey.source != -1 && m_gridTemplateId == 0) return;
    QString text = Main::HeaderSizes(m_header);
    // The next load fetches the new header.
    Main::FolderDataCache(sessionHandle).ForgetFolder(folderKey);
    DataStruct write = MakeCommand(u"WriteGridHeaderSize");
    write.value = m_gridTemplateId;
    write.payload = &text;
    DataStruct reply = write;
    reply.value = 0;
    if (sessionHandle) Bus::Send(sessionHandle, &write, &reply);
    if (reply.value != 1) Main::ShowErrorBox(this, QStringLiteral("error_grid_header_save"), text);
}

void CGridContainer::ShowFilterPanel(int show)
{
    m_showFilter = show;
    LayOut();
    Main::GridTemplateState(sessionHandle, m_gridTemplateId)
        .Set(QStringLiteral("showfilter"), show ? QStringLiteral("on") : QString());
}

int CGridContainer::ExecuteCommand(const DataStruct* in, void* out)
{
    auto* call = static_cast<PluginDataStruct*>(in->payload);
    if (!call) return 0;
    const XmlElement record(call->GetText());
    const QString function = record.ChildText("function");
    if (function == u"Resize") {
        const XmlElement* recordData = record.Find(QStringLiteral("data"));
        const int a = recordData && recordData->ChildCount() > 0 ? IntText(recordData->children[0].text) : 0;
        const int b = recordData && recordData->ChildCount() > 1 ? IntText(recordData->children[1].text) : 0;
        m_filterHeight = std::clamp<qint64>(qint64(a) + b, 0, 0x7fffffff);
        ShowFilterPanel(m_showFilter);
        call->SetText(QStringLiteral("OK"));
        return 1;
    }
    if (function == u"Refresh") {
        // The page's own call: the page answers its "GetWhere" only once
        // the call has returned, so it is asked without waiting, and nothing
        // that may replace this list runs while the page waits in the call.
        if (const HTML* page = FilterPage(); page && page->Page()->Answering())
            ReloadFilteredLater();
        else
            ReloadFiltered();
        call->SetText(QStringLiteral("OK"));
        return 1;
    }
    if (!ownerHandle) return 0;
    return Bus::Send(ownerHandle, in, out);
}

bool CGridContainer::HoldsRows(const QWidget* w) const
{
    if (!CDocumentContainer::HoldsRows(w)) return false;
    const QWidget* bars[] = {m_find, m_pages, m_filterPage};
    for (const QWidget* bar : bars)
        if (bar && (bar == w || bar->isAncestorOf(w))) return false;
    return true;
}

bool CGridContainer::HandleSearchKey(QKeyEvent* e)
{
    // By the key's position where the platform tells it (xcb: 26 is the E
    // key), else by the key.
    const quint32 scan = e->nativeScanCode();
    const bool isE = scan ? scan == 26 : e->key() == Qt::Key_E;
    if (!isE || !(e->modifiers() & Qt::ControlModifier)) return false;
    CancelCellEdit();
    m_find->edit->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool CGridContainer::HandleListKey(QKeyEvent* e)
{
    if (HandleSearchKey(e)) return true;
    // By the key's position where the platform tells it (xcb: 9 is Esc), else by the key.
    const quint32 scan = e->nativeScanCode();
    const bool isEsc = scan ? scan == 9 : e->key() == Qt::Key_Escape;
    if (isEsc) {
        SetFocus();
        return true;
    }
    return false;
}

void CGridContainer::keyPressEvent(QKeyEvent* e)
{
    if (!HandleListKey(e)) CDocumentContainer::keyPressEvent(e);
}

void CGridContainer::CancelCellEdit()
{
    DataStruct cancel = MakeCommand(u"CancelEdit");
    SendToGrid(cancel);
}

bool CGridContainer::eventFilter(QObject* watched, QEvent* e)
{
    // The grid's cell editors are made when a cell is first edited: they see
    // Ctrl+E and Esc here first, like every other widget of the list.
    if (e->type() == QEvent::ChildAdded && watched != m_find->edit)
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) {
            child->setProperty("quorCellEditor", true);
            child->installEventFilter(this);
        }
    // An edit left open in a cell when the focus goes to the search box is
    // dropped: its text is not the search's, nor written later by an Enter.
    if (e->type() == QEvent::FocusIn && watched == m_find->edit) CancelCellEdit();
    // So is one the user leaves for another part of the window: standing
    // over its row unsent it would pass for the row's value, and the list
    // would write it whenever it went. A box or a menu of its own (the
    // window losing the focus, a popup) leaves it open.
    if (e->type() == QEvent::FocusOut && watched->property("quorCellEditor").toBool()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        const QWidget* now = QApplication::focusWidget();
        const bool inGrid = now && innerView && (now == innerView || innerView->isAncestorOf(now));
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && now && !inGrid) CancelCellEdit();
    }
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // A cell editor keeps Esc: it takes back what was typed.
        const bool cellEditor =
            watched != m_find->edit && watched != innerView && watched->property("quorCellEditor").toBool();
        if (cellEditor ? HandleSearchKey(key) : HandleListKey(key)) return true;
    }
    return CDocumentContainer::eventFilter(watched, e);
}

// ---------------------------------------------------------------- the folder list

int CMainDocumentGridContainer::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    if (in->Is(u"NotifyRClick")) {
        ReportRightClick(in->value2 == 0);
        return 1;
    }
    if (in->Is(u"NotifyRClickHeader")) {
        if (!ownerHandle) return 0;
        DataStruct forward = *in;
        forward.handle = ownHandle;
        forward.value = folderKey.id;
        forward.value2 = folderKey.source;
        return Bus::Send(ownerHandle, &forward, out);
    }
    if (in->Is(u"InsertDocument")) {
        XmlElement root;
        DataStruct insert = MakeCommand(u"InsertDocument");
        insert.key = folderKey;
        insert.payload = &root;
        DataStruct reply = insert;
        if (ownerHandle) Bus::Send(ownerHandle, &insert, &reply);
        return 1;
    }
    DataStruct forward = *in;
    forward.handle = gridHandle;
    return CGridContainer::OnBusCommand(handle, &forward, out);
}

void CMainDocumentGridContainer::ReportRightClick(bool hit)
{
    std::vector<DocumentKey> selected;
    GetSelectedDocuments(selected);
    DataStruct click = MakeCommand(u"GridRightClick");
    click.handle = gridHandle;
    click.key = GetCurrentDocument();
    click.secondKey = folderKey;
    click.value = hit ? 0 : 1;
    click.payload = &selected;
    DataStruct reply = click;
    if (ownerHandle) Bus::Send(ownerHandle, &click, &reply);
}
