/*
 * Builds dialog templates in dialog units.
 */
#include "Vellamor/widgets/DialogFrame.h"

XDialogTemplate DialogFrame::Make(const char* name, const char* caption, int width, int height,
                                  std::uint32_t extraStyle)
{
    return XT::Dialog(QString::fromLatin1(name), QString::fromLatin1(caption), width, height, XT::kModal | extraStyle);
}

void DialogFrame::AddOkCancel(XDialogTemplate& d, int y)
{
    // For a width of 200 the right edge is 193, OK starts at 89 and Cancel at 143.
    const int right = d.rect.width() - 7;
    d.controls << XT::OkCancel(right - 104, right - 50, y);
}
