#include "Main/frame/parts/FrameCatalogues.h"
#include "Main/frame/FrameCommandTable.h"
#include <QIcon>
#include <QPixmap>

namespace {
// The pictures of a document type (or media block) by the image record its
// "image" names; null when there is none.
template <class Map>
ImageMap* PicturesOf(ServerCatalogues& catalogues, const Map& records, int id)
{
    const auto record = records.find(id);
    if (record == records.end()) return nullptr;
    const auto pictures = catalogues.TypeImages.find(record->second.image);
    return pictures == catalogues.TypeImages.end() ? nullptr : &pictures->second.images;
}

QString SizeName(const DataStruct& in)
{
    const auto* size = static_cast<const QString*>(in.payload);
    return size ? *size : QString();
}
}  // namespace

void FrameCatalogues::Register(FrameCommandTable& table, std::function<int(const DocumentKey&)> folderKind)
{
    using Stage = FrameCommandTable::Stage;
    ServerCatalogues& c = m_catalogues;
    table.AddBus(Stage::Receiver, u"GetDocumentTypeIcon", [&c](const DataStruct& in, void* out) {
        ImageMap* pictures = PicturesOf(c, c.DocumentTypes, in.value);
        auto* reply = static_cast<DataStruct*>(out);
        if (pictures && reply && reply->payload) *static_cast<QIcon*>(reply->payload) = pictures->GetIcon(SizeName(in));
        return 1;
    });
    table.AddBus(Stage::Receiver, u"GetDocumentTypeBitmap", [&c](const DataStruct& in, void* out) {
        auto* reply = static_cast<DataStruct*>(out);
        if (!reply || !reply->payload) return 1;
        auto* target = static_cast<QPixmap*>(reply->payload);
        // A media block of that id wins over a document type of that id.
        for (ImageMap* pictures : {PicturesOf(c, c.DocumentTypes, in.value), PicturesOf(c, c.MediaBlocks, in.value)})
            if (pictures) *target = pictures->GetBitmap(SizeName(in), COLORREF(in.value2), 0);
        return 1;
    });
    table.AddBus(Stage::Receiver, u"GetDocumentTypeName", [&c](const DataStruct& in, void* out) {
        const auto type = c.DocumentTypes.find(in.value);
        auto* reply = static_cast<DataStruct*>(out);
        if (type != c.DocumentTypes.end() && reply && reply->payload)
            *static_cast<QString*>(reply->payload) = type->second.name;
        return 1;
    });
    table.AddBus(Stage::Receiver, u"OnChangeDocument",
                 [&c, folderKind = std::move(folderKind)](const DataStruct& in, void*) {
                     if (folderKind && folderKind(in.secondKey) == kMediaBlocksFolder) c.LoadMediaBlocks();
                     return 1;
                 });
    table.AddBus(Stage::FrameList, u"GetMediaBlocksCount",
                 [&c](const DataStruct& in, void* out) { return Bus::ReplyValue(in, out, int(c.MediaBlocks.size())); });
    for (const char16_t* list : {u"GetUsers", u"GetDesignTemplates", u"GetContentTemplates", u"GetStatuses",
                                 u"GetRolemaps", u"GetPublishPoints", u"GetCodepages"})
        table.AddBus(Stage::FrameList, list,
                     [&c](const DataStruct& in, void* out) { return Main::AnswerCatalogueCommand(c, &in, out); });
}
