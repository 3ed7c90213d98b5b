// The editor's widgets under load:
// - typing into a 4 000-line text in the spell-checked edit while a
//   "Spellcheck" module takes 1 ms for each "Check": after the first pass over
//   the visible lines, a key costs its repaint and at most the words it makes;
//   and the same with the built "Spellcheck" module on Debian's dictionaries;
// - a dual list of 5 000 items moving 1 000 chosen items to the right list by
//   dragging, and returning them.
#include "QUOR/HostBus.h"
#include "Vellamor/widgets/JDualList.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JListBox.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/WinStyles.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QThread>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <chrono>
#include <set>

// The widgets are module code: the module's name and listener.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
ListenCom g_listener{QStringLiteral("Vellamor")};
}
ListenCom* BusModuleListener() { return &g_listener; }

namespace {
// Knows every word of even length; 1 ms for every question.
class SlowChecker : public ListenCom {
public:
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"Check")) return 0;
        const QString word = Bus::PayloadText(*in);
        ++calls;
        distinct.insert(word);
        QThread::usleep(1000);
        return Bus::ReplyValue(*in, out, word.size() % 2 == 0 ? 1 : 0);
    }
    long calls = 0;
    std::set<QString> distinct;
};

QString Word(int i)
{
    QString w;
    int n = (i * 7919) % 3000 + 26;
    while (n > 0) {
        w += QChar(u'a' + n % 26);
        n /= 26;
    }
    return w;
}

// The built module registered on the host's tables; its dictionaries loaded.
bool RegisterBuiltChecker()
{
    static void* lib = dlopen(VELLAMOR_BENCH_BIN_DIR "/DLL/Spellcheck.so", RTLD_NOW | RTLD_LOCAL);
    auto setPointers = lib ? reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers")) : nullptr;
    if (!setPointers) return false;
    setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    DataStruct ask = MakeCommand(u"Check");
    QString word = QStringLiteral("warm");
    ask.payload = &word;
    DataStruct answer = Bus::FreshReply();
    return HostBus::BusSend(HostBus::BusFind(u"Spellcheck"), &ask, &answer) == 1;
}

void BM_SpellEditTyping(benchmark::State& state)
{
    HostBus::BusClearTables();
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    SlowChecker checker;
    // range 0: no checker, the bare edit's typing and painting for comparison;
    // 1: the 1 ms stand-in; 2: the built module.
    if (state.range(0) == 1) HostBus::BusRegister(u"Spellcheck", &checker);
    if (state.range(0) == 2 && !RegisterBuiltChecker()) {
        state.SkipWithError("bin/DLL/Spellcheck.so did not load");
        return;
    }
    {
        QWidget window;
        window.resize(800, 600);
        auto* edit = new CJEdit;
        edit->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, QRect(0, 0, 800, 600), &window, 99);
        QStringList lines;
        for (int l = 0; l < 4000; ++l) {
            QStringList words;
            for (int k = 0; k < 9; ++k) words << Word(l * 9 + k);
            lines << words.join(u' ');
        }
        edit->SetWindowText(lines.join(u'\n'));
        window.show();
        QCoreApplication::processEvents();
        QPlainTextEdit* text = edit->TextEdit();
        QTextCursor c(text->document()->findBlockByNumber(2000));
        c.movePosition(QTextCursor::EndOfBlock);
        text->setTextCursor(c);
        text->centerCursor();
        const auto firstStart = std::chrono::steady_clock::now();
        text->viewport()->repaint();  // the first pass: every visible word asked
        state.counters["first_pass_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - firstStart).count();
        const long firstPass = checker.calls;

        // A sentence of words typed again and again at the end of line 2000.
        const QString typed = QStringLiteral(" ") + Word(1) + u' ' + Word(2) + u' ' + Word(5) + u' ' + Word(8);
        long keys = 0;
        for (auto _ : state) {
            const QChar ch = typed[int(keys % typed.size())];
            QKeyEvent press(QEvent::KeyPress, ch == u' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(text, &press);
            text->viewport()->repaint();
            ++keys;
        }
        if (state.range(0) == 1) {
            state.counters["first_pass_checks"] = double(firstPass);
            state.counters["checks_per_key"] = double(checker.calls - firstPass) / double(std::max(1L, keys));
            state.counters["each_word_once"] = checker.calls == long(checker.distinct.size()) ? 1 : 0;
        }
    }
    HostBus::BusClearTables();
}
BENCHMARK(BM_SpellEditTyping)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgNames({"checker"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

// Press on a chosen row of one list, move over the other, release there.
void Drag(CJListBox* from, int row, CJListBox* to)
{
    QWidget* vpFrom = from->viewport();
    QWidget* vpTo = to->viewport();
    const QPoint start = from->visualItemRect(from->item(row)).center();
    const QPoint end(10, vpTo->height() - 4);
    auto send = [](QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    send(vpFrom, QEvent::MouseMove, start, Qt::NoButton);
    send(vpFrom, QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(vpTo, QEvent::MouseMove, end, Qt::LeftButton);
    send(vpTo, QEvent::MouseButtonRelease, end, Qt::NoButton);
}

void BM_DualListMove1000(benchmark::State& state)
{
    const bool back = state.range(0) == 1;
    QWidget window;
    window.resize(600, 400);
    auto* dual = new JDualList(&window);
    dual->setGeometry(0, 0, 600, 400);
    for (int i = 0; i < 5000; ++i) dual->items.emplace_back(QStringLiteral("Item %1").arg(i), QString::number(i));
    window.show();
    QCoreApplication::processEvents();
    QStringList every5th;
    for (int i = 0; i < 5000; i += 5) every5th << QString::number(i);
    for (auto _ : state) {
        state.PauseTiming();
        dual->SetSelectedValues(back ? every5th : QStringList());
        CJListBox* from = back ? dual->RightList() : dual->LeftList();
        CJListBox* to = back ? dual->LeftList() : dual->RightList();
        from->scrollToTop();
        if (back) {
            from->selectAll();
        } else {
            QItemSelection sel;
            for (int r = 0; r < 5000; r += 5) sel.select(from->model()->index(r, 0), from->model()->index(r, 0));
            from->selectionModel()->select(sel, QItemSelectionModel::Select);
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
        Drag(from, 0, to);
        state.PauseTiming();
        if (to->count() != (back ? 5000 : 1000)) state.SkipWithError("the items did not move");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DualListMove1000)->Arg(0)->Arg(1)->ArgNames({"back"})->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace
