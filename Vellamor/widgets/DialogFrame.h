#pragma once
// The frame the editor's small modal dialogs are built on: name, caption key,
// size and the usual modal style, and the OK and Cancel pair at the bottom
// right. Positions and sizes are in dialog units.
#include "xcontrols/XDialogTemplate.h"
#include <cstdint>

namespace DialogFrame {
// A dialog with that name, caption key and size in the usual modal style plus
// extraStyle (DS_CENTER, WS_THICKFRAME); it has no controls yet.
XDialogTemplate Make(const char* name, const char* caption, int width, int height, std::uint32_t extraStyle = 0);
// OK (the default button) and Cancel, 50 by 14 each and 4 apart, at the
// height y, the pair ending 7 short of the dialog's right edge.
void AddOkCancel(XDialogTemplate& d, int y);
}  // namespace DialogFrame
