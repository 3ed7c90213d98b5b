#pragma once
// The browser window a module puts where a page is shown: a plain widget
// whose whole client area is the browser control (WebControl). Keys go to the
// control as Qt delivers them; nothing has to be passed on by hand. Its page
// is always a GuardedPage: it reaches only the window's own server (SetServer),
// the page scheme and data: URLs.
//
// A page whose process ends (crashed, killed) is no end of the program: the
// window shows a short message in the page's place with a button that loads
// the page again, and reports pageEnded(); the window's owner decides what
// the loss means to it (an editor field keeps the value it read last). The
// message is in the language of the module that makes the window (texts).
#include "xcontrols/web/PageEnded.h"
#include <QUrl>
#include <QWidget>
#include <functional>

class QPushButton;
class QWebEngineView;
class QWebEnginePage;
class GuardedPage;

class CWebBrowser2 : public QWidget {
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* parent = nullptr, const PageTexts& texts = ThisModulePageTexts());

    QWebEngineView* WebControl() const { return m_control; }
    GuardedPage* Page() const;
    virtual void Navigate(const QUrl& url);
    // The connection's server the pages may reach: "host", "host:port" or
    // "scheme://host[:port]" as the connection stores it (see PageGuard).
    void SetServer(const QString& host);

    // --- a page whose process ended
    // Whether the message stands in the page's place.
    bool PageEnded() const { return m_ended; }
    // The message shown then (a default one until set).
    void SetEndedText(const QString& text);
    QString EndedText() const;
    // What "Load again" does; by default the page loads its document again.
    void SetReloader(std::function<void()> reload) { m_reload = std::move(reload); }
    // "Load again": the page comes back in place of the message and is loaded again.
    void LoadAgain();
    QWidget* EndedPanel() const;
    QPushButton* LoadAgainButton() const;

signals:
    // The page's process ended other than normally; the message is shown.
    void pageEnded();

protected:
    // A window around a control of the caller's own kind (a view that
    // handles its context menu, say); the window takes ownership of control.
    CWebBrowser2(QWidget* parent, QWebEngineView* control, const PageTexts& texts = ThisModulePageTexts());
    // Puts page into the control in place of the one it had; page should be
    // a child of WebControl().
    void SetPage(GuardedPage* page);

private:
    void WatchProcess(QWebEnginePage* page);
    void OnPageEnded();

    QWebEngineView* m_control;
    PageEndedPanel* m_endedPanel;
    bool m_ended = false;
    std::function<void()> m_reload;
};
