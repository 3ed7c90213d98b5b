#pragma once
// What kind of folder a tree node is, read from its dotted server path. Every
// menu, command and list view of a connection window asks this question, so
// the rules live in one place.
#include <QString>

namespace FolderKind {
enum : int {
    Trash = -1,
    Documents = 0,  // an ordinary documents folder
    DesignTemplates = 1,
    ContentTemplates = 2,
    Rules = 3,
    PublishPoints = 4,
    Settings = 5,  // "settings" and any settings folder without a kind of its own
    PublishTemplates = 6,
    Statuses = 7,
    RoleMaps = 8,
    Links = 9,
    Users = 10,
    Groups = 11,
    DocumentTypes = 12,
    Mails = 14,
    Images = 23,
    MediaBlocks = 24,
    Database = 25,
};
}

namespace Main {
// The kind of the folder at path. Whole names compare case-sensitively; the
// prefix rules also take longer names ("settings.usersX" is a users folder),
// while "settings.types" needs the name itself or a dot after it.
int FolderTypeFromPath(const QString& path);
}  // namespace Main
