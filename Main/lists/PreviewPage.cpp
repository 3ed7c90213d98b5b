#include "Main/lists/PreviewPage.h"
#include <QChildEvent>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrlQuery>
#include <QWebEngineView>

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
    if (watched == m_view && event->type() == QEvent::ChildAdded) {
        Watch(static_cast<QChildEvent*>(event)->child());
    } else if (watched != m_view && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Only the link the view shows under the mouse counts, not whatever the page does with the click.
        m_clicked = m_hovered;
        m_clickTime.start();
    }
    return GuardedPage::eventFilter(watched, event);
}

bool PreviewPage::TakeClick(const QUrl& url)
{
    if (m_clicked.isEmpty() || !m_clickTime.isValid() || m_clickTime.elapsed() > kClickMs) return false;
    if (m_clicked.adjusted(QUrl::NormalizePathSegments) != url.adjusted(QUrl::NormalizePathSegments)) return false;
    m_clicked.clear();  // one opening per click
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
    if (web && type == NavigationTypeLinkClicked && TakeClick(url)) {
        const QUrl outside = WithoutSecret(url, m_secret);
        if (!outside.isEmpty() && OpenerSlot()) {
            OpenerSlot()(outside);
            return false;
        }
    }
    emit refused(url);
    return false;
}
