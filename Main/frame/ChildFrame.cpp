// The connection window: its parts wired together, its life from the factory
// to the logout, and the client area of a logged-in window.
#include "Main/frame/ChildFrame.h"
#include "Main/frame/Feedback.h"
#include "bus/HelpPages.h"
#include "bus/BusGlue.h"
#include "Main/frame/ConnectionWindow.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/GridContainer.h"
#include "Main/MainBus.h"
#include "xcontrols/ModalSeam.h"
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QStatusBar>

// ---------------------------------------------------------------- construction

CChildFrame::CChildFrame(FrameHost* host)
    : m_plugins([this](int pluginNumber, PluginDataStruct* in, PluginDataStruct* out) {
          return m_pages.ExecuteFrameCommand(pluginNumber, in, out);
      }),
      m_session(m_context),
      m_services{m_context, m_session, m_session, m_catalogues.Catalogues(), m_plugins},
      m_pictures(m_context, &m_panes),
      m_tree(m_services, m_panes),
      m_panes(m_services, m_tree, m_tree, m_focus),
      m_focus(m_tree, m_panes),
      m_view{m_focus, m_tree, m_panes},
      m_documents(m_services, m_tree),
      m_choosers(m_services, m_documents),
      m_mediaBlocks(m_services),
      m_messages(m_services, m_focus, m_panes, m_commands),
      m_pages(m_services, m_tree, m_documents, m_commands, m_mediaBlocks),
      m_treeData(m_tree.Feed(), m_tree.TreeImages()),
      m_notifications(m_services, m_view, [this](BusHandle target) { Refresh(target); }),
      m_editors(m_context, m_session),
      m_properties(m_services, m_view, m_tree, m_documents, m_openInsert),
      m_windowCommands(m_services, m_view, m_editors),
      m_openInsert(m_services, m_view, m_documents, m_editors, m_properties, m_mediaBlocks, m_windowCommands),
      m_deletePublish(m_services, m_view, m_openInsert, m_editors),
      m_navigation(m_services, m_openInsert),
      m_moveStatus(m_services, m_view, m_treeData),
      m_repository(m_services, m_view),
      m_copyPaste(m_services, m_view, m_documents, m_openInsert, m_clipboard),
      m_print(m_services, m_focus),
      m_passwords(m_context, m_session),
      m_contextMenus(m_services, m_view, m_documents, m_openInsert,
                     {[this](const DocumentKey& type, const DocumentKey& parent) {
                          return m_properties.EditDocumentType(type, parent);
                      },
                      [this] { m_properties.ChangeDocumentType(); }, [this] { m_repository.PutToRepository(); },
                      [this] { m_repository.MarkForRepository(); }, [this] { m_repository.GetFromRepository(); },
                      [this] { return !m_clipboard.CopyList().empty(); }},
                     m_commands),
      m_keys(m_services, m_focus, m_commands,
             {[this] { m_openInsert.OnInsert(); }, [this] { m_navigation.Back(); },
              [this] { m_properties.EditCurrentType(); },
              [this](FrameKeys::Pane pane, const QPoint& at) { OpenContextMenu(pane, at); }})
{
    setObjectName(QStringLiteral("CChildFrame"));
    connect(qApp, &QApplication::focusChanged, this, &CChildFrame::OnFocusChanged);
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_context.window = this;
    m_context.host = host;

    // The tables are complete before the window has a handle: from then on
    // they are only read, also by the fetch workers' "AsyncLoadImage".
    RegisterOwnCommands();
    m_session.Register(m_commands);
    m_catalogues.Register(m_commands, [this](const DocumentKey& folder) { return m_tree.FolderKind(folder); });
    m_pictures.Register(m_commands);
    m_tree.Register(m_commands);
    m_panes.Register(m_commands);
    m_documents.Register(m_commands);
    m_choosers.Register(m_commands);
    m_mediaBlocks.Register(m_commands);
    m_messages.Register(m_commands);
    m_pages.Register(m_commands);
    m_clipboard.Register(m_commands);
    m_treeData.Register(m_commands);
    m_notifications.Register(m_commands);
    m_editors.Register(m_commands);
    m_openInsert.Register(m_commands);
    m_deletePublish.Register(m_commands);
    m_navigation.Register(m_commands);
    m_moveStatus.Register(m_commands);
    m_repository.Register(m_commands);
    m_copyPaste.Register(m_commands);
    m_properties.Register(m_commands);
    m_print.Register(m_commands);
    m_passwords.Register(m_commands);
    m_windowCommands.Register(m_commands);
    m_contextMenus.Register(m_commands);
    m_keys.Register(m_commands);
    // Every command that acts on documents says so when the focus names none,
    // whether it came from the menu, the toolbar, a key or a context menu.
    m_commands.SetTargetRule(
        {CmdOpenDocument, CmdProperties, CmdPublish, CmdDocumentDelete, CmdCopy, CmdEditCopy, CmdViewPublished,
         CmdEditContentTemplate, CmdEditDesignTemplate, CmdDocumentMove},
        [this] { return m_focus.HasTarget(); }, [this] { Main::SayNoDocumentSelected(this); });
    // The status bar tells what the last command did until the next one starts.
    m_commands.SetCommandStart([this] { Main::ShowStatus(this, QString()); });

    // A session that closes takes the catalogues' requests with it.
    m_session.SetSessionClosed([this](BusHandle closed) {
        ServerCatalogues& catalogues = m_catalogues.Catalogues();
        if (closed == catalogues.Session().handle) catalogues.SetSession({0, m_session.ServerVersion(), this});
    });

    // What the tree's and the lists' double clicks open.
    m_notifications.SetOpeners(
        {[this](BusHandle requester, const DocumentKey& node) {
             return m_editors.OpenDocument(requester, node, DocumentKey());
         },
         [this](int documentId, BusHandle owner) { return m_editors.OpenDesignTemplate(documentId, owner); },
         [this](const DataStruct& click) { m_openInsert.OnDoubleClick(click); }});
    // What the tree's and the lists' right clicks show.
    m_notifications.SetMenus(
        [this](const DocumentKey& node, const QPoint& at) { m_contextMenus.ShowTreeMenu(node, at); },
        [this](bool emptyArea, const DocumentKey& clicked, const QPoint& at) {
            m_contextMenus.ShowGridMenu(emptyArea, clicked, at);
        });

    // An editor its user closed gives the keyboard back to where it was when the editor opened.
    m_editors.Registry().SetFocusReturn([this](QWidget* focusBefore) { m_keys.ReturnFocus(focusBefore); });

    m_context.ownHandle = Bus::RegisterWindow(this, this);
    m_plugins.SetOwner(this);
}

CChildFrame::~CChildFrame()
{
    // Hiding the window as it goes moves the focus; no part of it may hear that.
    disconnect(qApp, &QApplication::focusChanged, this, &CChildFrame::OnFocusChanged);
    disconnect(m_activation);
    m_editors.Registry().SetFocusReturn({});
    // What this session read is of no use to another window.
    if (m_session.Handle()) ConnectionSession::ForgetSessionCaches(m_session.Handle());
    // The folders left expanded come back in the next window of this connection.
    m_tree.SaveState();
    // Out of Main's routing first: nothing reaches the window from now on,
    // and calls in flight on other threads have ended.
    Bus::UnregisterWindowOf(this);
    // The lists go while every part of the window still lives: a closing list
    // serves events while it waits for its workers, and what it serves then
    // (another list's reply, a widget's polish) must not meet a window half
    // taken down.
    QList<QPointer<CDocumentContainer>> lists;
    for (CDocumentContainer* list : findChildren<CDocumentContainer*>()) lists.append(list);
    for (const QPointer<CDocumentContainer>& list : lists) delete list.data();
    // Editors left give their locks back while the session still lives; their
    // windows go with them, as nothing could be saved without the connection.
    m_editors.EndAll();
    m_pictures.Stop();
    m_session.Close();  // logs out, wipes the secrets
    Main::SetHelpPage(HelpPages::Page(HelpPages::kConnecting));
}

QWidget* Main::CreateConnectionWindow(QWidget* parent, FrameHost* host) { return CChildFrame::Create(parent, host); }

QWidget* CChildFrame::Create(QWidget* parent, FrameHost* host)
{
    auto* frame = new CChildFrame(host);
    // The plug-ins are there before the login, as their texts may be needed.
    frame->m_plugins.LoadAll();
    frame->PreCreateWindow();
    if (frame->m_session.LoginFailed() || frame->OnCreate() != 0) {
        delete frame;  // logs out when a session was opened
        return nullptr;
    }
    if (parent) frame->setParent(parent);
    frame->OnCreateClient();
    // Once the host has shown the window, so the editor comes up in front of it.
    QMetaObject::invokeMethod(
        frame, [frame] { frame->m_openInsert.OpenStartDocument(); }, Qt::QueuedConnection);
    return frame;
}

bool CChildFrame::PreCreateWindow()
{
    if (m_session.LoginDone()) return true;
    if (!m_session.Login([this](const QString& reply) { m_messages.HandPendingMessages(reply); })) return true;
    // The catalogues' requests go through this session, by this version;
    // picture downloads go to the same server, through the same proxy.
    m_catalogues.Catalogues().SetSession({m_session.Handle(), m_session.ServerVersion(), this});
    m_pictures.SetConnectionHost(m_session.Host());
    m_pictures.SetSessionParams(m_session.DownloadParams());
    return true;
}

// ---------------------------------------------------------------- window creation

int CChildFrame::OnCreate()
{
    if (m_session.LoginFailed()) return 0;
    if (!Bus::Find(QStringLiteral("Tree")) || !Bus::Find(QStringLiteral("Grid"))) {
        ModalSeam::MessageBox(Main::GetMainWindow(), QStringLiteral("Tree or Grid not found!"), QStringLiteral("QUOR"),
                              MB_OK);
        return -1;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(m_statusBar);
    return 0;
}

bool CChildFrame::OnCreateClient()
{
    if (m_session.LoginFailed()) return true;
    setWindowTitle(m_session.LoginName() + u'@' + m_session.Host());

    const BusHandle tree = Bus::Find(QStringLiteral("Tree"));
    const bool modules = tree && Bus::Find(QStringLiteral("Grid"));
    if (!modules) {
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    } else {
        ServerCatalogues& catalogues = m_catalogues.Catalogues();
        catalogues.LoadDocumentTypes();
        catalogues.LoadTypeImages();
        catalogues.LoadMediaBlocks();
        // The tree on the left, the list over the preview on the right.
        QWidget* treeView = m_tree.MakeView(tree);
        m_panes.Build(qobject_cast<QBoxLayout*>(layout()), treeView);
        m_tree.Attach(tree);
    }

    m_catalogues.Catalogues().LoadUserList();

    if (const BusHandle communicator = Bus::Find(QStringLiteral("Communicator"))) {
        DataStruct hide = MakeCommand(u"HideConnectionProgress");
        Bus::Send(communicator, &hide, nullptr);
    } else {
        ModalSeam::MessageBox(Main::GetMainWindow(), QStringLiteral("Unable to load module Communicator"),
                              QStringLiteral("QUOR"), MB_OK);
    }
    return true;
}

// ---------------------------------------------------------------- window events

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The editors of this connection close first; one that stays open (its
    // user cancelled) keeps the window open, and closing again asks again.
    if (m_editors.CloseAll()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CChildFrame::focusInEvent(QFocusEvent* event)
{
    // The keys go to the pane focused last, the tree at first.
    m_keys.RestoreFocus();
    QWidget::focusInEvent(event);
    AnnounceHelpPage();
}

// The manual follows the window the user works in. The window itself seldom
// receives the focus: the host's sub-window holding it keeps it after a
// login or a dialog, and a window coming back gives it to the child that
// had it. So the page is announced whenever the focus comes into the window
// or its sub-window from elsewhere (a dialog gone, an editor closed, the
// about box shut) — else F1 would open the page of a dialog long closed.
void CChildFrame::AnnounceHelpPage() { Main::SetHelpPage(HelpPages::Page(HelpPages::kDocuments)); }

void CChildFrame::OpenContextMenu(FrameKeys::Pane pane, const QPoint& at)
{
    QPoint point = at;
    DataStruct click = MakeCommand(u"NotifyRClick");
    click.payload = &point;
    CDocumentContainer* list = pane == FrameKeys::Pane::List ? m_panes.CurrentList() : nullptr;
    // The tree's menu, and every menu while a plug-in's folder is selected
    // (the plug-in has the say), as a right click on the tree asks for it.
    if (!list || m_tree.SelectedFolder().source != -1) {
        click.handle = m_tree.Handle();
        click.key = m_tree.SelectedFolder();
        m_notifications.OnRightClick(click);
        return;
    }
    const DocumentKey current = list->GetCurrentDocument();
    if (dynamic_cast<CMainDocumentGridContainer*>(list)) {
        m_contextMenus.ShowGridMenu(current.IsEmpty(), current, at);
        return;
    }
    // A plug-in's list shows its own menu.
    click.key = current;
    click.value2 = current.IsEmpty() ? 1 : 0;
    Bus::Send(list->OwnHandle(), &click, nullptr);
}

bool CChildFrame::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        disconnect(m_activation);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            m_activation = connect(sub, &QMdiSubWindow::windowStateChanged, this,
                                   [this](Qt::WindowStates before, Qt::WindowStates now) {
                                       if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                                           m_keys.RestoreFocusLater();
                                   });
    }
    return QWidget::event(event);
}

bool CChildFrame::Holds(const QWidget* widget) const
{
    if (!widget) return false;
    if (widget == this || isAncestorOf(widget)) return true;
    return widget == parentWidget() && qobject_cast<const QMdiSubWindow*>(widget);
}

void CChildFrame::OnFocusChanged(QWidget* old, QWidget* now)
{
    if (Holds(now)) m_keys.RememberFocus(now);
    if (Holds(now) && !Holds(old) && now != this) AnnounceHelpPage();
}
