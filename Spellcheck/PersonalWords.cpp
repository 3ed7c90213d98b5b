#include "Spellcheck/PersonalWords.h"
#include "Spellcheck/SpellWords.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool IsCapitalised(const QString& w) { return w.size() > 1 && w[0].isUpper() && w.mid(1) == w.mid(1).toLower(); }
bool IsAllUpper(const QString& w) { return w == w.toUpper() && w != w.toLower(); }

// Opens the list for reading as what it must be: a regular file of this user,
// reached without following a link (a link would have the words read from, and
// written into, whatever it names; another user's file could be swapped under
// the program). Answers the descriptor, -1 with *absent when there is no list
// yet, or -1 with *why.
int OpenOwnList(const QString& path, bool* absent, QString* why)
{
    *absent = false;
    // Not blocking: a FIFO put where the list belongs must not hold the program.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            *absent = true;
        } else if (error == ELOOP) {
            *why = QStringLiteral("%1 is a symbolic link, not a regular file").arg(path);
        } else {
            *why = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = QStringLiteral("%1 is not a regular file").arg(path);
    } else if (st.st_uid != ::getuid()) {
        *why = QStringLiteral("%1 belongs to another user").arg(path);
    } else {
        // Reads block again: a regular file never waits.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    return -1;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Writes text as the list at path: into a new file of this user beside it,
// renamed over the list, so a link or any other file put there meanwhile is
// replaced, never written through, and a failure leaves the old list whole.
bool ReplaceList(const QString& path, const QByteArray& text, QString* error)
{
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created anew, 0600
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int saved = errno;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int failure = written ? errno : saved;
        ::unlink(temp.constData());
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(failure)));
        return false;
    }
    return true;
}

void SayBlocked(const QString& why)
{
    qWarning("Spellcheck: %s; own words are not read and none are kept", qUtf8Printable(why));
}
}  // namespace

void PersonalWords::Load()
{
    m_order.clear();
    m_words.clear();
    m_blocked.clear();
    if (m_path.isEmpty()) {
        m_blocked = QStringLiteral("there is no configuration folder for the list of own words");
        return;
    }
    bool absent = false;
    const int fd = OpenOwnList(m_path, &absent, &m_blocked);
    if (absent) return;  // nothing added yet
    if (fd < 0) return SayBlocked(m_blocked);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_blocked = QStringLiteral("%1: %2").arg(m_path, file.errorString());
        return SayBlocked(m_blocked);
    }
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    file.close();
    if (bytes.size() > kMaxFileSize) return PutAside(QStringLiteral("larger than %1 bytes").arg(kMaxFileSize));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return PutAside(QStringLiteral("not UTF-8 text"));
    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNumber;
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty()) continue;
        const QString word = line.toString();
        if (!SpellWords::IsKeepable(word)) return PutAside(QStringLiteral("line %1 is not one word").arg(lineNumber));
        if (!m_words.contains(word)) {
            m_words.insert(word);
            m_order << word;
        }
    }
}

void PersonalWords::PutAside(const QString& why)
{
    m_order.clear();
    m_words.clear();
    QString aside = m_path + QStringLiteral(".damaged");
    for (int n = 1; QFileInfo::exists(aside) && n < 100; ++n) aside = m_path + QStringLiteral(".damaged.%1").arg(n);
    if (QFileInfo::exists(aside) || !QFile::rename(m_path, aside)) {
        m_blocked = QStringLiteral("%1 is damaged (%2) and could not be put aside").arg(m_path, why);
        return SayBlocked(m_blocked);
    }
    qWarning("Spellcheck: the list of own words %s is damaged (%s); it is kept as %s and a new list begins",
             qUtf8Printable(m_path), qUtf8Printable(why), qUtf8Printable(aside));
}

bool PersonalWords::Knows(const QString& word) const
{
    if (m_words.isEmpty()) return false;
    if (m_words.contains(word)) return true;
    const bool capitalised = IsCapitalised(word);
    const bool allUpper = !capitalised && IsAllUpper(word);
    if (!capitalised && !allUpper) return false;
    if (m_words.contains(word.toLower())) return true;
    // "WORD" for a kept "Word".
    return allUpper && m_words.contains(word.left(1) + word.mid(1).toLower());
}

bool PersonalWords::Add(const QString& word, QString* error)
{
    if (!m_blocked.isEmpty()) {
        *error = m_blocked;
        return false;
    }
    if (m_words.contains(word)) return true;
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("the folder %1 cannot be made").arg(info.absolutePath());
        return false;
    }
    // What is there now must still be the user's own list: it may have been
    // replaced since it was read.
    bool absent = false;
    const int fd = OpenOwnList(m_path, &absent, error);
    if (fd >= 0) ::close(fd);
    if (fd < 0 && !absent) return false;
    QByteArray text;
    for (const QString& w : m_order) text += w.toUtf8() + '\n';
    text += word.toUtf8() + '\n';
    if (!ReplaceList(m_path, text, error)) return false;
    m_words.insert(word);
    m_order << word;
    return true;
}
