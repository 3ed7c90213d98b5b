/*
 * Plays the spelling module on the bus, answering from the sets and maps a test fills in
 * beforehand and recording words for the test to compare. The command name decides how the payload
 * is read, so it is tested before each cast. Commands that are switched off or not recognised
 * return 0 without a reply value.
 */
#include "tests/Vellamor/TestSpellcheck.h"
#include "bus/BusReply.h"
#include "bus/SpellRecords.h"

int TestSpellcheck::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (offersMenu && in->Is(u"Suggest")) {
        auto* s = static_cast<SpellSuggestions*>(in->payload);
        suggested << s->word;
        s->start = 0;
        // The loops below narrow this range past edge apostrophes: "'wrng'" goes from start 0,
        // length 6 to start 1, length 4. A word of apostrophes alone ends at length 0.
        s->length = int(s->word.size());
        while (s->length > 0 && s->word[s->start] == u'\'') ++s->start, --s->length;
        while (s->length > 0 && s->word[s->start + s->length - 1] == u'\'') --s->length;
        const auto it = suggestions.find(s->word.mid(s->start, s->length));
        s->suggestions = it == suggestions.end() ? QStringList() : it->second;
        return Bus::ReplyValue(*in, out, int(s->suggestions.size()));
    }
    if (offersMenu && in->Is(u"AddWord")) {
        auto* a = static_cast<SpellAddition*>(in->payload);
        if (!addError.isEmpty()) {
            a->error = addError;
            return Bus::ReplyValue(*in, out, 0);
        }
        added << a->word;
        known.insert(a->word);
        return Bus::ReplyValue(*in, out, 1);
    }
    if (!in->Is(u"Check")) return 0;
    const QString word = Bus::PayloadText(*in);
    asked.push_back(word);
    if (!answersCheck) return 0;
    return Bus::ReplyValue(*in, out, known.count(word) ? 1 : 0);
}
