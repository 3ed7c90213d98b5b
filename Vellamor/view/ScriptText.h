#pragma once
// The texts of control scripts, apart from any window: how values of other
// controls enter a script, whether a script needs the server at all, and the
// directives a script's answer carries back.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ScriptText {
// A value for the quoted value of a "<set var_…=\"…\">" element: backslash,
// double quote and line feed get a backslash before them, and "<" becomes
// "&lt;" so a value can never start an element of the template language.
// The server hands "&lt;" back as it is, and XML and HTML readers of the
// answer read it as "<".
QString EscapeValue(const QString& value);

// Replaces each "<#name#>" whose name valueOf knows by "<var[var_name]>"
// and puts one "<set var_name=\"value\">" per distinct name in front of the
// script. Names valueOf does not know stay as written.
void Prepare(QString& script, const std::function<std::optional<QString>(const QString& name)>& valueOf);

// True when the script holds something only the server can run (a loop, a
// condition, an object reference); otherwise its directives can be carried
// out here without sending it.
bool HasServerSyntax(const QString& script);

// The arguments of every directive opened by opening (such as
// "refresh(\"") up to the next "\")", in text order; one without its close
// ends the list.
QStringList Arguments(const QString& answer, const QString& opening);
}  // namespace ScriptText
