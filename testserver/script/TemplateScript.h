#pragma once
// The server's template language, as the fake server runs the scripts that
// clients send with the action "quorscript": literal text with template
// elements inside it. README.md lists the elements and filters it knows.
//
//   XmlScriptStore store(serverStore.Root());
//   ScriptResult r = RunScript(scriptText, store);
//   // r.status 1: r.text is the reply text; -1: r.text is the message
//
// A script runs whole or not at all: field assignments reach the store only
// when the script succeeded. Every failure (syntax, unknown element, filter,
// loop or object, a limit reached) is status -1 with a message naming the
// line and column, on one line (no line breaks, whatever the script held);
// nothing throws out of RunScript.
#include "testserver/script/ScriptStore.h"
#include <QString>

namespace TestServer::Script {

struct Limits {
    // Nesting of elements, quoted values and blocks inside one another,
    // counted across ".eval" too.
    int maxDepth = 100;
    // ".eval" inside ".eval".
    int maxEvalDepth = 16;
    // Work units: elements run, loop turns, objects visited or tested.
    qint64 maxSteps = 2'000'000;
    // Characters of any one text the script builds, the reply included.
    qsizetype maxText = 16 * 1024 * 1024;
};

struct RunOptions {
    // The current object ("<base[...]>") when the script starts; 0 = none.
    ObjectId base = 0;
    Limits limits;
};

struct ScriptResult {
    int status = 1;  // 1 success, -1 failure
    QString text;    // the output, or the message on failure
    bool Ok() const { return status == 1; }
};

ScriptResult RunScript(const QString& script, ScriptStore& store, const RunOptions& options = {});

}  // namespace TestServer::Script
