#pragma once
// The user's command that sets, changes or removes the pass phrase of the
// stored connection list. The whole "LocalData" section is read from Main,
// the old pass phrase asked for until it opens the list (or the user
// cancels), the new one typed twice, every saved password moved to the new
// pass phrase, and the section written back whole. Nothing is written unless
// the whole run completes: a cancel anywhere leaves the store untouched.
//
// An empty new pass phrase leaves no saved password in the list (they are
// never stored in the clear); the user is asked first when there are any.
#include <QString>

class QWidget;

namespace Main {
enum class PassPhraseChange {
    NoStore,    // no module "Main" answers: nothing happened
    Cancelled,  // a prompt or a question was cancelled: the store untouched
    Refused,    // the list cannot be moved (damaged list or pass check): told, untouched
    Changed,    // the section was written back with the new pass phrase
};

// Runs the command; boxes have parent as their parent, the prompts none.
PassPhraseChange ChangeStoredListPassPhrase(QWidget* parent);
}  // namespace Main
