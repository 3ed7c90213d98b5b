#pragma once
// The page of the preview pane's HTML tab. Its address carries the session
// key ("userkey=…"), and the page is the server's, so what it may do is
// narrower than for the program's own pages:
// - it is held to the connection's server like every page (GuardedPage);
// - a link to another host opens in the desktop's browser only when the user
//   really clicked that link: a left button release over the link the view
//   reported under the mouse, or Enter on the link that has the focus (asked
//   in the program's own script world as the key arrives), seen by the view
//   (the page cannot make such an event), at most once per click or key and
//   shortly after it. Script navigations (a timer setting location,
//   a.click()) open nothing;
// - what opens outside never carries the session key: query items holding it
//   (and any "userkey") are taken out, and an address that still holds it
//   anywhere else is not opened at all.
#include "xcontrols/web/PageGuard.h"
#include <QElapsedTimer>
#include <QList>
#include <functional>
#include <memory>

class QWebEngineView;

class PreviewPage : public GuardedPage {
    Q_OBJECT
public:
    // What opens an address outside the program (the desktop's browser by
    // default); tests put a stand-in that records the calls.
    using Opener = std::function<bool(const QUrl&)>;
    static Opener SetOpener(Opener opener);

    // How long after the click its navigation may come.
    static constexpr int kClickMs = 1500;
    // How many different addresses wait for the answer about a key press.
    static constexpr int kKeyWaitingMax = 16;

    // A page shown in view; the view's input is watched for clicks.
    explicit PreviewPage(QWebEngineView* view);
    ~PreviewPage() override;

    // The address the program loads; its "userkey" is the secret kept out of
    // what opens outside.
    void Load(const QUrl& url);

    // url as it may go outside: without query items holding secret and without
    // "userkey"; empty when secret still shows anywhere in it.
    static QUrl WithoutSecret(const QUrl& url, const QString& secret);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QObject* child);
    // Asks the page which link has the focus as the user presses Enter.
    void AskFocusedLink();
    static bool Same(const QUrl& a, const QUrl& b);
    // Whether url is the link of the user's last click (key press), not yet used; uses it.
    bool TakeClick(const QUrl& url);
    bool TakeKey(const QUrl& url);
    // Hands url without the secret to the opener; false when it may not go out.
    bool OpenOutside(const QUrl& url);

    QObject* m_view;  // compared only: the page goes with its view
    QUrl m_hovered;   // the link under the mouse as the view reports it
    QUrl m_clicked;   // the link of the last click, until used
    QElapsedTimer m_clickTime;
    quint64 m_keyGesture = 0;  // counts the key presses, so an old answer is dropped
    bool m_keyAnswered = false;
    QUrl m_keyLink;            // the focused link at the last Enter, until used
    QList<QUrl> m_keyWaiting;  // navigations that came before the answer
    QElapsedTimer m_keyTime;
    QString m_secret;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
