#pragma once
// An object held for editing across requests — an open editor, a dialog that
// reads a record and writes it later — under the server's edit lock.
//
// The lock belongs to the session key it was taken under. When the session
// logs in again (its key expired, or the server once answered that it had),
// the requests go out under a new key and the server takes the old lock for
// somebody else's: it refuses the holder's writes, naming the holder's own
// user. So before it writes again, a holder whose session logged in since it
// took the lock gives the old lock back and takes the object anew under the
// new key; the read that takes it shows whether the server's copy is still
// the one the holder last knew. A copy changed meanwhile is never written
// over: the holder says so and keeps what the user typed.
//
// The window does so for its editors as soon as its session tells of the new
// login (TakeOver), before the request that met the ended key goes out
// again: the old lock then keeps out none of the window's writes of the
// object, the holder's own or another's (a paste, a properties dialog).
//
// One mechanism for every holder: each says how it takes its object and how
// it tells its copy from another (HeldObject); WriteUnderLock does the rest.
// GUI thread, like the holders.
#include "bus/DataStruct.h"
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class XmlElement;

namespace Main {

// How many logins the session has run so far ("GetLoginCount"); 0 from a
// session that does not say, so such a session never asks for a new take.
int SessionLogins(BusHandle session);

// What a holder keeps beside its lock's id.
struct LockWatch {
    int logins = 0;         // the session's logins counted before the lock was taken
    bool released = false;  // a new take left no lock: nothing to give back at the end
    bool changed = false;   // the server's copy changed meanwhile: this holder writes it no more
    bool moved = false;     // ... by a move to another folder or to the recycle bin
};

// What a new take found of the holder's copy in a document's record.
enum class CopyState {
    Same,
    Changed,  // a field holds another value than the holder's
    Moved,    // the document stands elsewhere now: another folder, or the recycle bin
};

// The holder's object and how it is taken for editing: takeCommand with
// value = id and value2 = takeValue2, answering the lock's id in value2;
// unchanged tells from the take's text whether the server still holds the
// holder's copy. A document also has its record read ("ReadDocument") once
// it is taken, when record is set: where it stands and what the holder
// wrote, which its form may show in another shape or not at all.
struct HeldObject {
    BusHandle session = 0;
    int id = 0;
    const char16_t* takeCommand = nullptr;
    int takeValue2 = 0;
    std::function<bool(const QString& text)> unchanged;
    std::function<CopyState(const QString& record)> record;
};

// What became of a write under the lock.
struct LockedWrite {
    enum State { Held, Changed, Moved, Refused };
    State state = Held;
    int result = 0;   // the write's result when it ran (state Held)
    QString refusal;  // Refused: the server's words on the new take
    // What the user is told of a write that did not go out (Changed, Moved, Refused).
    QString Why() const;
};

// Runs write (1: written) under the object's lock; write sends its request
// with SessionRequestUnderLogin (ServerScripts.h) and the logins it is given. When the session
// logged in since the lock was taken, the object is taken anew first; when
// the write meets a new login (the key expired as it went out), the object
// is taken anew and written once more. blockId and watch follow the lock.
LockedWrite WriteUnderLock(const HeldObject& object, int& blockId, LockWatch& watch,
                           const std::function<int(int logins)>& write);

// Takes the object anew when the session logged in since its lock was
// taken, as a write would (nothing is done for a lock of the present login,
// nor for a copy found changed before): Held when the holder holds its
// object under the present key. What a window does for each of its holders
// as its session logs in again, so that an old lock never blocks the
// window's own writes of that object.
LockedWrite TakeOver(const HeldObject& object, int& blockId, LockWatch& watch);
// A take is under way on this (the GUI) thread: a login one of its requests
// ran is taken care of by that take, and no other may start inside it.
bool TakeOverUnderWay();

// What the server held of a document edited in a form, as its holder knows
// it: each field's value as the form showed it when it was read, the values
// the holder wrote since, and where the document stood. A new take compares
// every field: one the holder never wrote with the form, one it wrote with
// the value it wrote. The latter is read from the document's record, not its
// form: a form may show a written value in another shape than the one it was
// sent in, or never show it (a password), while the record keeps it as
// written. A lock that expired, was forced off or was taken over by the
// same user elsewhere kept nobody from changing any of them.
class FormSnapshot {
public:
    FormSnapshot() = default;
    // From a form as the server hands it out: each control's "value".
    explicit FormSnapshot(const XmlElement& form);
    // Where the document stands, from its record as the server answers it
    // ("_parent_id", "_deleted").
    void Placed(const XmlElement& record);
    // A document just created in folder parent.
    void PlacedIn(int parent);
    // A record the holder wrote: from now on its fields are compared with
    // what it holds.
    void Wrote(const XmlElement& record);
    // Whether a form read now shows what the snapshot holds in every field
    // the holder has not written.
    bool Same(const XmlElement& form) const;
    bool Same(const QString& formText) const;
    // What the document's record read now says: where it stands and whether
    // every field the holder wrote still holds what it wrote.
    CopyState Record(const XmlElement& record) const;
    CopyState Record(const QString& recordText) const;

private:
    QMap<QString, QString> m_shown;    // by code, as the form showed it
    std::optional<QString> m_name;     // the document's name as the form showed it
    QMap<QString, QString> m_written;  // by code ("_name" too), as the holder last wrote it
    std::optional<QString> m_parent;   // nullopt: not known
    bool m_deleted = false;
};

// Where document id stands, read from the server ("ReadDocument") into
// snapshot; nothing known when the read fails.
void ReadPlace(BusHandle session, int id, FormSnapshot& snapshot);

}  // namespace Main
