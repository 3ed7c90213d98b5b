/*
 * Builds template records with a fixed order of children, from a live control or from a record
 * kept earlier, and collects the names a script refers to. ControlRecord and KeptRecord must add
 * the same children in the same order, so a change to one belongs in the other too.
 */
#include "Vellamor/view/TemplateRecords.h"
#include "Vellamor/controls/TControl.h"
#include "Vellamor/controls/TemplateNumbers.h"

namespace TemplateRecords {
namespace {
const QString kExtra = QStringLiteral("extra");

XmlElement ExtraCopy(const XmlElement* extra)
{
    // A missing "extra" becomes an empty element, so a written record has one in either case.
    XmlElement e = extra ? *extra : XmlElement();
    e.SetName(kExtra);
    return e;
}
}  // namespace

XmlElement ControlRecord(const CTControl& c, const QString& tab)
{
    XmlElement r;
    r.Add(QStringLiteral("type"), QString::number(c.type));
    r.Add(QStringLiteral("code"), c.code);
    r.Add(QStringLiteral("description"), c.description);
    r.Add(QStringLiteral("data"), c.data);
    r.Add(QStringLiteral("x"), TemplateNumbers::WriteDecimal(c.x));
    r.Add(QStringLiteral("y"), QString::number(c.y));
    r.Add(QStringLiteral("width"), TemplateNumbers::WriteDecimal(c.width));
    r.Add(QStringLiteral("height"), QString::number(c.height));
    // The caption is written, not the control's tab number.
    r.Add(QStringLiteral("tab"), tab);
    r.Add(QStringLiteral("acl"), c.acl);
    r.Add(QStringLiteral("multilanguage"), QString::number(c.multilanguage));
    r.AddChild(ExtraCopy(&c.extra));
    return r;
}

XmlElement KeptRecord(const XmlElement& record, const QString& tab)
{
    XmlElement r;
    for (const char* name : {"type", "code", "description", "data", "x", "y", "width", "height"})
        r.Add(QString::fromLatin1(name), record.ChildText(name));
    r.Add(QStringLiteral("tab"), tab);
    // Added in a second loop because "tab" stands between "height" and "acl".
    for (const char* name : {"acl", "multilanguage"}) r.Add(QString::fromLatin1(name), record.ChildText(name));
    r.AddChild(ExtraCopy(record.Find(kExtra)));
    return r;
}

QStringList ScriptNames(const QString& script)
{
    QStringList names;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = script.indexOf(QLatin1String("<#"), from);
        if (open < 0) break;
        // Searching from open + 2 keeps the "#" of "<#>" from serving as both opening and closing
        // mark.
        const qsizetype close = script.indexOf(QLatin1String("#>"), open + 2);
        if (close < 0) break;
        const QString name = script.mid(open + 2, close - open - 2);
        // "<#B#><#A#><#B#>" gives B, A. An opening mark without a close ends the search, and the
        // names found so far are returned.
        if (!names.contains(name)) names.append(name);
        from = close + 2;
    }
    return names;
}
}  // namespace TemplateRecords
