#include "Main/dialogs/LockedSave.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/dialogs/ConflictBox.h"

namespace {
// A step that wrote nothing and has something to say: said.
bool Tell(const Main::LockedSaveSteps& steps, const Main::LockedWrite& done)
{
    if (done.state == Main::LockedWrite::Held) return false;
    Main::ShowErrorBox(steps.parent, steps.errorKey, done.Why());
    return true;
}
}  // namespace

Main::LockedSave Main::SaveUnderLock(const HeldObject& object, int& blockId, LockWatch& watch,
                                     const LockedSaveSteps& steps)
{
    LockedSave save;
    save.check = steps.check ? WriteUnderLock(object, blockId, watch, steps.write)
                             : OverwriteUnderLock(object, blockId, watch, steps.write);
    save.last = save.check;
    if (save.check.state != LockedWrite::Changed && save.check.state != LockedWrite::Moved) {
        save.told = Tell(steps, save.check);
        return save;
    }
    ConflictQuestion question;
    question.caption = GetTranslation(QStringLiteral("conflict_caption"));
    question.message = GetTranslation(
        save.check.state == LockedWrite::Moved ? QStringLiteral("document_moved_meanwhile") : steps.conflictKey);
    question.fields = save.check.fields;
    if (steps.noteTyped) steps.noteTyped(question.fields);
    question.offerReload = bool(steps.reload);
    save.told = true;
    switch (AskConflict(steps.parent, question)) {
    case ConflictChoice::Overwrite:
        save.last = OverwriteUnderLock(object, blockId, watch, steps.write);
        save.overwrote = save.last.state == LockedWrite::Held;
        Tell(steps, save.last);
        break;
    case ConflictChoice::Reload:
        if (!ConfirmReload(steps.parent, question.caption)) break;
        save.last = TakeAgain(object, blockId, watch);
        if (Tell(steps, save.last)) break;
        save.last.result = 0;  // nothing written
        save.reloaded = true;
        steps.reload(save.last);
        break;
    case ConflictChoice::Cancel: break;
    }
    return save;
}
