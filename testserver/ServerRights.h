#pragma once
// What the session's user may do in a folder: the folder rights of the
// user's access list ("acl": "folder:rights" pairs). A folder without an
// entry takes the entry of the nearest folder above it, unless that entry is
// for its own folder only (0x20000000); nothing found grants nothing.
#include "testserver/FakeServer.h"
#include <optional>

namespace TestServer {

namespace FolderRight {
constexpr int WriteAll = 0x0002;
constexpr int PublishAll = 0x0008;
constexpr int Create = 0x0010;
constexpr int DeleteAll = 0x0100;
constexpr int FolderWrite = 0x1000;  // the folder's own properties
constexpr int FolderDelete = 0x2000;
constexpr int FolderPublish = 0x4000;
constexpr int SelfOnly = 0x20000000;
}  // namespace FolderRight

// The rights of the user with that login in the folder (or settings folder).
int FolderRightsOf(ServerStore& s, const QString& login, int folder);

// Whether the request's user may do `right` to object id: a folder's right
// on the folder itself, a document's in the folder that holds it. A refusal
// (-2) naming what was refused when not.
std::optional<ReplyPlan> RefuseUnlessAllowed(ServerStore& s, const LoggedRequest& r, int id, int right);
// The same for creating in (or moving, copying into) folder `folder`.
std::optional<ReplyPlan> RefuseUnlessMayCreateIn(ServerStore& s, const LoggedRequest& r, int folder);

}  // namespace TestServer
