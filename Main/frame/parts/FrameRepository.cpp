#include "Main/frame/parts/FrameRepository.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/Feedback.h"
#include "Main/MainBus.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/model/server/FrameCaches.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <algorithm>
#include <cstdint>

FrameRepository::FrameRepository(const FrameServices& services, const FrameView& view)
    : m_context(services.context), m_session(services.session), m_selection(view.selection), m_panes(view.panes)
{}

void FrameRepository::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::Receiver, u"CVSMarkDocument", [this](const DataStruct& in, void* out) {
        return OnBusSelectionCommand(in, out, [](FrameRepository* self) {
            self->MarkForRepository();
            return true;
        });
    });
    table.AddBus(Stage::Receiver, u"CVSPutDocument", [this](const DataStruct& in, void* out) {
        return OnBusSelectionCommand(in, out, [](FrameRepository* self) { return self->PutToRepository(); });
    });
    table.AddBus(Stage::Receiver, u"CVSGetDocument", [this](const DataStruct& in, void* out) {
        return OnBusSelectionCommand(in, out, [](FrameRepository* self) { return self->GetFromRepository(); });
    });
}

int FrameRepository::OnBusSelectionCommand(const DataStruct& in, void* out, bool (*run)(FrameRepository*))
{
    // The sender names what it means to act on; the command itself takes the
    // current selection. A request whose ids are not that selection would
    // act on something the sender never saw: nothing happens.
    bool ran = false;
    std::vector<int> targets;
    for (const DocumentKey& k : Targets()) targets.push_back(k.id);
    const auto* ids = static_cast<const std::vector<std::int32_t>*>(in.payload);
    if (!targets.empty() && ids && std::equal(ids->begin(), ids->end(), targets.begin(), targets.end()))
        ran = run(this);
    // The sender reads value from its own record, left as it was otherwise.
    if (out) static_cast<DataStruct*>(out)->value = ran ? 1 : 0;
    return 1;
}

std::vector<DocumentKey> FrameRepository::Targets() const
{
    if (m_selection.TreeFocused()) {
        const DocumentKey folder = m_selection.SelectedFolder();
        if (folder.IsEmpty()) return {};
        return {folder};
    }
    if (m_selection.ListFocused()) return m_selection.TargetKeys();
    return {};
}

void FrameRepository::Mark(const DocumentKey& key)
{
    const auto same = [&key](const DocumentKey& k) { return k.id == key.id && k.source == key.source; };
    if (std::none_of(m_marked.begin(), m_marked.end(), same)) m_marked.push_back(key);
}

void FrameRepository::MarkForRepository()
{
    for (const DocumentKey& key : Targets()) Mark(key);
}

bool FrameRepository::PutToRepository()
{
    MarkForRepository();
    CCVSPutDocuments dialog(m_context.window);
    dialog.sessionHandle = m_session.Handle();
    for (const DocumentKey& key : m_marked) dialog.documentIds.push_back(key.id);
    if (dialog.DoModal() != IDOK) return false;
    Main::ShowStatusCount(m_context.window, QStringLiteral("status_repository_put"), int(m_marked.size()));
    m_marked.clear();
    m_panes.ShowFolder(0, XmlElement(), 0, m_selection.SelectedFolder());
    return true;
}

bool FrameRepository::GetFromRepository()
{
    const std::vector<DocumentKey> targets = Targets();
    if (targets.empty()) return false;
    CCVSGetDocuments dialog(m_context.window);
    dialog.sessionHandle = m_session.Handle();
    // Several selected: the first is the one restored.
    dialog.documentId = targets.front().id;
    if (dialog.DoModal() != IDOK) return true;
    Main::ShowStatusCount(m_context.window, QStringLiteral("status_repository_restored"), dialog.documentId);
    // Restored: the list shows the document as it is now, not as it was kept.
    if (CDocumentContainer* list = m_panes.CurrentList()) {
        Main::ForgetCachedDocument(Main::FolderDataCache(m_session.Handle()), list->FolderKey());
        list->Reload(1);
    }
    return true;
}
