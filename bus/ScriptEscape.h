#pragma once
// Values put into server template scripts. Every module that builds a script
// (the connection window's readers and writers, the HTML field's rendering of
// media blocks) escapes through this one rule, so a value can never change
// what the script says.
#include <QString>

namespace Bus {
// A value for a quoted text of the template language ('…' or "…"): every
// backslash, quote and "<" gets a backslash before it, a line feed becomes
// "\n" and a carriage return "\r", so no value can end
// the text it stands in, add template syntax after it, or start an element
// inside it (a quoted text may hold elements, which the server expands). Ids
// go into scripts as integers, never through here. A value that sits inside a
// quoted text which is itself inside another (a where condition in a quoted
// attribute) is escaped once per level.
QString EscapeScriptString(const QString& value);
}  // namespace Bus
