#include "Main/model/FolderAcl.h"
#include "Main/model/connections/ConnectionRecords.h"

FolderRights Main::ParseFolderAcl(const QString& acl)
{
    FolderRights rights;
    for (const QString& piece : acl.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0) continue;
        QString id = piece.left(colon);
        id.remove(u' ');
        DocumentKey key;
        key.id = Main::StoredInt(id);
        rights[key] = Main::StoredInt(piece.mid(colon + 1));
    }
    return rights;
}
