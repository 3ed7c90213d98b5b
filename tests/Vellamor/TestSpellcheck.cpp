#include "tests/Vellamor/TestSpellcheck.h"
#include "bus/BusReply.h"

int TestSpellcheck::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in->Is(u"Check")) return 0;
    const QString word = Bus::PayloadText(*in);
    asked.push_back(word);
    if (!answersCheck) return 0;
    return Bus::ReplyValue(*in, out, known.count(word) ? 1 : 0);
}
