#pragma once
// The values a content template's form gives for a record, written into it.
#include "xml/XmlElement.h"
#include <QString>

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
// Whether a password value stands for no password: empty, or the digest of
// the empty text that a password field answers when it was cleared.
bool IsEmptyPasswordValue(const QString& value);
}  // namespace Main
