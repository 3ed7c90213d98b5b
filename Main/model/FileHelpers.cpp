#include "Main/model/FileHelpers.h"
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Read only; O_NONBLOCK so that opening a FIFO does not wait for a writer;
// anything but a regular file is refused, as the system's open of a file is.
FileHandle OpenForReading(const QByteArray& name)
{
    if (name.isEmpty()) return kInvalidFile;
    // Only regular files are opened at all: opening a device can act on it.
    struct stat before {};
    if (::stat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode)) return kInvalidFile;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return kInvalidFile;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kInvalidFile;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

QByteArray Main::DecodeEscapedPath(const QString& path)
{
    const QByteArray in = QFile::encodeName(path);
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size()) {
            int value = 0;
            const int first = HexDigit(in[i + 1]);
            if (first >= 0) {
                value = first;
                const int second = HexDigit(in[i + 2]);
                if (second >= 0) value = value * 16 + second;
            }
            if (value == 0) break;  // a zero character ends the name
            out.append(char(value));
            i += 2;
            continue;
        }
        out.append(in[i]);
    }
    return out;
}

FileHandle Main::OpenExistingFile(const QString& path)
{
    const FileHandle direct = OpenForReading(QFile::encodeName(path));
    if (direct != kInvalidFile) return direct;
    return OpenForReading(Main::DecodeEscapedPath(path));
}

void Main::CloseFile(FileHandle file)
{
    if (file != kInvalidFile) ::close(file);
}

bool Main::FileExists(const QString& path)
{
    const FileHandle f = Main::OpenExistingFile(path);
    if (f == kInvalidFile) return false;
    Main::CloseFile(f);
    return true;
}

namespace {
FileReadResult Refused(FileReadError error) { return FileReadResult{std::nullopt, error}; }

FileReadResult ReadNamed(const QByteArray& name, qint64 maxBytes)
{
    if (name.isEmpty()) return Refused(FileReadError::Missing);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return Refused(errno == ENOENT || errno == ENOTDIR ? FileReadError::Missing : FileReadError::Unreadable);
    if (!S_ISREG(st.st_mode)) return Refused(FileReadError::NotRegular);
    if (st.st_size > maxBytes) return Refused(FileReadError::TooLarge);
    // The name may lead elsewhere by now: opened without waiting and checked again.
    const FileHandle f = OpenForReading(name);
    if (f == kInvalidFile) return Refused(FileReadError::Unreadable);
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        const bool regular = S_ISREG(st.st_mode);
        Main::CloseFile(f);
        return Refused(regular ? FileReadError::TooLarge : FileReadError::NotRegular);
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(f, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Main::CloseFile(f);
            return Refused(FileReadError::Unreadable);  // a failed read is no content
        }
        if (n == 0) break;
        if (qint64(bytes.size()) + n > maxBytes) {  // it grew while it was read
            Main::CloseFile(f);
            return Refused(FileReadError::TooLarge);
        }
        bytes.append(buffer, qsizetype(n));
    }
    Main::CloseFile(f);
    return FileReadResult{std::move(bytes), FileReadError::None};
}
}  // namespace

FileReadResult Main::ReadBoundedFile(const QString& path, qint64 maxBytes)
{
    return ReadNamed(QFile::encodeName(path), std::max<qint64>(maxBytes, 0));
}

std::optional<QByteArray> Main::ReadFileBytes(const QString& path)
{
    FileReadResult read = ReadNamed(QFile::encodeName(path), INT_MAX);
    if (!read.bytes) read = ReadNamed(Main::DecodeEscapedPath(path), INT_MAX);
    return std::move(read.bytes);
}

void Main::SplitString(const QString& separator, const QString& text, QStringList& parts)
{
    parts.clear();
    if (separator.isEmpty()) {
        parts.append(text);
        return;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) break;
        parts.append(text.mid(from, at - from));
        from = at + separator.size();
    }
    parts.append(text.mid(from));
}

void Main::SplitInts(const QString& separator, const QString& text, QList<int>& values)
{
    values.clear();
    QStringList parts;
    Main::SplitString(separator, text, parts);
    for (const QString& part : parts) {
        qsizetype i = 0;
        while (i < part.size() && (part[i] == u' ' || part[i] == u'\t' || part[i] == u'\n' || part[i] == u'\r' ||
                                   part[i] == u'\v' || part[i] == u'\f'))
            ++i;
        bool negative = false;
        if (i < part.size() && (part[i] == u'+' || part[i] == u'-')) negative = part[i++] == u'-';
        long long v = 0;
        while (i < part.size() && part[i] >= u'0' && part[i] <= u'9') {
            v = std::min<long long>(v * 10 + (part[i].unicode() - u'0'), 1LL + INT_MAX);
            ++i;
        }
        if (negative) v = -v;
        values.append(int(std::clamp<long long>(v, INT_MIN, INT_MAX)));
    }
}
