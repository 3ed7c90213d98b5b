#pragma once
// Server rules of a document or folder as "ReadRules" answers them and
// "WriteRules" takes them, the event and object choices the rules dialogs
// offer, and the script texts the rule editor shows and saves.
#include <QString>
#include <cstdint>
#include <vector>

namespace Main {

struct RuleRecord {
    std::int32_t id = 0;  // 0: not stored yet
    std::int32_t documentId = 0;
    std::int32_t userId = 0;
    std::int32_t deleted = 0;  // written only
    std::int32_t active = 0;
    std::int32_t order = 0;     // 55 for a new rule
    std::int32_t modified = 0;  // sent on OK; never written
    QString name;
    QString scope;      // an object key
    QString eventName;  // an event key
    QString metadata;   // sent back as read
    QString script;
};
using RuleList = std::vector<RuleRecord>;

// Each child of the reply's root is one rule, whatever its name.
RuleList ReadRuleList(const QString& replyText);
// "root" with one "row" per modified rule, in list order.
QString WriteRuleList(const RuleList& rules);
bool AnyModified(const RuleList& rules);

struct RuleChoice {
    QString key;   // the server's name; empty: all
    QString text;  // the label's translation key
};
using RuleChoices = std::vector<RuleChoice>;
RuleChoices RuleEvents();
// Folders and subfolders only below version 105.
RuleChoices RuleObjects(int serverVersion);
// The index of the choice with that key; 0 (all) when none has it.
int ChoiceIndex(const RuleChoices& choices, const QString& key);

// What the rule editor shows of a stored script: "&apos;" as "'".
QString ScriptForEditing(const QString& script);
// What it saves: CR LF line ends only.
QString ScriptWithCrLf(const QString& text);
// What a multi-line edit shows of a script: its lines by line feeds (CR LF
// as LF; a lone CR stays).
QString ScriptWithLf(const QString& script);

}  // namespace Main
