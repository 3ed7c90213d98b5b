#pragma once
// Payloads of the "Spellcheck" module's commands beside "Check" (whose
// payload is a QString* of the word, answer value 1 = known). Owned by the
// sender, filled in place by the module.
#include <QString>
#include <QStringList>

// "Suggest": replacements for a word the module refused; the answer's value
// is the number of suggestions. A module that does not answer the command
// offers none.
struct SpellSuggestions {
    QString word;             // in: the word as the edit split it
    int start = 0;            // out: the part of the word the suggestions replace
    int length = 0;           //      (edge punctuation such as "'" and ":" stays)
    QStringList suggestions;  // out: best first
};

// "AddWord": the word joins the user's own list and is known from then on;
// answer value 1 when it is known now, 0 when it was refused (error says why).
struct SpellAddition {
    QString word;   // in
    QString error;  // out: why the word was not kept
};
