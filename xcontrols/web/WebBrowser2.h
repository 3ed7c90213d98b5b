#pragma once
// The browser window a module puts where a page is shown: a plain widget
// whose whole client area is the browser control (WebControl). Keys go to the
// control as Qt delivers them; nothing has to be passed on by hand. Its page
// is always a GuardedPage: it reaches only the window's own server (SetServer),
// the page scheme and data: URLs.
#include <QUrl>
#include <QWidget>

class QWebEngineView;
class GuardedPage;

class CWebBrowser2 : public QWidget {
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* parent = nullptr);

    QWebEngineView* WebControl() const { return m_control; }
    GuardedPage* Page() const;
    virtual void Navigate(const QUrl& url);
    // The connection's server the pages may reach: "host", "host:port" or
    // "scheme://host[:port]" as the connection stores it (see PageGuard).
    void SetServer(const QString& host);

protected:
    // A window around a control of the caller's own kind (a view that
    // handles its context menu, say); the window takes ownership of control.
    CWebBrowser2(QWidget* parent, QWebEngineView* control);
    // Puts page into the control in place of the one it had; page should be
    // a child of WebControl().
    void SetPage(GuardedPage* page);

private:
    QWebEngineView* m_control;
};
