#pragma once
// The choices of the properties dialog for several documents, and the one
// server script that applies them to each chosen document (and, when asked,
// to everything below it).
#include "bus/DocumentKey.h"
#include <QString>
#include <optional>
#include <vector>

namespace Main {

struct MassPropertiesChoices {
    int contentTemplateId = -1;  // -1 unchanged, 0 the document's own template, else a template id
    int designTemplateId = -1;
    QString codepage;   // empty: unchanged
    QString url;        // empty: unchanged; else both "_url" and "_file"
    int recursive = 0;  // non-zero: also every document below each one
};

// The script for ExecuteScript: a loop over the documents' ids (empty keys
// left out), the assignments on each and, when recursive, on everything
// under its path. Every text is escaped as a quoted value of the template
// language. No script when a text holds a carriage return or a line feed:
// a line break has no place in a code page name or an address, and the
// caller sends nothing then; none either when every choice is "unchanged".
std::optional<QString> MassPropertiesScript(const std::vector<DocumentKey>& ids, const MassPropertiesChoices& choices);

}  // namespace Main
