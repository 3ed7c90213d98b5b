#pragma once
// What a loop selects: the path of "<foreach path=...>", the condition of
// "where=..." and the order of "sort=...". The attribute texts are first run
// as templates (elements in them expanded, backslash escapes taken), then the
// result is read by the rules below — so a condition's own quotes need their
// own escapes, as clients write them.
#include "testserver/script/ScriptStore.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace TestServer::Script {

// A loop path:
//   "*"        every object, in tree order
//   "P.*"      every object below P, at any depth, in tree order
//   "P.$"      the objects directly below P
//   "P"        P itself
// P is an id ("42"; "0" is the top of the tree) or a dotted path
// ("settings.types"); an id may lead a longer path ("42.news" is the object
// whose path is 42's path followed by ".news").
struct LoopPath {
    enum Kind { All, Below, Children, Self };
    Kind kind = Self;
    QString base;
};
// nullopt and a reason when the text is no path.
std::optional<LoopPath> ParsePath(const QString& text, QString* error);

// Two field texts are the same when equal, or when both read as integers
// with the same value ("012" and "12").
bool SameValue(const QString& a, const QString& b);
// SQL-like match: "%" stands for any run of characters; letter case is ignored.
bool LikeMatch(const QString& text, const QString& pattern);
// Pieces of a comma-separated list, trimmed, empty pieces dropped.
QStringList SplitList(const QString& text);
// A total order for sorting: integers first, by value; then texts.
int CompareForSort(const QString& a, const QString& b);

// A where-condition:
//   condition  := and { "||" and }
//   and        := term { "&&" term }
//   term       := "(" condition ")" | operand [ op operand ]
//   op         := "==" | "=" | "like" | "in" | "has"
//   operand    := field name | 'text' | "text" | integer
// "a in b": b is a comma-separated list holding a; "a has b": a is a
// comma-separated list holding b; an operand alone holds when its text is
// not empty. Texts in quotes take backslash escapes.
class Condition {
public:
    static std::optional<Condition> Parse(const QString& text, QString* error, int maxDepth = 64);
    // fieldOf gives the text of a field of the object being tested.
    bool Matches(const std::function<QString(const QString&)>& fieldOf) const;
    bool Empty() const { return m_nodes.empty(); }

private:
    struct Operand {
        bool field = false;
        QString text;
    };
    enum class Op { None, Equal, Like, In, Has };
    struct Item {
        enum Kind { Or, And, Compare } kind = Compare;
        std::vector<int> kids;  // Or, And
        Operand left, right;    // Compare
        Op op = Op::None;
    };
    bool Eval(int index, const std::function<QString(const QString&)>& fieldOf) const;

    std::vector<Item> m_nodes;  // m_nodes[0] is the root
    friend class ConditionParser;
};

}  // namespace TestServer::Script
