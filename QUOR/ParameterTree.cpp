/*
 * Turns the program's arguments into a tree: Build walks them in order and hands each link to
 * BuildLink, which cuts it at slashes, "@" and "=" into named texts.
 */
#include "QUOR/ParameterTree.h"

namespace ParameterTree {

XmlElement BuildLink(const QString& link)
{
    // The link is only split into texts; nothing here is unescaped, resolved or run.
    XmlElement e;
    e.name = QStringLiteral("quor");
    const qsizetype slashes = link.indexOf(QLatin1String("//"));
    if (slashes < 0) return e;
    QString s = link.mid(slashes + 2);

    const qsizetype h = s.indexOf(u'/');
    if (h > 0) {
        QString host = s.left(h);
        QString login;
        const qsizetype at = host.indexOf(u'@');
        if (at > 0) {
            login = host.left(at);
            host = host.mid(at + 1);
        }
        e.Set(QStringLiteral("host"), host);
        e.Set(QStringLiteral("login"), login);
        s = s.mid(h + 1);
    }

    for (const QString& segment : s.split(u'/', Qt::SkipEmptyParts)) {
        // The first "=" divides, so a=b=c sets a to b=c.
        const qsizetype eq = segment.indexOf(u'=');
        if (eq < 0)
            e.Add(QStringLiteral("value"), segment);
        else
            e.Set(segment.left(eq), segment.mid(eq + 1));
    }
    return e;
}

XmlElement Build(const QStringList& arguments)
{
    XmlElement root;  // named "root"
    // An empty list, or the program name alone, gives a root without children.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.startsWith(QLatin1String("quor:"), Qt::CaseSensitive))
            root.AddChild(BuildLink(a));
        else
            root.Add(QStringLiteral("param"), a);
    }
    return root;
}

}  // namespace ParameterTree
