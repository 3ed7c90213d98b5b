#pragma once
// Every modal dialog and message box of every module is shown through here.
// Without a responder the real dialog runs; tests install a responder that
// answers with scripted results and sees what would have been shown.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// Message box styles and results, with the values callers pass around.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct ModalRequest {
    QString kind;  // "message" for a message box, else the dialog's objectName or class name
    QString caption;
    QString text;               // message text (a message box) or empty
    QStringList buttons;        // button captions offered, in order
    unsigned style = 0;         // MB_ bits of a message box
    QDialog* dialog = nullptr;  // the dialog itself, so a responder can fill its fields
    QStringList texts;          // a dialog's static texts, in order
};

using ModalResponder = std::function<int(ModalRequest&)>;

namespace ModalSeam {
// Installs (or with an empty function removes) the responder; returns the previous one.
ModalResponder SetResponder(ModalResponder responder);
bool HasResponder();
// Runs a dialog modally (QDialog::exec) or asks the responder; returns the result code.
int ExecDialog(QDialog* dialog);
// A message box; returns IDOK, IDCANCEL, IDYES, … Safe from any thread: a call
// from a worker is carried to the GUI thread and waits for the answer.
int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style = MB_OK);
// What was shown since the last ClearShown (kept only while a responder is installed).
QList<ModalRequest> Shown();
void ClearShown();

// Helpers for responders: they work on a dialog's controls by id, as the
// user would.
QWidget* Control(QDialog* dialog, int id);
bool SetControlText(QDialog* dialog, int id, const QString& text);
bool SetControlCheck(QDialog* dialog, int id, bool checked);
bool SelectControlItem(QDialog* dialog, int id, int index);
// Clicks the button with that id; returns the code the dialog ended with, or
// -1 when the click did not end it (no such button, disabled, or the dialog
// refused to close).
int PressButton(QDialog* dialog, int id);
// A responder that runs fill on the dialog (when given), then presses the
// button id and answers what the dialog ended with. Message boxes get id.
ModalResponder Pressing(int id, std::function<void(QDialog*)> fill = {});
}  // namespace ModalSeam
