#include "QUOR/HelpIndex.h"
#include "xml/XmlElement.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace HelpIndex {
QString LookupIn(const QString& indexText, const QString& keyword)
{
    const QString wanted = keyword.trimmed();
    if (wanted.isEmpty()) return QString();
    // The element reader knows no declarations nor comments: they go first.
    QString text = indexText;
    static const QRegularExpression notElements(QStringLiteral("<\\?.*?\\?>|<!--.*?-->"),
                                                QRegularExpression::DotMatchesEverythingOption);
    text.remove(notElements);
    const XmlElement index(text);
    for (const XmlElement& entry : index.children) {
        if (entry.name != u"entry") continue;
        if (entry.GetAttribute(QStringLiteral("keyword")).trimmed().compare(wanted, Qt::CaseInsensitive) != 0) continue;
        const QString page = entry.GetAttribute(QStringLiteral("page")).trimmed();
        if (!page.isEmpty()) return page;
    }
    return QString();
}

QString Lookup(const QString& indexFile, const QString& keyword)
{
    // Checked before opening (a FIFO would hold the program) and read no
    // further than the cap.
    const QFileInfo info(indexFile);
    if (!info.isFile() || info.size() > kMaxFileSize) return QString();
    QFile file(indexFile);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) return QString();
    return LookupIn(QString::fromUtf8(bytes), keyword);
}
}  // namespace HelpIndex
