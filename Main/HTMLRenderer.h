#pragma once
// Prints an HTML text the server composed (the print command's page) in a
// browser view that is never shown. The text is the server's, so the view
// gets nothing of the program: no page bridge (no window.external of ours,
// no "quor"), no context menu, no local files, a profile of its own that
// keeps nothing on disk, and the page guard's rule — it reaches the
// connection's server, the page scheme and data: URLs only. Relative
// addresses (pictures) resolve against the connection's server.
//
// Printing adds no header or footer (no address, title, date or page
// numbers); the engine pages the text on the printer's page size itself.
// GUI thread only.
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>

class QPrinter;
class QWebEngineProfile;
class QWebEngineView;
class GuardedPage;

class CHTMLRenderer : public QWidget {
    Q_OBJECT
public:
    // A hidden child of parent (which may be null).
    explicit CHTMLRenderer(QWidget* parent = nullptr);
    ~CHTMLRenderer() override;

    // The connection's server ("host", "host:port" or "scheme://host[:port]")
    // and the server script's path: relative addresses of the printed text
    // resolve against that folder of the server, and only that server is reached.
    void SetServer(const QString& host, const QString& path = QString());
    // Where relative addresses resolve; empty before SetServer names a server.
    QUrl BaseUrl() const { return m_base; }

    // Loads html and prints it. printer null: the user chooses one in the
    // print dialog first (a refused dialog prints nothing). False when the
    // dialog was refused, the text did not load within the load bound, or
    // the print failed or did not end within the print bound. A print on a
    // printer device that outlasts its bound goes on: the view stays alive
    // until it ends (a printer handed in must live as long), and this
    // renderer prints nothing more.
    bool Print(const QString& html, QPrinter* printer = nullptr);

    // The bounds of one load and one print, in milliseconds.
    static constexpr int kLoadWaitMs = 30000;
    static constexpr int kPrintWaitMs = 300000;

    QWebEngineView* View() const { return m_view; }
    GuardedPage* Page() const { return m_page; }

private:
    bool Load(const QString& html);
    bool PrintOn(QPrinter* printer, std::unique_ptr<QPrinter> owned);
    void ReleaseStored();

    QWebEngineView* m_view = nullptr;  // owns the page and then the profile
    GuardedPage* m_page = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    QUrl m_base;
    QUrl m_pageOrigin;  // where a text too long for a data URL is kept
    QUrl m_stored;
};
