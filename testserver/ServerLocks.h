#pragma once
// Edit locks of the fake server. Reading a document's form, a template or a
// user record for editing takes the object's lock for the session: "blockId"
// with the session's key ("blockKey") and the user's login ("blockLogin")
// kept beside it on the object. Other sessions may read the object but not
// change it or take it until the lock is given back with its own id.
//
// A lock belongs to the login that took it, and outlives that login's key: a
// key that expires leaves the lock standing, so another user is still refused
// with the holder's name. When the same user takes the object again under a
// new key, the lock of the ended key is taken over, as a real server does
// for a user who logged in again: the user's own old login never locks the
// user out.
#include "testserver/FakeServer.h"
#include <QString>

namespace TestServer {

// Who holds an object's lock, as the request's session sees it.
enum class LockHolder {
    Nobody,
    ThisSession,
    EndedLoginOfThisUser,  // a key of the same user that expired or logged out
    Another,               // a live session, another user's, or a holder not named
};
LockHolder HolderOf(const XmlElement& object, const LoggedRequest& r);

// A lock of another session (live or not): what it keeps from changes.
bool LockedByOther(const XmlElement& object, const LoggedRequest& r);

// What the server says of a lock: who holds it, in the holder's own name;
// unnamed when the lock names no holder.
QString LockerWords(ServerStore& s, const XmlElement& object, const QString& unnamed);
QString LockerWords(ServerStore& s, const XmlElement& object);

// Takes the object's lock for the request's session; the lock's id.
int TakeLock(ServerStore& s, XmlElement& object, const LoggedRequest& r);
void ClearLock(XmlElement& object);

// Why the request may not take the object's lock (ownWords: the session
// holds it already); nothing when it may. A lock of an ended login of the
// same user is cleared here: the new take replaces it.
std::optional<QString> TakeRefusal(ServerStore& s, XmlElement& object, const LoggedRequest& r, const QString& ownWords);

}  // namespace TestServer
