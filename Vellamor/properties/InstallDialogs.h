#pragma once
// Puts the property dialogs behind the control kinds' factories, so a
// control placed without a record, or whose properties are edited, runs its
// kind's dialog. The module does it once when it is loaded; tests that want
// the real dialogs do the same.
namespace Properties {
void InstallDialogs();
}
