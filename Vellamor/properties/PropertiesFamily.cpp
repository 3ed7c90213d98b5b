#include "Vellamor/properties/PropertiesFamily.h"
#include "Vellamor/properties/ControlCode.h"
#include "Vellamor/properties/PropertiesAccess.h"
#include "Vellamor/view/EditorBus.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XWin.h"
#include <QComboBox>
#include <algorithm>

using namespace Properties;

CPropertiesFamily::CPropertiesFamily(const XDialogTemplate& description, const FamilyShape& familyShape,
                                     QWidget* parent)
    : XDialog(description, parent), shape(familyShape)
{
    if (auto* lines = Item<QComboBox>(kLinesList))
        for (int n = 1; n <= shape.lineItems; ++n) lines->addItem(QString::number(n));
}

bool CPropertiesFamily::OnInitDialog()
{
    // The list leaves out the lines below the offset: a control of that many
    // lines or fewer shows the first item.
    if (bound.lineChoice) *bound.lineChoice = std::max(0, *bound.lineChoice - shape.lineOffset);
    XDialog::OnInitDialog();
    if (shape.focusDescription)
        if (QWidget* description = GetDlgItem(kDescriptionField)) description->setFocus();
    initialLineChoice = bound.lineChoice ? *bound.lineChoice : ownLineChoice;
    if (bound.linesChanged) *bound.linesChanged = 0;
    if (QWidget* lines = GetDlgItem(kLinesList)) lines->setEnabled(LinesEnabled());
    InitOwn();

    anchors = AnchorLayout();
    for (const Anchor& a : shape.anchors) {
        QWidget* control = nullptr;
        if (a.id == kFirstUnnamedLabel) {
            for (QWidget* w : XWin::Children(this))
                if (XWin::ClassName(w) == u"Static" && XWin::Id(w) == -1) {
                    control = w;
                    break;
                }
        } else {
            control = GetDlgItem(a.id);
        }
        if (control) anchors.Add(this, control, a.flags);
    }
    return !shape.focusDescription;
}

void CPropertiesFamily::DoDataExchange(XDataExchange& dx)
{
    // The nested template's dialog has no description field: nothing to exchange.
    if (bound.description && GetDlgItem(kDescriptionField)) DDX_Text(dx, kDescriptionField, *bound.description);
    if (bound.code && shape.codeTest) DDX_Text(dx, kCodeField, *bound.code);
    if (shape.lineItems > 0) DDX_CBIndex(dx, kLinesList, bound.lineChoice ? *bound.lineChoice : ownLineChoice);
    ExchangeOwn(dx);
}

void CPropertiesFamily::Refuse(const QString& key, int field)
{
    ModalSeam::MessageBox(this, Vellamor::GetTranslation(key), QStringLiteral("QUOR"), MB_OK);
    if (QWidget* w = GetDlgItem(field)) w->setFocus();
}

void CPropertiesFamily::OnOK()
{
    if (!UpdateData(true)) return;
    if (shape.codeTest && bound.code && !ConfirmControlCode(*this, *bound.code, bound.index ? *bound.index : -1))
        return;
    // Blanks are a caption: only an empty one is refused.
    if (shape.descriptionTest && bound.description && bound.description->isEmpty()) {
        Refuse(QStringLiteral("error_control_fill_description"), kDescriptionField);
        return;
    }
    const int chosen = bound.lineChoice ? *bound.lineChoice : ownLineChoice;
    if (bound.linesChanged) *bound.linesChanged = chosen != -1 && chosen != initialLineChoice ? 1 : 0;
    ConvertOwn();
    if (bound.lineChoice && *bound.lineChoice != -1) *bound.lineChoice += shape.lineOffset;
    EndDialog(IDOK);
}

bool CPropertiesFamily::OnCommand(int id, int code, QWidget* control)
{
    if (id == kAccessButton && code == BN_CLICKED && bound.acl)
        EditAccessText(this, bound.ownerHandle ? *bound.ownerHandle : 0, *bound.acl);
    return XDialog::OnCommand(id, code, control);
}

void Properties::EditAccessText(QWidget* parent, BusHandle ownerHandle, QString& acl)
{
    CPropertiesAccess access(parent);
    access.ownerHandle = ownerHandle;
    access.accessMap.Parse(acl);
    if (access.DoModal() == IDOK) acl = access.GetAccessText();
}

void CPropertiesFamily::resizeEvent(QResizeEvent* event)
{
    XDialog::resizeEvent(event);
    if (!shape.anchors.isEmpty()) anchors.Resize(this);
}
