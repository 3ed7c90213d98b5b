/*
 * Tests the code of a control when its property dialog is confirmed. ConfirmControlCode trims the
 * code, applies the number rule and then asks the nearest CContentView above the dialog. The first
 * failure goes to Refuse, which shows the message and puts the focus back into the field, and the
 * caller gets false.
 */
#include "Vellamor/properties/ControlCode.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/EditorBus.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XDialog.h"

namespace {
// Only the blank is trimmed: a tab or line break stays and is refused as a
// character of the code.
QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ') ++first;
    while (last > first && text[last - 1] == u' ') --last;
    return text.mid(first, last - first);
}

void Refuse(XDialog& dialog, const QString& message)
{
    ModalSeam::MessageBox(&dialog, message, QStringLiteral("QUOR"), MB_OK);
    if (QWidget* field = dialog.GetDlgItem(Properties::kCodeField)) field->setFocus();
}
}  // namespace

bool Properties::CodeReadsAsNumber(const QString& code)
{
    // The empty test comes first because front() needs a character. A leading 0 is settled here
    // since the loop below looks for other digits: " 05" is found there, while " 0" and "-0" do
    // not count as numbers.
    if (code.isEmpty() || code.front() == u'0') return true;
    qsizetype i = 0;
    while (i < code.size() && code[i].isSpace()) ++i;
    if (i < code.size() && (code[i] == u'+' || code[i] == u'-')) ++i;
    // Any digit but 0 makes the leading integer non-zero, however long it is.
    for (; i < code.size() && code[i] >= u'0' && code[i] <= u'9'; ++i)
        if (code[i] != u'0') return true;
    return false;
}

bool Properties::ConfirmControlCode(XDialog& dialog, QString& code, int index)
{
    code = TrimBlanks(code);
    dialog.SetDlgItemText(kCodeField, code);
    if (CodeReadsAsNumber(code)) {
        Refuse(dialog, Vellamor::GetTranslation(QStringLiteral("error_control_fill_code")));
        return false;
    }
    for (QWidget* w = dialog.parentWidget(); w; w = w->parentWidget()) {
        const auto* view = qobject_cast<const CContentView*>(w);
        if (!view) continue;
        QString error;
        if (view->CheckControlCode(code, error, index)) return true;
        Refuse(dialog, error);
        // The nearest view decides alone; views further up are not asked.
        return false;
    }
    // No view among the parents: passing the number rule is enough.
    return true;
}
