#pragma once
// The tests' "Spellcheck" module: answers "Check" with value 1 for the words it
// knows (case-sensitive) and records every word it was asked about. With
// offersMenu it also answers "Suggest" (the suggestions set for the word,
// for the word without its edge apostrophes) and "AddWord" (the word
// becomes known unless addError is set).
#include "bus/Catcher.h"
#include <QStringList>
#include <map>
#include <set>

class TestSpellcheck : public ListenCom {
public:
    TestSpellcheck() : ListenCom(QStringLiteral("Spellcheck")) {}
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    std::set<QString> known;
    QStringList asked;
    bool answersCheck = true;  // false: records the word, then answers like a module that does not know the command
    bool offersMenu = false;
    std::map<QString, QStringList> suggestions;
    QStringList suggested;  // words "Suggest" was asked about
    QStringList added;      // words "AddWord" kept
    QString addError;       // set: "AddWord" refuses with this reason
};
