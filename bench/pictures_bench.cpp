// A 500-row list whose picture column names 500 distinct pictures on a server
// that answers every picture after 20 ms: the list of the built "Grid" module
// (bin/DLL/Grid.so) owned by a connection window, the pictures fetched by the
// window's workers through the built Communicator (bin/DLL/communicator.so)
// from the fake content server, and drawn as they come.
//
// The list shows about 35 rows; the user pages through it, one page a
// pass of the event loop, round and round, so every row is drawn again while
// its picture comes. Measured per run: the time from the rows to every
// picture stored and drawn ("all_drawn_ms"), the rows with their first paint
// ("rows_first_paint_ms"), and the longest single pass of the GUI thread
// meanwhile: events (the repaints after downloads), a scroll and a paint
// ("longest_stall_ms"; the aim is 16 ms, one frame). PICTURES_BENCH_DEBUG
// prints what the server saw; PICTURES_BENCH_GIVE_UP_MS bounds a run.
#include "bus/BusApi.h"
#include "Main/frame/ChildFrame.h"
#include "Main/frame/Splitters.h"
#include "Main/lists/GridContainer.h"
#include "QUOR/HostBus.h"
#include "testserver/FakeServer.h"
#include <QAbstractScrollArea>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

namespace {

constexpr int kRows = 500;
constexpr int kLatencyMs = 20;
const int kGiveUpMs = qEnvironmentVariableIntValue("PICTURES_BENCH_GIVE_UP_MS") > 0
                          ? qEnvironmentVariableIntValue("PICTURES_BENCH_GIVE_UP_MS")
                          : 120000;

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

QByteArray Picture(int i)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setBrush(QColor::fromHsv(i * 7 % 360, 200, 220));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString PathOf(int i) { return QStringLiteral("/bench/p%1.png").arg(i); }

XmlElement Rows()
{
    QString text = QStringLiteral(
        "<root><grid><id>34</id></grid><header>"
        "<row><name>_id</name><fieldname>_id</fieldname><desc>Id</desc><type>number</type><width>50</width></row>"
        "<row><name>picture</name><fieldname>picture</fieldname><desc>Picture</desc><type>image</type>"
        "<width>40</width></row>"
        "<row><name>_name</name><fieldname>_name</fieldname><desc>Name</desc><type>text</type><width>200</width></row>"
        "<filter></filter></header><total>500</total><data>");
    for (int i = 0; i < kRows; ++i)
        text +=
            QStringLiteral("<row><_id>%1</_id><_type>1001</_type><picture>%2</picture><_name>Picture %1</_name></row>")
                .arg(1000 + i)
                .arg(PathOf(i));
    return XmlElement(text + QStringLiteral("</data></root>"));
}

struct Setup {
    Setup()
    {
        HostBus::BusClearTables();
        HostBus::BusRegister(u"System", &system);
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        for (const char* file : {"/DLL/Grid.so", "/DLL/communicator.so"}) {
            void* library = dlopen((QByteArray(PICTURES_BENCH_BIN_DIR) + file).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                error = dlerror();
                return;
            }
            reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                           HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                           HostBus::BusReleaseHandle);
        }
        server.WithStore([](TestServer::ServerStore& s) {
            for (int i = 0; i < kRows; ++i) s.SetFile(PathOf(i), {Picture(i)});
            s.SetFileLatency(kLatencyMs);
        });
        if (!server.Start()) error = server.Error().toStdString();
    }
    SystemStandIn system;
    TestServer::FakeServer server;
    std::string error;
};

void BM_ListOfDistinctPictures(benchmark::State& state)
{
    static Setup setup;
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    const XmlElement rows = Rows();
    double longestStall = 0;
    double allDrawn = 0;
    double rowsMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = std::make_unique<CChildFrame>();
        frame->Pictures().SetConnectionHost(setup.server.Host());
        // The window's list pane, without a login: the list is the current one.
        frame->Panes().Build(nullptr, nullptr);
        auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
        // Laid out as shown, painted only here: a list of about 35 rows in view.
        frame->setAttribute(Qt::WA_DontShowOnScreen, true);
        frame->show();
        list->resize(900, 700);
        QCoreApplication::processEvents();
        QImage canvas(list->size(), QImage::Format_ARGB32_Premultiplied);
        auto paint = [&] {
            canvas.fill(Qt::white);
            list->render(&canvas);
        };
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        QElapsedTimer pass;
        pass.start();
        list->ApplyData(rows);
        paint();
        const qint64 rowsNs = pass.nsecsElapsed();
        QScrollBar* bar = list->findChild<QAbstractScrollArea*>()->verticalScrollBar();
        // The user pages through the list, one page a pass, round and round:
        // every row is drawn again and again while its picture comes.
        const int pages = std::max(1, bar->maximum() / std::max(1, bar->pageStep()) + 1);
        qint64 longest = 0;
        qint64 drawnAt = -1;
        for (int page = 1; drawnAt < 0 && clock.elapsed() < kGiveUpMs; ++page) {
            const bool complete = frame->Pictures().DownloadedImages().Size() == size_t(kRows);
            pass.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            bar->setValue(pages > 1 ? bar->maximum() * (page % pages) / (pages - 1) : 0);
            paint();
            longest = std::max(longest, pass.nsecsElapsed());
            if (complete)
                drawnAt = clock.elapsed();
            else
                QThread::msleep(1);
        }
        if (qEnvironmentVariableIsSet("PICTURES_BENCH_DEBUG"))
            fprintf(stderr, "stored %zu, server saw %d, pages %d, rows and first paint %.1f ms\n",
                    frame->Pictures().DownloadedImages().Size(), setup.server.RequestCount(), pages,
                    double(rowsNs) / 1e6);
        allDrawn = double(drawnAt);
        longestStall = std::max(longestStall, double(longest) / 1e6);
        rowsMs = std::max(rowsMs, double(rowsNs) / 1e6);

        state.PauseTiming();
        frame.reset();
        PictureDownloads::WaitForRunningWorkers(10000);
        state.ResumeTiming();
    }
    state.counters["all_drawn_ms"] = allDrawn;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["rows_first_paint_ms"] = rowsMs;
    state.counters["pictures"] = kRows;
}
BENCHMARK(BM_ListOfDistinctPictures)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
