/*
 * Works on script text by plain searches for markers, without a parser. Prepare moves control
 * values into set elements at the front, passing each through EscapeValue, while HasServerSyntax
 * and Arguments only inspect a text.
 */
#include "Vellamor/view/ScriptText.h"

QString ScriptText::EscapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size() + value.size() / 8 + 4);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        // The line feed itself stays, after the added backslash.
        case u'\n': out += QLatin1String("\\\n"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        default: out += c; break;
        }
    }
    return out;
}

void ScriptText::Prepare(QString& script, const std::function<std::optional<QString>(const QString&)>& valueOf)
{
    const QString open = QStringLiteral("<#");
    const QString close = QStringLiteral("#>");
    QString prefix;
    qsizetype pos = script.indexOf(open);
    while (pos >= 0) {
        const qsizetype end = script.indexOf(close, pos + 2);
        if (end < 0) break;
        const QString name = script.mid(pos + 2, end - pos - 2);
        const std::optional<QString> value = valueOf(name);
        if (!value) {
            // Goes on from the "#>" of the unknown name; searching from pos would find the same
            // "<#" forever.
            pos = script.indexOf(open, end);
            continue;
        }
        // Collected apart and put in front only at the end, so pos stays valid. With A known as 5,
        // "<#A#>+<#A#>" becomes "<set var_A="5"><var[var_A]>+<var[var_A]>".
        prefix +=
            QStringLiteral("<set var_") + name + QStringLiteral("=\"") + EscapeValue(*value) + QStringLiteral("\">");
        const QString reference = QStringLiteral("<var[var_") + name + QStringLiteral("]>");
        // Every use of the name at once: one set element serves them all.
        script.replace(open + name + close, reference);
        pos = script.indexOf(open, pos + reference.size());
    }
    if (!prefix.isEmpty()) script.prepend(prefix);
}

bool ScriptText::HasServerSyntax(const QString& script)
{
    // The trailing spaces matter: "<iframe" does not count as "<if ". A plain "<#name#>" does not
    // count either.
    for (const char* token : {"<foreach ", "<#[", "<loop ", "<if ", "<["})
        if (script.contains(QLatin1String(token))) return true;
    return false;
}

QStringList ScriptText::Arguments(const QString& answer, const QString& opening)
{
    const QString close = QStringLiteral("\")");
    QStringList found;
    qsizetype pos = answer.indexOf(opening);
    while (pos >= 0) {
        const qsizetype start = pos + opening.size();
        // An argument ends at the first quote and bracket, so it cannot contain that pair itself.
        const qsizetype end = answer.indexOf(close, start);
        if (end < 0) break;
        found << answer.mid(start, end - start);
        pos = answer.indexOf(opening, end + close.size());
    }
    return found;
}
