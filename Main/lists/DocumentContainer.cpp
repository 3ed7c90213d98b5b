/*
 * Implements the list windows of the upper right pane and the pane that holds them. A list
 * registers itself on the bus and can create an inner grid view from the module "Grid"; most of
 * its operations are then small commands sent to that view's handle, and they answer 0 or an empty
 * value while there is no grid. Reload and the "Refresh" command set the folder again and report
 * the current document to the owner. The pane swaps lists, cutting the old one off the bus before
 * it is deleted.
 */
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/GridContainer.h"
#include "Main/lists/PluginLists.h"
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "Main/MainBus.h"
#include <QResizeEvent>

// ---------------------------------------------------------------- the base

CDocumentContainer::CDocumentContainer(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    // Indexed by the enum value, so the order must match Kind: DocumentGrid is 0, PluginGrid 1,
    // PluginView 2.
    static const char* const names[] = {"CMainDocumentGridContainer", "CMainPluginGridContainer", "CMainPluginView"};
    setObjectName(QString::fromLatin1(names[int(kind)]));
    setFocusPolicy(Qt::StrongFocus);
    ownHandle = Bus::RegisterWindow(this, this);
}

CDocumentContainer::~CDocumentContainer() { Bus::UnregisterWindowOf(this); }

CDocumentContainer* CDocumentContainer::Make(Kind kind, QWidget* parent)
{
    switch (kind) {
    case Kind::DocumentGrid: return new CMainDocumentGridContainer(parent);
    case Kind::PluginGrid: return new CMainPluginGridContainer(parent);
    case Kind::PluginView: return new CMainPluginView(parent);
    }
    return nullptr;
}

// Asks the grid module for a factory, creates the view as a child and makes this container its
// parent object on the bus. If a step fails before the handle is taken, gridHandle stays 0 and
// later grid commands do nothing.
void CDocumentContainer::CreateGridView()
{
    const BusHandle gridModule = Bus::Find(QStringLiteral("Grid"));
    ChildFrameInfo info;
    DataStruct ask = MakeCommand(u"GetRuntimeClassView");
    if (!gridModule || Bus::Send(gridModule, &ask, &info) != 1 || !info.create) return;
    innerView = info.create(this);
    if (!innerView) return;
    gridHandle = Main::HandleOfModuleWindow(gridModule, innerView.data());
    DataStruct parentCommand = MakeCommand(u"SetParentHObject");
    parentCommand.handle = ownHandle;
    SendToGrid(parentCommand);
    innerView->show();
}

// The same structure serves as request and reply, so callers read the answer from the d they
// passed in.
int CDocumentContainer::SendToGrid(DataStruct& d) const { return gridHandle ? Bus::Send(gridHandle, &d, &d) : 0; }

DocumentKey CDocumentContainer::GetCurrentDocument() const
{
    DataStruct d = MakeCommand(u"GetCurrentDocument");
    return SendToGrid(d) ? d.key : DocumentKey();
}

void CDocumentContainer::GetSelectedDocuments(std::vector<DocumentKey>& keys) const
{
    DataStruct d = MakeCommand(u"GetSelectedDocuments");
    // The caller's own vector travels as the payload; without a grid it is left untouched.
    d.payload = &keys;
    SendToGrid(d);
}

int CDocumentContainer::CopySelectedDocumentsData()
{
    DataStruct d = MakeCommand(u"CopySelectedDocumentsData");
    return SendToGrid(d);
}

int CDocumentContainer::SetFocus()
{
    DataStruct d = MakeCommand(u"SetFocus");
    return SendToGrid(d);
}

int CDocumentContainer::SetCurrentDocument(const DocumentKey& key)
{
    DataStruct d = MakeCommand(u"SetCurrentDocument");
    d.key = key;
    return SendToGrid(d);
}

GridPlace CDocumentContainer::GetPlace() const
{
    GridPlace place;
    DataStruct d = MakeCommand(u"GetPlace");
    d.payload = &place;
    SendToGrid(d);
    return place;
}

int CDocumentContainer::SetPlace(const GridPlace& place)
{
    DataStruct d = MakeCommand(u"SetPlace");
    // The payload pointer is not const, hence the cast.
    d.payload = const_cast<GridPlace*>(&place);
    return SendToGrid(d) ? d.value : 0;
}

int CDocumentContainer::Invalidate()
{
    update();
    DataStruct d = MakeCommand(u"Invalidate");
    return SendToGrid(d);
}

bool CDocumentContainer::HoldsRows(const QWidget* w) const { return w && (w == this || isAncestorOf(w)); }

int CDocumentContainer::SelectAll()
{
    DataStruct d = MakeCommand(u"SelectAll");
    return SendToGrid(d);
}

void CDocumentContainer::SetFolder(const DocumentKey& key, const XmlElement& folder, int flag)
{
    // The flag is recorded even when the key is empty and the folder is kept.
    m_lastFlag = flag;
    if (key.IsEmpty()) return;
    folderKey = key;
    folderElement = folder;
}

int CDocumentContainer::Reload(int flag)
{
    // Passes a copy of the element, because SetFolder assigns to the very member the argument
    // would otherwise refer to.
    SetFolder(folderKey, XmlElement(folderElement), flag);
    return AnnounceCurrentDocument();
}

int CDocumentContainer::AnnounceCurrentDocument()
{
    DataStruct select = MakeCommand(u"SelectItem");
    select.handle = gridHandle;
    // Asks the grid for its current document; without a grid the key sent is an empty one.
    select.key = GetCurrentDocument();
    select.value = 1;
    return ownerHandle ? Bus::Send(ownerHandle, &select, nullptr) : 0;
}

void CDocumentContainer::SetSharedImages(const QList<QPixmap>*, const std::map<int, int>*) {}

int CDocumentContainer::OnBusCommand(BusHandle, const DataStruct* in, void*)
{
    if (in && in->Is(u"Refresh")) {
        // The command counts as handled whatever the owner answers to the reload.
        Reload(1);
        return 1;
    }
    return 0;
}

void CDocumentContainer::resizeEvent(QResizeEvent* e)
{
    // The inner view has no layout, so its size is set by hand to fill the container.
    if (innerView) innerView->setGeometry(0, 0, e->size().width(), e->size().height());
    QWidget::resizeEvent(e);
}

void CDocumentContainer::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // Hands keyboard focus on to the grid, as the rows live there and not in this window.
    SetFocus();
}

// ---------------------------------------------------------------- upper right pane

CViewTitle::CViewTitle(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("CViewTitle")); }

void CViewTitle::SetContainer(QWidget* view)
{
    if (m_inner) {
        // The old list takes no command and no late reply from now on.
        Bus::UnregisterWindowOf(m_inner.data());
        m_inner->hide();
        // Deletion waits for the event loop, so a call still running inside the old list can
        // finish.
        m_inner->deleteLater();
    }
    m_inner = view;
    // A null view just leaves the pane empty.
    if (!view) return;
    view->setParent(this);
    // A list put in later takes over the title the pane already has.
    if (auto* list = qobject_cast<CDocumentContainer*>(view)) list->title = title;
    view->setGeometry(0, 0, width(), height());
    view->show();
    update();
}

void CViewTitle::SetTitle(const QString& text)
{
    title = text;
    if (auto* list = qobject_cast<CDocumentContainer*>(m_inner.data())) {
        list->title = text;
        list->update();
    }
    if (m_inner) m_inner->setGeometry(0, 0, width(), height());
}

void CViewTitle::resizeEvent(QResizeEvent* e)
{
    if (m_inner) m_inner->setGeometry(0, 0, e->size().width(), e->size().height());
    QWidget::resizeEvent(e);
}
