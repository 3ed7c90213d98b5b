#pragma once
// The values a content template's form gives for a record, written into it.
#include "xml/XmlElement.h"
#include <QString>
#include <vector>

namespace Main {
// A values record written into a record: each value replaces the record's
// child of that name where it stands, or is appended; the rest of the record
// stays as it was.
XmlElement MergeRecordValues(const XmlElement& record, const XmlElement& values);
// What the user of a dialog changed in a record: the fields of now (the
// record as the dialog would write it) that differ from those of shown (what
// it would have written had nobody touched it), each field with all its
// children compared as written. A field that stands several times counts as
// one, all its elements together. A "root" without children when nothing
// changed: an unchanged OK has nothing to write.
XmlElement ChangedFields(const XmlElement& shown, const XmlElement& now);
// record with the changed fields: each takes the place of the field of that
// name (all its elements) where it stands first, or is appended; every other
// field stays as it is.
XmlElement WithChangedFields(const XmlElement& record, const XmlElement& changed);
// A field the user of a sheet changed that somebody else changed too while
// the sheet stood open, to another value: as the other left it, and as the
// user would write it (each field's elements as FieldValue gives them).
struct FieldClash {
    QString field;
    QString theirs;
    QString mine;
};
// The fields of changed (the user's, as ChangedFields gives them) that the
// server's copy now (fresh) holds otherwise than the record the sheet read
// (read), unless fresh already holds what the user would write: writing
// them would put the user's value over one the user never saw. A field the
// other session removed counts as changed. In changed's order.
std::vector<FieldClash> ChangedMeanwhile(const XmlElement& read, const XmlElement& fresh, const XmlElement& changed);
// What a record holds in a field, to be shown: the text of a plain field,
// the written elements inside one of elements, every element of a field
// standing several times one after the other.
QString FieldValue(const XmlElement& record, const QString& field);
// Whether a password value stands for no password: empty, or the digest of
// the empty text that a password field answers when it was cleared.
bool IsEmptyPasswordValue(const QString& value);
}  // namespace Main
