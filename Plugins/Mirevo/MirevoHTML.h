#pragma once
// Mirevo's panel: a page window of the page bridge whose pages reach the
// program through Mirevo's own methods. A page's call goes straight to Main
// as the master command "ExecuteCommand",
//   <root><function>NAME</function><data><param>ARG</param>…</data></root>
// ("data" only with arguments), and its answer text is what the call returns.
// The call goes with the master values of the window whose "CreateView" made
// the panel, so a page reaches that window's connection even when another
// window spoke to the plug-in since. "Refresh" alone stays here: it asks the
// panel's parent (Main's plug-in view) to show the folder again.
//
// The browser's own context menu never opens: a right click offers Cut, Copy
// and Paste (Cut and Paste only on an INPUT or TEXTAREA) through the menu seam.
#include "bus/PluginSide.h"
#include "xcontrols/web/PageExternal.h"
#include "xcontrols/web/WebBrowser2.h"
#include <QElapsedTimer>
#include <QPoint>
#include <QSet>
#include <QStringList>

class BridgePage;

class CMirevoHTML : public CWebBrowser2, public PageExternal {
    Q_OBJECT
public:
    // The menu's items; their texts are fixed, not translated.
    enum MenuCommand { kCut = 1, kCopy = 2, kPaste = 3 };
    // What "Refresh" asks of the parent (its Q_INVOKABLE OnCommand(int)).
    static constexpr int kReloadCommand = 278;
    // How long after a reload the page asked for its further asks merge into it.
    static constexpr int kReloadMergeMs = 2000;

    // master: where the page's calls go (the values of the window that asked for the panel).
    // page: a page another panel gave up (TakePage) to go on in its page process, started over
    // for this panel; null makes a new one.
    CMirevoHTML(QWidget* parent, const PluginSide::MasterValues& master, BridgePage* page = nullptr);
    ~CMirevoHTML() override;

    // Gives up the panel's page for a next panel of the same window and server, which so needs
    // no page process of its own; the panel is closing and shows nothing more. Null when the
    // page cannot go on: its process ended, or it waits for the answer to one of its calls.
    BridgePage* TakePage();

    // Shows html as the panel's page (the bridge's way: its own origin, long pages through the page scheme).
    void ShowHTML(const QString& html);
    BridgePage* Bridge() const { return m_page; }
    const PluginSide::MasterValues& Master() const { return m_master; }

    // "OpenDocumentModal", "OpenDocument", "ChangeFolder", "ExecuteScript",
    // "UploadFile", "SelectFile", "GetHost", "Refresh", "Resize",
    // "RefreshGrid", "HttpRequest" (numbered from 1).
    QStringList MethodNames() const override;
    // The call's answer text ("" when Main gave none); nullopt for an unknown number.
    std::optional<QString> CallMethod(int id, const QStringList& args) override;

    // The Cut / Copy / Paste menu for the element of tag at pos (view pixels).
    void RunContextMenu(const QString& tag, const QPoint& pos);

private:
    void OnContextMenu(QPoint pos);
    QString SendToMaster(const QString& text) const;

    BridgePage* m_page;  // null once given up
    PluginSide::MasterValues m_master;
    QSet<QString> m_pickedTokens;  // what "SelectFile" answered the current document
    QElapsedTimer m_reloadAsked;   // since the page last asked for a reload (that replaces the panel)
};
