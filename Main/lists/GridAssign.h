#pragma once
// The grid templates of a folder, opened from a list's header: the user
// adds, changes and deletes templates and assigns one to the folder. True
// when OK was chosen and the assignment written; the caller then refreshes
// the list.
#include "bus/DataStruct.h"

class QWidget;

namespace Main {
bool RunGridAssign(BusHandle session, int folderId, int currentTemplate, int serverVersion, QWidget* parent);
}  // namespace Main
