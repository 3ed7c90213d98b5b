#include "bus/AnsiText.h"
#include "bus/MD5Checksum.h"
#include <QDebug>
#include <iconv.h>
#include <cerrno>
#include <mutex>

namespace AnsiText {
namespace {
std::mutex g_codePageLock;
QByteArray g_codePage = kDefaultCodePage;
}  // namespace

void SetAnsiCodePage(const QByteArray& iconvName)
{
    std::lock_guard lock(g_codePageLock);
    g_codePage = iconvName;
}

QByteArray AnsiCodePage()
{
    std::lock_guard lock(g_codePageLock);
    return g_codePage;
}

bool IsKnownCodePage(const QString& name)
{
    if (name.isEmpty() || name.size() > 40) return false;
    for (const QChar c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'-' || c == u'_' || c == u'.' || c == u':';
        if (!plain) return false;
    }
    iconv_t cd = iconv_open(name.toLatin1().constData(), "UTF-8");
    if (cd == iconv_t(-1)) return false;
    iconv_close(cd);
    return true;
}

QByteArray ApplyCodePageSetting(const QString& name)
{
    const QString trimmed = name.trimmed();
    QByteArray chosen = kDefaultCodePage;
    // An unknown name is reported once while it stays set, not once per session.
    static std::mutex warnedLock;
    static QString warned;
    std::lock_guard lock(warnedLock);
    if (trimmed.isEmpty() || IsKnownCodePage(trimmed)) {
        if (!trimmed.isEmpty()) chosen = trimmed.toLatin1().toUpper();
        warned.clear();
    } else {
        if (warned != trimmed)
            qWarning("the code page \"%s\" is not known; %s is used", qUtf8Printable(trimmed), kDefaultCodePage);
        warned = trimmed;
    }
    SetAnsiCodePage(chosen);
    return chosen;
}

std::optional<QByteArray> ToAnsi(const QString& text, QString* error)
{
    const QByteArray codePage = AnsiCodePage();
    iconv_t cd = iconv_open(codePage.constData(), "UTF-8");
    if (cd == iconv_t(-1)) {
        if (error) *error = QStringLiteral("the code page %1 is not known").arg(QString::fromLatin1(codePage));
        return std::nullopt;
    }
    QByteArray in = text.toUtf8();
    QByteArray out;
    out.resize(in.size() * 4 + 4);
    char* inp = in.data();
    size_t inLeft = size_t(in.size());
    char* outp = out.data();
    size_t outLeft = size_t(out.size());
    std::optional<QByteArray> result;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1)) {
        if (error) {
            // Name the character that stopped the conversion.
            const qsizetype done = QString::fromUtf8(in.constData(), inp - in.constData()).size();
            const QString ch = done < text.size() ? text.mid(done, text.at(done).isHighSurrogate() ? 2 : 1) : QString();
            *error = QStringLiteral("the character \"%1\" cannot be written in the code page %2")
                         .arg(ch, QString::fromLatin1(codePage));
        }
    } else {
        out.resize(out.size() - qsizetype(outLeft));
        result = out;
    }
    iconv_close(cd);
    return result;
}

std::optional<QString> MD5HexOfText(const QString& text)
{
    std::optional<QByteArray> bytes = ToAnsi(text);
    if (!bytes) return std::nullopt;
    const qsizetype zero = bytes->indexOf('\0');
    if (zero >= 0) bytes->truncate(zero);
    const QString digest = CMD5Checksum::DigestHex(*bytes);
    bytes->fill('\0');
    return digest;
}
}  // namespace AnsiText
