#include "Main/model/PageRules.h"

QStringList Main::FileDialogFilters(const QString& filter)
{
    // Pages write filters as "Pictures|*.png;*.jpg|All files|*.*||": pairs of
    // a description and its patterns. A text without "|" is one filter as is.
    if (!filter.contains(u'|')) return {filter};
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ').trimmed();
        if (patterns.isEmpty()) continue;
        const QString description = parts[i].trimmed();
        filters << (description.isEmpty() ? patterns : description + QStringLiteral(" (") + patterns + u')');
    }
    return filters;
}

std::optional<int> Main::PageId(const QString& text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(id) : std::nullopt;
}

QString Main::UploadName(const QString& path)
{
    // The server stores the file under the mask; the folders above it are
    // the user's own business (they name the user and the machine).
    return path.mid(path.lastIndexOf(u'/') + 1);
}
