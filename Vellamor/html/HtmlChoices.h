#pragma once
// The fixed lists of choices the HTML editor's dialogs offer in a drop-down:
// each a value written into the page and the translation key shown for it.
#include <QString>
#include <vector>

class QComboBox;

struct HtmlChoice {
    const char* value;
    const char* key;
};

namespace HtmlChoices {
// Fills box with the choices' keys (the dialog translates them), each item
// holding its value; answers the row whose value is current (the last such),
// -1 when none is.
int Fill(QComboBox* box, const std::vector<HtmlChoice>& choices, const QString& current);
}  // namespace HtmlChoices
