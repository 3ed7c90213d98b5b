#pragma once
// Moving the selection to another folder, the status, log and rules windows
// of a document, and restoring documents from the recycle bin. GUI thread
// only.
//
// A move names exactly the objects the focus selected before the target
// dialog was shown; the bus command "MoveDocument" moves the selection only
// when the ids it carries are that selection's, in order.
#include "Main/frame/PartInterfaces.h"
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "Main/model/MoveRules.h"
#include <QString>
#include <vector>

class FrameCommandTable;
class FrameTreeData;

class FrameMoveStatus : private FrameDocumentPart<const SessionInfo> {
public:
    FrameMoveStatus(const FrameServices& services, const FrameView& view, const FrameTreeData& treeData);

    // "MoveDocument", "ChangeStatus", "LogView", "RulesView",
    // "UndeleteDocument" (receiver); host: document_move (178).
    void Register(FrameCommandTable& table);

    // The tree's folder with the tree focused, else the command targets, to
    // the folder the user picks. True when a request went out.
    bool OnDocumentMove();
    // The status dialog for document; true when it ended with OK.
    bool ChangeStatus(int document, const QString& validStatuses = QString());
    void ShowLog(int document);
    void ShowRules(int folder);
    // One key: "UndeleteDocument"; more: one "UndeleteDocumentList".
    void UndeleteDocuments(const std::vector<DocumentKey>& keys);

private:
    // The objects a move takes: the tree's folder, or the list's selection.
    std::vector<DocumentKey> MoveTargets() const;

    ServerCatalogues& m_catalogues;
    const FrameTreeData& m_treeData;
};
