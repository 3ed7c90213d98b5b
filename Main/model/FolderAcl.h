#pragma once
// The folder rights of a user record as the window keeps them.
#include "Main/model/tree/FolderNode.h"
#include <QString>

namespace Main {
// "_acl" of a user record: "folder:rights" pairs separated by commas. A piece
// without a colon is skipped; a later pair for a folder replaces an earlier one.
FolderRights ParseFolderAcl(const QString& acl);
}  // namespace Main
