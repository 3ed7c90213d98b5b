// The HTML field's value written and read back: SetValue (the page built and
// loaded) then GetValue (the BODY read from the page and cleaned by Tidy), for
// about 200 KB and 1 MB of paragraphs. Counter "unread": the reads the page
// did not answer in time (the value written comes back then, marked unread,
// never a part of a page). Own main: the page scheme is registered before
// the application.
#include "QUOR/HostBus.h"
#include "bus/BusGlue.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QFont>
#include <QStringList>
#include <benchmark/benchmark.h>

// The objects of the editor module carry its name; no listener is needed here.
QString ModuleName = QStringLiteral("Vellamor");
ListenCom* BusModuleListener() { return nullptr; }

namespace {
class BenchView : public QWidget, public CTControlHost {
public:
    ~BenchView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
};

BenchView* g_view = nullptr;

// Paragraphs of one line each, as the clean-up writes them, about `bytes` characters.
QString Paragraphs(int bytes)
{
    QStringList lines;
    const QString line = QStringLiteral("<p>Text of a document edited in the field, <b>bold</b> and plain.</p>");
    for (int n = 0; n < bytes; n += int(line.size()) + 1) lines << line;
    return lines.join(u'\n');
}

void BM_SetAndGetValue(benchmark::State& state)
{
    const QString value = Paragraphs(int(state.range(0)));
    XmlElement record;
    record.Set(QStringLiteral("code"), QStringLiteral("body"));
    record.Set(QStringLiteral("width"), QStringLiteral("600"));
    record.Set(QStringLiteral("height"), QStringLiteral("400"));
    auto* field = new CTHTML;
    QFont font;
    font.setPixelSize(14);
    field->SetFonts(&font, &font);
    field->Create(&record, 0, g_view);
    field->show();
    // The page the field starts with is not part of the measure.
    field->WaitLoaded();
    QString read;
    int unread = 0;
    for (auto _ : state) {
        field->SetValue(value);
        field->GetValue(read);
        // A page that did not answer in time gives the value it had, and says so.
        if (!field->ValueRead()) ++unread;
        if (read != value) {
            state.SkipWithError("the value did not come back");
            break;
        }
    }
    state.counters["unread"] = unread;
    state.SetBytesProcessed(state.iterations() * value.size());
    delete field;
}
BENCHMARK(BM_SetAndGetValue)->Arg(200 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchView view;
    view.resize(700, 500);
    view.show();
    g_view = &view;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_view = nullptr;
    return 0;
}
