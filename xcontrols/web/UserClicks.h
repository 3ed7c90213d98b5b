#pragma once
// Which link the user really followed in a page view. A page can make its
// document navigate as if a link were clicked (a.click(), a timer, a form);
// it cannot make the view's input. This watches the view's input — a left
// button pressed and released, a touch tap, Enter — and learns the link of
// that gesture: the one the view reported under the mouse, or the one the
// page holds under the pointer at the press (or in the focus at Enter),
// asked in the program's own script world, where the page's scripts cannot
// change the answer. A press and release with no move before it (a tap, a
// fast click) counts like any other.
//
// A navigation of the page's main frame to a url is the user's when url is
// the link of the last gesture, at most kClickMs after it (or after the
// navigation before it, when the page navigated on its own in between), and
// only once per gesture. The page's answer may come after the navigation: it
// is then decided when the answer comes (decided()).
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QUrl>

class QWebEnginePage;
class QWebEngineView;

class UserClicks : public QObject {
    Q_OBJECT
public:
    // How long after the gesture, or after the page's last navigation since
    // it, the gesture's navigation may come.
    static constexpr int kClickMs = 1500;
    // How many different addresses wait for the page's answer.
    static constexpr int kWaitingMax = 16;

    // Watches view, which shows page; both outlive this object (make it a
    // child of the page).
    UserClicks(QWebEngineView* view, QWebEnginePage* page);

    enum class Verdict { Clicked, Waiting, NotClicked };
    // Whether url is the link of the user's last gesture; Clicked uses the
    // gesture up. Waiting: the page has not said yet which link that was;
    // decided(url, …) follows.
    Verdict Take(const QUrl& url);
    // Forgets the last gesture (the program loads another document).
    void Clear();

signals:
    // A navigation Take left waiting: whether it was the user's link.
    void decided(const QUrl& url, bool clicked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QObject* child);
    // A new gesture: the page is asked for its link (code, in the program's world).
    void Start(const QString& code);
    void Press(QPointF at);
    void Release();
    bool Fresh() const;
    bool Matches(const QUrl& url) const;
    static bool Same(const QUrl& a, const QUrl& b);

    QObject* m_view;  // compared only
    QWebEnginePage* m_page;
    QUrl m_hovered;          // the link under the mouse as the view reports it
    quint64 m_gesture = 0;   // counts gestures, so an old answer is dropped
    bool m_pressed = false;  // a press whose release is still to come
    bool m_done = false;     // the gesture is complete (released, or Enter) and not used
    QUrl m_hoveredAtEnd;     // the view's link as the gesture completed
    bool m_answered = false;
    QUrl m_link;  // the page's answer for the gesture
    QElapsedTimer m_time;
    QList<QUrl> m_waiting;  // navigations that came before the answer
};
