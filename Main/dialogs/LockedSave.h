#pragma once
// A save under an edit lock with the user's way forward: the write checked
// against the server's copy (Main::WriteUnderLock), and when that copy
// changed meanwhile the conflict box, whose answer is carried out here —
// Overwrite writes the typed fields over the other version, Reload takes the
// object anew and hands the server's copy to the holder to show (once the
// user agreed to drop what was typed), Cancel writes nothing. A copy deleted
// for good, or held by another, is said in an error box. One way for every
// holder: the content editor, the design template editors, the record dialog.
#include "Main/server/EditLock.h"
#include <QString>
#include <functional>

class QWidget;

namespace Main {

struct LockedSaveSteps {
    QWidget* parent = nullptr;
    QString errorKey;  // the error box's message: "error_document_save", …
    QString conflictKey = QStringLiteral("document_changed_meanwhile");  // what the box says of a copy changed
    // Sends the typed fields (1: written); its reply is the holder's to tell.
    std::function<int(int logins)> write;
    // False for the first write of an object made here a moment ago: there
    // is no copy of anybody else's to check against.
    bool check = true;
    // Puts what the user typed beside the server's values in the box.
    std::function<void(FieldDifferences&)> noteTyped;
    // Shows the server's copy in place of the user's, once the object is
    // taken anew (taken: what the take answered). None: Reload is not offered.
    std::function<void(const LockedWrite& taken)> reload;
};

struct LockedSave {
    LockedWrite check;       // what the check before the first write found
    LockedWrite last;        // what the last step came to (the write's result in it)
    bool overwrote = false;  // written over another version on the user's word
    bool reloaded = false;   // the server's copy is the holder's now
    bool told = false;       // the user was told why nothing was written
    bool Written() const { return last.state == LockedWrite::Held && last.result == 1; }
};

LockedSave SaveUnderLock(const HeldObject& object, int& blockId, LockWatch& watch, const LockedSaveSteps& steps);

}  // namespace Main
