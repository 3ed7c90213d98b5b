/*
 * Opens local files read-only and reads them whole, and splits delimited text into strings or
 * integers. Lookups and reads share one open step, which tries the path as given before its
 * percent-decoded form, so both agree on which file a path names. The existence check and the
 * whole-file read close the descriptor themselves; a direct caller of the open step must close it.
 * Integer splitting runs on top of string splitting, so both cut the text at the same places.
 */
#include "FileHelpers.h"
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
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return kInvalidFile;
    struct stat st {};
    // Checking the open descriptor rather than the path means the file tested is the very one that
    // will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kInvalidFile;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // The flag mattered only for the open; later reads get ordinary blocking behaviour.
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

QByteArray DecodeEscapedPath(const QString& path)
{
    // Decoding works on encoded bytes, so a character of several bytes can be spelled as several
    // escapes, one for each byte.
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
                // "%41" gives 4 * 16 + 1 = 65, while "%4g" stays 4; the third character is
                // consumed either way.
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

FileHandle OpenExistingFile(const QString& path)
{
    // The literal name wins: a file really called "a%20b" is opened before "a b" is tried.
    const FileHandle direct = OpenForReading(QFile::encodeName(path));
    if (direct != kInvalidFile) return direct;
    return OpenForReading(DecodeEscapedPath(path));
}

void CloseFile(FileHandle file)
{
    if (file != kInvalidFile) ::close(file);
}

bool FileExists(const QString& path)
{
    const FileHandle f = OpenExistingFile(path);
    if (f == kInvalidFile) return false;
    CloseFile(f);
    return true;
}

std::optional<QByteArray> ReadFileBytes(const QString& path)
{
    const FileHandle f = OpenExistingFile(path);
    if (f == kInvalidFile) return std::nullopt;
    struct stat st {};
    if (::fstat(f, &st) != 0 || st.st_size < 0 || st.st_size > qsizetype(INT_MAX)) {
        CloseFile(f);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(f, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            CloseFile(f);
            return std::nullopt;  // a failed read is no content
        }
        if (n == 0) break;  // the file became shorter: what was read is all there is
        got += n;
    }
    CloseFile(f);
    // The buffer began uninitialized at the size fstat gave, so the tail that read never filled
    // must be cut off.
    bytes.truncate(got);
    return bytes;
}

void SplitString(const QString& separator, const QString& text, QStringList& parts)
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
    // With separator ",", "a,,b" gives "a", "" and "b".
    parts.append(text.mid(from));
}

void SplitInts(const QString& separator, const QString& text, QList<int>& values)
{
    values.clear();
    QStringList parts;
    // An empty text still gives one empty part, hence the single value 0, not an empty list.
    SplitString(separator, text, parts);
    for (const QString& part : parts) {
        qsizetype i = 0;
        while (i < part.size() && (part[i] == u' ' || part[i] == u'\t' || part[i] == u'\n' || part[i] == u'\r' ||
                                   part[i] == u'\v' || part[i] == u'\f'))
            ++i;
        bool negative = false;
        if (i < part.size() && (part[i] == u'+' || part[i] == u'-')) negative = part[i++] == u'-';
        long long v = 0;
        while (i < part.size() && part[i] >= u'0' && part[i] <= u'9') {
            // Capping at 2147483648 on each digit keeps the product from overflowing, yet leaves
            // room for INT_MIN once negated; the clamp below brings a positive one down to
            // 2147483647.
            v = std::min<long long>(v * 10 + (part[i].unicode() - u'0'), 1LL + INT_MAX);
            ++i;
        }
        if (negative) v = -v;
        values.append(int(std::clamp<long long>(v, INT_MIN, INT_MAX)));
    }
}
