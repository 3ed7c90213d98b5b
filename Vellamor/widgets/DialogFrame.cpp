#include "Vellamor/widgets/DialogFrame.h"
#include "xcontrols/ModalSeam.h"

XDialogTemplate DialogFrame::Make(const char* name, const char* caption, int width, int height,
                                  std::uint32_t extraStyle)
{
    XDialogTemplate d;
    d.name = QString::fromLatin1(name);
    d.caption = QString::fromLatin1(caption);
    d.rect = QRect(0, 0, width, height);
    d.style |= extraStyle;
    return d;
}

void DialogFrame::AddOkCancel(XDialogTemplate& d, int y)
{
    const int right = d.rect.width() - 7;
    d.controls << XT::DefPushButton(QStringLiteral("ok"), IDOK, right - 104, y, 50, 14);
    d.controls << XT::PushButton(QStringLiteral("cancel"), IDCANCEL, right - 50, y, 50, 14);
}
