#pragma once
// The text of server template scripts and of their replies: building the
// field-list scripts and reading the XML replies the server sends back.
// No session here: ServerScripts.h sends the scripts.
#include "bus/ScriptEscape.h"
#include "xml/XmlElement.h"
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Main {
// The one escaping of values put into scripts (bus/ScriptEscape.h), under the
// name Main's script builders use.
using Bus::EscapeScriptString;
}  // namespace Main

// How a field-list script names the field it outputs: in quotes
// (<foreach[x].'F'.xmlescape>, for any field name) or bare
// (<foreach[x].F.xmlescape>, the picture fields of the image records).
enum class FieldQuoting { Quoted, Bare };

// opening (ending with "<row>"), then one element per field named like the
// field and holding its escaped value, then extraRow, then
// "</row></foreach></root>".
QString FieldListScript(const QString& opening, const QStringList& fields, const QString& extraRow,
                        FieldQuoting quoting);

namespace Main {
// A reply parsed for reading: its rows are the children of the returned
// element, by position, whatever their names. Empty or non-XML text gives no
// rows. A field is row.Value(name): the first child of that name; a missing
// field reads empty (and is added empty); a field holding elements reads as
// their XML text.
XmlElement ParseReply(const QString& text);

// Whether a reply's text is a whole element: after an optional "<?xml …?>"
// it starts with a tag and ends by closing that tag (or is that one tag,
// self-closed). The parser takes whatever it can of a broken text; a reader
// checks this first, so that a reply the server cut off is never shown or
// kept as data.
bool IsWholeReply(QStringView text);

// A numeric field: leading blanks and a sign, then decimal digits up to the
// first other character ("12abc" is 12); 0 without digits.
int ReplyInt(const QString& text);

// Whether a reading session command ("ReadDocument", "ReadProfile" …) brought
// its data: status 1, or -4 ("success with data", whose reply text is data
// exactly as with 1). Every reader of Main decides with this one test; any
// other status is a failure and its text is the server's message.
inline bool ReadSucceeded(int status) { return status == 1 || status == -4; }
}  // namespace Main
