#include "Main/dialogs/MoveDocuments.h"
#include "bus/HelpPages.h"
#include "Main/MainBus.h"
#include "bus/BusReply.h"
#include <QResizeEvent>

XDialogTemplate CMoveDocuments::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_MOVEDOCUMENT"), QStringLiteral("document_move_dialog"), 248,
                                   206, XT::kCentered | WS_THICKFRAME);
    d.controls = {
        XT::GroupBox(QStringLiteral("document_move_select_target"), kGroupId, 7, 4, 234, 176),
        XT::LText(QStringLiteral("tree_module_missing"), kNoTreeId, 16, 18, 216, 24),
    };
    d.controls << XT::OkCancel(133, 189, 186, 52, 14);
    return d;
}

CMoveDocuments::CMoveDocuments(QWidget* parent, EmbeddedViewBus bus) : XDialog(Description(), parent), treeView(bus) {}

CMoveDocuments::~CMoveDocuments()
{
    // The dialog's receiver goes before the view: a late report finds nobody.
    treeView.Destroy();
}

void CMoveDocuments::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
}

int CMoveDocuments::SendTree(const char16_t* command, int value2, void* payload)
{
    return treeView.Send(command, 0, value2, payload);
}

bool CMoveDocuments::OnInitDialog()
{
    Main::SetHelpPage(HelpPages::Page(HelpPages::kMoveDocuments));
    XDialog::OnInitDialog();
    if (folderMove) {
        SetDlgItemText(kGroupId, Translate(QStringLiteral("folder_move_select_target")));
        setWindowTitle(Translate(QStringLiteral("folder_move_dialog")));
    }
    // Nothing is chosen yet: a move "to" the empty key's id 0 is never offered.
    if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(false);

    QWidget* missing = GetDlgItem(kNoTreeId);
    const bool haveTree = treeView.Create(QStringLiteral("Tree"), u"GetRuntimeClass", this, kTreeRect, this);
    if (missing) {
        // Without the module the line says why no folder can be chosen.
        missing->setVisible(!haveTree);
        if (!haveTree) missing->setGeometry(QRect(kTreeRect.topLeft(), QSize(kTreeRect.width(), 40)));
    }

    anchors = AnchorLayout();
    for (int id : {IDOK, IDCANCEL})
        if (QWidget* w = GetDlgItem(id)) anchors.Add(this, w, AnchorLayout::kBottomRight);
    if (QWidget* group = GetDlgItem(kGroupId)) anchors.Add(this, group, AnchorLayout::kStretch);
    if (!haveTree) return true;
    anchors.Add(this, treeView.Frame(), AnchorLayout::kStretch);

    SendTree(u"SetStyle", 7);
    SendTree(u"SetStyleExt", 7);
    SendTree(u"SetImageList", 0, const_cast<TreeImageList*>(imageList));
    SendTree(u"PasteControls");
    if (treeData) {
        SendTree(u"SetTreeData", 0, const_cast<TreeItemList*>(treeData));
        SendTree(u"PasteControls");
        SendTree(u"SetExpandedItems", 0, &expandedItems);
    }
    if (QWidget* view = treeView.View())
        QMetaObject::invokeMethod(
            view, [view] { view->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    return true;
}

int CMoveDocuments::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in || !in->Is(u"SelectItem")) return 0;
    // Only the dialog's own tree chooses the target.
    if (!treeView.IsFrom(*in)) return 0;
    target = in->key;
    if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(!target.IsEmpty());
    return Bus::ReplyValue(*in, out, 1);
}

void CMoveDocuments::OnOK()
{
    // Enter reaches OK even while its button is disabled.
    if (target.IsEmpty()) return;
    XDialog::OnOK();
}

void CMoveDocuments::resizeEvent(QResizeEvent* event)
{
    XDialog::resizeEvent(event);
    anchors.Resize(this);
}
