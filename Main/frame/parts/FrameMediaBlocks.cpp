#include "Main/frame/parts/FrameMediaBlocks.h"
#include "bus/BusReply.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/UserEdit.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/MainBus.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/model/tree/FolderNode.h"
#include <QApplication>

namespace {
CDocumentContainer* FocusedContainer()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<CDocumentContainer*>(w)) return list;
    return nullptr;
}
}  // namespace

FrameMediaBlocks::FrameMediaBlocks(const FrameServices& services)
    : m_context(services.context), m_session(services.session), m_catalogues(services.catalogues)
{}

DocumentKey FrameMediaBlocks::EditUserRecord(const DocumentKey& document, const DocumentKey& folder)
{
    CUserEdit dialog(m_context.window);
    dialog.sessionHandle = m_session.Handle();
    dialog.frameHandle = m_context.ownHandle;
    dialog.documentKey = document;
    dialog.folderKey = folder;
    if (dialog.DoModal() == IDOK && !folder.IsEmpty())
        if (CDocumentContainer* list = FocusedContainer()) list->Reload(1);
    return dialog.documentKey;
}

bool FrameMediaBlocks::EditInContentDialog(const QString& caption, DataStruct& request)
{
    // Without a text there is nothing to hand the edited record back in.
    auto* text = static_cast<QString*>(request.payload);
    if (!text) return false;
    CUserEdit dialog(m_context.window);
    dialog.sessionHandle = m_session.Handle();
    dialog.frameHandle = m_context.ownHandle;
    dialog.documentKey = ServerKey(int(request.context));
    dialog.folderKey = ServerKey(request.value2);
    // The dialog edits a record text only when it gets one; given none it
    // would open the edited document itself and write the block's values
    // over it. A new record starts as an empty one.
    dialog.recordText = text->isEmpty() ? QStringLiteral("<root></root>") : *text;
    if (!caption.isEmpty()) dialog.caption = caption;
    const auto block = m_catalogues.MediaBlocks.find(request.value2);
    if (block != m_catalogues.MediaBlocks.end()) dialog.title = block->second.name;
    if (dialog.DoModal() != IDOK) return false;
    *text = dialog.recordText;
    return true;
}

bool FrameMediaBlocks::SelectMediaBlock(DataStruct& request)
{
    DocumentTypeMap offered;
    for (const auto& [id, block] : m_catalogues.MediaBlocks) {
        DocumentTypeInfo entry;
        entry.id = block.id;
        entry.name = block.name;
        entry.image = block.image;
        offered.emplace(id, entry);
    }
    // Given no blocks the chooser would offer the pictures themselves: the
    // choice stays empty.
    TypeImageMap* images = offered.empty() ? nullptr : &m_catalogues.TypeImages;
    const std::optional<int> block =
        Main::ChooseDocumentType(m_context.window, QStringLiteral("select_mediablock"), std::move(offered), -1, images);
    if (!block) return false;
    request.value2 = *block;
    return true;
}

bool FrameMediaBlocks::EditMediaBlock(DataStruct& request)
{
    if (request.value2 == 0 && (!SelectMediaBlock(request) || request.value2 == 0)) return false;
    return EditInContentDialog(Main::GetTranslation(QStringLiteral("edit_mediablock")), request);
}

bool FrameMediaBlocks::GetMediaBlockInfo(const DataStruct& request)
{
    const auto block = m_catalogues.MediaBlocks.find(request.value2);
    auto* text = static_cast<QString*>(request.payload);
    if (block == m_catalogues.MediaBlocks.end() || !text) return false;
    *text = block->second.row;
    return true;
}

void FrameMediaBlocks::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    // Each works on its own copy of the request: after OK the copy goes back
    // (the editor reads the chosen block from value2), otherwise the request
    // as it came.
    auto edit = [](auto run) {
        return [run](const DataStruct& in, void* out) {
            DataStruct request = in;
            if (!run(request)) return Bus::ReplyValue(in, out, 0);
            return Bus::ReplyValue(request, out, 1);
        };
    };
    table.AddBus(Stage::FrameList, u"EditVellamor",
                 edit([this](DataStruct& request) { return EditInContentDialog(QString(), request); }));
    table.AddBus(Stage::FrameList, u"SelectMediaBlock",
                 edit([this](DataStruct& request) { return SelectMediaBlock(request); }));
    table.AddBus(Stage::FrameList, u"EditMediaBlock",
                 edit([this](DataStruct& request) { return EditMediaBlock(request); }));
    table.AddBus(Stage::FrameList, u"GetMediaBlockInfo", [this](const DataStruct& in, void* out) {
        return Bus::ReplyValue(in, out, GetMediaBlockInfo(in) ? 1 : 0);
    });
}
