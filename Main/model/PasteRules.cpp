#include "Main/model/PasteRules.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/ScriptReplies.h"

namespace {
// Far more than any copy of documents needs; a larger text is not ours.
constexpr qsizetype kMaxCopiedBytes = 4 * 1024 * 1024;

const QString kRoot = QStringLiteral("root");
const QString kIsFolder = QStringLiteral("__is_folder");

void RemoveAll(XmlElement& record, std::initializer_list<const char*> names)
{
    for (const char* name : names) record.RemoveChildren(QString::fromLatin1(name));
}
}  // namespace

XmlElement Main::CopiedDocumentsElement(const QString& connectionId, const std::vector<DocumentKey>& keys,
                                        const std::function<bool(int id)>& isTreeFolder)
{
    XmlElement root;
    root.SetName(kRoot);
    root.Add(QStringLiteral("server"), connectionId);
    XmlElement data;
    data.SetName(QStringLiteral("data"));
    for (const DocumentKey& k : keys) {
        if (k.source != -1) continue;
        XmlElement row;
        row.SetName(QStringLiteral("row"));
        row.AddInt(QStringLiteral("id"), k.id);
        row.AddInt(QStringLiteral("folder"), isTreeFolder && isTreeFolder(k.id) ? 1 : 0);
        data.AddChild(row);
    }
    if (data.ChildCount() > 0) root.AddChild(data);
    return root;
}

XmlElement Main::ReadCopiedDocuments(const QByteArray& bytes)
{
    XmlElement none;
    none.SetName(QString());
    if (bytes.isEmpty() || bytes.size() > kMaxCopiedBytes) return none;
    // Another program may have put a copy there that ends early: pasting
    // the rows before its end would pass for the whole copy.
    const QString text = QString::fromUtf8(bytes);
    if (!Main::IsWholeReply(text)) return none;
    XmlElement copied(text);
    if (copied.name != kRoot) return none;
    return copied;
}

bool Main::KeepsPastedCode(const QString& code)
{
    if (code.isEmpty()) return false;
    for (const QChar c : code)
        if (c < u'0' || c > u'9') return true;
    return false;
}

QString Main::CopyConflictScript(int targetId, const QStringList& codes)
{
    QStringList conditions;
    for (const QString& code : codes) {
        if (!KeepsPastedCode(code)) continue;
        // Inside '…' inside the where attribute's "…": once per level.
        conditions << QStringLiteral("(_code == '%1')").arg(EscapeScriptString(EscapeScriptString(code)));
    }
    if (conditions.isEmpty()) return QString();
    return QStringLiteral("<root><foreach name=x path=\"%1.$\" where=\"(").arg(targetId) +
           conditions.join(QStringLiteral("||")) +
           QStringLiteral(
               ")\"><row><id><foreach[x]._id></id><code><foreach[x]._code.xmlescape></code>"
               "<name><foreach[x]._name.xmlescape></name></row></foreach></root>");
}

void Main::PrepareForeignRecord(XmlElement& record, bool isFolder, int serverVersion)
{
    // Template ids name the other server's templates; 0 (the type's) means
    // the same on both.
    for (const QString& templ : {QStringLiteral("_ctpl_id"), QStringLiteral("_dtpl_id")})
        if (const XmlElement* t = record.Find(templ); t && Main::StoredInt(t->text) != 0) record.RemoveChildren(templ);
    RemoveAll(record, {"_id", "_path", "_deleted", "_parent_id"});
    record.Set(kIsFolder, isFolder ? QStringLiteral("1") : QStringLiteral("0"));
    if (serverVersion < 105)
        if (const XmlElement* type = record.Find(QStringLiteral("_type")); type && Main::StoredInt(type->text) != 0)
            record.Set(QStringLiteral("_type"), QStringLiteral("1"));
}

QString Main::PastedName(const QString& name, int id)
{
    return name.isEmpty() ? QStringLiteral("#%1").arg(id) : QStringLiteral("%1 (#%2)").arg(name).arg(id);
}
