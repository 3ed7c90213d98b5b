#include "Main/dialogs/SelectDocument.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/TreeDataRequest.h"
#include "xml/XmlElement.h"
#include <QFrame>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

XDialogTemplate CSelectDocument::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_SELECT_DOCUMENT"), QStringLiteral("document_select_dlg"),
                                   430, 330, XT::kCentered | WS_THICKFRAME);
    d.controls = {
        XT::LText(QString(), kTreePlaceId, 7, 7, 130, 232, SS_SUNKEN),
        XT::LText(QString(), kListPlaceId, 142, 7, 281, 232, SS_SUNKEN),
        XT::LText(QStringLiteral("tree_module_missing"), kNoTreeId, 10, 12, 124, 24),
    };
    d.controls << XT::OkCancel(315, 371, 246, 52, 14);
    // Below the cut: parts of the template the chooser does not use.
    d.controls << XT::LText(QString(), kCutId, 7, 266, 416, 1, SS_ETCHEDHORZ)
               << XT::ListBox(kSpareListId, 7, 272, 350, 50, WS_VSCROLL)
               << XT::PushButton(QStringLiteral("add"), kAddId, 363, 272, 60, 14)
               << XT::PushButton(QStringLiteral("delete"), kDeleteId, 363, 290, 60, 14);
    return d;
}

CSelectDocument::CSelectDocument(QWidget* frame, EmbeddedViewBus bus)
    : XDialog(Description(), frame), frameHandle(Bus::FindWindowHandle(frame)), treeView(bus)
{
    ownHandle = Bus::RegisterWindow(this, this);
}

CSelectDocument::~CSelectDocument()
{
    // No report of the tree or the list reaches a dialog on its way out.
    Bus::UnregisterWindowOf(this);
    // The list waits for its workers on its way out and serves posted events
    // meanwhile: it goes while the dialog and the frame around it are whole,
    // never from inside their own destruction.
    delete grid.data();
    treeView.Destroy();
}

void CSelectDocument::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
    DDX_Control(dx, kAddId, m_add);
    DDX_Control(dx, kDeleteId, m_delete);
}

int CSelectDocument::SendTree(const char16_t* command, int value, int value2, void* payload)
{
    return treeView.Send(command, value, value2, payload);
}

bool CSelectDocument::FromGrid(const DataStruct& in) const
{
    return grid && grid->GridHandle() != 0 && in.handle == grid->GridHandle();
}

void CSelectDocument::SelectDocument(const DocumentKey& documentKey, const DocumentKey& folderKey)
{
    // Copies: the dialog passes its own members, which the tree's report changes.
    const DocumentKey document = documentKey;
    current = document;
    folder = folderKey;
    const DocumentKey start = folder;
    if (treeView.IsCreated()) {
        // The tree reports the folder back ("SelectItem"), which shows it in the list.
        DataStruct select = MakeCommand(u"SelectNodeById");
        select.key = start;
        treeView.Send(select);
    } else if (grid && !start.IsEmpty()) {
        // No tree to report it: the list shows the folder all the same.
        grid->SetFolder(start, XmlElement(), 0);
    }
    if (!document.IsEmpty()) {
        // The named document stays the choice over its folder's report.
        current = document;
        if (grid) grid->SetCurrentDocument(document);
    }
}

// The window ends at the top of 1105: what lies below is never shown.
void CSelectDocument::CutAtSpareControls()
{
    QWidget* cut = GetDlgItem(kCutId);
    if (!cut) return;
    const int cutTop = cut->geometry().top();
    const int frameHeight = mapToGlobal(QPoint(0, cutTop)).y() - frameGeometry().top();
    const int borders = frameGeometry().height() - height();
    resize(width(), std::max(1, frameHeight - borders));
    for (int id : {IDOK, IDCANCEL})
        if (QWidget* b = GetDlgItem(id)) b->move(b->x(), cutTop - b->height() - 7);
    for (int id : {kAddId, kDeleteId, kCutId, kSpareListId})
        if (QWidget* w = GetDlgItem(id)) w->hide();
}

bool CSelectDocument::OnInitDialog()
{
    XDialog::OnInitDialog();
    CutAtSpareControls();

    QWidget* treePlace = GetDlgItem(kTreePlaceId);
    QWidget* listPlace = GetDlgItem(kListPlaceId);
    QWidget* missing = GetDlgItem(kNoTreeId);
    const QRect treeRect = treePlace ? treePlace->geometry() : QRect(0, 0, 100, 100);
    const bool haveTree = treeView.Create(QStringLiteral("Tree"), u"GetRuntimeClass", this, treeRect, this);
    if (missing) missing->setVisible(!haveTree);
    if (haveTree) {
        SendTree(u"SetStyle", 0, 7);
        TreeDataRequest pictures;
        DataStruct ask = MakeCommand(u"GetTreeData");
        ask.payload = &pictures;
        DataStruct reply = ask;
        reply.value = 0;
        if (frameHandle && Bus::Send(frameHandle, &ask, &reply) == 1 && reply.value == 1) treeImages = pictures.images;
        if (treeImages) SendTree(u"SetImageList", 0, 0, const_cast<TreeImageList*>(treeImages));
        SendTree(u"SetStyleExt", 0, 7);
        treeView.Frame()->raise();
        FillTreeRequest fill{treeView.Handle(), treeFilter};
        DataStruct feed = MakeCommand(u"FillTree");
        feed.payload = &fill;
        if (frameHandle) Bus::Send(frameHandle, &feed, nullptr);
    }

    auto* host = new QFrame(this);
    host->setObjectName(QStringLiteral("SelectDocumentGridHost"));
    host->setGeometry(listPlace ? listPlace->geometry() : QRect(0, 0, 100, 100));
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    CDocumentContainer* list = CDocumentContainer::Make(CDocumentContainer::Kind::DocumentGrid, host);
    layout->addWidget(list);
    list->ownerHandle = ownHandle;
    list->sessionHandle = sessionHandle;
    gridHost = host;
    grid = list;
    host->show();

    SelectDocument(current, folder);
    QMetaObject::invokeMethod(
        host, [host] { host->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);

    anchors = AnchorLayout();
    const auto add = [this](QWidget* w, unsigned flags) {
        if (w) anchors.Add(this, w, flags);
    };
    add(listPlace, AnchorLayout::kStretch);
    add(host, AnchorLayout::kStretch);
    constexpr unsigned kLeftColumn = AnchorItem::KeepLeft | AnchorItem::KeepTop | AnchorItem::FollowBottom;
    add(treePlace, kLeftColumn);
    if (haveTree) add(treeView.Frame(), kLeftColumn);
    add(GetDlgItem(IDOK), AnchorLayout::kBottomRight);
    add(GetDlgItem(IDCANCEL), AnchorLayout::kBottomRight);
    return false;
}

int CSelectDocument::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    if (in->Is(u"SelectItem")) {
        if (treeView.IsFrom(*in)) {
            folder = in->key;
            if (grid) grid->SetFolder(in->key, XmlElement(), 0);
        } else if (!FromGrid(*in)) {
            // Only the dialog's own tree and list choose.
            return 0;
        } else if (in->key.IsEmpty()) {
            // The list lost its current row (a folder being loaded): that
            // chooses nothing and keeps the folder clicked last.
            return Bus::ReplyValue(*in, out, 1);
        }
        current = in->key;
        return Bus::ReplyValue(*in, out, 1);
    }
    // The list asks about its folder's template and pictures as it would in
    // the window: the window answers.
    if (in->Is(u"GetGridIdByTreeId") || in->Is(u"SetGridIdByTreeId") || in->Is(u"GetCellImage"))
        return frameHandle ? Bus::Send(frameHandle, in, out) : 0;
    return 1;
}

void CSelectDocument::OnOK()
{
    selected.clear();
    if (grid) grid->GetSelectedDocuments(selected);
    XDialog::OnOK();
}

void CSelectDocument::OnCancel()
{
    current = DocumentKey();
    selected.clear();
    XDialog::OnCancel();
}

void CSelectDocument::resizeEvent(QResizeEvent* event)
{
    XDialog::resizeEvent(event);
    anchors.Resize(this);
}
