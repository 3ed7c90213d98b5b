#pragma once
// User records kept as documents and edited through a content template:
// documents of the type "person" (the seed's folder "People", record 40).
// "readContentTemplateExt" of such a document answers its type's template
// with the document's values in the controls' "value" (never a password),
// locks it and names the lock in "blockId"; a locked one is refused until
// "unblock" releases it. "readContentTemplateParsed" of a folder that keeps
// such records ("recordtype") answers that type's template, without a lock.
// Every other id goes to the actions registered before.
#include "testserver/FakeServer.h"
#include <map>

namespace TestServer {

// Wraps "readContentTemplateExt" and "readContentTemplateParsed", which must
// be there already.
void AddUserRecordActions(std::map<QString, FakeServer::ActionHandler>& actions);

}  // namespace TestServer
