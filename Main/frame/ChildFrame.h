#pragma once
// The connection window: one MDI child of the host's main window per server
// connection. The window holds its panes, its command tables and its parts;
// each part owns one capability's state and registers its commands into the
// window's tables (see README.md). The window receives bus commands under
// its own sub-handle and looks them up in those tables.
//
// Its life: the factory (Create) builds the object, loads the plug-ins and
// logs in; a login that does not complete leaves no window behind. A logged-in
// window builds its client area and is handed to the host, which shows it.
#include "bus/Catcher.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/frame/parts/FrameCatalogues.h"
#include "Main/frame/parts/FrameChoosers.h"
#include "Main/frame/parts/FrameClipboard.h"
#include "Main/frame/parts/FrameContextMenus.h"
#include "Main/frame/parts/FrameCopyPaste.h"
#include "Main/frame/parts/FrameDeletePublish.h"
#include "Main/frame/parts/FrameMoveStatus.h"
#include "Main/frame/parts/FrameRepository.h"
#include "Main/frame/parts/FrameDocuments.h"
#include "Main/frame/parts/FrameEditors.h"
#include "Main/frame/parts/FrameFocus.h"
#include "Main/frame/parts/FrameKeys.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/FrameHost.h"
#include "Main/frame/PartInterfaces.h"
#include "Main/frame/parts/FrameMediaBlocks.h"
#include "Main/frame/parts/FrameMessages.h"
#include "Main/frame/parts/FrameNavigation.h"
#include "Main/frame/parts/FrameNotifications.h"
#include "Main/frame/parts/FrameOpenInsert.h"
#include "Main/frame/parts/FramePageCommands.h"
#include "Main/frame/parts/FramePanes.h"
#include "Main/frame/parts/FramePrint.h"
#include "Main/frame/parts/FrameProperties.h"
#include "Main/frame/parts/FramePasswords.h"
#include "Main/frame/parts/FrameTree.h"
#include "Main/frame/parts/FrameTreeData.h"
#include "Main/frame/parts/FrameWindowCommands.h"
#include "Main/frame/parts/PictureDownloads.h"
#include "Main/plugins/PluginHost.h"
#include <QList>
#include <QMenu>
#include <QWidget>

class QAction;
class QStatusBar;

class CChildFrame : public QWidget, public CCatcher, public CFrameCommands {
    Q_OBJECT
public:
    using enum FrameHostCommand;

    // host hears whether the server took the login; none for a window that
    // never logs in.
    explicit CChildFrame(FrameHost* host = nullptr);
    ~CChildFrame() override;

    // The factory behind CreateConnectionWindow: loads the plug-ins, logs in,
    // builds the window as a child of parent. Null when the login did not
    // complete or the window could not be made; nothing is left behind then.
    static QWidget* Create(QWidget* parent, FrameHost* host);

    // The login step before the window is made; runs once per window.
    bool PreCreateWindow();
    // 0 when created, -1 when the window cannot be made (a module missing).
    int OnCreate();
    // Builds the panes of a logged-in window.
    bool OnCreateClient();

    // ---- bus: the two stages of the command table
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;
    bool OnFrameCommand(BusHandle handle, const DataStruct& command, const DataStruct* in, void* out,
                        int& result) override;

    // ---- host commands (menu, toolbar, keys)
    Q_INVOKABLE bool OnCommand(int id);
    Q_INVOKABLE bool OnUpdateCommand(int id, QAction* ui);
    // The host's link hand-over (the parameter tree's XML text): true when
    // the link is for this window, which then shows its document.
    Q_INVOKABLE bool TakeLink(const QString& text) { return m_navigation.TakeLink(text); }
    // The window's menus, which the host shows while the window is active.
    Q_INVOKABLE QList<QMenu*> WindowMenus() { return m_windowCommands.Menus(); }

    // ---- the window's handle, tables and parts
    BusHandle OwnHandle() const { return m_context.ownHandle; }
    const FrameCommandTable& Commands() const { return m_commands; }
    ConnectionSession& Session() { return m_session; }
    ServerCatalogues& Catalogues() { return m_catalogues.Catalogues(); }
    PictureDownloads& Pictures() { return m_pictures; }
    FrameTree& Tree() { return m_tree; }
    FramePanes& Panes() { return m_panes; }
    FrameSelection& Selection() { return m_focus; }
    FrameDocuments& Documents() { return m_documents; }
    FrameChoosers& Choosers() { return m_choosers; }
    FrameMediaBlocks& MediaBlocks() { return m_mediaBlocks; }
    FrameMessages& Messages() { return m_messages; }
    FramePageCommands& Pages() { return m_pages; }
    FrameClipboard& Clipboard() { return m_clipboard; }
    FrameTreeData& TreeData() { return m_treeData; }
    FrameNotifications& Notifications() { return m_notifications; }
    FrameEditors& AllEditors() { return m_editors; }
    ContentEditorSessions& Editors() { return m_editors.Content(); }
    EditorManager& PluginEditors() { return m_editors.Plugins(); }
    TextEditSessions& TextEditors() { return m_editors.Text(); }
    FrameOpenInsert& OpenInsert() { return m_openInsert; }
    FrameDeletePublish& DeletePublish() { return m_deletePublish; }
    FrameNavigation& Navigation() { return m_navigation; }
    FrameMoveStatus& MoveStatus() { return m_moveStatus; }
    FrameRepository& Repository() { return m_repository; }
    FrameCopyPaste& CopyPaste() { return m_copyPaste; }
    FrameProperties& Properties() { return m_properties; }
    FramePrint& Printing() { return m_print; }
    FramePasswords& Passwords() { return m_passwords; }
    FrameWindowCommands& WindowCommands() { return m_windowCommands; }
    FrameContextMenus& ContextMenus() { return m_contextMenus; }
    FrameKeys& Keys() { return m_keys; }
    PluginHost& Plugins() { return m_plugins; }
    QStatusBar* StatusBar() const { return m_statusBar; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The help page of the window, announced whenever the user comes back to it.
    void AnnounceHelpPage();
    void OnFocusChanged(QWidget* old, QWidget* now);
    bool Holds(const QWidget* widget) const;
    // Shift+F10 or the Menu key in the tree or the list.
    void OpenContextMenu(FrameKeys::Pane pane, const QPoint& at);
    // The host's sub-window holding the window: its activation gives the
    // focus back to the pane focused last.
    QMetaObject::Connection m_activation;

    // The window's own rows: the commands it takes with nothing to change,
    // the refresh that spans the parts, closing.
    void RegisterOwnCommands();
    // Refreshes the tree (target = the tree, or the tree has the focus) or
    // the list target (0: the focused list).
    void Refresh(BusHandle target);

    // Declared first: every part holds a reference to it.
    FrameContext m_context;
    FrameCommandTable m_commands;
    PluginHost m_plugins;
    ConnectionSession m_session;
    FrameCatalogues m_catalogues;
    // What nearly every part is built with.
    FrameServices m_services;
    PictureDownloads m_pictures;
    FrameTree m_tree;
    FramePanes m_panes;
    FrameFocus m_focus;
    // The selection, the tree and the panes, as the document commands see them.
    FrameView m_view;
    FrameDocuments m_documents;
    FrameChoosers m_choosers;
    FrameMediaBlocks m_mediaBlocks;
    FrameMessages m_messages;
    FramePageCommands m_pages;
    FrameClipboard m_clipboard;
    FrameTreeData m_treeData;
    FrameNotifications m_notifications;
    FrameEditors m_editors;
    // Before the opening part, which opens the settings folders' records in
    // their dialogs.
    FrameProperties m_properties;
    FrameWindowCommands m_windowCommands;
    FrameOpenInsert m_openInsert;
    FrameDeletePublish m_deletePublish;
    FrameNavigation m_navigation;
    FrameMoveStatus m_moveStatus;
    FrameRepository m_repository;
    FrameCopyPaste m_copyPaste;
    FramePrint m_print;
    FramePasswords m_passwords;
    FrameContextMenus m_contextMenus;
    FrameKeys m_keys;
    QStatusBar* m_statusBar = nullptr;
};
