#include "Main/frame/parts/FrameMoveStatus.h"
#include "Main/admin/LogView.h"
#include "Main/admin/RulesView.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/SheetSave.h"
#include "Main/ErrorBox.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/Feedback.h"
#include "Main/frame/parts/FrameTreeData.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/MainBus.h"
#include "Main/model/server/FrameCaches.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/server/ServerScripts.h"
#include "bus/BusGlue.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cstdint>

namespace {
// The document list (the upper pane's, or a link tab's) holding the focus.
CDocumentContainer* FocusedContainer()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<CDocumentContainer*>(w)) return list;
    return nullptr;
}

QString IdsText(const std::vector<DocumentKey>& keys)
{
    QStringList ids;
    for (const DocumentKey& k : keys) ids << QString::number(k.id);
    return ids.join(QLatin1Char(','));
}

// The document a list names: its key, or (as the plug-in lists send it) value.
int DocumentOf(const DataStruct& in) { return in.key.id != 0 ? in.key.id : in.value; }
}  // namespace

FrameMoveStatus::FrameMoveStatus(const FrameServices& services, const FrameView& view, const FrameTreeData& treeData)
    : FrameDocumentPart(services, view), m_catalogues(services.catalogues), m_treeData(treeData)
{}

void FrameMoveStatus::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::Receiver, u"MoveDocument", [this](const DataStruct& in, void* out) {
        // The sender names what it means to move; the move itself takes the
        // current selection. Ids that are not that selection would move
        // something the sender never saw: nothing happens.
        bool moved = false;
        std::vector<int> targets;
        for (const DocumentKey& k : MoveTargets()) targets.push_back(k.id);
        const auto* ids = static_cast<const std::vector<std::int32_t>*>(in.payload);
        if (!targets.empty() && ids && std::equal(ids->begin(), ids->end(), targets.begin(), targets.end()))
            moved = OnDocumentMove();
        // The sender reads value from its own record, left as it was otherwise.
        if (out) static_cast<DataStruct*>(out)->value = moved ? 1 : 0;
        return 1;
    });
    table.AddBus(Stage::Receiver, u"ChangeStatus", [this](const DataStruct& in, void* out) {
        return Bus::ReplyValue(in, out, ChangeStatus(DocumentOf(in)) ? 1 : 0);
    });
    table.AddBus(Stage::Receiver, u"LogView", [this](const DataStruct& in, void* out) {
        ShowLog(DocumentOf(in));
        return Bus::ReplyValue(in, out, 0);
    });
    table.AddBus(Stage::Receiver, u"RulesView", [this](const DataStruct& in, void* out) {
        ShowRules(DocumentOf(in));
        return Bus::ReplyValue(in, out, 0);
    });
    table.AddBus(Stage::Receiver, u"UndeleteDocument", [this](const DataStruct& in, void* out) {
        // A copy: the restore's boxes may let the sender change its list.
        const auto* given = static_cast<const std::vector<DocumentKey>*>(in.payload);
        UndeleteDocuments(given ? *given : std::vector<DocumentKey>());
        return Bus::ReplyValue(in, out, 1);
    });
    table.AddHost(CmdDocumentMove, [this] { OnDocumentMove(); });
}

// ---------------------------------------------------------------- moving

std::vector<DocumentKey> FrameMoveStatus::MoveTargets() const
{
    if (m_selection.TreeFocused()) return {m_selection.SelectedFolder()};
    return m_selection.TargetKeys();
}

bool FrameMoveStatus::OnDocumentMove()
{
    const bool folderMove = m_selection.TreeFocused();
    const std::vector<DocumentKey> moved = MoveTargets();
    if (moved.empty() || (moved.size() == 1 && moved.front().IsEmpty())) {
        Main::SayNoDocumentSelected(m_context.window);
        return false;
    }

    TreeItemList items;
    TreeDataRequest data;
    data.items = &items;
    m_treeData.Fill(&data);
    // The dialog takes the focus and the window gets it back only once the
    // dialog has gone, after this command went on: the list the move began
    // in is the one to show what is left.
    const QPointer<CDocumentContainer> focusedList = FocusedContainer();
    CMoveDocuments dialog(m_context.window);
    dialog.treeData = &items;
    dialog.imageList = data.images;
    dialog.expandedItems = data.expanded;
    dialog.folderMove = folderMove ? 1 : 0;
    if (dialog.DoModal() != IDOK) return false;
    const DocumentKey target = dialog.target;

    QString text = Main::MoveRequestText(target.id, moved);
    if (Main::SessionRequest(m_session.Handle(), u"MoveDocumentExt", 0, 0, text).value != 1)
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_move"), text);
    else
        Main::ShowStatusCount(m_context.window, QStringLiteral("status_documents_moved"), int(moved.size()));

    // Refused or not: the window shows what the server holds now. The tree
    // alone is read again here: the window's refresh command would reload
    // the focused list too, and the list, its current document and the
    // preview would all be read twice.
    Main::ForgetCachedDocument(Main::FolderDataCache(m_session.Handle()), target);
    m_tree.Reload();
    if (CDocumentContainer* list = focusedList ? focusedList.data() : FocusedContainer())
        list->Reload(1);
    else
        m_tree.SelectTreeNode(target);
    return true;
}

// ---------------------------------------------------------------- status, log, rules

bool FrameMoveStatus::ChangeStatus(int document, const QString& validStatuses)
{
    CDocumentStatusChange dialog(m_context.window);
    dialog.frameHandle = m_context.ownHandle;
    dialog.sessionHandle = m_session.Handle();
    dialog.documentId = document;
    dialog.allowedStatuses = validStatuses;
    return dialog.DoModal() == IDOK;
}

void FrameMoveStatus::ShowLog(int document)
{
    CLogView dialog(m_context.window);
    dialog.sessionHandle = m_session.Handle();
    dialog.SetUsers(m_catalogues.UserList, m_context.window);
    dialog.documentId = document;
    dialog.DoModal();
}

void FrameMoveStatus::ShowRules(int folder)
{
    // Reload in the conflict box: the rules read again, the view anew.
    for (;;) {
        CRulesView dialog(m_session.ServerVersion(), m_context.window);
        dialog.sessionHandle = m_session.Handle();
        dialog.folderId = folder;
        if (dialog.DoModal() != Main::kReloadSheet) return;
    }
}

// ---------------------------------------------------------------- restoring

void FrameMoveStatus::UndeleteDocuments(const std::vector<DocumentKey>& keys)
{
    if (keys.empty()) return;
    const bool one = keys.size() == 1;
    // One document goes by its id alone: the list form is for several.
    QString text = one ? QString() : IdsText(keys);
    DataStruct request = MakeCommand(one ? u"UndeleteDocument" : u"UndeleteDocumentList");
    if (one) {
        request.value = keys.front().id;
        request.key = keys.front();
    }
    request.payload = &text;
    DataStruct reply = request;
    reply.value = 0;
    Bus::Send(m_session.Handle(), &request, &reply);
    if (reply.value == 1) {
        Main::ShowStatusCount(m_context.window, QStringLiteral("status_documents_undeleted"), int(keys.size()));
        return;
    }
    Main::ShowErrorBox(m_context.window,
                       one ? QStringLiteral("error_document_restore") : QStringLiteral("error_documents_restore"),
                       text);
}
