#pragma once
// The box a save meets when the server's copy changed while its user edited:
// it says what happened, names the fields that differ (what the server holds
// now and what the user typed, each shortened to a line) and offers the way
// forward: Overwrite (the typed fields written over the other version),
// Reload (the server's version in place of the user's, once the user agreed
// to drop what was typed) or Cancel (nothing written; editing goes on, and
// the next save checks again). A password's values are never shown.
// Shown through the modal seam.
//
//     Main::ConflictQuestion q;
//     q.caption = Main::GetTranslation("conflict_caption");
//     q.message = Main::GetTranslation("document_changed_meanwhile");
//     q.fields = differences;  // Main::DifferingFields + Main::NoteTyped
//     switch (Main::AskConflict(parent, q)) { … }
#include "Main/model/RecordCompare.h"
#include "xcontrols/XDialog.h"
#include <QString>

class CConflictBox : public XDialog {
    Q_OBJECT
public:
    static constexpr int kMessageId = 1038;
    static constexpr int kFieldsId = 1027;
    // The buttons' ids are what the box ends with (Cancel: IDCANCEL).
    static constexpr int kOverwrite = 1180, kReload = 1181;

    explicit CConflictBox(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    // Set before the run: the caption (translated), what happened
    // (translated), the fields, and which ways forward are offered.
    QString caption;
    QString message;
    Main::FieldDifferences fields;
    bool offerOverwrite = true;
    bool offerReload = true;

    // The fields as the box lists them: per field its name, then what the
    // server holds and what the user typed, one indented line each.
    QString FieldsText() const;

    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
};

namespace Main {

enum class ConflictChoice { Overwrite, Reload, Cancel };

struct ConflictQuestion {
    QString caption;
    QString message;
    FieldDifferences fields;
    bool offerOverwrite = true;
    bool offerReload = true;
};

// Asks the user which way forward; Cancel for a box closed any other way.
ConflictChoice AskConflict(QWidget* parent, const ConflictQuestion& question);

// Reload drops what the user typed: true when the user agreed to that.
bool ConfirmReload(QWidget* parent, const QString& caption);

}  // namespace Main
