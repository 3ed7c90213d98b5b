#include "xcontrols/web/UserClicks.h"
#include <QChildEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTouchEvent>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <utility>

namespace {
// expression's value in the page, with link(e): the link holding element e
// (itself, or the nearest A or AREA around it), "" for none.
QString WithLinkOf(const QString& expression)
{
    return QStringLiteral(
               "(function () {"
               "  var link = function (e) {"
               "    while (e && e.tagName !== 'A' && e.tagName !== 'AREA') e = e.parentElement;"
               "    return e && typeof e.href === 'string' ? e.href : '';"
               "  };"
               "  return %1;"
               "})()")
        .arg(expression);
}
}  // namespace

UserClicks::UserClicks(QWebEngineView* view, QWebEnginePage* page) : QObject(page), m_view(view), m_page(page)
{
    connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& url) { m_hovered = QUrl(url); });
    // The view's input reaches the widget the engine puts into it; it may come later.
    view->installEventFilter(this);
    for (QObject* child : view->children()) Watch(child);
}

void UserClicks::Watch(QObject* child)
{
    if (child && child->isWidgetType()) child->installEventFilter(this);
}

void UserClicks::Clear()
{
    ++m_gesture;
    m_pressed = false;
    m_done = false;
    m_answered = false;
    m_link.clear();
    m_waiting.clear();
}

bool UserClicks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::ChildAdded) Watch(static_cast<QChildEvent*>(event)->child());
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Press(static_cast<QMouseEvent*>(event)->position());
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Release();
        break;
    case QEvent::TouchBegin: {
        const auto* touch = static_cast<QTouchEvent*>(event);
        if (touch->points().size() == 1) Press(touch->points().first().position());
        break;
    }
    case QEvent::TouchEnd: Release(); break;
    case QEvent::TouchCancel: m_pressed = false; break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
            Start(WithLinkOf(QStringLiteral("link(document.activeElement)")));
            m_done = true;
            m_hoveredAtEnd.clear();
            m_time.start();
        }
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void UserClicks::Press(QPointF at)
{
    // The page's pixels are the view's over the zoom.
    const qreal zoom = m_page->zoomFactor() > 0 ? m_page->zoomFactor() : 1.0;
    const QPointF css = at / zoom;
    const QByteArray point = QJsonDocument(QJsonArray{css.x(), css.y()}).toJson(QJsonDocument::Compact);
    Start(WithLinkOf(
        QStringLiteral("link(document.elementFromPoint.apply(document, %1))").arg(QString::fromLatin1(point))));
    m_pressed = true;
}

void UserClicks::Release()
{
    if (!m_pressed) return;
    m_pressed = false;
    m_done = true;
    m_hoveredAtEnd = m_hovered;
    m_time.start();
}

void UserClicks::Start(const QString& code)
{
    Clear();
    const quint64 gesture = m_gesture;
    // A page going away answers what is pending empty while it is taken down.
    m_page->runJavaScript(code, QWebEngineScript::ApplicationWorld,
                          [self = QPointer<UserClicks>(this), gesture](const QVariant& answer) {
                              if (!self || gesture != self->m_gesture) return;
                              self->m_answered = true;
                              self->m_link = QUrl(answer.toString());
                              // Navigations that came in time, before the answer, are
                              // decided now, however long the page took to answer.
                              const QList<QUrl> waiting = std::exchange(self->m_waiting, {});
                              for (const QUrl& url : waiting) {
                                  const bool clicked = self->m_done && self->Matches(url);
                                  if (clicked) self->m_done = false;  // one navigation per gesture
                                  emit self->decided(url, clicked);
                                  if (!self) return;
                              }
                          });
}

bool UserClicks::Fresh() const { return m_done && m_time.isValid() && m_time.elapsed() <= kClickMs; }

bool UserClicks::Same(const QUrl& a, const QUrl& b)
{
    return a.adjusted(QUrl::NormalizePathSegments) == b.adjusted(QUrl::NormalizePathSegments);
}

bool UserClicks::Matches(const QUrl& url) const
{
    if (!m_hoveredAtEnd.isEmpty() && Same(m_hoveredAtEnd, url)) return true;
    return m_answered && !m_link.isEmpty() && Same(m_link, url);
}

UserClicks::Verdict UserClicks::Take(const QUrl& url)
{
    if (!Fresh()) return Verdict::NotClicked;
    // A page can start navigations of its own as it takes the gesture (its
    // click handler setting location again and again); they reach the
    // program one by one ahead of the link's own, and on a loaded machine
    // their run alone outlasts kClickMs. While they keep coming the gesture
    // stays fresh: its window counts from the last of them.
    m_time.start();
    if (Matches(url)) {
        m_done = false;  // one navigation per gesture
        m_waiting.clear();
        return Verdict::Clicked;
    }
    if (m_answered) return Verdict::NotClicked;
    if (!m_waiting.contains(url)) {
        if (m_waiting.size() >= kWaitingMax) return Verdict::NotClicked;
        m_waiting << url;
    }
    return Verdict::Waiting;
}
