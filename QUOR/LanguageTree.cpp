#include "LanguageTree.h"
#include <QFile>
#include <QtEndian>
#include <mutex>

namespace {
// Numbers are shown as they are, never looked up.
bool IsNumber(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'-' || u == u'.' || u == u',')) return false;
    }
    return true;
}
}  // namespace

CLanguageTree::LoadResult CLanguageTree::LoadFile(const QString& path)
{
    QFile f(path);
    if (!f.exists()) return LoadResult::Missing;
    if (!f.open(QIODevice::ReadOnly)) return LoadResult::Missing;
    const qint64 size = f.size();
    if (size < 0) return LoadResult::Unreadable;
    QByteArray bytes;
    try {
        bytes = f.read(size);
    } catch (const std::bad_alloc&) {
        return LoadResult::Unreadable;
    }
    if (bytes.size() != size) return LoadResult::Unreadable;
    MergeBytes(bytes);
    return LoadResult::Loaded;
}

void CLanguageTree::MergeBytes(const QByteArray& bytes)
{
    // 16-bit little-endian units as they are; a trailing odd byte is dropped.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    const auto* src = reinterpret_cast<const uchar*>(bytes.constData());
    for (qsizetype i = 0; i < text.size(); ++i) text[i] = QChar(qFromLittleEndian<quint16>(src + 2 * i));
    // A zero unit ends the text, as it would end a zero-terminated buffer.
    if (const qsizetype z = text.indexOf(QChar(0)); z >= 0) text.truncate(z);

    const XmlElement file(text);  // parsed outside the lock
    std::unique_lock lock(m_lock);
    m_tree.Merge(file);
}

QString CLanguageTree::LookupLocked(const QString& language, const QString& context, const QString& text) const
{
    const XmlElement* lang = m_tree.Find(language);
    const XmlElement* ctx = lang ? lang->Find(context) : nullptr;
    const XmlElement* entry = ctx ? ctx->Find(text) : nullptr;
    if (entry && !entry->text.isEmpty()) return entry->text;
    return text;
}

QString CLanguageTree::TranslateIn(const QString& language, const QString& context, const QString& text) const
{
    if (text.isEmpty()) return QString();
    if (IsNumber(text)) return text;
    std::shared_lock lock(m_lock);
    return LookupLocked(language, context, text);
}

QString CLanguageTree::Translate(const QString& context, const QString& text) const
{
    if (text.isEmpty()) return QString();
    if (IsNumber(text)) return text;
    std::shared_lock lock(m_lock);
    return LookupLocked(m_active, context, text);
}

QStringList CLanguageTree::Languages() const
{
    std::shared_lock lock(m_lock);
    QStringList codes;
    for (const XmlElement& l : m_tree.children) codes << l.name;
    return codes;
}

QString CLanguageTree::Resolve(const QString& code) const
{
    std::shared_lock lock(m_lock);
    if (!code.isEmpty())
        if (const XmlElement* l = m_tree.Find(code); l && l->ChildCount() > 0) return code;
    return m_tree.children.empty() ? QString() : m_tree.children[0].name;
}

QString CLanguageTree::Active() const
{
    std::shared_lock lock(m_lock);
    return m_active;
}

void CLanguageTree::SetActive(const QString& code)
{
    std::unique_lock lock(m_lock);
    m_active = code;
}

XmlElement CLanguageTree::Snapshot() const
{
    std::shared_lock lock(m_lock);
    return m_tree;
}
