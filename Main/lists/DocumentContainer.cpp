#include "Main/lists/DocumentContainer.h"
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "Main/MainBus.h"
#include <QLabel>
#include <QVBoxLayout>

namespace {
int SendToGrid(BusHandle grid, DataStruct& d)
{
    return grid ? Bus::Send(grid, &d, &d) : 0;
}
}  // namespace

// ---------------------------------------------------------------- list views

CDocumentContainer::CDocumentContainer(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    static const char* const names[] = {"CMainDocumentGridContainer", "CMainPluginGridContainer", "CMainPluginView"};
    setObjectName(QString::fromLatin1(names[int(kind)]));
    m_own = Bus::RegisterWindow(this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const BusHandle gridModule = Bus::Find(QStringLiteral("Grid"));
    ChildFrameInfo info;
    DataStruct ask = MakeCommand(u"GetRuntimeClassView");
    if (gridModule && Bus::Send(gridModule, &ask, &info) == 1 && info.create) {
        m_gridView = info.create(this);
        layout->addWidget(m_gridView);
        m_grid = Main::HandleOfModuleWindow(gridModule, m_gridView.data());
        DataStruct parentCommand = MakeCommand(u"SetParentHObject");
        parentCommand.handle = m_own;
        SendToGrid(m_grid, parentCommand);
    }
}

CDocumentContainer::~CDocumentContainer() { Bus::UnregisterWindowOf(this); }

CDocumentContainer* CDocumentContainer::Make(Kind kind, QWidget* parent) { return new CDocumentContainer(kind, parent); }

DocumentKey CDocumentContainer::GetCurrentDocument() const
{
    DataStruct d = MakeCommand(u"GetCurrentDocument");
    return SendToGrid(m_grid, d) ? d.key : DocumentKey();
}

void CDocumentContainer::GetSelectedDocuments(std::vector<DocumentKey>& keys) const
{
    keys.clear();
    DataStruct d = MakeCommand(u"GetSelectedDocuments");
    d.payload = &keys;
    SendToGrid(m_grid, d);
}

void CDocumentContainer::SetCurrentDocument(const DocumentKey& key)
{
    DataStruct d = MakeCommand(u"SetCurrentDocument");
    d.key = key;
    SendToGrid(m_grid, d);
}

void CDocumentContainer::SetFolder(const DocumentKey& key, const XmlElement& data, int value)
{
    folder = key;
    m_data = data;
    m_value = value;
}

void CDocumentContainer::Reload(int flag)
{
    SetFolder(folder, XmlElement(m_data), flag);
    DataStruct select = MakeCommand(u"SelectItem");
    select.handle = m_own;
    select.key = GetCurrentDocument();
    Bus::Send(frameHandle, &select, nullptr);
}

void CDocumentContainer::CopySelectedDocumentsData()
{
    DataStruct d = MakeCommand(u"CopySelectedDocumentsData");
    SendToGrid(m_grid, d);
}

void CDocumentContainer::SetSharedImages(const QList<QPixmap>* images, const std::map<int, int>* typeImages)
{
    m_images = images;
    m_typeImages = typeImages;
}

int CDocumentContainer::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    if (in->Is(u"GetCurrentDirectory")) {
        if (out) static_cast<DataStruct*>(out)->key = folder;
        return 1;
    }
    if (in->Is(u"SelectDocument")) {
        SetCurrentDocument(in->key);
        return 1;
    }
    if (in->Is(u"Refresh")) {
        Reload(1);
        return 1;
    }
    // What the grid reports goes on to the window.
    if (frameHandle && (in->Is(u"SelectItem") || in->Is(u"GetCellImage") || in->Is(u"NotifyDblClick") ||
                        in->Is(u"SwapDocumentsOrder") || in->Is(u"NotifyRClickHeader")))
        return Bus::Send(frameHandle, in, out);
    return 0;
}

// ---------------------------------------------------------------- upper right pane

CViewTitle::CViewTitle(QWidget* parent) : QWidget(parent), m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("CViewTitle"));
    m_title->setObjectName(QStringLiteral("ViewTitleText"));
    m_title->setContentsMargins(6, 3, 6, 3);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
}

void CViewTitle::SetContainer(QWidget* view)
{
    if (m_inner) {
        m_inner->hide();
        m_inner->deleteLater();
    }
    m_inner = view;
    if (!view) return;
    view->setParent(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(view, 1);
    view->show();
}

void CViewTitle::SetTitle(const QString& text) { m_title->setText(text); }

QString CViewTitle::Title() const { return m_title->text(); }

// ---------------------------------------------------------------- lower right pane

CPreviewPane::CPreviewPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPreviewPane"));
    m_own = Bus::RegisterWindow(this, this);
}

CPreviewPane::~CPreviewPane() { Bus::UnregisterWindowOf(this); }

void CPreviewPane::ShowDocument(bool, const DocumentKey&, const DocumentKey& document) { m_document = document; }
