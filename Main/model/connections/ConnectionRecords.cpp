#include "Main/model/connections/ConnectionRecords.h"
#include <QUuid>
#include <vector>

using namespace ConnectionKeys;

ConnectionRecord ConnectionRecord::FromElement(const XmlElement& session)
{
    ConnectionRecord r;
    r.host = session.ChildText(kHost);
    r.path = session.ChildText(kPath);
    r.login = session.ChildText(kLogin);
    r.password = session.ChildText(kPassword);
    r.rememberpass = session.ChildText(kRememberPass);
    r.id = session.ChildText(kId);
    r.certfile = session.ChildText(kCertFile);
    return r;
}

XmlElement ConnectionRecord::ToElement() const
{
    XmlElement e;
    e.SetName(kSession);
    e.Add(kHost, host);
    e.Add(kPath, path);
    e.Add(kLogin, login);
    e.Add(kPassword, password);
    e.Add(kRememberPass, rememberpass);
    e.Add(kId, id);
    if (!certfile.isEmpty()) e.Add(kCertFile, certfile);
    return e;
}

ProxyRecord ProxyRecord::FromElement(const XmlElement& settings)
{
    ProxyRecord r;
    r.url = settings.ChildText(kUrl);
    r.username = settings.ChildText(kUserName);
    r.password = settings.ChildText(kPassword);
    r.socksProxy = Main::StoredInt(settings.ChildText(kSocksProxy)) != 0;
    r.useProxy = Main::StoredInt(settings.ChildText(kUseProxy)) != 0;
    return r;
}

XmlElement ProxyRecord::ToElement() const
{
    XmlElement e;
    e.SetName(kSettings);
    e.Add(kUseProxy, useProxy ? QStringLiteral("1") : QStringLiteral("0"));
    e.Add(kSocksProxy, socksProxy ? QStringLiteral("1") : QStringLiteral("0"));
    e.Add(kUrl, url);
    e.Add(kUserName, username);
    e.Add(kPassword, password);
    return e;
}

bool Main::IsWellFormedElement(QStringView text)
{
    std::vector<QStringView> open;
    bool rootClosed = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (text[i] != u'<') {
            if (open.empty() && !text[i].isSpace()) return false;  // text outside the element
            ++i;
            continue;
        }
        if (rootClosed) return false;  // a second element
        const qsizetype gt = text.indexOf(u'>', i + 1);
        if (gt < 0) return false;
        QStringView tag = text.sliced(i + 1, gt - i - 1);
        if (tag.contains(u'<')) return false;
        i = gt + 1;
        if (tag.startsWith(u'/')) {
            if (open.empty() || open.back() != tag.sliced(1).trimmed()) return false;
            open.pop_back();
            rootClosed = open.empty();
            continue;
        }
        const bool empty = tag.endsWith(u'/');
        if (empty) tag.chop(1);
        qsizetype end = 0;
        while (end < tag.size() && !tag[end].isSpace()) ++end;
        const QStringView name = tag.first(end);
        if (name.isEmpty() || name.front() == u'!' || name.front() == u'?') return false;
        if (empty)
            rootClosed = open.empty();
        else
            open.push_back(name);
    }
    return rootClosed;
}

ConnectionListReading Main::ReadConnectionList(const QString& plainText)
{
    ConnectionListReading reading;
    reading.list.SetName(kSessions);
    if (plainText.trimmed().isEmpty()) return reading;
    if (Main::IsWellFormedElement(plainText)) {
        XmlElement list(plainText);
        if (list.name == kSessions) {
            reading.list = std::move(list);
            return reading;
        }
    }
    reading.damaged = true;

    // The records as they are written: "<session>…</session>" and
    // "<passcheck>…</passcheck>" one after the other inside "<sessions>".
    const QStringView all(plainText);
    const QString starts[] = {QStringLiteral("<") + kSession + u'>', QStringLiteral("<passcheck>")};
    const auto nextStart = [&](qsizetype from, int* which) {
        qsizetype best = -1;
        for (int k = 0; k < 2; ++k) {
            const qsizetype at = all.indexOf(starts[k], from);
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                if (which) *which = k;
            }
        }
        return best;
    };
    // What lies between records is only the list's own tags and white space.
    const auto checkGap = [&](qsizetype from, qsizetype to) {
        QString gap = all.sliced(from, to - from).toString();
        gap.remove(QStringLiteral("<") + kSessions + u'>');
        gap.remove(QStringLiteral("</") + kSessions + u'>');
        if (!gap.trimmed().isEmpty()) ++reading.unreadable;
    };

    qsizetype pos = 0;
    for (;;) {
        int which = 0;
        const qsizetype start = nextStart(pos, &which);
        checkGap(pos, start < 0 ? all.size() : start);
        if (start < 0) break;
        const QString close = QStringLiteral("</") + starts[which].mid(1);
        const qsizetype closeAt = all.indexOf(close, start + starts[which].size());
        const qsizetype following = nextStart(start + 1, nullptr);
        if (closeAt < 0 || (following >= 0 && following < closeAt)) {
            ++reading.unreadable;  // never closes before the next record
            pos = following < 0 ? all.size() : following;
            continue;
        }
        const qsizetype end = closeAt + close.size();
        const QStringView piece = all.sliced(start, end - start);
        if (Main::IsWellFormedElement(piece))
            reading.list.AddChild(XmlElement(piece.toString()));
        else
            ++reading.unreadable;
        pos = end;
    }
    return reading;
}

QString Main::LoginHost(const QString& host)
{
    QString h = host.trimmed();
    h.remove(QStringLiteral("http://"), Qt::CaseSensitive);
    return h;
}

int Main::StoredInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > 2147483648LL) value = 2147483648LL;  // saturates instead of overflowing
    }
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    return int(value);
}

QString Main::NewConnectionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::vector<char> Main::WideToNarrow(const QString& text)
{
    std::vector<char> out;
    out.reserve(size_t(text.size()));
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            put(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            put(0xFFFD);
        } else {
            put(u);
        }
    }
    return out;
}

QString Main::NarrowToWide(const char* bytes, long long count)
{
    if (!bytes || count <= 0) return QString();
    return QString::fromUtf8(bytes, qsizetype(count));
}
