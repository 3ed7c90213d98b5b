#pragma once
// A compact, unambiguous picture of a tree for table-driven expectations:
//   name[attr=value,attr=value]"text"{child,child}
// The attribute list and the child list are left out when empty. With
// parentTexts false, the text of an element that has children is left out
// (it repeats the children's tags).
#include "xml/XmlElement.h"
#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

inline std::string Dump(const XmlElement& e, bool parentTexts = true)
{
    std::string s = e.name.toStdString();
    if (!e.attributes.empty()) {
        s += '[';
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            if (i) s += ',';
            s += e.attributes[i].first.toStdString() + '=' + e.attributes[i].second.toStdString();
        }
        s += ']';
    }
    if (parentTexts || e.children.empty()) s += '"' + e.text.toStdString() + '"';
    if (!e.children.empty()) {
        s += '{';
        bool first = true;
        for (const XmlElement& c : e.children) {
            if (!first) s += ',';
            first = false;
            s += Dump(c, parentTexts);
        }
        s += '}';
    }
    return s;
}

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Lets gtest print QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Names for parameterised cases come from the table's label column.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.label;
}
