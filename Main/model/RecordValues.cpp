#include "Main/model/RecordValues.h"
#include <QCryptographicHash>
#include <QStringList>
#include <QSet>

namespace {
// Every element of a field, as written, in order.
QStringList FieldText(const XmlElement& record, const QString& name)
{
    QStringList texts;
    for (const XmlElement& child : record.children)
        if (child.name == name) texts << child.ToString();
    return texts;
}
}  // namespace

XmlElement Main::MergeRecordValues(const XmlElement& record, const XmlElement& values)
{
    XmlElement merged = record;
    if (merged.name.isEmpty()) merged.SetName(QStringLiteral("root"));
    for (const XmlElement& value : values.children) {
        bool replaced = false;
        for (XmlElement& child : merged.children) {
            if (child.name != value.name) continue;
            child = value;
            replaced = true;
            break;
        }
        if (!replaced) merged.AddChild(value);
    }
    return merged;
}

XmlElement Main::ChangedFields(const XmlElement& shown, const XmlElement& now)
{
    XmlElement changed;
    QSet<QString> seen;
    for (const XmlElement& field : now.children) {
        if (seen.contains(field.name)) continue;
        seen.insert(field.name);
        if (FieldText(now, field.name) == FieldText(shown, field.name)) continue;
        for (const XmlElement& element : now.children)
            if (element.name == field.name) changed.AddChild(element);
    }
    return changed;
}

XmlElement Main::WithChangedFields(const XmlElement& record, const XmlElement& changed)
{
    XmlElement out = record;
    if (out.name.isEmpty()) out.SetName(QStringLiteral("root"));
    QSet<QString> done;
    for (const XmlElement& field : changed.children) {
        if (done.contains(field.name)) continue;
        done.insert(field.name);
        int at = -1;
        for (int i = out.ChildCount() - 1; i >= 0; --i)
            if (out.children[i].name == field.name) {
                out.RemoveChildAt(i);
                at = i;
            }
        XmlElement merged;
        merged.SetName(out.name);
        merged.attributes = out.attributes;
        for (int i = 0; i < out.ChildCount(); ++i) {
            if (i == at) {
                for (const XmlElement& element : changed.children)
                    if (element.name == field.name) merged.AddChild(element);
            }
            merged.AddChild(out.children[i]);
        }
        if (at < 0 || at >= out.ChildCount())
            for (const XmlElement& element : changed.children)
                if (element.name == field.name) merged.AddChild(element);
        out = std::move(merged);
    }
    return out;
}

bool Main::IsEmptyPasswordValue(const QString& value)
{
    static const QString emptyDigest =
        QString::fromLatin1(QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5).toHex());
    return value.isEmpty() || value.compare(emptyDigest, Qt::CaseInsensitive) == 0;
}
