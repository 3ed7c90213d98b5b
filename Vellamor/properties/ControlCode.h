#pragma once
// The code of a template control is the name of its value in values records,
// in server scripts and in the template's script object model. Every property
// dialog with a code field tests it here first when the author confirms it.
#include <QString>

class XDialog;

namespace Properties {
// The code field of every property dialog.
inline constexpr int kCodeField = 5001;

// Empty, or read by a script as a number: it starts with "0", or its leading
// integer (white space, a sign, digits) is not 0 ("12a", "-5", "0x").
bool CodeReadsAsNumber(const QString& code);

// The dialog's test at OK, once its fields are read into code: blanks are
// trimmed from both ends and the trimmed code is shown in the code field;
// then the number rule, then the rules of the editor view the dialog lies
// in (the nearest one up the dialog's parents; none, none of its rules). A
// failure is told in a message box and puts the focus into the code field;
// the dialog stays open. index is the edited control's place in the view's
// list (its length or -1 for a new control).
bool ConfirmControlCode(XDialog& dialog, QString& code, int index);
}  // namespace Properties
