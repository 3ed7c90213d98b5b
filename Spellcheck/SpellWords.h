#pragma once
// What of a word is spelled. The edit hands over runs of letters, digits and
// ' _ @ \ : (so "Note:" and "'quoted'" arrive with their punctuation, and
// addresses, paths, times and names arrive whole); only the part between the
// first and the last letter or digit is spelled, and a word with a digit or
// one of _ @ \ : / inside is a code, an address or a path, not prose.
#include <QString>
#include <QStringView>
#include <utility>

namespace SpellWords {
// Longer runs are no words (Hunspell itself refuses words of 100 bytes).
inline constexpr int kMaxLength = 100;

// (start, length) of the spelled part; length 0 when the word has no letter
// or digit.
std::pair<int, int> Core(QStringView word);

enum class Kind {
    NoLetters,  // nothing to spell ("", "123", ":"): known
    Code,       // a digit or _ @ \ : / inside ("x86", "a_b", "10:30", "C:\dir"): known
    NotAWord,   // white space or a control character inside, or too long: unknown
    Word,       // for the dictionaries
};
Kind Classify(QStringView core);

// A word the user's list may hold: a whole spelled part of the kind Word.
bool IsKeepable(QStringView word);
}  // namespace SpellWords
