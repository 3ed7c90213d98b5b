// A 10 000-folder tree from the session's reply to the filled view: the
// feed parses the reply, builds the folder list (roles from 20 document
// types, pictures, links, rights), hands the items to the built "Tree"
// module (bin/DLL/Tree.so) and gives back what was expanded and selected.
//
// The session is a stand-in that answers "ReadTree" with the reply text
// prepared beforehand, so the clock starts where the Communicator's answer
// ends. Arguments: the number of folders the view had expanded (0 for a
// first feed, 1000 for a refresh of a tree the user has been working in).
#include "bus/BusApi.h"
#include "bus/ChildFrameInfo.h"
#include "bus/TreeRecords.h"
#include "Main/tree/FolderTreeFeed.h"
#include "QUOR/HostBus.h"
#include "bench/resident.h"
#include "xcontrols/ModalSeam.h"
#include <QElapsedTimer>
#include <QIcon>
#include <QColor>
#include <QCoreApplication>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <memory>
#include <unordered_map>

namespace {

constexpr int kFolders = 10000;
constexpr int kTypes = 20;

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

struct SessionStandIn : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"ReadTree")) return 0;
        *static_cast<QString*>(in->payload) = reply;
        DataStruct answer = *in;
        answer.value = 1;
        *static_cast<DataStruct*>(out) = answer;
        return 1;
    }
    QString reply;
};

// A site of ten sections, each with ten branches of a hundred folders (more
// folders hang a level deeper), as readTreeXml answers it: every field a
// folder row has.
QString TreeReply(int folders = kFolders)
{
    QString text = QStringLiteral("<root>");
    text.reserve(folders * 360);
    for (int id = 1; id <= folders; ++id) {
        const int parent = id <= 10 ? 0 : id <= 110 ? (id - 11) / 10 + 1 : (id - 111) / 100 + 11;
        const QString path = parent == 0 ? QStringLiteral("site%1").arg(id) : QStringLiteral("site.f%1").arg(id);
        text += QStringLiteral(
                    "<row><id>%1</id><parent>%2</parent><name>Folder %1</name><path>%3</path>"
                    "<type>%4</type><image>%5</image><grid>%6</grid><access>8208</access>"
                    "<$links>%7</$links><defaultsubtype>%4</defaultsubtype><subtypes>1,2,%4</subtypes>"
                    "<plugin>%8</plugin></row>")
                    .arg(id)
                    .arg(parent)
                    .arg(path)
                    .arg(100 + id % kTypes)
                    .arg(id % 7 == 0 ? 30 + id % 50 : 0)
                    .arg(id % 3 == 0 ? 40 : 0)
                    .arg(id % 11 == 0 ? QStringLiteral("see_also") : QString())
                    .arg(id % 13 == 0 ? QStringLiteral("<grid><_name>Nobody</_name></grid>") : QString());
    }
    return text + QStringLiteral("</root>");
}

// Fresh bus tables with a "System" stand-in, and the built "Tree" module on
// them; null when it cannot be loaded (dlerror says why).
void* OpenTreeModule(SystemStandIn& system)
{
    HostBus::BusClearTables();
    HostBus::BusRegister(u"System", &system);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    void* library = dlopen(TREE_BENCH_BIN_DIR "/DLL/Tree.so", RTLD_NOW | RTLD_LOCAL);
    if (library)
        reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                       HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                       HostBus::BusReleaseHandle);
    return library;
}

// A view of the module in frame, as a window makes it: its handle.
BusHandle MakeTreeView(QWidget* frame, const char16_t* runtimeClass)
{
    ChildFrameInfo info;
    DataStruct ask = MakeCommand(runtimeClass);
    HostBus::BusSend(HostBus::BusFind(u"Tree"), &ask, &info);
    QWidget* view = info.create(frame);
    DataStruct which = MakeCommand(u"GetHObjectByCWnd");
    which.payload = view;
    DataStruct reply;
    HostBus::BusSend(HostBus::BusFind(u"Tree"), &which, &reply);
    return reply.handle;
}

void BM_FolderTreeFromReplyToView(benchmark::State& state)
{
    SystemStandIn system;
    void* library = OpenTreeModule(system);
    if (!library) {
        state.SkipWithError(dlerror());
        return;
    }
    SessionStandIn session;
    session.reply = TreeReply();

    // What a window owns: the type catalogue, picture maps and rights.
    std::map<int, DocumentTypeTraits> types;
    for (int t = 0; t < kTypes; ++t)
        types[100 + t] = {
            t % 4 == 0 ? QStringLiteral("see_also") : QString(),
            t % 5 == 0 ? QStringLiteral("<_plugin><view><_name>Nobody</_name><data/></view></_plugin>") : QString()};
    std::map<int, int> byImage, byType;
    for (int i = 0; i < 50; ++i) byImage[30 + i] = i;
    for (int t = 0; t < kTypes; ++t) byType[100 + t] = 50 + t;
    FolderRights rights;

    auto frame = std::make_unique<QWidget>();
    const BusHandle treeHandle = MakeTreeView(frame.get(), u"GetRuntimeClassSplitter");

    FolderFeedSources sources;
    sources.session = HostBus::BusRegister(u"Session", &session);
    sources.serverVersion = 106;
    sources.tree = treeHandle;
    sources.imageIndexByImage = &byImage;
    sources.imageIndexByType = &byType;
    sources.folderRights = &rights;
    sources.documentType = [&types](int id) -> std::optional<DocumentTypeTraits> {
        const auto it = types.find(id);
        return it == types.end() ? std::nullopt : std::optional<DocumentTypeTraits>(it->second);
    };
    FolderTreeFeed feed;
    feed.SetSources(sources);

    // The tree the user works in: branches opened and a folder selected.
    feed.LoadFolderTree();
    DocumentKeyList expanded;
    for (int i = 0; i < state.range(0); ++i) expanded.push_back(ServerKey(1 + (i * 7) % kFolders));
    DocumentKeyList selected{ServerKey(kFolders / 2)};
    DataStruct open = MakeCommand(u"SetExpandedItems");
    open.payload = &expanded;
    DataStruct pick = MakeCommand(u"SelectNodesById");
    pick.payload = &selected;

    for (auto _ : state) {
        state.PauseTiming();
        HostBus::BusSend(sources.tree, &open, nullptr);
        HostBus::BusSend(sources.tree, &pick, nullptr);
        state.ResumeTiming();
        feed.LoadFolderTree();
    }
    state.counters["folders"] = double(feed.Folders().size());

    frame.reset();
    HostBus::BusClearTables();
    dlclose(library);
}
BENCHMARK(BM_FolderTreeFromReplyToView)
    ->ArgName("expanded")
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A tree reply of n folders, flat rows: a chain (each folder the child of the
// one before) or a flat list of roots. Building the view looks for loops and
// depths once per folder, so the chain costs what the flat list does; the
// view shows the chain down to its depth cap. The time per folder at 100 000
// stays within 1.5x that at 10 000.
QString ShapeReply(int folders, bool chain)
{
    QString text = QStringLiteral("<root>");
    text.reserve(folders * 120);
    for (int id = 1; id <= folders; ++id)
        text += QStringLiteral(
                    "<row><id>%1</id><parent>%2</parent><name>Folder %1</name><path>f%1</path>"
                    "<type>1</type><access>8208</access></row>")
                    .arg(id)
                    .arg(chain ? id - 1 : 0);
    return text + QStringLiteral("</root>");
}

void BM_FolderChainToView(benchmark::State& state)
{
    SystemStandIn system;
    void* library = OpenTreeModule(system);
    if (!library) {
        state.SkipWithError(dlerror());
        return;
    }
    // The view's message about the levels past its cap is answered at once.
    ModalSeam::SetResponder([](ModalRequest&) { return int(IDOK); });
    SessionStandIn session;
    session.reply = ShapeReply(int(state.range(0)), state.range(1) != 0);
    std::map<int, int> byImage, byType;
    FolderRights rights;
    auto frame = std::make_unique<QWidget>();
    const BusHandle treeHandle = MakeTreeView(frame.get(), u"GetRuntimeClass");
    FolderFeedSources sources;
    sources.session = HostBus::BusRegister(u"Session", &session);
    sources.serverVersion = 106;
    sources.tree = treeHandle;
    sources.imageIndexByImage = &byImage;
    sources.imageIndexByType = &byType;
    sources.folderRights = &rights;
    sources.documentType = [](int) -> std::optional<DocumentTypeTraits> { return std::nullopt; };
    FolderTreeFeed feed;
    feed.SetSources(sources);
    // Each size is measured the same way: a refresh of a view that shows the
    // tree already, the same number of times, so that no size alone pays the
    // process's first growth of its heap.
    feed.LoadFolderTree();
    QCoreApplication::processEvents();
    for (auto _ : state) feed.LoadFolderTree();
    QCoreApplication::processEvents();
    state.counters["folders"] = double(feed.Folders().size());
    state.counters["time_per_folder"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    frame.reset();
    ModalSeam::SetResponder({});
    HostBus::BusClearTables();
    dlclose(library);
}
BENCHMARK(BM_FolderChainToView)
    ->ArgNames({"folders", "chain"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ------------------------------------------------ 100 000 folders at login
//
// The window's login feed of a 100 000-folder tree against a bare
// QTreeWidget made from the same reply. Each runs once, alone in a fresh
// process (--benchmark_filter), in a shown 300 x 700 frame with the same
// 70 pictures: the resident growth from the prepared reply to the peak on
// the way ("rss_peak_MB") and to what stays while the tree shows
// ("rss_kept_MB"; "rss_kept_trimmed_MB" once the allocator has given back
// the free pages it holds), and the longest the GUI thread went between two ticks
// of a 2 ms timer ("longest_stall_ms"; the aim is under 100 ms). The peer
// checks and parses the reply, makes an item with its name and picture for
// every folder, hangs each below its parent and lets the parsed reply go:
// the least a tree widget showing these folders does.

constexpr int kPictures = 70;

// The longest gap between two turns of the GUI thread, seen by a timer.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Beat(); });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    // Milliseconds, counting the gap up to now.
    double Stop()
    {
        Beat();
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    void Beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

QList<QPixmap> Pictures()
{
    QList<QPixmap> pictures;
    for (int i = 0; i < kPictures; ++i) {
        QPixmap p(16, 16);
        p.fill(QColor::fromHsv(i * 5, 200, 200));
        pictures.push_back(p);
    }
    return pictures;
}

// A frame shown off the screen, laid out and painted as a window's pane.
std::unique_ptr<QWidget> ShownFrame()
{
    auto frame = std::make_unique<QWidget>();
    frame->setAttribute(Qt::WA_DontShowOnScreen, true);
    frame->resize(300, 700);
    frame->show();
    QCoreApplication::processEvents();
    return frame;
}

void Finish(benchmark::State& state, const Resident::Growth& growth, qsizetype replyChars, double stall, size_t folders)
{
    growth.Report(state, replyChars * qsizetype(sizeof(QChar)));
    state.counters["longest_stall_ms"] = stall;
    state.counters["folders"] = double(folders);
}

void BM_LargeTreeAtLogin(benchmark::State& state)
{
    SystemStandIn system;
    void* library = OpenTreeModule(system);
    if (!library) {
        state.SkipWithError(dlerror());
        return;
    }
    const int folders = int(state.range(0));
    SessionStandIn session;
    session.reply = TreeReply(folders);
    std::map<int, DocumentTypeTraits> types;
    for (int t = 0; t < kTypes; ++t)
        types[100 + t] = {
            t % 4 == 0 ? QStringLiteral("see_also") : QString(),
            t % 5 == 0 ? QStringLiteral("<_plugin><view><_name>Nobody</_name><data/></view></_plugin>") : QString()};
    std::map<int, int> byImage, byType;
    for (int i = 0; i < 50; ++i) byImage[30 + i] = i;
    for (int t = 0; t < kTypes; ++t) byType[100 + t] = 50 + t;
    FolderRights rights;
    TreeImageList pictures = Pictures();

    auto frame = ShownFrame();
    const BusHandle treeHandle = MakeTreeView(frame.get(), u"GetRuntimeClassSplitter");
    QWidget* view = frame->findChild<QTreeWidget*>()->parentWidget();
    view->resize(frame->size());
    DataStruct images = MakeCommand(u"SetImageList");
    images.payload = &pictures;
    HostBus::BusSend(treeHandle, &images, nullptr);

    FolderFeedSources sources;
    sources.session = HostBus::BusRegister(u"Session", &session);
    sources.serverVersion = 106;
    sources.tree = treeHandle;
    sources.imageIndexByImage = &byImage;
    sources.imageIndexByType = &byType;
    sources.folderRights = &rights;
    sources.documentType = [&types](int id) -> std::optional<DocumentTypeTraits> {
        const auto it = types.find(id);
        return it == types.end() ? std::nullopt : std::optional<DocumentTypeTraits>(it->second);
    };
    FolderTreeFeed feed;
    feed.SetSources(sources);

    Resident::Growth growth;
    Heartbeat heartbeat;
    double stall = 0;
    for (auto _ : state) {
        growth.Start();
        heartbeat.Start();
        feed.LoadFolderTree();
        QCoreApplication::processEvents();
        stall = std::max(stall, heartbeat.Stop());
        growth.End();
        growth.NoteKeptTrimmed();
    }
    Finish(state, growth, session.reply.size(), stall, feed.Folders().size());

    frame.reset();
    HostBus::BusClearTables();
    dlclose(library);
}
BENCHMARK(BM_LargeTreeAtLogin)->ArgName("folders")->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LargeTreeBareWidget(benchmark::State& state)
{
    const QString reply = TreeReply(int(state.range(0)));
    const QList<QPixmap> pictures = Pictures();
    QList<QIcon> icons;
    for (const QPixmap& p : pictures) icons.push_back(QIcon(p));
    auto frame = ShownFrame();
    auto* tree = new QTreeWidget(frame.get());
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setIconSize(QSize(16, 16));
    tree->resize(frame->size());
    tree->show();
    QCoreApplication::processEvents();

    Resident::Growth growth;
    Heartbeat heartbeat;
    double stall = 0;
    size_t folders = 0;
    for (auto _ : state) {
        growth.Start();
        heartbeat.Start();
        {
            XmlElement rows;
            if (!XmlElement::Check(reply) || !rows.Parse(reply)) state.SkipWithError("reply refused");
            std::unordered_map<int, QTreeWidgetItem*> byId;
            byId.reserve(size_t(rows.ChildCount()));
            std::vector<std::pair<QTreeWidgetItem*, int>> made;
            made.reserve(size_t(rows.ChildCount()));
            for (const XmlElement& row : rows.children) {
                auto* item = new QTreeWidgetItem;
                item->setText(0, row.ChildText(u"name"));
                const int type = row.ChildText(u"type").toInt();
                const int image = row.ChildText(u"image").toInt();
                item->setIcon(0, icons[image < 2 ? 50 + type % kTypes : image - 30]);
                byId[row.ChildText(u"id").toInt()] = item;
                made.emplace_back(item, row.ChildText(u"parent").toInt());
            }
            QList<QTreeWidgetItem*> roots;
            for (const auto& [item, parent] : made) {
                const auto it = byId.find(parent);
                if (it != byId.end())
                    it->second->addChild(item);
                else
                    roots.push_back(item);
            }
            tree->addTopLevelItems(roots);
            folders = made.size();
        }
        QCoreApplication::processEvents();
        stall = std::max(stall, heartbeat.Stop());
        growth.End();
        growth.NoteKeptTrimmed();
    }
    Finish(state, growth, reply.size(), stall, folders);
}
BENCHMARK(BM_LargeTreeBareWidget)->ArgName("folders")->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
