// The window's bus vocabulary: its own receiver first, then its second list
// in Main's dispatcher; what neither takes falls through to Main's module
// commands. Commands whose work belongs to parts of the window that are not
// there yet answer a failure (value 0, no text), never a success.
#include "BusGlue.h"
#include "ChildFrame.h"
#include "CommRecords.h"
#include "ErrorBox.h"
#include "GridRecords.h"
#include "MainBus.h"
#include "ModuleLock.h"
#include <QApplication>
#include <string_view>

namespace {
using Handler = int (CChildFrame::*)(const DataStruct& in, void* out);
struct Entry {
    std::u16string_view name;
    Handler handler;
};

QString* PayloadString(const DataStruct& in) { return static_cast<QString*>(in.payload); }
}  // namespace

int ReplyValue(const DataStruct& in, void* out, int value)
{
    if (out) {
        DataStruct reply = in;
        reply.value = value;
        *static_cast<DataStruct*>(out) = reply;
    }
    return 1;
}

// ---------------------------------------------------------------- first stage: the window's receiver

int CChildFrame::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    static const Entry table[] = {
        {u"AsyncLoadImage", &CChildFrame::CmdAsyncLoadImage},
        {u"Refresh", &CChildFrame::CmdRefresh},
        {u"TranslateAccelerators", &CChildFrame::CmdNotYet},
        {u"DeleteTrayMessage", &CChildFrame::CmdDeleteTrayMessage},
        {u"GetDocumentTypeIcon", &CChildFrame::CmdGetDocumentTypeIcon},
        {u"GetDocumentTypeBitmap", &CChildFrame::CmdGetDocumentTypeBitmap},
        {u"GetDocumentTypeName", &CChildFrame::CmdGetDocumentTypeName},
        {u"GetCapabilities", &CChildFrame::CmdGetCapabilities},
        {u"VellamorExecuteScript", &CChildFrame::CmdVellamorExecuteScript},
        {u"GetFolderType", &CChildFrame::CmdGetFolderType},
        {u"DoCloseDocument", &CChildFrame::CmdHandled},
        {u"GetDocument", &CChildFrame::CmdNotYet},
        {u"GetDocumentLinks", &CChildFrame::CmdNotYet},
        {u"GridRightClick", &CChildFrame::CmdHandled},
        {u"RegetGrid", &CChildFrame::CmdRegetGrid},
        {u"ResetCache", &CChildFrame::CmdHandled},
        {u"GetPlugins", &CChildFrame::CmdGetPlugins},
        {u"EditDocument", &CChildFrame::CmdValueZero},
        {u"EditDocumentProperties", &CChildFrame::CmdValueZero},
        {u"MoveDocument", &CChildFrame::CmdValueZero},
        {u"InsertDocument", &CChildFrame::CmdValueZero},
        {u"OnInsertDocument", &CChildFrame::CmdHandled},
        {u"InsertFolder", &CChildFrame::CmdValueZero},
        {u"InsertLink", &CChildFrame::CmdValueZero},
        {u"DeleteDocument", &CChildFrame::CmdValueZero},
        {u"CopyDocument", &CChildFrame::CmdCopyDocument},
        {u"PasteDocument", &CChildFrame::CmdValueZero},
        {u"EditContentTemplate", &CChildFrame::CmdValueZero},
        {u"EditDesignTemplate", &CChildFrame::CmdValueZero},
        {u"PublishDocument", &CChildFrame::CmdValueZero},
        {u"ViewPublishDocument", &CChildFrame::CmdValueZero},
        {u"ChangeStatus", &CChildFrame::CmdValueZero},
        {u"LogView", &CChildFrame::CmdValueZero},
        {u"RulesView", &CChildFrame::CmdValueZero},
        {u"CVSMarkDocument", &CChildFrame::CmdValueZero},
        {u"CVSPutDocument", &CChildFrame::CmdValueZero},
        {u"CVSGetDocument", &CChildFrame::CmdValueZero},
        {u"UndeleteDocument", &CChildFrame::CmdValueZero},
        {u"GetGridIdByTreeId", &CChildFrame::CmdGetGridIdByTreeId},
        {u"SetGridIdByTreeId", &CChildFrame::CmdSetGridIdByTreeId},
        {u"DropDocuments", &CChildFrame::CmdHandled},
        {u"GetPreviewPath", &CChildFrame::CmdGetPreviewPath},
        {u"ExecuteCommand", &CChildFrame::CmdExecuteCommand},
        {u"ExecutePlugin", &CChildFrame::CmdExecutePlugin},
        {u"OnChangeDocument", &CChildFrame::CmdOnChangeDocument},
    };
    for (const Entry& e : table)
        if (in->Is(e.name)) return (this->*e.handler)(*in, out) != 0 ? 1 : 0;
    return 0;
}

// ---------------------------------------------------------------- second stage: the window's list in Main

bool CChildFrame::OnFrameCommand(BusHandle, const DataStruct& command, const DataStruct* in, void* out,
                                 int& result)
{
    static const Entry table[] = {
        {u"GetFocus", &CChildFrame::CmdHandled},
        {u"SwapDocumentsOrder", &CChildFrame::CmdSwapDocumentsOrder},
        {u"GetCellImage", &CChildFrame::CmdGetCellImage},
        {u"UpdateItem", &CChildFrame::CmdUpdateItem},
        {u"NotifyRClick", &CChildFrame::CmdHandled},
        {u"NotifyRClickHeader", &CChildFrame::CmdHandled},
        {u"NotifyDblClick", &CChildFrame::CmdHandled},
        {u"CommunicatorMessage", &CChildFrame::CmdCommunicatorMessage},
        {u"SelectItem", &CChildFrame::CmdSelectItem},
        {u"TreeSplitterSelectItem", &CChildFrame::CmdTreeSplitterSelectItem},
        {u"GetUsers", &CChildFrame::CmdGetList},
        {u"EditVellamor", &CChildFrame::CmdReplyValueZero},
        {u"SelectMediaBlock", &CChildFrame::CmdReplyValueZero},
        {u"GetMediaBlockInfo", &CChildFrame::CmdReplyValueZero},
        {u"EditMediaBlock", &CChildFrame::CmdReplyValueZero},
        {u"GetMediaBlocksCount", &CChildFrame::CmdGetMediaBlocksCount},
        {u"VellamorUploadFile", &CChildFrame::CmdVellamorUploadFile},
        {u"ClickTrayBalloon", &CChildFrame::CmdHandled},
        {u"GetDesignTemplates", &CChildFrame::CmdGetList},
        {u"GetContentTemplates", &CChildFrame::CmdGetList},
        {u"GetStatuses", &CChildFrame::CmdGetList},
        {u"GetRolemaps", &CChildFrame::CmdGetList},
        {u"GetPublishPoints", &CChildFrame::CmdGetList},
        {u"GetCodepages", &CChildFrame::CmdGetList},
        {u"PluginConfigure", &CChildFrame::CmdHandled},
        {u"GetMiniGrid", &CChildFrame::CmdReplyValueZero},
        {u"GetMiniGridList", &CChildFrame::CmdReplyValueZero},
        {u"GetTreeData", &CChildFrame::CmdReplyValueZero},
        {u"GetServerVersion", &CChildFrame::CmdGetServerVersion},
        {u"GetUserRights", &CChildFrame::CmdGetUserRights},
        {u"RefreshTreeNode", &CChildFrame::CmdRefreshTreeNode},
    };
    (void)in;
    for (const Entry& e : table)
        if (command.Is(e.name)) {
            result = (this->*e.handler)(command, out);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- answers that need nothing else

int CChildFrame::CmdHandled(const DataStruct&, void*) { return 1; }

int CChildFrame::CmdNotYet(const DataStruct&, void*) { return 0; }

int CChildFrame::CmdValueZero(const DataStruct&, void* out)
{
    // The sender reads value from its own out record, which is left as it was
    // handed over except for value.
    if (out) static_cast<DataStruct*>(out)->value = 0;
    return 1;
}

int CChildFrame::CmdReplyValueZero(const DataStruct& in, void* out) { return ReplyValue(in, out, 0); }

int CChildFrame::CmdAsyncLoadImage(const DataStruct& in, void*) { return AsyncLoadImage(&in); }

int CChildFrame::CmdRefresh(const DataStruct& in, void*)
{
    Refresh(in.handle);
    return 1;
}

int CChildFrame::CmdGetCapabilities(const DataStruct& in, void*)
{
    if (QString* text = PayloadString(in)) *text = m_capabilities;
    return 1;
}

int CChildFrame::CmdGetPlugins(const DataStruct&, void* out)
{
    if (out) static_cast<DataStruct*>(out)->payload = &m_plugins;
    return 1;
}

int CChildFrame::CmdCopyDocument(const DataStruct& in, void* out)
{
    if (const auto* keys = static_cast<const std::vector<DocumentKey>*>(in.payload)) m_copyList = *keys;
    if (out) static_cast<DataStruct*>(out)->value = 0;
    return 1;
}

int CChildFrame::CmdExecutePlugin(const DataStruct& in, void* out)
{
    // An index outside the loaded plug-ins calls nothing.
    if (in.value < 0 || in.value >= m_plugins.PluginCount()) return 0;
    return m_plugins.Call(in.value, static_cast<PluginDataStruct*>(in.payload), static_cast<PluginDataStruct*>(out));
}

int CChildFrame::CmdExecuteCommand(const DataStruct& in, void* out)
{
    return ExecuteFrameCommand(in.value, static_cast<PluginDataStruct*>(in.payload),
                               static_cast<PluginDataStruct*>(out));
}

int CChildFrame::CmdGetServerVersion(const DataStruct& in, void* out) { return ReplyValue(in, out, m_serverVersion); }

int CChildFrame::CmdGetUserRights(const DataStruct& in, void* out) { return ReplyValue(in, out, m_userRights); }

int CChildFrame::CmdUpdateItem(const DataStruct& in, void* out)
{
    // Only in-place edits of the window's own tree are approved.
    return ReplyValue(in, out, m_treeHandle && in.handle == m_treeHandle ? 1 : 0);
}

int CChildFrame::CmdCommunicatorMessage(const DataStruct& in, void*)
{
    if (const QString* text = PayloadString(in)) OnServerMessage(*text);
    return 1;
}

int CChildFrame::CmdGetCellImage(const DataStruct& in, void* out)
{
    DataStruct reply = MakeCommand(u"GetCellImage");
    const auto* cell = static_cast<const GridCell*>(in.payload);
    reply.payload = const_cast<QImage*>(cell ? RequestImage(cell->text, COLORREF(in.value)) : nullptr);
    if (out) *static_cast<DataStruct*>(out) = reply;
    return 1;
}

// ---------------------------------------------------------------- answers with a server request

int CChildFrame::CmdDeleteTrayMessage(const DataStruct& in, void*)
{
    QString ids = PayloadString(in) ? *PayloadString(in) : QString();
    DataStruct del = MakeCommand(u"DeleteMessages");
    del.payload = &ids;
    Bus::Send(m_session, &del, nullptr);
    return 1;
}

int CChildFrame::CmdVellamorExecuteScript(const DataStruct& in, void* out)
{
    QString* text = PayloadString(in);
    ScriptParams params;
    params.script = text;
    params.reply = text;
    DataStruct run = MakeCommand(u"ExecuteScript");
    run.value = int(sizeof(ScriptParams));
    run.payload = &params;
    DataStruct reply = run;
    if (text && m_session) Bus::Send(m_session, &run, &reply);
    return ReplyValue(in, out, params.status);
}

int CChildFrame::CmdGetPreviewPath(const DataStruct& in, void*)
{
    QString* text = PayloadString(in);
    QString key;
    DataStruct ask = MakeCommand(u"GetUserKey");
    ask.payload = &key;
    DataStruct reply = ask;
    reply.value = 0;
    Bus::Send(m_session, &ask, &reply);
    if (reply.value != 1) {
        ShowErrorBox(this, QStringLiteral("error_execute_script"), key);
        return 1;
    }
    if (text) *text = PreviewAddress(m_host, m_path, key, in.key.id);
    return 1;
}

QString CChildFrame::PreviewAddress(const QString& host, const QString& path, const QString& userKey, int id)
{
    // The connection's own scheme stays: a server reached over https serves
    // its previews over https too.
    const QString base = host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? path.left(slash + 1) : path;
    return base + folder + QStringLiteral("ins?_action=preview&userkey=") + userKey + QStringLiteral("&id=") +
           QString::number(id);
}

int CChildFrame::CmdSwapDocumentsOrder(const DataStruct& in, void*)
{
    if (in.key == in.secondKey) return 1;
    // The tree moves only server folders; a plug-in's nodes are not the server's.
    if (m_treeHandle && in.handle == m_treeHandle && (in.key.source != -1 || in.secondKey.source != -1)) return 1;
    QString sort = PayloadString(in) ? *PayloadString(in) : QString();
    QString message;
    DataStruct move = MakeCommand(u"MoveDocument");
    move.value = in.key.id;
    move.value2 = in.secondKey.id;
    move.payload = &sort;
    DataStruct reply = move;
    reply.payload = &message;
    reply.value = 0;
    Bus::Send(m_session, &move, &reply);
    if (reply.value != 1) ShowErrorBox(this, QStringLiteral("error_document_move"), message);
    return 1;
}

int CChildFrame::CmdVellamorUploadFile(const DataStruct& in, void* out)
{
    return ReplyValue(in, out, UploadFile(in));
}

int CChildFrame::UploadFile(const DataStruct& request)
{
    auto* params = static_cast<UploadFileParams*>(request.payload);
    if (!params || !m_session) return 0;
    DataStruct upload = MakeCommand(u"UploadFile");
    upload.value = request.key.id;
    upload.value2 = request.value2;
    upload.payload = params;
    DataStruct reply = upload;
    reply.value = 0;
    Bus::Send(m_session, &upload, &reply);
    return reply.value;
}

// ---------------------------------------------------------------- refresh

void CChildFrame::Refresh(BusHandle target)
{
    ForgetSessionCaches(m_session, /*documentsOnly=*/true);
    const bool treeFocused = m_treeView && m_treeView->isAncestorOf(QApplication::focusWidget());
    if ((m_treeHandle && target == m_treeHandle) || treeFocused) {
        ReloadFolderTree();
        OnRefreshGrid();
        return;
    }
    m_shared->images.Clear();  // takes the module lock itself
    if (!target) target = FocusedListHandle();
    if (!target) return;
    DataStruct refresh = MakeCommand(u"Refresh");
    Bus::Send(target, &refresh, nullptr);
}
