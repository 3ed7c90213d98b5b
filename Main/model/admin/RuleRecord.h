#pragma once
// Server rules of a document or folder as "ReadRules" answers them and
// "WriteRules" takes them, the event and object choices the rules dialogs
// offer, and the script texts the rule editor shows and saves.
#include "Main/model/RecordCompare.h"
#include "xml/XmlElement.h"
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
// One rule as "WriteRules" takes it, a "row" of its fields ("_id",
// "_user_id" and "_deleted" only when not 0), and back.
XmlElement RuleRow(const RuleRecord& rule);
RuleRecord RuleFromRow(const XmlElement& row);
// "root" with one "row" per modified rule, in list order.
QString WriteRuleList(const RuleList& rules);
bool AnyModified(const RuleList& rules);

// What OK writes of the rules once it read them again (stored: as the server
// holds them now; read: as the view read them; mine: as the user left them).
// Each rule the user changed goes as the stored rule with only the user's
// changed fields put over it, so that what another session changed in it
// stays; a new rule goes as it is. A field both changed to different values
// is a conflict, named "<rule>: <field>": writing rules still means writing
// over it. A rule the other deleted that the user changed is a conflict of
// each changed field (nothing on the server), written as a new rule; one the
// user deleted that the other changed, a conflict of each field the other
// changed (typed empty); one both deleted is not written at all.
struct RuleChangesOverCopy {
    RuleList rules;  // the modified ones, to write
    FieldDifferences conflicts;
};
RuleChangesOverCopy PutRuleChangesOverCopy(const RuleList& read, const RuleList& mine, const RuleList& stored);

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
