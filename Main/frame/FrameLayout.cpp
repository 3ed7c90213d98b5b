// The client area of a logged-in window: the folder tree on the left, the
// document list and the preview on the right.
#include "BusGlue.h"
#include "ChildFrame.h"
#include "ChildFrameInfo.h"
#include "MainBus.h"
#include "ModalSeam.h"
#include <QBoxLayout>
#include <QSplitter>
#include <QStatusBar>

namespace {
constexpr int kTreeWidth = 250;
}

bool CChildFrame::OnCreateClient()
{
    if (m_loginFailed) return true;
    setWindowTitle(m_login + u'@' + m_host);

    const BusHandle tree = Bus::Find(QStringLiteral("Tree"));
    if (!tree || !Bus::Find(QStringLiteral("Grid"))) {
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return true;
    }

    m_catalogues.LoadDocumentTypes();
    m_catalogues.LoadTypeImages();
    m_catalogues.LoadMediaBlocks();

    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    m_mainSplitter->setHandleWidth(5);
    m_mainSplitter->setChildrenCollapsible(false);
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(0, m_mainSplitter, 1);

    ChildFrameInfo info;
    DataStruct ask = MakeCommand(u"GetRuntimeClassSplitter");
    Bus::Send(tree, &ask, &info);
    // A tree module that offers no view leaves the left pane empty; commands
    // to the tree then reach nobody.
    m_treeView = info.create ? info.create(m_mainSplitter) : nullptr;
    QWidget* right = new QWidget(m_mainSplitter);
    right->setObjectName(QStringLiteral("ListPane"));
    if (m_treeView) m_mainSplitter->insertWidget(0, m_treeView);
    m_mainSplitter->setSizes({kTreeWidth, std::max(width() - kTreeWidth, kTreeWidth)});

    if (m_treeView) {
        DataStruct find = MakeCommand(u"GetHObjectByCWnd");
        find.payload = m_treeView.data();
        Bus::Send(tree, &find, &find);
        m_treeHandle = find.handle;
        DataStruct parent = MakeCommand(u"SetParentHObject");
        parent.handle = m_ownHandle;
        Bus::Send(m_treeHandle, &parent, nullptr);
        DataStruct style = MakeCommand(u"SetStyle");
        style.value = 0;
        style.value2 = 7;
        Bus::Send(m_treeHandle, &style, nullptr);
    }

    m_catalogues.LoadUserList();

    if (const BusHandle communicator = Bus::Find(QStringLiteral("Communicator"))) {
        DataStruct hide = MakeCommand(u"HideConnectionProgress");
        Bus::Send(communicator, &hide, nullptr);
    } else {
        ModalSeam::MessageBox(GetMainWindow(), QStringLiteral("Unable to load module Communicator"),
                              QStringLiteral("QUOR"), MB_OK);
    }
    return true;
}
