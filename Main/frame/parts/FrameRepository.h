#pragma once
// The documents the user marked for the server's repository, in marking
// order and each once, and the commands that mark them, store them as a
// revision and restore one document from a revision. The list lives as long
// as the window and is emptied by a store the user confirmed. GUI thread
// only.
//
// The bus commands act on the selection only when the ids they carry are
// that selection's, in order.
#include "Main/frame/PartInterfaces.h"
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include <vector>

class FrameCommandTable;

class FrameRepository {
public:
    FrameRepository(const FrameServices& services, const FrameView& view);

    // "CVSMarkDocument", "CVSPutDocument", "CVSGetDocument" (receiver).
    void Register(FrameCommandTable& table);

    // The tree's folder (tree focused) or the list's selection (list
    // focused), each key once.
    void MarkForRepository();
    // Marks, then offers the marked documents to the store dialog; OK
    // empties the list and reloads the folder's list. True on OK.
    bool PutToRepository();
    // The restore dialog for the first target; false when none was shown.
    bool GetFromRepository();

    const std::vector<DocumentKey>& Marked() const { return m_marked; }

private:
    // A bus command on the selection: runs only when the ids carried are the
    // targets' in order.
    int OnBusSelectionCommand(const DataStruct& in, void* out, bool (*run)(FrameRepository*));
    std::vector<DocumentKey> Targets() const;
    void Mark(const DocumentKey& key);

    const FrameContext& m_context;
    const SessionInfo& m_session;
    const FrameSelection& m_selection;
    ListPanes& m_panes;
    std::vector<DocumentKey> m_marked;
};
