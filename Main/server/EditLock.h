#pragma once
// An object held for editing across requests — an open editor, a dialog that
// reads a record and writes it later — under the server's edit lock.
//
// A lock keeps other users out, not every other session: an administrator
// may force it off, the same user elsewhere may take over the lock of a
// login that ended, a server may let it lapse. So every write checks the
// server's copy first — one read, a small one, for a person's action — and
// writes only when it is still the one the holder last knew; a copy changed
// meanwhile is never written over unseen: the holder says what differs and
// keeps what the user typed, and the user may write over it, take the
// server's copy instead, or go on editing (the next save checks again).
//
// The lock belongs to the session key it was taken under. When the session
// logs in again (its key expired, or the server once answered that it had),
// the requests go out under a new key and the server takes the old lock for
// somebody else's: it refuses the holder's writes, naming the holder's own
// user. So before it writes again, a holder whose session logged in since it
// took the lock gives the old lock back and takes the object anew under the
// new key, and checks the copy it reads then.
//
// The window does so for its editors as soon as its session tells of the new
// login (TakeOver), before the request that met the ended key goes out
// again: the old lock then keeps out none of the window's writes of the
// object, the holder's own or another's (a paste, a properties dialog).
//
// One mechanism for every holder: each says how it takes and reads its
// object and how it tells its copy from another (HeldObject);
// WriteUnderLock does the rest. GUI thread, like the holders.
#include "bus/DataStruct.h"
#include "Main/model/RecordCompare.h"
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class XmlElement;

namespace Main {

// How many logins the session has run so far ("GetLoginCount"); 0 from a
// session that does not say, so such a session never asks for a new take.
int SessionLogins(BusHandle session);

// What a holder keeps beside its lock's id.
struct LockWatch {
    int logins = 0;         // the session's logins counted when the lock was taken
    bool released = false;  // no lock held: given back after a refusal, or a take found none
};

// What the server's copy, read again, says of the holder's.
enum class CopyState {
    Same,
    Changed,  // a field holds another value than the holder's
    Moved,    // the document stands elsewhere now: another folder, or the recycle bin
};
struct CopyCheck {
    CopyState state = CopyState::Same;
    FieldDifferences fields;  // the fields that differ, as the server holds them now
};

// The holder's object and how it is read. takeCommand (value = id, value2 =
// takeValue2) takes it with its lock, answering the lock's id in value2;
// readCommand (value2 = readValue2) reads it without taking it: the check
// before every write while the lock stands. compare tells from what the read
// answers whether the server still holds the holder's copy. For a document
// the take is its form and its copy the record, read once it is taken
// (readAfterTake); for a template the take's text is the copy.
struct HeldObject {
    BusHandle session = 0;
    int id = 0;
    const char16_t* takeCommand = nullptr;
    int takeValue2 = 0;
    const char16_t* readCommand = nullptr;
    int readValue2 = 0;
    bool readAfterTake = false;
    std::function<CopyCheck(const QString& copy)> compare;
};

// What became of a write under the lock, or of a new take.
struct LockedWrite {
    enum State {
        Held,     // the object is held and its copy is the holder's: the write ran (result)
        Changed,  // the server's copy changed meanwhile (fields): nothing written, no lock kept
        Moved,    // ... it stands in another folder or the recycle bin now
        Gone,     // the object is no more: deleted for good
        Refused,  // another holds it, or the server would not read it (refusal)
    };
    State state = Held;
    int result = 0;           // the write's result when it ran (state Held)
    QString refusal;          // Refused, Gone: the server's words
    FieldDifferences fields;  // Changed, Moved: the fields that differ
    QString copy;             // Changed, Moved: the server's copy the check read
    QString taken;            // what the take that holds the object now answered (a form, a text)
    // What the user is told of a write that did not go out (Changed, Moved, Gone, Refused).
    QString Why() const;
};

// Runs write (1: written) under the object's lock, the server's copy
// checked first: read without taking it while the lock stands under the
// session's present login, else the object taken anew (the old lock given
// back). A copy that differs from the holder's is not written: the lock is
// given back and the differences told (Changed, Moved); each later write
// checks again, and writes once the copy is the holder's again. write sends
// its request with SessionRequestUnderLogin (ServerScripts.h) and the logins
// it is given; when it meets a new login (the key expired as it went out),
// the object is taken anew, checked and written once more. blockId and
// watch follow the lock.
LockedWrite WriteUnderLock(const HeldObject& object, int& blockId, LockWatch& watch,
                           const std::function<int(int logins)>& write);
// The same without the check, on the user's word to write over the other
// version: the object taken anew when no lock of the present login stands.
LockedWrite OverwriteUnderLock(const HeldObject& object, int& blockId, LockWatch& watch,
                               const std::function<int(int logins)>& write);
// The object taken anew, whatever lock stood: Held with the take's answer in
// taken (the server's copy, to show in place of the user's).
LockedWrite TakeAgain(const HeldObject& object, int& blockId, LockWatch& watch);

// Takes the object anew when the session logged in since its lock was
// taken, as a write would (nothing is done for a lock of the present login,
// nor without a lock): Held when the holder holds its object under the
// present key. What a window does for each of its holders as its session
// logs in again, so that an old lock never blocks the window's own writes of
// that object.
LockedWrite TakeOver(const HeldObject& object, int& blockId, LockWatch& watch);
// A take or a check is under way on this (the GUI) thread: a login one of
// its requests ran is taken care of by it, and no other take may start inside it.
bool TakeOverUnderWay();

// What the server held of a document edited in a form, as its holder knows
// it: the fields the form shows (with their labels), each as the document's
// record held it when the form was read, the values the holder wrote since,
// and where the document stood. The server's record read again is compared
// in every field the form shows: one the holder wrote with the value it
// wrote, the others with the record as read. A form may show a value in
// another shape than the record keeps, or never show it (a password): the
// record is compared with the record. A lock that expired, was forced off
// or was taken over by the same user elsewhere kept nobody from changing any
// of them.
class FormSnapshot {
public:
    FormSnapshot() = default;
    // From a form as the server hands it out: each control's "value", its
    // "description" and the form's "_name".
    explicit FormSnapshot(const XmlElement& form);
    // The document's record as the server answers it: where it stands
    // ("_parent_id", "_deleted") and what each field the form shows holds.
    void Placed(const XmlElement& record);
    // A document just created in folder parent.
    void PlacedIn(int parent);
    // A record the holder wrote: from now on its fields are compared with
    // what it holds.
    void Wrote(const XmlElement& record);
    // What the document's record read now says: where it stands and every
    // field that differs. A field the record does not hold is passed over
    // unless the holder wrote it; a record cut short is Changed.
    CopyCheck Check(const XmlElement& record) const;
    CopyCheck Check(const QString& recordText) const;
    CopyState Record(const QString& recordText) const { return Check(recordText).state; }

private:
    QStringList m_codes;               // the fields the form shows, in its order
    QMap<QString, QString> m_shown;    // by code, as the form showed it
    QMap<QString, QString> m_labels;   // by code, the form's description
    QSet<QString> m_secret;            // the codes of password fields
    std::optional<QString> m_name;     // the document's name as the form showed it
    QMap<QString, QString> m_read;     // by code ("_name" too), as the record held it when read
    QMap<QString, QString> m_written;  // by code ("_name" too), as the holder last wrote it
    std::optional<QString> m_parent;   // nullopt: not known
    bool m_deleted = false;
};

// Where document id stands, read from the server ("ReadDocument") into
// snapshot; nothing known when the read fails.
void ReadPlace(BusHandle session, int id, FormSnapshot& snapshot);

// A document edited in a form, held as snapshot knows it (which must
// outlive the object).
HeldObject HeldDocument(BusHandle session, int id, const FormSnapshot& snapshot);
// A template held as one text, taken and read with command (value2 1 takes
// it with its lock, 0 reads it), compared with known (which must outlive
// the object).
HeldObject HeldTemplate(BusHandle session, int id, const char16_t* command, const QString& known);

}  // namespace Main
