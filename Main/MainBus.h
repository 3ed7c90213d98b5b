#pragma once
// The module side of the bus as all of Main's code uses it: the bus glue
// (sending, objects that receive commands under sub-handles) and the
// requests to the host for translations, help pages and the language.
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include <QString>

class QObject;
class QWidget;

namespace Main {
// The handle another module gave one of its windows ("GetHObjectByCWnd");
// 0 when the module does not know it.
BusHandle HandleOfModuleWindow(BusHandle module, QWidget* window);
// The key target answers command with (a list's "GetCurrentFolder" or
// "GetCurrentDirectory"); the empty key when it does not answer.
DocumentKey AskKey(BusHandle target, const char16_t* command);

// "Translate" of key in Main's context; the key itself when nobody answers.
QString GetTranslation(const QString& key);
// "TranslateDialog": the dialog's caption and control texts, in place.
void TranslateDialogTexts(QWidget* dialog);
// "HelpSetPage" with a page under "/doc/users/".
void SetHelpPage(const QString& page);
// "SetLanguage" ("ru", "en").
void SwitchLanguage(const QString& code);
// The host's main window; null without one or off the GUI thread.
QWidget* GetMainWindow();
}  // namespace Main
