#include "Main/model/RecordCompare.h"
#include "Main/model/RecordValues.h"
#include <QSet>

QString Main::FieldValue(const XmlElement& record, const QString& field)
{
    QString out;
    for (const XmlElement& element : record.children) {
        if (element.name != field) continue;
        // As the element is written: its text, or, when it holds elements,
        // those (a parsed element's text holds them as read, unchanged).
        if (element.children.empty()) out += element.text;
        for (const XmlElement& inside : element.children) out += inside.ToString();
    }
    return out;
}

Main::FieldDifferences Main::DifferingFields(const XmlElement& known, const XmlElement& now, const QStringList& names)
{
    QStringList fields = names;
    if (fields.isEmpty()) {
        QSet<QString> seen;
        for (const XmlElement* record : {&known, &now})
            for (const XmlElement& element : record->children)
                if (!seen.contains(element.name)) {
                    seen.insert(element.name);
                    fields << element.name;
                }
    }
    FieldDifferences out;
    for (const QString& field : fields) {
        const QString server = FieldValue(now, field);
        if (server != FieldValue(known, field)) out.append({field, QString(), server, std::nullopt});
    }
    return out;
}

void Main::NoteTyped(FieldDifferences& differences, const XmlElement& typed)
{
    for (FieldDifference& d : differences)
        if (typed.Find(d.field)) d.typed = FieldValue(typed, d.field);
}

Main::ChangesOverCopy Main::PutChangesOverCopy(const XmlElement& read, const XmlElement& now, const XmlElement& changed)
{
    ChangesOverCopy out;
    out.record = WithChangedFields(now, changed);
    QSet<QString> seen;
    for (const XmlElement& field : changed.children) {
        if (seen.contains(field.name)) continue;
        seen.insert(field.name);
        const QString theirs = FieldValue(now, field.name);
        const QString mine = FieldValue(changed, field.name);
        // Changed by another too, and to something else than the user's
        // value: writing it would take the other's change away unseen.
        if (theirs != FieldValue(read, field.name) && theirs != mine)
            out.conflicts.append({field.name, QString(), theirs, mine});
    }
    return out;
}

QString Main::ShortValue(const QString& value, int max)
{
    const QString line = value.simplified();
    if (max < 1 || line.size() <= max) return line;
    qsizetype cut = max - 1;
    if (cut > 0 && line.at(cut).isLowSurrogate()) --cut;
    return line.left(cut) + QChar(0x2026);
}
