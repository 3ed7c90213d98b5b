#pragma once
// What a connection window keeps of its server's catalogues: the document
// types, the pictures of the types, the media blocks, the users and groups,
// and the short choice lists; how each is fetched and when again.
//
// The window owns one ServerCatalogues, sets its ServerSession after the
// login, and calls LoadDocumentTypes, LoadTypeImages, LoadMediaBlocks (in
// that order) while it builds its panes, LoadUserList later. GUI thread only.
#include "bus/DataStruct.h"
#include "Main/model/server/FrameCaches.h"
#include "Main/images/ImageCache.h"
#include "Main/model/InsertRules.h"
#include "Main/model/server/ServerRecords.h"
#include "Main/server/ServerScripts.h"
#include <map>

// The pictures of one image record, keyed "image48x48" and "image16x16".
struct TypeImageSet {
    ImageMap images;
    QString name;
};
using TypeImageMap = std::map<int, TypeImageSet>;

class ServerCatalogues {
public:
    explicit ServerCatalogues(SecondsClock clock = Main::SystemSeconds) : listCache(std::move(clock)) {}

    void SetSession(const ServerSession& session) { m_session = session; }
    const ServerSession& Session() const { return m_session; }

    // From server version 105 the server's types; below it the two built-in
    // ones (0 "folder", 1 "document") and nothing is sent. Rows without an
    // id are skipped.
    void LoadDocumentTypes();
    // The server's image records, then the built-in pictures of types 0 and
    // 1, which replace server records of those ids.
    void LoadTypeImages();
    // From server version 106 the server's media blocks; none below it.
    void LoadMediaBlocks();
    // The choice list of kind (ListKind), from the cache while it is fresh,
    // else fetched; empty for any other kind. A fetch that fails shows the
    // error box and is not kept, so the next use asks again.
    IdNameList GetList(int kind);
    // Fetches the users and groups, rebuilds UserList and userListText, and
    // returns a copy of UserList.
    UserListMap LoadUserList();
    QString GetUsers() const { return userListText; }

    DocumentTypeMap DocumentTypes;
    TypeImageMap TypeImages;
    MediaBlockMap MediaBlocks;
    UserListMap UserList;
    QString userListText;  // the last user list reply, as received
    TimedListCache listCache;

private:
    ServerSession m_session;
};

namespace Main {
// Answers the list commands a window receives from other modules:
// "GetDesignTemplates", "GetContentTemplates", "GetStatuses", "GetRolemaps",
// "GetPublishPoints", "GetCodepages" replace the sender's IdNameList (payload)
// with GetList of their kind, "GetUsers" the sender's QString with GetUsers.
// out (a DataStruct) gets a copy of in. 1 when in was one of them, else 0.
int AnswerCatalogueCommand(ServerCatalogues& catalogues, const DataStruct* in, void* out);
}  // namespace Main
