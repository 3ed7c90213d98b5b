// How long the window goes without a turn of its event loop while the GUI
// thread sends the requests of a login and of opening, saving and closing a
// document, against the fake server answering at once or 300 ms late (a
// server far away). A heartbeat timer on the GUI thread (every 2 ms) records
// the longest gap between two of its beats: counter "gui_gap_ms" (the worst
// of all iterations; aim: under 100 ms, whatever the server's delay).
// "paints" counts the repaints of a shown window during the operations.
#include "QUOR/HostBus.h"
#include "bus/BusGlue.h"
#include "bus/CommRecords.h"
#include "communicator/CommApp.h"
#include "testserver/FakeServer.h"
#include "xcontrols/ModalSeam.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

namespace {

// Counts its paints and asks for the next one at every heartbeat.
class PaintedWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ++paints % 2 ? Qt::white : Qt::lightGray);
    }
};

class Heartbeat {
public:
    explicit Heartbeat(PaintedWindow& window) : m_window(window)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Beat(); });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The longest gap since Start, in milliseconds, counting the one up to now.
    double Stop()
    {
        Beat();
        m_timer.stop();
        return double(std::exchange(m_longest, 0)) / 1e6;
    }

private:
    void Beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        m_window.update();
    }
    PaintedWindow& m_window;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The server, the module on the bus and a session as the program opens one.
struct Setup {
    Setup()
    {
        HostBus::BusClearTables();
        Bus::Install(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                     HostBus::BusReleaseHandle);
        ModalSeam::SetResponder([](ModalRequest&) { return IDOK; });
        server.Start();
        server.StartUdp();  // announced by "challenge": the login sends its datagram first
        server.LoadSeedFile(QStringLiteral(HEARTBEAT_BENCH_SEED));
        app = std::make_unique<CCommApp>();
        app->SetKeepAliveBody({});
        app->moduleHandle = HostBus::BusRegister(u"Communicator", app.get());
        window.resize(300, 200);
        window.show();
        QApplication::processEvents();
    }
    ~Setup()
    {
        app.reset();
        HostBus::BusClearTables();
    }
    BusHandle OpenSession()
    {
        OpenSessionParams p;
        p.host = server.Host();
        p.path = server.ScriptPath();
        p.port = server.Port();
        DataStruct in = MakeCommand(u"OpenSession");
        in.value = int(sizeof p);
        in.value2 = 1;  // with feedback: the login sends its datagram and waits for it
        in.payload = &p;
        DataStruct out;
        HostBus::BusSend(app->moduleHandle, &in, &out);
        return out.handle;
    }
    int Login(BusHandle session)
    {
        QString login = QStringLiteral("editor");
        QString password = QStringLiteral("editor");
        QString status;
        QString id = QStringLiteral("bench");
        LoginParams p{&login, &password, &status, &id};
        DataStruct in = MakeCommand(u"Login");
        in.value = int(sizeof p);
        in.value2 = 4321;
        in.payload = &p;
        DataStruct out;
        HostBus::BusSend(session, &in, &out);
        return out.value;
    }
    int Request(BusHandle session, const char16_t* command, int value, int value2, QString text, int context = 0)
    {
        DataStruct in = MakeCommand(command);
        in.value = value;
        in.value2 = value2;
        in.context = context;
        in.payload = &text;
        DataStruct out = in;
        out.value = 0;
        HostBus::BusSend(session, &in, &out);
        return out.value;
    }
    void Close(BusHandle session)
    {
        DataStruct in = MakeCommand(u"CloseSession");
        HostBus::BusSend(session, &in, nullptr);
    }

    TestServer::FakeServer server;
    std::unique_ptr<CCommApp> app;
    PaintedWindow window;
};

enum class Step { Login, Open, Save, Close };
constexpr int kDocument = 400;

// One operation the way the program's frame sends it; false when the
// server did not answer as it should.
bool Run(Setup& s, BusHandle session, Step step)
{
    const QString record = QStringLiteral("<root><_id>400</_id><_name>Nice start</_name></root>");
    switch (step) {
    case Step::Login: return s.Login(session) == 1;
    case Step::Open: return s.Request(session, u"ReadDocument", kDocument, 0, QString()) == 1;
    case Step::Save: return s.Request(session, u"WriteDocument", kDocument, 0, record) == 1;
    case Step::Close: return s.Request(session, u"UnblockTransaction", kDocument, 0, QString()) >= 0;
    }
    return false;
}

void Heartbeats(benchmark::State& state, Step step)
{
    static Setup* setup = new Setup();
    Setup& s = *setup;
    Heartbeat heartbeat(s.window);
    double worst = 0;
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.server.SetLatency(0);
        const BusHandle session = s.OpenSession();
        if (step != Step::Login && s.Login(session) != 1) state.SkipWithError("login failed");
        s.server.SetLatency(int(state.range(0)));
        QApplication::processEvents();
        const int paintsBefore = s.window.paints;
        state.ResumeTiming();

        heartbeat.Start();
        const bool ok = Run(s, session, step);
        worst = std::max(worst, heartbeat.Stop());

        state.PauseTiming();
        paints += s.window.paints - paintsBefore;
        s.server.SetLatency(0);
        s.Close(session);
        if (!ok) state.SkipWithError("the server refused the request");
        state.ResumeTiming();
    }
    state.counters["gui_gap_ms"] = worst;
    state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}

void BM_GuiGapLogin(benchmark::State& state) { Heartbeats(state, Step::Login); }
void BM_GuiGapOpen(benchmark::State& state) { Heartbeats(state, Step::Open); }
void BM_GuiGapSave(benchmark::State& state) { Heartbeats(state, Step::Save); }
void BM_GuiGapClose(benchmark::State& state) { Heartbeats(state, Step::Close); }

BENCHMARK(BM_GuiGapLogin)->ArgName("delay_ms")->Arg(0)->Arg(300)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiGapOpen)->ArgName("delay_ms")->Arg(0)->Arg(300)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiGapSave)->ArgName("delay_ms")->Arg(0)->Arg(300)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiGapClose)->ArgName("delay_ms")->Arg(0)->Arg(300)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
