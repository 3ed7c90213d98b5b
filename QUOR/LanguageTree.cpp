/*
 * Turns language files into one in-memory tree and answers translation requests from it. A file is
 * checked, read whole into a bounded buffer, decoded to text, parsed, and only then merged under
 * the exclusive lock, so readers are held up just for the merge. Lookups share the lock and walk
 * language, context and key, falling back to the text asked for. The active language is guarded by
 * the same lock as the tree.
 */
#include "QUOR/LanguageTree.h"
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Numbers are shown as they are, never looked up.
bool IsNumber(const QString& text)
{
    // Judges characters only, not the form: "-12,5" and a lone "-" pass, "+3" and "1e5" do not.
    // Empty text would pass too, but the callers deal with it first.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'-' || u == u'.' || u == u',')) return false;
    }
    return true;
}
}  // namespace

CLanguageTree::LoadResult CLanguageTree::LoadFile(const QString& path, QString* why)
{
    auto refuse = [why](LoadResult result, const QString& reason) {
        if (why) *why = reason;
        return result;
    };
    const QByteArray name = QFile::encodeName(path);
    // Decided before opening: opening a FIFO waits for a writer, and opening a
    // device may do something of its own.
    struct stat before {};
    if (::stat(name.constData(), &before) != 0) {
        // ENOTDIR means that a part of the path is no folder, so the file cannot exist either. A
        // missing file leaves *why untouched.
        if (errno == ENOENT || errno == ENOTDIR) return LoadResult::Missing;
        return refuse(LoadResult::Refused, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!S_ISREG(before.st_mode)) return refuse(LoadResult::Refused, QStringLiteral("not a regular file"));
    if (before.st_size > MaxFileBytes)
        return refuse(LoadResult::Refused, QStringLiteral("larger than %1 bytes").arg(MaxFileBytes));

    // Non-blocking in case the name was pointed elsewhere in between; then the
    // open file itself must still be that regular file.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return LoadResult::Missing;
        return refuse(LoadResult::Refused, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat opened {};
    // Device and inode together identify a file, so a match proves that the descriptor refers to
    // the file checked by name above.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino) {
        ::close(fd);
        return refuse(LoadResult::Refused, QStringLiteral("not a regular file"));
    }

    // One byte past the cap tells a file that grew since.
    QByteArray bytes(qsizetype(std::min<qint64>(opened.st_size, MaxFileBytes) + 1), Qt::Uninitialized);
    qsizetype got = 0;
    bool failed = false;
    while (true) {
        // An unchanged file of 100 bytes gets a buffer of 101: one read fills 100, the next
        // returns 0 and the loop ends without growing. If the file grew and filled the 101, the
        // buffer doubles to 202, and so on up to one byte past the cap, where a full buffer proves
        // the file too large.
        if (got == bytes.size()) {
            if (bytes.size() > MaxFileBytes) break;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, MaxFileBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        // A signal interrupted the read before any data came; nothing is lost by asking again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    // Bytes read before an error are thrown away, so a partly read file never reaches the tree.
    if (failed) return refuse(LoadResult::Unreadable, QStringLiteral("read error"));
    if (got > MaxFileBytes)
        return refuse(LoadResult::Refused, QStringLiteral("larger than %1 bytes").arg(MaxFileBytes));
    bytes.truncate(got);
    MergeBytes(bytes);
    return LoadResult::Loaded;
}

void CLanguageTree::MergeBytes(const QByteArray& bytes)
{
    // 16-bit little-endian units as they are; a trailing odd byte is dropped.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    const auto* src = reinterpret_cast<const uchar*>(bytes.constData());
    // Reads byte by byte order, not host order: 41 00 becomes U+0041 on any machine. Five bytes
    // give two units.
    for (qsizetype i = 0; i < text.size(); ++i) text[i] = QChar(qFromLittleEndian<quint16>(src + 2 * i));
    // A zero unit ends the text, as it would end a zero-terminated buffer.
    if (const qsizetype z = text.indexOf(QChar(0)); z >= 0) text.truncate(z);

    const XmlElement file(text);  // parsed outside the lock
    std::unique_lock lock(m_lock);
    m_tree.Merge(file);
}

// The caller must hold m_lock, shared or exclusive; taking it again here would lock a
// non-recursive mutex twice on one thread.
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

// m_active is read under the same lock as the lookup, so a language change cannot fall between the
// two. Calling Active() and then TranslateIn() would not give that.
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
    // A language without contexts counts as absent here, though Languages() still lists it. The
    // fallback to the first language makes no such check.
    if (!code.isEmpty())
        if (const XmlElement* l = m_tree.Find(code); l && l->ChildCount() > 0) return code;
    return m_tree.children.empty() ? QString() : m_tree.children[0].name;
}

QString CLanguageTree::Active() const
{
    std::shared_lock lock(m_lock);
    return m_active;
}

// The code is stored unchecked; with one the tree does not have, Translate returns each text as it
// came. Resolve gives a code that is loaded, if there is one.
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
