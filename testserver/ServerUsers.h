#pragma once
// Users and groups over the store, as an administrator's client edits them:
// "readUser" (the record with "_groups", never a password), "createUser" and
// "writeUser" (the record's "_login", "_name", "_groups", "_rights", "_acl"
// kept under their plain names, "_password" kept only as its digest) and
// "deleteUser". A login or group name in use is refused. Writing users needs
// the rights bit 1 of the session's user, groups the bit 2; "writeUser"
// without an id changes the session user's own password and nothing else.
#include "testserver/FakeServer.h"
#include "testserver/ServerRulesLogs.h"
#include <map>

namespace TestServer {

void AddUserActions(std::map<QString, FakeServer::ActionHandler>& actions, SessionLogin loginOf);

// Sets the record's fields on a stored user or group (see above).
void StoreUserFields(XmlElement& stored, const XmlElement& record);

}  // namespace TestServer
