/*
 * Keeps a set of canonical paths and reads a file only when its canonical path is in that set.
 * Read goes through Find, which asks Allowed for each spelling of the name.
 */
#include "Vellamor/view/LocalFiles.h"
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
// Symbolic links and "..": the same file has one name here.
QString Canonical(const QString& path)
{
    if (path.isEmpty()) return {};
    // Qt answers an empty string for a file that does not exist, so Allow stores nothing for it
    // and Allowed refuses it.
    return QFileInfo(path).canonicalFilePath();
}
}  // namespace

void LocalFiles::Allow(const QString& path)
{
    const QString c = Canonical(path);
    if (!c.isEmpty()) m_allowed.insert(c);
}

bool LocalFiles::Allowed(const QString& path) const
{
    const QString c = Canonical(path);
    return !c.isEmpty() && m_allowed.contains(c);
}

QString LocalFiles::StripScheme(const QString& name)
{
    if (name.startsWith(QLatin1String("file:///"))) return name.mid(8).prepend(u'/');
    if (name.startsWith(QLatin1String("file://"))) return name.mid(5);
    return name;
}

std::optional<QString> LocalFiles::Find(const QString& path) const
{
    const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
    for (const QString& name : {path, decoded})
        if (Allowed(name) && QFileInfo(name).isFile()) return name;
    return std::nullopt;
}

std::optional<QByteArray> LocalFiles::Read(const QString& path) const
{
    const std::optional<QString> name = Find(path);
    if (!name) return std::nullopt;
    QFile file(*name);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) return std::nullopt;
    // Asking for one byte over the limit shows when a file holds more than the size it reported.
    QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) return std::nullopt;
    return bytes;
}
