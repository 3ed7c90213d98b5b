// The module "Spellcheck": answers the edits' "Check" (payload: a QString*
// of the word; value 1 = known), and offers "Suggest" and "AddWord" for the
// edit's context menu (bus/SpellRecords.h).
#include "Spellcheck/SpellChecker.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/SpellRecords.h"
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

QString ModuleName = QStringLiteral("Spellcheck");

namespace {

class CSpellcheckApp : public ListenCom {
public:
    CSpellcheckApp() : ListenCom(QStringLiteral("Spellcheck"))
    {
        // The dictionaries load once the program's event loop runs, well
        // before anyone opens an editor; not from here, while the library is
        // still being loaded. Without an event loop the first question loads them.
        if (QCoreApplication::instance()) QTimer::singleShot(0, &m_context, [this] { m_checker.StartLoading(); });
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
    QObject m_context;  // goes first when the library unloads, taking a pending start with it
};

CSpellcheckApp theApp;

}  // namespace

ListenCom* BusModuleListener() { return &theApp; }
