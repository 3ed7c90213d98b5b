#pragma once
// The content actions of the fake server: documents and folders, templates,
// users and groups, grids, cache and tag tables, rules, revisions, logs,
// uploads and server programs, answered over the store. Also the answers for
// plain files outside the script path.
#include "testserver/FakeServer.h"
#include <map>

namespace TestServer {

// Adds a handler for every content action that has none yet.
void AddContentActions(std::map<QString, FakeServer::ActionHandler>& actions);

// The answer to a request for a path outside the script: the plain file
// stored under it (the target with or without its query), else 404.
ReplyPlan PlainFilePlan(const ServerStore& store, const QByteArray& target);

// The page the server renders to preview document id ("ins?_action=preview"):
// its name and its fields as HTML; 404 for an unknown document.
ReplyPlan PreviewPlan(ServerStore& store, int id);

// Where an upload lands: the mask with "<#_id#>" replaced by the document id
// and "%file" by the file's base name; "/files/<id>/<name>" without a mask.
QString UploadPath(const QString& mask, int id, const QString& name);

// A user record as the server answers it: the stored fields without the
// password, plus "_id", "_login", "_name", "_type", "_rights" and "_acl".
QString UserRecordXml(const XmlElement& user);
// The record of the user with that login (the user a session key belongs to).
ReplyPlan ReadUserByLogin(ServerStore& s, const QString& login);

}  // namespace TestServer
