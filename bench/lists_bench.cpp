// A folder list of 500 rows of 8 columns from the server's reply to the rows
// painted in the built "Grid" module's view (bin/DLL/Grid.so):
//  - fresh: the reply text parsed, columns and rows built, handed to the
//    grid and the list painted (what the GUI thread does when a worker's
//    reply arrives; the request itself is the server's time);
//  - cached: the same from the session's reply cache (a revisit).
#include "bus/BusApi.h"
#include "Main/lists/GridContainer.h"
#include "bus/PageRows.h"
#include "bench/wire_session.h"
#include "QUOR/HostBus.h"
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <dlfcn.h>

namespace {

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

QString Reply()
{
    QString text = QStringLiteral(
        "<root><grid><id>30</id></grid><header>"
        "<row><name>_id</name><fieldname>_id</fieldname><desc>Id</desc><type>number</type><width>50</"
        "width><align>right</align></row>"
        "<row><name>title</name><fieldname>title</fieldname><desc>Title</desc><type>text</type><width>220</"
        "width><readonly>0</readonly></row>"
        "<row><name>date</name><fieldname>date</fieldname><desc>Date</desc><type>datetime</type><width>110</width>"
        "<dateformat>%dd.%mm.%yyyy</dateformat></row>"
        "<row><name>_status</name><fieldname>_status</fieldname><desc>Status</desc><type>select</type><width>80</width>"
        "<script>1:Draft\n2:Published</script></row>"
        "<row><name>top</name><fieldname>top</fieldname><desc>Top</desc><type>checkbox</type><width>40</width></row>"
        "<row><name>author</name><fieldname>author</fieldname><desc>Author</desc><type>text</type><width>100</width></"
        "row>"
        "<row><name>views</name><fieldname>views</fieldname><desc>Views</desc><type>number</type><width>60</width></"
        "row>"
        "<row><name>_name</name><desc>Name</desc><type>text</type><width>120</width></row>"
        "<filter></filter></header><total>500</total><data>");
    for (int i = 0; i < 500; ++i)
        text += QStringLiteral(
                    "<row><_id>%1</_id><_type>1001</_type><_image>0</_image><title>News item %1 of the site</title>"
                    "<date>%2</date><_status>%3</_status><top>%4</top><author>Author %5</author>"
                    "<views>%6</views><_name>News %1</_name></row>")
                    .arg(1000 + i)
                    .arg(1765000000 + i * 3600)
                    .arg(1 + i % 2)
                    .arg(i % 5 ? QString() : QStringLiteral("on"))
                    .arg(i % 17)
                    .arg(i * 37 % 1000);
    return text + QStringLiteral("</data></root>");
}

struct Setup {
    Setup()
    {
        HostBus::BusClearTables();
        HostBus::BusRegister(u"System", &system);
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        library = dlopen(LISTS_BENCH_BIN_DIR "/DLL/Grid.so", RTLD_NOW | RTLD_LOCAL);
        if (library)
            reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                           HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                           HostBus::BusReleaseHandle);
    }
    SystemStandIn system;
    void* library = nullptr;
};

void Paint(CGridContainer& list, QImage& image)
{
    image.fill(Qt::white);
    list.render(&image);
}

void BM_ReplyToPaintedRows(benchmark::State& state)
{
    static Setup setup;
    if (!setup.library) {
        state.SkipWithError(dlerror());
        return;
    }
    const bool cached = state.range(0) != 0;
    const QString text = Reply();
    CMainDocumentGridContainer list;
    list.resize(1000, 700);
    static const QList<QPixmap> pictures{QPixmap(16, 16)};
    static const std::map<int, int> types{{1001, 0}};
    list.SetSharedImages(&pictures, &types);
    QImage image(list.size(), QImage::Format_ARGB32_Premultiplied);
    GridResponseCache cache;
    const KeyedElement key(DocumentKey{2, -1, 0, 0, -1, 0},
                           XmlElement(QStringLiteral("<root><limit>0,500</limit></root>")));
    cache.Store(key, XmlElement(text));
    for (auto _ : state) {
        if (cached)
            list.ApplyData(cache.Get(key));
        else
            list.ApplyData(XmlElement(text));
        Paint(list, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows"] = double(list.LastRows().size());
}
BENCHMARK(BM_ReplyToPaintedRows)->Arg(0)->Arg(1)->ArgNames({"cached"})->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A hostile page: 1 000 000 rows where 500 were asked, from the reply text
// (held by the worker as it came) to the list's rows. The rows past the page
// are cut from the text before it is parsed, so what the list adds to the
// resident size stays that of one page whatever the server sends.
void BM_MillionRowReplyResidentSize(benchmark::State& state)
{
    static Setup setup;
    if (!setup.library) {
        state.SkipWithError(dlerror());
        return;
    }
    const int rows = int(state.range(0));
    QString text = Reply();
    text.chop(int(QStringLiteral("</data></root>").size()));
    text.reserve(text.size() + qsizetype(rows) * 120);
    for (int i = 500; i < rows; ++i)
        text += QStringLiteral("<row><_id>%1</_id><title>News item %1</title><date>1765000000</date></row>").arg(i);
    text += QStringLiteral("</data></root>");
    CMainDocumentGridContainer list;
    list.resize(1000, 700);
    long grown = 0, peak = 0;
    for (auto _ : state) {
        QString reply = text;  // the worker's own copy
        reply.detach();
        const long before = WireBench::StatusKb("VmRSS:");
        WireBench::ResetPeak();
        Bus::CapReplyRows(reply, CGridContainer::kPageSize);
        list.ApplyData(XmlElement(reply));
        peak = WireBench::StatusKb("VmHWM:") - before;
        grown = WireBench::StatusKb("VmRSS:") - before;
    }
    state.counters["rows_kept"] = double(list.LastRows().size());
    state.counters["reply_MB"] = double(text.size() * 2) / 1e6;
    state.counters["rss_grown_MB"] = double(grown) / 1e3;
    state.counters["rss_peak_MB"] = double(peak) / 1e3;
}
BENCHMARK(BM_MillionRowReplyResidentSize)->Arg(10000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same hostile page from the wire: the fake server sends the million
// rows packed, the built Communicator unpacks them and, as the list's worker
// asks for one page, cuts the rows past it from the bytes and decodes the
// rest; the worker parses it, the list takes the rows. The resident
// size is measured from before the request to the peak on the way, against
// the reply's unpacked bytes (the aim: under twice those).
void BM_MillionRowReplyFromTheWire(benchmark::State& state)
{
    static Setup setup;
    static WireBench::Session wire;
    static const std::string failure =
        setup.library ? wire.Open(LISTS_BENCH_BIN_DIR, QStringLiteral(LISTS_BENCH_SEED)) : std::string(dlerror());
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const int rows = int(state.range(0));
    QByteArray raw;
    {
        QString text = Reply();
        text.chop(int(QStringLiteral("</data></root>").size()));
        raw = text.toUtf8();
    }
    raw.reserve(raw.size() + qsizetype(rows) * 50);
    for (int i = 500; i < rows; ++i) raw += "<row><_id>" + QByteArray::number(i) + "</_id><_name>News</_name></row>";
    raw += "</data></root>";
    const TestServer::ReplyPlan answer = WireBench::PackedAnswer(raw);
    CMainDocumentGridContainer list;
    list.resize(1000, 700);
    const XmlElement request(QStringLiteral("<root><limit>0,500</limit></root>"));
    qsizetype cut = 0;
    WireBench::Growth growth;
    for (auto _ : state) {
        wire.server.EnqueueFor(QStringLiteral("readGridXml"), answer);
        growth.Start();
        {
            CGridContainer::PageReply page = CGridContainer::ReadPage(wire.handle, 2, request, false);
            cut = page.cutRows;
            if (!page.ok) state.SkipWithError("the read failed");
            list.ApplyData(page.parsed);
        }
        growth.End();
    }
    state.counters["rows_kept"] = double(list.LastRows().size());
    state.counters["rows_cut"] = double(cut);
    growth.Report(state, raw.size());
}
BENCHMARK(BM_MillionRowReplyFromTheWire)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
