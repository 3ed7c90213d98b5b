#pragma once
// The tests' "Spellcheck" module: answers "Check" with value 1 for the words it
// knows (case-sensitive) and records every word it was asked about.
#include "bus/Catcher.h"
#include <QStringList>
#include <set>

class TestSpellcheck : public ListenCom {
public:
    TestSpellcheck() : ListenCom(QStringLiteral("Spellcheck")) {}
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    std::set<QString> known;
    QStringList asked;
    bool answersCheck = true;  // false: records the word, then answers like a module that does not know the command
};
