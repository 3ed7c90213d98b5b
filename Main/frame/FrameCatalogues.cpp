// The server's catalogues as the window answers them over the bus: document
// types and their pictures, media blocks, users, the short choice lists.
#include "ChildFrame.h"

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

int CChildFrame::CmdGetDocumentTypeIcon(const DataStruct& in, void* out)
{
    ImageMap* pictures = PicturesOf(m_catalogues, m_catalogues.DocumentTypes, in.value);
    auto* reply = static_cast<DataStruct*>(out);
    if (pictures && reply && reply->payload) *static_cast<QIcon*>(reply->payload) = pictures->GetIcon(SizeName(in));
    return 1;
}

int CChildFrame::CmdGetDocumentTypeBitmap(const DataStruct& in, void* out)
{
    auto* reply = static_cast<DataStruct*>(out);
    if (!reply || !reply->payload) return 1;
    auto* target = static_cast<QPixmap*>(reply->payload);
    // A media block of that id wins over a document type of that id.
    for (ImageMap* pictures : {PicturesOf(m_catalogues, m_catalogues.DocumentTypes, in.value),
                               PicturesOf(m_catalogues, m_catalogues.MediaBlocks, in.value)})
        if (pictures) *target = pictures->GetBitmap(SizeName(in), COLORREF(in.value2), 0);
    return 1;
}

int CChildFrame::CmdGetDocumentTypeName(const DataStruct& in, void* out)
{
    const auto type = m_catalogues.DocumentTypes.find(in.value);
    auto* reply = static_cast<DataStruct*>(out);
    if (type != m_catalogues.DocumentTypes.end() && reply && reply->payload)
        *static_cast<QString*>(reply->payload) = type->second.name;
    return 1;
}

int CChildFrame::CmdGetList(const DataStruct& in, void* out) { return AnswerCatalogueCommand(m_catalogues, &in, out); }

int CChildFrame::CmdGetMediaBlocksCount(const DataStruct& in, void* out)
{
    return ReplyValue(in, out, int(m_catalogues.MediaBlocks.size()));
}

int CChildFrame::CmdOnChangeDocument(const DataStruct& in, void*)
{
    if (FolderKind(in.secondKey) == kMediaBlocksFolder) m_catalogues.LoadMediaBlocks();
    return 1;
}
