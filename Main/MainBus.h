#pragma once
// The module side of the bus as all of Main's code uses it: sending,
// registering objects that receive commands under sub-handles, and the
// requests to the host for translations, help pages and the language.
#include "Catcher.h"
#include <QString>

class QObject;
class QWidget;

// Sends through the host's bus; 0 before the module was registered.
int SendBusCommand(BusHandle handle, const DataStruct* in, void* out);

// The handle another module gave one of its windows ("GetHObjectByCWnd");
// 0 when the module does not know it.
BusHandle HandleOfModuleWindow(BusHandle module, QWidget* window);

// Gives window a sub-handle under Main's handle and routes commands for it to
// receiver. 0 when Main is not registered yet (nothing is entered then).
BusHandle RegisterCatcher(QObject* window, CCatcher* receiver);
// Takes window's handle out of the table, waits for calls on it from other
// threads, then frees the number. Nothing when it was never registered.
void UnregisterCatcher(QObject* window);
// The handle of window (the first in ascending order); 0 when none.
BusHandle FindCatcherHandle(const QObject* window);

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
