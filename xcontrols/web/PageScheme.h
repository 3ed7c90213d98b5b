#pragma once
// The program's own pages live under one origin of a private URL scheme,
// "quor-page://local/". A page short enough for setHtml is shown with that
// base URL; a longer one is kept here and served under the scheme.
#include <QByteArray>
#include <QString>
#include <QUrl>

class QWebEngineProfile;

// Call once at start-up, before the QApplication is created: Qt WebEngine
// accepts schemes only then, and needs shared OpenGL contexts set before the
// application exists.
void WebBridgeEarlyInit();

namespace PageScheme {
// "quor-page".
QByteArray Name();
// "quor-page://local/": the base URL, and so the origin, of the program's pages.
QUrl BaseUrl();
// Scheme, host and port of url, the default port filled in; two URLs are of
// one origin when these are equal. Empty for a URL without scheme or host.
QUrl OriginOf(const QUrl& url);
bool SameOrigin(const QUrl& a, const QUrl& b);

// 128 random bits from the system's source, as 32 hexadecimal digits.
QString RandomToken();

// Whether html (UTF-8) fits the data URL that setHtml makes of it: the
// percent-encoded text plus its prefix, at most 2 MiB characters.
bool FitsDataUrl(const QByteArray& html);

// Keeps html under a fresh, unguessable address and serves it through the
// profile's handler (installed on first use). Only the browser itself (a
// load the program asked for) and the program's own pages may fetch it.
QUrl Store(QWebEngineProfile* profile, const QByteArray& html);
// Forgets a stored page; nothing for an address that is not stored.
void Release(const QUrl& url);
}  // namespace PageScheme
