#pragma once
// The parsed form of a template: a list of nodes, literal text and elements.
// Internal to the interpreter; TemplateScript.h is the library's interface.
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace TestServer::Script {

struct Node;
// A template or a value: the texts of its nodes, one after another.
using NodeList = std::vector<std::unique_ptr<Node>>;

// One step after the source of a reference: ".name", ".'name'", ".name(args)"
// or "->name".
struct Accessor {
    enum Kind {
        Dot,    // a field of an object, or a filter of a text
        Field,  // always a field: the name was quoted, or came first in "<#name#>"
        Arrow,  // follow the reference held in the value, then this field
    };
    Kind kind = Dot;
    QString name;
    bool call = false;  // written with parentheses
    std::vector<NodeList> args;
    qsizetype pos = 0;
};

struct Node {
    enum Kind {
        Text,     // text: the literal
        Foreach,  // attributes, body
        If,       // key: the condition; body
        Set,      // key: the variable's name; value
        Base,     // key: the object (may be empty: no current object)
        Ref,      // source, text (loop name) or key, accessors
        Assign,   // text: the field of the current object; value
    };
    enum Source { FromLoop, FromVariable, FromObject, FromBase };

    explicit Node(Kind k, qsizetype at) : kind(k), pos(at) {}

    Kind kind;
    qsizetype pos;  // offset in the parsed text where the node starts
    QString text;
    Source source = FromBase;
    NodeList key;
    NodeList value;
    std::vector<Accessor> accessors;
    std::map<QString, NodeList> attributes;
    NodeList body;
};

struct ParseError {
    qsizetype pos = 0;
    QString message;
};

// Parses a whole template. Throws ParseError. maxDepth bounds the nesting of
// elements, quoted values and blocks.
NodeList ParseTemplate(const QString& text, int maxDepth);

// "line L, column C" of an offset in text.
QString Where(const QString& text, qsizetype pos);

}  // namespace TestServer::Script
