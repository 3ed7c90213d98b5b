#pragma once
// A browser page with the page script interface. A script injected at
// document creation gives the main frame window.external and the global
// "quor"; each use of them reaches C++ synchronously through an overridden
// javaScriptPrompt carrying this page's private marker, and is answered by a
// PageExternal.
//
// The bridge answers only the main frame of pages the program itself loaded:
// the script is injected into the main frame alone, the marker never becomes
// visible to page scripts or frames, and a call is refused unless it carries
// the marker and comes from the origin of the last page the program loaded
// (ShowHtml or Navigate). A page reached by navigating to another origin gets
// no bridge. As a GuardedPage it reaches nothing but the window's server, the
// page scheme and data: URLs.
#include "xcontrols/web/PageGuard.h"
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class PageExternal;
class QWidget;

// How long CallScript waits for a page before it gives up.
inline constexpr int kCallScriptWaitMs = 5000;

class BridgePage : public GuardedPage {
    Q_OBJECT
public:
    // external answers the page; it may be null (every call then answers nothing).
    explicit BridgePage(PageExternal* external, QObject* parent = nullptr);
    ~BridgePage() override;

    // Shows html as a page of the program's own under BaseUrl(): with
    // setHtml, or through the page scheme when it is too long for that.
    void ShowHtml(const QString& html);
    // The base URL of the pages ShowHtml shows, fixed for this page: an origin
    // no other page window shares.
    QUrl BaseUrl() const { return m_base; }
    // Loads url as a page of the program's own: documents of its origin get the bridge.
    void Navigate(const QUrl& url);
    // Whether a document is loading: from the load's start until the engine
    // reports it finished, after the document's load handlers have run.
    bool Loading() const { return m_loading; }
    // Whether the page's own call of method (a reload it asks of the program:
    // "Refresh", "RefreshGrid") merges into the load under way: a page asking
    // for a reload while it is being loaded is already getting one, and a page
    // that asks on every load would otherwise reload itself for ever.
    bool MergesReload(const QString& method) const
    {
        return m_loading && (method == u"Refresh" || method == u"RefreshGrid");
    }
    // Drops the answering object (its owner is going away); calls then answer nothing.
    void DetachExternal() { m_external = nullptr; }
    // The owner goes, and with it the view the page is a child of: the page
    // answers nothing from now on and goes with them, or, while the engine
    // waits inside one of the page's own calls (the owner's answer raised a
    // box, whose event loop took the message that closed the owner), once
    // that call has returned: the engine returns into the page it called.
    void OwnerGone();
    // Whether the page waits inside one of its own calls: for a bridge call's
    // answer, or while its script's alert, question or prompt is up. Its
    // scripts answer nothing meanwhile.
    bool Answering() const { return m_answering > 0; }
    // Starts the page over for a new owner (external), as a page made anew
    // would start, but in the page process it has: a new page process is the
    // larger part of a new page's first document on a busy machine. The
    // document shown goes at once (about:blank); the page gets a new origin
    // and marker, so nothing the documents before kept for their origin is
    // seen and their bridge cannot reach the new owner; the history is
    // emptied when the owner's first document arrives, the zoom is set back,
    // and that document finds window.name empty (a browsing context keeps the
    // name across documents). The process stays, so the caller gives the page
    // only to a window of the same server. Not while Answering().
    void Renew(PageExternal* external);

    // Calls the page's global function with text arguments and waits at most
    // waitMs for its result: the function's value (invalid for undefined);
    // 0 (int) when the page has no such function, the call throws, or the page
    // does not answer in time; false when no page was loaded yet. The wait runs
    // the event loop without user input. A call made while the page itself waits
    // for a bridge answer cannot be answered before that and gives 0 after waitMs.
    QVariant CallScript(const QString& function, const QStringList& args, int waitMs = kCallScriptWaitMs);
    // The same call without waiting: answer gets what CallScript would give
    // once the page has replied, on the GUI thread; nothing when it never
    // replies or no page was loaded yet. A call made while the page waits inside one of its own calls
    // is answered once that call has returned. The page also replies, with
    // nothing, as it goes: answer checks that what it acts on is still there.
    void CallScriptLater(const QString& function, const QStringList& args, std::function<void(const QVariant&)> answer);
    // Runs code in page's main world and waits at most waitMs (the event loop
    // runs without user input): the script's value, nullopt when it did not come.
    static std::optional<QVariant> Evaluate(QWebEnginePage* page, const QString& code, int waitMs);
    // The same in the script world world (a QWebEngineScript::ScriptWorldId or
    // a number of the program's own): QWebEngineScript::ApplicationWorld runs
    // the program's code apart from the page's scripts, and even on a page
    // whose own scripts are switched off. A call made while the page cannot
    // answer (inside a context menu event of its view) gets nullopt after waitMs.
    static std::optional<QVariant> Evaluate(QWebEnginePage* page, const QString& code, quint32 world, int waitMs);

protected:
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    // The page's own message boxes go through the modal seam like every other.
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;

private:
    // One of the page's own calls into the program: a bridge call, its
    // script's alert, question or prompt.
    class InCall;
    // The window of the page's view, the parent of the page's own boxes: the
    // view may go while one is up, and a box must not go with it.
    QWidget* BoxParent() const;
    // The answer to one bridge request ("" nothing, "s" + text).
    QString Answer(const QString& request);
    void ReleaseStoredPage();
    // Whether url is a document the program loaded (of the trusted origin, or the shown HTML).
    bool OwnDocument(const QUrl& url) const;
    void EndRenewal();

    PageExternal* m_external;
    QString m_marker;
    QUrl m_base;     // this page's own origin under the page scheme
    QUrl m_trusted;  // the origin whose main-frame documents get the bridge
    QUrl m_stored;   // the page kept for the scheme, if any
    bool m_loading = false;
    int m_answering = 0;  // the page's own calls under way
    bool m_ownerGone = false;
    // After Renew: the history is cleared at each commit until the owner's first document commits,
    // and window.name is emptied for each new document until that one has loaded.
    bool m_clearsHistory = false;
    bool m_clearsName = false;
    // The emptying load Renew starts: a document shown while it loads waits for its end, as
    // the engine would report the two loads as one and end it with the first.
    enum class Blank { None, Asked, Loading } m_blank = Blank::None;
    std::function<void()> m_afterBlank;
};
