#pragma once
// The server's catalogues as a connection window answers them over the bus:
// document types and their pictures, media blocks, users and the short choice
// lists. Owns the window's ServerCatalogues. GUI thread only.
#include "Main/server/ServerCatalogues.h"
#include <functional>

class FrameCommandTable;

class FrameCatalogues {
public:
    // The folder kind of the media blocks: a change in it reloads them.
    static constexpr int kMediaBlocksFolder = 24;

    ServerCatalogues& Catalogues() { return m_catalogues; }
    const ServerCatalogues& Catalogues() const { return m_catalogues; }

    // "GetDocumentTypeIcon", "GetDocumentTypeBitmap", "GetDocumentTypeName",
    // "OnChangeDocument" (the window's receiver); "GetMediaBlocksCount" and the
    // lists "GetUsers", "GetDesignTemplates", "GetContentTemplates",
    // "GetStatuses", "GetRolemaps", "GetPublishPoints", "GetCodepages" (its
    // list in Main). folderKind tells the kind of a changed document's folder.
    void Register(FrameCommandTable& table, std::function<int(const DocumentKey&)> folderKind);

private:
    ServerCatalogues m_catalogues;
};
