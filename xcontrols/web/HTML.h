#pragma once
// Main's browser window for pages that replace a folder's document list.
// Everything the page calls on window.external (or "quor") becomes the bus
// command "ExecuteCommand" to the owner handle, with a PluginDataStruct whose
// text describes the call:
//   <root><function>NAME</function><data><param>ARG</param>…</data></root>
// ("data" only when there are arguments); the owner's answer text is what the
// page's call returns. The owner writes HTML into the page, calls the page's
// script functions and exchanges named text properties with it.
//
// A file the page uploads is one the user picked for it: "SelectFile" answers
// a token, and "UploadFile" (id, token, mask) reaches the owner only with a
// token the owner gave this window's current document, once. A token dies
// when it is used, when the page loads another document and with the window.
#include "xcontrols/web/BridgePage.h"
#include "bus/BusApi.h"
#include "xcontrols/web/PageExternal.h"
#include "xcontrols/web/WebBrowser2.h"
#include "xml/XmlElement.h"
#include <QHash>
#include <QSet>

namespace Bus {
int Send(BusHandle handle, const DataStruct* in, void* out) __attribute__((weak));
}

// The bus send of the module that constructs the window: evaluated where the
// window is made, it picks up that module's own glue; null in a program
// without it (set a sender with SetBusSender then).
static inline BusSendFn WebThisModuleSend() { return &Bus::Send; }

class HTML : public CWebBrowser2, public PageExternal {
    Q_OBJECT
public:
    explicit HTML(QWidget* parent = nullptr, BusSendFn send = WebThisModuleSend(),
                  const PageTexts& texts = ThisModulePageTexts());
    ~HTML() override;

    // --- the owner's side
    // Shows html as the program's own page (it gets the page script interface).
    void ShowHTML(const QString& html);
    // Loads url as the program's own page: documents of its origin get the interface.
    void Navigate(const QUrl& url) override;
    // See BridgePage::CallScript.
    QVariant CallScript(const QString& function, const QStringList& args = {}, int waitMs = kCallScriptWaitMs);
    // The property node becomes a copy of element; child i gets id i.
    void SetProperties(const XmlElement& element);
    // A copy of the property node: what the owner set and the page wrote.
    XmlElement GetProperties() const { return m_properties; }
    // The handle that receives the page's calls; 0: none (calls answer nothing).
    void SetOwner(BusHandle owner) { m_owner = owner; }
    BusHandle Owner() const { return m_owner; }
    void SetBusSender(BusSendFn send) { m_send = send; }
    BridgePage* Page() const { return m_page; }

    // --- the page's side (window.external)
    // "OpenDocument", "ChangeFolder", "ExecuteScript", "UploadFile", "SelectFile",
    // "GetHost", "Refresh", "Resize", "RefreshGrid", "HttpRequest".
    QStringList MethodNames() const override;
    // A name not yet known becomes a property with the next id.
    QList<int> GetPropertyIds(const QStringList& names) override;
    // Sends the call to the owner; its answer text, nullopt without owner,
    // when the owner refuses or answers no text, and for an unknown number.
    std::optional<QString> CallMethod(int id, const QStringList& args) override;
    // The text of the property's child, created empty when missing; nullopt for an unknown id.
    std::optional<QString> GetProperty(int id) override;
    // Each value in turn becomes the child's text (the last one stays); nothing for an unknown id.
    void PutProperty(int id, const QStringList& values) override;

private:
    BridgePage* m_page;
    XmlElement m_properties;
    QHash<QString, int> m_propertyIds;
    QHash<int, QString> m_propertyNames;
    BusHandle m_owner = 0;
    BusSendFn m_send;
    QSet<QString> m_pickedTokens;  // what "SelectFile" answered the current document
};
