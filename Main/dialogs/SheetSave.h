#pragma once
// What a properties sheet does at OK before it writes. A sheet reads its
// record, waits for its user as long as the user likes and holds no lock
// meanwhile, so another session may change the same record: at OK the sheet
// reads the server's copy again and writes only what its user changed, put
// over that copy, leaving every field the other session changed as it left
// it. Where both changed the same field to different values the conflict box
// names the fields and asks: Overwrite writes the user's values over the
// other's, Reload ends the sheet so that its opener opens it again over the
// server's copy (once the user agreed to drop the entries), Cancel writes
// nothing and keeps the sheet open with its entries (the next OK checks
// again).
//
//     XmlElement changed = Main::ChangedFields(shown, sheetRecordNow);
//     const auto now = Main::ReadRecordNow(this, session, id);
//     if (!now) return;  // stays open; the error box said why
//     const Main::SheetWrite w = Main::CheckSheetChanges(this, read, *now, changed);
//     if (w.step == Main::SheetStep::Reload) EndDialog(Main::kReloadSheet);
//     if (w.step != Main::SheetStep::Write) return;
//     … write w.record (or changed alone where the server takes part of a record) …
#include "Main/model/RecordCompare.h"
#include "bus/DataStruct.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <optional>

class QWidget;

namespace Main {

// What a sheet ends with when its user chose Reload: its opener reads the
// record again and opens the sheet anew.
constexpr int kReloadSheet = IDRETRY;

enum class SheetStep {
    Write,   // the record may be written
    Stay,    // nothing written: the sheet stays open with what was typed
    Reload,  // nothing written: the sheet ends for a new one over the server's copy
};

struct SheetWrite {
    SheetStep step = SheetStep::Stay;
    XmlElement record;  // Write: the server's copy with the user's changes put over it
};

// The record of id as the server holds it now ("ReadDocument"); nothing,
// after the error box ("error_document_get" with the server's words), when
// it cannot be read whole.
std::optional<XmlElement> ReadRecordNow(QWidget* sheet, BusHandle session, int id);

// The user's changes put over the server's copy now, the sheet having read
// read: Write unless another changed a field the user changed to another
// value; then what the user chooses in the conflict box.
// offerReload false: the box offers Overwrite and Cancel only (a change with
// no sheet to open anew).
SheetWrite CheckSheetChanges(QWidget* sheet, const XmlElement& read, const XmlElement& now, const XmlElement& changed,
                             bool offerReload = true);

// The conflict box over conflicts found (Write at once when there are
// none; a password field's values never shown): Overwrite is Write, Reload is Reload once the user agreed to drop
// the entries (else Stay), Cancel is Stay.
SheetStep AskOverConflicts(QWidget* sheet, const FieldDifferences& conflicts, bool offerReload = true);

}  // namespace Main
