/*
 * Builds the script dialog from a template made in code and lays it out again on each resize.
 * OnInitDialog records the dialog's starting size and each control's rectangle; ApplyAnchors works
 * from those records and not from the current positions, so repeated resizing adds up no drift.
 */
#include "Vellamor/properties/PropertiesScripts.h"
#include "Vellamor/widgets/DialogFrame.h"
#include "xcontrols/WinStyles.h"
#include <QResizeEvent>

XDialogTemplate CPropertiesScripts::Description()
{
    XDialogTemplate d = DialogFrame::Make("IDD_VELLAMOR_P_SCRIPTS", "scripts_properties", 300, 190, WS_THICKFRAME);
    d.controls << XT::LText(QStringLiteral("scripts_on_change"), kLabelId, 7, 7, 286, 16);
    d.controls << XT::EditText(kScriptId, 7, 26, 286, 136,
                               ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP);
    DialogFrame::AddOkCancel(d, 169);
    return d;
}

CPropertiesScripts::CPropertiesScripts(QWidget* parent) : XDialog(Description(), parent) {}

void CPropertiesScripts::DoDataExchange(XDataExchange& dx)
{
    DDX_Text(dx, kScriptId, onChangeScript);
    DDX_Control(dx, IDOK, okButton);
    DDX_Control(dx, IDCANCEL, cancelButton);
}

bool CPropertiesScripts::OnInitDialog()
{
    XDialog::OnInitDialog();
    // The list is emptied first so a second initialisation would not leave a control anchored
    // twice.
    anchors.clear();
    anchoredSize = size();
    AddAnchor(kLabelId, 7);
    // 15 is 1+2+4+8, so all four edges are held and the text stretches; the label's 7 lacks 8 and
    // keeps its height, and the buttons' 10 is 2+8, which moves them without resizing.
    AddAnchor(kScriptId, 15);
    AddAnchor(IDOK, 10);
    AddAnchor(IDCANCEL, 10);
    return true;
}

void CPropertiesScripts::AddAnchor(int id, unsigned flags)
{
    if (QWidget* w = GetDlgItem(id)) anchors.append(Anchor{w, w->geometry(), flags});
}

void CPropertiesScripts::resizeEvent(QResizeEvent* event)
{
    XDialog::resizeEvent(event);
    ApplyAnchors();
}

void CPropertiesScripts::ApplyAnchors()
{
    // A resize that arrives before OnInitDialog has recorded anything must leave the template's
    // layout alone.
    if (anchors.isEmpty()) return;
    const int dw = width() - anchoredSize.width();
    const int dh = height() - anchoredSize.height();
    for (const Anchor& a : std::as_const(anchors)) {
        if (!a.control) continue;
        // An edge without its flag keeps the recorded size from the other edge.
        int left = a.rect.left();
        int right = a.rect.left() + a.rect.width();
        // With the dialog 40 pixels wider, flags 3 widen a control by 40, while 2 alone shifts it
        // 40 to the right at its old width.
        if (a.flags & 2) {
            right += dw;
            if (!(a.flags & 1)) left = right - a.rect.width();
        }
        int top = a.rect.top();
        int bottom = a.rect.top() + a.rect.height();
        if (a.flags & 8) {
            bottom += dh;
            if (!(a.flags & 4)) top = bottom - a.rect.height();
        }
        a.control->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    }
    update();
}
