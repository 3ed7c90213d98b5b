#include "Main/model/RecordValues.h"
#include <QCryptographicHash>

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

bool Main::IsEmptyPasswordValue(const QString& value)
{
    static const QString emptyDigest =
        QString::fromLatin1(QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5).toHex());
    return value.isEmpty() || value.compare(emptyDigest, Qt::CaseInsensitive) == 0;
}
