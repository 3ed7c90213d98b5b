/*
 * Trims a run of text to its spelled core and sorts that core into a kind, keeping no state.
 * Classify expects text already cut by Core.
 */
#include "Spellcheck/SpellWords.h"

namespace SpellWords {
// Surrogates count as letters, so a character outside the basic plane is not cut off.
std::pair<int, int> Core(QStringView word)
{
    int from = 0;
    int to = int(word.size());
    while (from < to && !word[from].isLetterOrNumber() && !word[from].isSurrogate()) ++from;
    while (to > from && !word[to - 1].isLetterOrNumber() && !word[to - 1].isSurrogate()) --to;
    if (from == to) return {0, 0};
    return {from, to - from};
}

Kind Classify(QStringView core)
{
    bool letter = false;
    bool code = false;
    for (const QChar c : core) {
        if (c.isLetter() || c.isSurrogate()) {
            letter = true;
        } else if (c.isDigit() || c == u'_' || c == u'@' || c == u'\\' || c == u':' || c == u'/' || c == u'\u2F2F') {
            code = true;
        } else if (c.isSpace() || c.category() == QChar::Other_Control) {
            // Returns at once, so white space outweighs digits: "1 2" is NotAWord, not NoLetters.
            return Kind::NotAWord;
        }
    }
    if (!letter) return Kind::NoLetters;
    if (code) return Kind::Code;
    if (core.size() > kMaxLength) return Kind::NotAWord;
    return Kind::Word;
}

bool IsKeepable(QStringView word)
{
    const auto [start, length] = Core(word);
    return start == 0 && length == word.size() && Classify(word) == Kind::Word;
}
}  // namespace SpellWords
