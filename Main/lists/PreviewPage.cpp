#include "Main/lists/PreviewPage.h"
#include "xcontrols/web/PageScheme.h"
#include "xcontrols/web/UserClicks.h"
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QWebEngineProfile>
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

bool IsKeyItem(const QString& item)
{
    return Decoded(item).section(u'=', 0, 0).trimmed().compare(u"userkey", Qt::CaseInsensitive) == 0;
}

bool HasKeyItem(const QUrl& url)
{
    for (const QString& item : url.query(QUrl::FullyEncoded).split(u'&'))
        if (IsKeyItem(item)) return true;
    return false;
}
}  // namespace

PreviewPage::Opener PreviewPage::SetOpener(Opener opener) { return std::exchange(OpenerSlot(), std::move(opener)); }

PreviewPage::PreviewPage(QWebEngineView* view)
    : GuardedPage(view),
      m_clicks(new UserClicks(view, this)),
      m_network(new QNetworkAccessManager(this)),
      m_base(PageScheme::NewBaseUrl())
{
    connect(m_clicks, &UserClicks::decided, this, [this](const QUrl& url, bool clicked) {
        if (!clicked || !OpenOutside(url)) emit refused(url);
    });
}

PreviewPage::~PreviewPage()
{
    if (m_fetch) {
        m_fetch->disconnect(this);
        m_fetch->abort();
    }
    ReleaseStoredPage();
}

void PreviewPage::ReleaseStoredPage()
{
    if (m_stored.isEmpty()) return;
    PageScheme::Release(m_stored);
    m_stored.clear();
}

QUrl PreviewPage::WithoutKey(const QUrl& url)
{
    if (!url.hasQuery()) return url;
    QStringList kept;
    for (const QString& item : url.query(QUrl::FullyEncoded).split(u'&'))
        if (!item.isEmpty() && !IsKeyItem(item)) kept << item;
    QUrl out = url;
    out.setQuery(kept.isEmpty() ? QString() : kept.join(u'&'), QUrl::StrictMode);
    return out;
}

void PreviewPage::Load(const QUrl& url)
{
    // A fetch under way is dropped: its end shows nothing.
    if (QNetworkReply* old = std::exchange(m_fetch, nullptr)) old->abort();
    m_clicks->Clear();
    m_requested = url;
    m_secret = QUrlQuery(url).queryItemValue(QStringLiteral("userkey"), QUrl::FullyDecoded);
    m_address = WithoutKey(url);
    const QString scheme = url.scheme().toLower();
    if (!HasKeyItem(url) || (scheme != u"http" && scheme != u"https")) {
        ReleaseStoredPage();
        load(url);
        return;
    }
    // The address with the key goes to the window's server alone, and only
    // from here: the page never sees it.
    if (!PageScheme::SameOrigin(url, Server())) {
        emit refused(m_address);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(kStallMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, profile()->httpUserAgent());
    request.setRawHeader("Accept-Language", profile()->httpAcceptLanguage().toUtf8());
    QNetworkReply* reply = m_network->get(request);
    m_fetch = reply;
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl& to) {
        // The server may move the preview on itself, nowhere else.
        if (PageScheme::SameOrigin(to, Server()))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::sslErrors, reply, [this, reply](const QList<QSslError>&) {
        // As for the pages: the server's own certificate when its connection trusts it.
        const QSslCertificate leaf = reply->sslConfiguration().peerCertificate();
        if (!leaf.isNull() && PageGuard::TrustedCertificate(Server(), leaf.toDer())) reply->ignoreSslErrors();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxPageBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Fetched(reply); });
}

void PreviewPage::Fetched(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_fetch) return;  // a later load took over
    m_fetch.clear();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = reply->readAll();
    // A transfer that failed, was cut or went too far is no page; the server's
    // own answer (an error page too) is shown as it came.
    if (!status.isValid() || body.size() > kMaxPageBytes ||
        (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)) {
        ReleaseStoredPage();
        load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    m_address = WithoutKey(reply->url());
    QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    type.replace(' ', "");
    Show(body, type.isEmpty() ? QByteArrayLiteral("text/html") : type);
}

void PreviewPage::Show(const QByteArray& body, const QByteArray& contentType)
{
    ReleaseStoredPage();
    // Under the address without the key, in the server's origin, as a page
    // the engine had loaded itself.
    if (PageScheme::FitsDataUrl(body)) {
        setContent(body, QString::fromLatin1(contentType), m_address);
        return;
    }
    // Too long for that: kept for the page scheme, its relative addresses
    // still the server's.
    const bool html = contentType.toLower().startsWith("text/html");
    m_stored = PageScheme::Store(profile(), m_base, html ? WithBase(body, m_address) : body, contentType);
    load(m_stored);
}

QByteArray PreviewPage::WithBase(const QByteArray& html, const QUrl& base)
{
    const QByteArray element = "<base href=\"" + base.toEncoded().replace('"', "%22") + "\">";
    qsizetype at = html.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < html.size() && QChar::isSpace(uchar(html[at]))) ++at;
    if (html.mid(at, 9).toLower() == "<!doctype") {
        const qsizetype end = html.indexOf('>', at);
        if (end >= 0) at = end + 1;
    }
    return html.left(at) + element + html.mid(at);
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
            if (IsKeyItem(item)) continue;
            if (!secret.isEmpty() && Decoded(item).contains(secret)) continue;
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
    // what the user followed, without the key.
    const bool web = url.scheme() == u"http" || url.scheme() == u"https";
    if (web && type == NavigationTypeLinkClicked) {
        switch (m_clicks->Take(url)) {
        case UserClicks::Verdict::Clicked:
            if (OpenOutside(url)) return false;
            break;
        case UserClicks::Verdict::Waiting:
            return false;  // decided when the page has said which link the gesture was on
        case UserClicks::Verdict::NotClicked: break;
        }
    }
    emit refused(url);
    return false;
}
