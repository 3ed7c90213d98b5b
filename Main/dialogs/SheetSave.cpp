#include "Main/dialogs/SheetSave.h"
#include "Main/dialogs/ConflictBox.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/model/ScriptReplies.h"
#include <QWidget>

std::optional<XmlElement> Main::ReadRecordNow(QWidget* sheet, BusHandle session, int id)
{
    DialogRequest read(session, QStringLiteral("ReadDocument"), QStringLiteral("error_document_get"));
    read.value = id;
    const DialogReply reply = read.Run(sheet);
    if (!reply.ok) return std::nullopt;
    // Half a record would read as fields another session emptied.
    if (!IsWholeReply(reply.text)) {
        ShowErrorBox(sheet, QStringLiteral("error_document_get"), QString());
        return std::nullopt;
    }
    return XmlElement(reply.text);
}

Main::SheetWrite Main::CheckSheetChanges(QWidget* sheet, const XmlElement& read, const XmlElement& now,
                                         const XmlElement& changed, bool offerReload)
{
    ChangesOverCopy over = PutChangesOverCopy(read, now, changed);
    SheetWrite out;
    out.step = AskOverConflicts(sheet, over.conflicts, offerReload);
    if (out.step == SheetStep::Write) out.record = std::move(over.record);
    return out;
}

Main::SheetStep Main::AskOverConflicts(QWidget* sheet, const FieldDifferences& conflicts, bool offerReload)
{
    if (conflicts.isEmpty()) return SheetStep::Write;
    ConflictQuestion question;
    question.caption = sheet ? sheet->windowTitle() : QString();
    question.message = GetTranslation(QStringLiteral("sheet_changed_meanwhile"));
    question.fields = conflicts;
    // A password (a publish point's) is named, never shown.
    for (FieldDifference& field : question.fields)
        if (field.field == u"password" || field.field == u"_password") field.hidden = true;
    question.offerReload = offerReload;
    switch (AskConflict(sheet, question)) {
    case ConflictChoice::Overwrite: return SheetStep::Write;
    case ConflictChoice::Reload: return ConfirmReload(sheet, question.caption) ? SheetStep::Reload : SheetStep::Stay;
    case ConflictChoice::Cancel: break;
    }
    return SheetStep::Stay;
}
