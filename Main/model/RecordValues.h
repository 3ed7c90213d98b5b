#pragma once
// The values a content template's form gives for a record, written into it.
#include "xml/XmlElement.h"
#include <QString>

namespace Main {
// A values record written into a record: each value replaces the record's
// child of that name where it stands, or is appended; the rest of the record
// stays as it was.
XmlElement MergeRecordValues(const XmlElement& record, const XmlElement& values);
// Whether a password value stands for no password: empty, or the digest of
// the empty text that a password field answers when it was cleared.
bool IsEmptyPasswordValue(const QString& value);
}  // namespace Main
