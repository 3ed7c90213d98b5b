#include "Main/model/NavigationRules.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/ScriptReplies.h"
#include "xml/XmlElement.h"

namespace {
// A positive decimal number and nothing else; 0 otherwise.
int PositiveId(const QString& text)
{
    if (text.isEmpty() || text.size() > 10) return 0;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return 0;
    bool ok = false;
    const int id = text.toInt(&ok);
    return ok && id > 0 ? id : 0;
}
}  // namespace

int Main::TrayActionDocument(const QString& action)
{
    static const QString kCall = QStringLiteral("OpenDocument(");
    const qsizetype call = action.indexOf(kCall);
    if (call < 0) return 0;
    const qsizetype from = call + kCall.size();
    const qsizetype close = action.indexOf(u')', from);
    if (close < 0) return 0;
    const QString inside = action.mid(from, close - from).trimmed();
    return PositiveId(inside.section(u',', 0, 0).trimmed());
}

int Main::LinkDocumentFor(const QString& linkText, const QString& host, const QString& login)
{
    // A link cut short may have lost the login it is for.
    if (!Main::IsWholeReply(linkText)) return 0;
    const XmlElement tree(linkText);
    const XmlElement* link = tree.Find(QStringLiteral("quor"));
    if (!link) return 0;
    const int id = PositiveId(link->ChildText(QStringLiteral("id")).trimmed());
    if (id < 1) return 0;
    // Exact and case-sensitive: "Host" is another server than "host". A
    // window that has no host yet is connected nowhere.
    if (host.isEmpty() || link->ChildText(QStringLiteral("host")) != host) return 0;
    const QString linkLogin = link->ChildText(QStringLiteral("login"));
    if (!linkLogin.isEmpty() && linkLogin != login) return 0;
    return id;
}

// ---------------------------------------------------------------- history

void NavigationHistory::Push(const DocumentKey& key)
{
    if (key.IsEmpty()) return;
    m_newest = (m_newest + 1) % kSize;
    m_entries[m_newest] = key;
    if (m_newest == m_oldest) m_oldest = (m_oldest + 1) % kSize;
}

std::optional<DocumentKey> NavigationHistory::Back()
{
    if (Empty()) return std::nullopt;
    const DocumentKey key = m_entries[m_newest];
    m_newest = (m_newest + kSize - 1) % kSize;
    return key;
}
