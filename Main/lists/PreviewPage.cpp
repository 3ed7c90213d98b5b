#include "Main/lists/PreviewPage.h"
#include <QChildEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrlQuery>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <utility>

namespace {
PreviewPage::Opener& OpenerSlot()
{
    static PreviewPage::Opener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// Text of a URL piece with its percent escapes (and "+" of forms) undone.
QString Decoded(QString text) { return QUrl::fromPercentEncoding(text.replace(u'+', u' ').toUtf8()); }
}  // namespace

PreviewPage::Opener PreviewPage::SetOpener(Opener opener)
{
    Opener before = std::move(OpenerSlot());
    OpenerSlot() = std::move(opener);
    return before;
}

PreviewPage::PreviewPage(QWebEngineView* view) : GuardedPage(view), m_view(view)
{
    connect(this, &QWebEnginePage::linkHovered, this, [this](const QString& url) { m_hovered = QUrl(url); });
    // The view's input reaches the widget the engine puts into it; it may come later.
    view->installEventFilter(this);
    for (QObject* child : view->children()) Watch(child);
}

PreviewPage::~PreviewPage() { *m_alive = false; }

void PreviewPage::Watch(QObject* child)
{
    if (child && child->isWidgetType()) child->installEventFilter(this);
}

void PreviewPage::Load(const QUrl& url)
{
    m_secret = QUrlQuery(url).queryItemValue(QStringLiteral("userkey"), QUrl::FullyDecoded);
    m_clicked.clear();
    load(url);
}

bool PreviewPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::ChildAdded) Watch(static_cast<QChildEvent*>(event)->child());
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Only the link the view shows under the mouse counts, not whatever the page does with the click.
        m_clicked = m_hovered;
        m_clickTime.start();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) AskFocusedLink();
    }
    return GuardedPage::eventFilter(watched, event);
}

void PreviewPage::AskFocusedLink()
{
    // Which link has the focus, asked in the program's own script world,
    // where the page's scripts cannot change what the document answers.
    static const QString code = QStringLiteral(
        "(function () { var e = document.activeElement;"
        " while (e && e.tagName !== 'A' && e.tagName !== 'AREA') e = e.parentElement;"
        " return e && typeof e.href === 'string' ? e.href : ''; })()");
    const quint64 gesture = ++m_keyGesture;
    m_keyLink.clear();
    m_keyAnswered = false;
    m_keyWaiting.clear();
    m_keyTime.start();
    // A page going away answers what is pending empty while it is taken down.
    runJavaScript(code, QWebEngineScript::ApplicationWorld, [this, alive = m_alive, gesture](const QVariant& answer) {
        if (!*alive || gesture != m_keyGesture) return;
        m_keyAnswered = true;
        m_keyLink = QUrl(answer.toString());
        // Navigations that came before the answer are decided now.
        const QList<QUrl> waiting = std::exchange(m_keyWaiting, {});
        for (const QUrl& url : waiting)
            if (TakeKey(url)) OpenOutside(url);
    });
}

bool PreviewPage::Same(const QUrl& a, const QUrl& b)
{
    return a.adjusted(QUrl::NormalizePathSegments) == b.adjusted(QUrl::NormalizePathSegments);
}

bool PreviewPage::TakeClick(const QUrl& url)
{
    if (m_clicked.isEmpty() || !m_clickTime.isValid() || m_clickTime.elapsed() > kClickMs) return false;
    if (!Same(m_clicked, url)) return false;
    m_clicked.clear();  // one opening per click
    return true;
}

bool PreviewPage::TakeKey(const QUrl& url)
{
    if (m_keyLink.isEmpty() || !m_keyTime.isValid() || m_keyTime.elapsed() > kClickMs) return false;
    if (!Same(m_keyLink, url)) return false;
    m_keyLink.clear();  // one opening per key press
    return true;
}

bool PreviewPage::OpenOutside(const QUrl& url)
{
    const QUrl outside = WithoutSecret(url, m_secret);
    if (outside.isEmpty() || !OpenerSlot()) return false;
    OpenerSlot()(outside);
    return true;
}

QUrl PreviewPage::WithoutSecret(const QUrl& url, const QString& secret)
{
    QUrl out = url;
    if (url.hasQuery()) {
        QStringList kept;
        for (const QString& item : url.query(QUrl::FullyEncoded).split(u'&')) {
            const QString decoded = Decoded(item);
            if (decoded.section(u'=', 0, 0).trimmed().compare(u"userkey", Qt::CaseInsensitive) == 0) continue;
            if (!secret.isEmpty() && decoded.contains(secret)) continue;
            kept << item;
        }
        kept.removeAll(QString());
        out.setQuery(kept.isEmpty() ? QString() : kept.join(u'&'), QUrl::StrictMode);
    }
    if (!secret.isEmpty() && (out.toString(QUrl::FullyEncoded).contains(secret) ||
                              Decoded(out.toString(QUrl::FullyEncoded)).contains(secret)))
        return QUrl();
    return out;
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame || PageGuard::AllowsNavigation(url, Server()))
        return GuardedPage::acceptNavigationRequest(url, type, isMainFrame);
    // Another host never opens in the pane; in the desktop's browser only
    // what the user clicked, without the key.
    const bool web = url.scheme() == u"http" || url.scheme() == u"https";
    if (web && type == NavigationTypeLinkClicked) {
        if (TakeClick(url) && OpenOutside(url)) return false;
        // A key press on a link whose answer is still to come: decided when it comes.
        const bool keyFresh = m_keyTime.isValid() && m_keyTime.elapsed() <= kClickMs;
        if (keyFresh && !m_keyAnswered) {
            if (!m_keyWaiting.contains(url) && m_keyWaiting.size() < kKeyWaitingMax) m_keyWaiting << url;
            return false;
        }
        if (keyFresh && TakeKey(url) && OpenOutside(url)) return false;
    }
    emit refused(url);
    return false;
}
