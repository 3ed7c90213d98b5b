// The editor view loading a content template of n text fields on two tabs,
// two fields a row, into a shown 1000 × 700 editor: the template read, the
// controls made, laid out and painted once (each iteration replaces the
// controls of the one before, as a reload does).
//
// Its peer is a bare form of the same widgets doing the same work: per field
// of the shown tab a bold QLabel over a QPlainTextEdit holding the value, at
// the places the view gives them, on a page that replaces the one before in
// the same 1000 × 700 window, painted once. The view makes a multi-line edit
// only when its field first shows, so for a field of the hidden second tab
// it makes the label and keeps the value; so does the peer. Like the view,
// the peer shows a strip of the template's two tabs, made anew for each
// template, and a vertical scroll bar set to the height of the shown tab's
// fields, at the places of the view's.
// BM_EditorAgainstBareForm times both in one run, alternating, and reports
// the medians and their ratio.
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/view/Container.h"
#include "Vellamor/view/ContentView.h"
#include "xcontrols/XTabCtrl.h"
#include "bus/BusGlue.h"
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

// The editor is module code: the module's name and its listener.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;
}
ListenCom* BusModuleListener() { return &g_app; }

namespace {
XmlElement TextFields(int n)
{
    XmlElement t;
    for (int i = 0; i < n; ++i) {
        XmlElement r;
        r.SetName(QString::number(i));
        r.Add(QStringLiteral("type"), QStringLiteral("1"));
        r.Add(QStringLiteral("code"), QStringLiteral("field%1").arg(i));
        r.Add(QStringLiteral("description"), QStringLiteral("Field number %1").arg(i));
        r.Add(QStringLiteral("value"), QStringLiteral("The value of field %1").arg(i));
        r.Add(QStringLiteral("x"), i % 2 ? QStringLiteral("50") : QStringLiteral("0"));
        r.Add(QStringLiteral("width"), QStringLiteral("50"));
        r.Add(QStringLiteral("y"), QString::number((i / 2) % (n / 4 + 1) * 45));
        r.Add(QStringLiteral("height"), QStringLiteral("40"));
        r.Add(QStringLiteral("tab"), i < n / 2 ? QStringLiteral("Main") : QStringLiteral("More"));
        t.AddChild(r);
    }
    return t;
}

// A shown editor view on the host bus, ready for templates.
struct ShownView {
    ShownView()
    {
        HostBus::BusClearTables();
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        view = std::make_unique<CContentView>();
        view->resize(1000, 700);
        view->show();
        view->OnInitialUpdate();
        QCoreApplication::processEvents();
    }
    ~ShownView()
    {
        view.reset();
        HostBus::BusClearTables();
    }
    // Not inlined, here and in the bare form: a profile of the benchmark
    // tells the two apart.
    [[gnu::noinline]] bool Load(const XmlElement& tmpl)
    {
        const bool loaded = view->LoadTemplate(&tmpl) == 1;
        view->repaint();
        QCoreApplication::processEvents();
        return loaded;
    }
    std::unique_ptr<CContentView> view;
};

void BM_LoadTextFields(benchmark::State& state)
{
    const XmlElement tmpl = TextFields(int(state.range(0)));
    ShownView shown;
    for (auto _ : state)
        if (!shown.Load(tmpl)) state.SkipWithError("not loaded");
    state.counters["controls"] = double(shown.view->controls.size());
}
BENCHMARK(BM_LoadTextFields)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The bare form: the same window size, client area and field places as the
// view's (its fonts, its label and edit rectangles inside a field), built the
// plain Qt way: a new page filled while hidden, then shown.
class BareForm {
public:
    BareForm(const CContentView& view, int n) : m_n(n)
    {
        m_window.resize(view.size());
        m_window.show();
        m_client = new QWidget(&m_window);
        m_client->setGeometry(view.container->Client()->geometry().translated(view.container->pos()));
        m_client->show();
        m_tabs = new QTabBar(&m_window);
        const QWidget* viewTabs = view.tabStrip->Tabs();
        m_tabs->setGeometry(QRect(viewTabs->mapTo(&view, QPoint()), viewTabs->size()));
        m_tabs->show();
        QScrollBar* viewBar = view.container->ScrollBar();
        m_bar = new QScrollBar(Qt::Vertical, &m_window);
        m_bar->setGeometry(QRect(viewBar->mapTo(&view, QPoint()), viewBar->size()));
        m_bar->show();
        m_normal = view.fonts[3];
        m_bold = view.fonts[4];
        m_width = m_client->width() - 2;
        CTEdit probe;
        probe.SetFonts(&m_normal, &m_bold);
        m_labelHeight = probe.labelHeight;
        m_lineHeight = probe.lineHeight;
        QCoreApplication::processEvents();
    }
    [[gnu::noinline]] void Load()
    {
        delete m_page;
        m_kept.clear();
        m_page = new QWidget;
        m_page->setFont(m_normal);
        m_page->setGeometry(m_client->rect());
        while (m_tabs->count() > 0) m_tabs->removeTab(0);
        m_tabs->addTab(XTabCtrl::ShapeCaption(QStringLiteral("Main")));
        m_tabs->addTab(XTabCtrl::ShapeCaption(QStringLiteral("More")));
        int bottom = 0;
        for (int i = 0; i < m_n; ++i) {
            const int x = i % 2 ? m_width / 2 : 0;
            const int w = std::min(m_width / 2, m_width - x);
            const int y = (i / 2) % (m_n / 4 + 1) * 45;
            const int h = 40;
            const bool shown = i < m_n / 2;
            auto* label = new QLabel(QStringLiteral("Field number %1").arg(i), m_page);
            label->setFont(m_bold);
            label->setGeometry(x + 4, y + 2, std::max(0, w - 9), m_labelHeight);
            QString value = QStringLiteral("The value of field %1").arg(i);
            if (!shown) {
                // Its edit is made when its tab first shows.
                label->hide();
                m_kept.push_back(std::move(value));
                continue;
            }
            auto* edit = new QPlainTextEdit(m_page);
            edit->setPlainText(value);
            edit->setGeometry(x + 4, y + m_labelHeight + 1, std::max(0, w - 9), std::max(0, h + 3 - m_lineHeight));
            bottom = std::max(bottom, y + h);
        }
        const int page = m_client->height();
        m_bar->setRange(0, std::max(0, bottom - page));
        m_bar->setPageStep(std::max(1, page));
        m_bar->setEnabled(bottom > page);
        m_bar->setValue(0);
        m_page->setParent(m_client);
        m_page->show();
        m_window.repaint();
        QCoreApplication::processEvents();
    }

private:
    int m_n;
    QWidget m_window;
    QWidget* m_client = nullptr;
    QWidget* m_page = nullptr;
    QTabBar* m_tabs = nullptr;
    QScrollBar* m_bar = nullptr;
    // The values of the hidden tab's fields, for edits not made yet.
    std::vector<QString> m_kept;
    QFont m_normal;
    QFont m_bold;
    int m_width = 0;
    int m_labelHeight = 16;
    int m_lineHeight = 16;
};

// The bare form alone.
void BM_BareForm(benchmark::State& state)
{
    const int n = int(state.range(0));
    ShownView shown;
    BareForm bare(*shown.view, n);
    for (auto _ : state) bare.Load();
}
BENCHMARK(BM_BareForm)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double ThreadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall and CPU time of one run, in milliseconds.
struct Times {
    double wall = 0;
    double cpu = 0;
};
template <class F>
Times Milliseconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuMilliseconds();
    f();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            ThreadCpuMilliseconds() - cpuStart};
}

// The view and the bare form in turns (which goes first alternates); the
// iteration time is the view's, the counters the medians of both and the
// medians of the pairs' ratios, of wall time and of the thread's CPU time (on
// a loaded machine the CPU ratio is the steadier one).
void BM_EditorAgainstBareForm(benchmark::State& state)
{
    const int n = int(state.range(0));
    const XmlElement tmpl = TextFields(n);
    ShownView shown;
    BareForm bare(*shown.view, n);
    std::vector<double> viewTimes, bareTimes, ratios, viewCpu, bareCpu, cpuRatios;
    bool viewFirst = true;
    for (auto _ : state) {
        Times v, b;
        if (viewFirst) {
            v = Milliseconds([&] { shown.Load(tmpl); });
            b = Milliseconds([&] { bare.Load(); });
        } else {
            b = Milliseconds([&] { bare.Load(); });
            v = Milliseconds([&] { shown.Load(tmpl); });
        }
        viewFirst = !viewFirst;
        viewTimes.push_back(v.wall);
        bareTimes.push_back(b.wall);
        ratios.push_back(v.wall / b.wall);
        viewCpu.push_back(v.cpu);
        bareCpu.push_back(b.cpu);
        cpuRatios.push_back(v.cpu / b.cpu);
        state.SetIterationTime(v.wall / 1000.0);
    }
    state.counters["view_ms"] = Median(viewTimes);
    state.counters["bare_ms"] = Median(bareTimes);
    state.counters["ratio"] = Median(ratios);
    state.counters["view_cpu_ms"] = Median(viewCpu);
    state.counters["bare_cpu_ms"] = Median(bareCpu);
    state.counters["cpu_ratio"] = Median(cpuRatios);
}
BENCHMARK(BM_EditorAgainstBareForm)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);
}  // namespace
