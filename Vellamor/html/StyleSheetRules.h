#pragma once
// The style rules of a style sheet's text, as the HTML field offers its
// classes: each style rule's selector and the value of its "description"
// property, which a browser's style objects drop because no browser knows
// that property.
//
// A small reader of the CSS syntax, not a CSS engine: comments, strings
// (a quoted "}" or ";" ends nothing), at-rules with their blocks (@import,
// @media, @font-face ...) and nested blocks are read past; a rule cut off by
// the end of the text is no rule. Hostile sheets are bounded: only the first
// kMaxText characters are read and at most kMaxRules rules are kept.
#include <QString>
#include <QStringView>
#include <vector>

namespace StyleSheetRules {
inline constexpr qsizetype kMaxText = 1024 * 1024;
inline constexpr int kMaxRules = 4096;

struct Rule {
    QString selector;     // as written, white space between its parts made one space
    QString description;  // empty when the rule has none
    bool operator==(const Rule&) const = default;
};

// The sheet's style rules in order.
std::vector<Rule> Read(QStringView text);
}  // namespace StyleSheetRules
