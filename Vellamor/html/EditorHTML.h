#pragma once
// The content editor's page window: server pages shown in a template (the
// HTML view field) run in it, and what they call on window.external (or
// "quor") goes to the owner of the editor, the connection window.
//
// Methods, numbered from 1: "OpenDocument", "OpenDocumentModal",
// "ChangeFolder", "ExecuteScript", "UploadFile", "SelectFile", "GetHost",
// "Refresh", "Resize", "HttpRequest", "Action". "Refresh" is answered here
// with "" and sends nothing. Every other call becomes the bus command
// "ExecuteCommand" to the owner handle, the sender handle in the record's
// `handle`, its payload a PluginDataStruct with the command "ExecuteCommand"
// and the text
//     <root><function>NAME</function><data><param>ARG</param>…</data></root>
// ("data" only when there are arguments). The page's call returns the owner's
// answer text; "" when there is no owner or no answer. The page object has no
// properties.
//
// A file the page uploads is one the user picked for it: "SelectFile" answers
// a token, and "UploadFile" (id, token, mask) reaches the owner only with a
// token the owner gave this window's current document, once.
//
// The page's view is a CDesignerView, so a designer can take its right clicks;
// it shows no browser context menu.
#include "bus/DataStruct.h"
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/web/PageExternal.h"
#include "xcontrols/web/WebBrowser2.h"
#include <QSet>

class CDesignerView;

class CEditorHTML : public CWebBrowser2, public PageExternal {
    Q_OBJECT
public:
    explicit CEditorHTML(QWidget* parent = nullptr);
    ~CEditorHTML() override;

    // --- the owner's side
    void ShowHTML(const QString& html);
    void Navigate(const QUrl& url) override;
    // See BridgePage::CallScript.
    QVariant CallScript(const QString& function, const QStringList& args = {}, int waitMs = kCallScriptWaitMs);
    // The handle that receives the page's calls; 0: none (every call answers "").
    void SetOwner(BusHandle owner) { m_owner = owner; }
    BusHandle Owner() const { return m_owner; }
    // The handle written into the `handle` of each call sent (the editor view's own).
    void SetSender(BusHandle sender) { m_sender = sender; }
    BusHandle Sender() const { return m_sender; }
    BridgePage* Page() const { return m_page; }
    CDesignerView* View() const;

    // How many page calls the editor's page windows are answering right now.
    // A page waiting for its answer runs nothing else meanwhile, so whoever
    // would call into a page then must not wait for it.
    static int CallsUnderway();

    // --- the page's side
    QStringList MethodNames() const override;
    std::optional<QString> CallMethod(int id, const QStringList& args) override;

private:
    BridgePage* m_page;
    BusHandle m_owner = 0;
    BusHandle m_sender = 0;
    QSet<QString> m_pickedTokens;  // what "SelectFile" answered the current document
};
