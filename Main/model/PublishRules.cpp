#include "Main/model/PublishRules.h"

QUrl Main::PublishedAddress(const QString& host, const QString& reply)
{
    if (!reply.startsWith(u'/') || reply.startsWith(QLatin1String("//"))) return QUrl();
    for (const QChar c : reply)
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u'\\' || c.unicode() == 0x7f) return QUrl();
    const QUrl base(host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host, QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return QUrl();
    // The reply is a path with an optional query; a fragment is the page's own business.
    const qsizetype query = reply.indexOf(u'?');
    QUrl address;
    address.setScheme(scheme);
    address.setHost(base.host());
    address.setPort(base.port());
    address.setPath(query < 0 ? reply : reply.left(query), QUrl::TolerantMode);
    if (query >= 0) address.setQuery(reply.mid(query + 1), QUrl::TolerantMode);
    return address.isValid() ? address : QUrl();
}
