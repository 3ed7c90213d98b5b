#pragma once
// The program's own pages live under a private URL scheme, "quor-page". Each
// page window shows them under a base URL of its own, "quor-page://page-<token>/",
// and so in an origin of its own: what the pages of one connection's window
// keep (local storage, caches, broadcast channels) is not seen by another's.
// A page short enough for setHtml is shown with the window's base URL; a
// longer one is kept here and served under the scheme, in the same origin.
#include <QByteArray>
#include <QString>
#include <QUrl>

class QWebEngineProfile;

// Call once at start-up, before the QApplication is created: Qt WebEngine
// accepts schemes only then, and the way pages are drawn (in software here)
// is chosen before the application exists. It registers "quor-page" and
// "app", sends every connection of the engine through the pages' relay
// (PageRelay; without its port the pages get no network at all), switches
// WebRTC's UDP off and, run as root (where the engine's
// sandbox cannot start), turns the sandbox off and says so once on stderr.
void WebBridgeEarlyInit();

namespace PageScheme {
// "quor-page".
QByteArray Name();
// A fresh "quor-page://page-<32 hexadecimal digits>/": the base URL, and so
// the origin, for the pages of one page window. The letters before the token
// keep the host from ever reading as an IPv4 number.
QUrl NewBaseUrl();
// Scheme, host and port of url, the default port filled in; two URLs are of
// one origin when these are equal. Empty for a URL without scheme or host.
QUrl OriginOf(const QUrl& url);
bool SameOrigin(const QUrl& a, const QUrl& b);

// 128 random bits from the system's source, as 32 hexadecimal digits.
QString RandomToken();

// Whether html (UTF-8) fits the data URL that setHtml makes of it: the
// percent-encoded text plus its prefix, at most 2 MiB characters.
bool FitsDataUrl(const QByteArray& html);

// Keeps html under a fresh, unguessable path in base's origin and serves it
// through the profile's handler (installed on first use) as contentType.
// Only the browser itself (a load the program asked for) and the pages of
// that origin may fetch it; another window's pages may not.
QUrl Store(QWebEngineProfile* profile, const QUrl& base, const QByteArray& html,
           const QByteArray& contentType = "text/html;charset=UTF-8");
// Forgets a stored page; nothing for an address that is not stored.
void Release(const QUrl& url);

// "app": the scheme of the command links in the editor's pages ("app:Beep").
// It is registered so that following such a link is an ordinary navigation
// that the page's navigation filter sees and stops; a scheme the engine does
// not know would be handed on to the desktop instead.
QByteArray AppName();
// Installs on profile, once, the handler of "app": it serves nothing and
// refuses whatever reaches it.
void InstallAppHandler(QWebEngineProfile* profile);
}  // namespace PageScheme
