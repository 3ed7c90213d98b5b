// The module "Spellcheck": answers the edits' "Check" (payload: a QString*
// of the word; value 1 = known), and offers "Suggest" and "AddWord" for the
// edit's context menu (bus/SpellRecords.h).
#include "Spellcheck/SpellChecker.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/SpellRecords.h"
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <QWindow>
#include <functional>

QString ModuleName = QStringLiteral("Spellcheck");

namespace {

// Starts the loading once a window of the program is on the screen: the dictionaries keep a core
// busy for a while, and the program's start needs every core it can get until its window shows.
class StartAfterFirstShow : public QObject {
public:
    void Watch(std::function<void()> start)
    {
        m_start = std::move(start);
        // A window already on the screen (the module loaded again while the program runs) needs
        // no waiting; otherwise the first exposure of any window, once it has been handled.
        QTimer::singleShot(0, this, [this] {
            for (const QWindow* window : QGuiApplication::topLevelWindows())
                if (window->isExposed()) return m_start();
            QCoreApplication::instance()->installEventFilter(this);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, m_start);
        }
        return false;
    }

private:
    std::function<void()> m_start;
};

class CSpellcheckApp : public ListenCom {
public:
    CSpellcheckApp() : ListenCom(QStringLiteral("Spellcheck"))
    {
        // The dictionaries load once the program's first window is shown, well
        // before anyone opens an editor; not from here, while the library is
        // still being loaded. Without an event loop or a window the first question loads them.
        if (QCoreApplication::instance()) m_context.Watch([this] { m_checker.StartLoading(); });
    }

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (!in) return 0;
        if (handle != moduleHandle) return ListenCom::OnBusCommand(handle, in, out);
        const DataStruct& d = *in;
        if (d.Is(u"Check")) {
            const QString* word = Bus::PayloadString(d);
            return Bus::ReplyValue(d, out, word && m_checker.Knows(*word) ? 1 : 0);
        }
        if (d.Is(u"Suggest")) {
            auto* s = static_cast<SpellSuggestions*>(d.payload);
            if (!s) return Bus::ReplyValue(d, out, 0);
            s->suggestions = m_checker.Suggest(s->word, &s->start, &s->length);
            return Bus::ReplyValue(d, out, int(s->suggestions.size()));
        }
        if (d.Is(u"AddWord")) {
            auto* a = static_cast<SpellAddition*>(d.payload);
            if (!a) return Bus::ReplyValue(d, out, 0);
            a->error.clear();
            return Bus::ReplyValue(d, out, m_checker.Add(a->word, &a->error) ? 1 : 0);
        }
        if (d.Is(u"Exit")) return 1;
        return 0;
    }

private:
    SpellChecker m_checker;
    StartAfterFirstShow m_context;  // goes first when the library unloads, taking a pending start with it
};

CSpellcheckApp theApp;

}  // namespace

ListenCom* BusModuleListener() { return &theApp; }
