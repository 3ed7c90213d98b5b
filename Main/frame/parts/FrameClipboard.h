#pragma once
// The documents a connection window holds for later: the ones copied
// (by the copy command or "CopyDocument"; pasted by FrameCopyPaste), the marked
// ones, and the history of visited folders (100 entries). GUI thread only.
#include "bus/DocumentKey.h"
#include <vector>

class FrameCommandTable;

class FrameClipboard {
public:
    static constexpr int kHistorySize = 100;

    FrameClipboard() : m_history(kHistorySize) {}

    // "CopyDocument" (the window's receiver): keeps the keys it was sent.
    void Register(FrameCommandTable& table);

    const std::vector<DocumentKey>& CopyList() const { return m_copyList; }
    void SetCopyList(std::vector<DocumentKey> keys) { m_copyList = std::move(keys); }
    const std::vector<DocumentKey>& Marked() const { return m_markedDocuments; }
    const std::vector<DocumentKey>& History() const { return m_history; }

private:
    std::vector<DocumentKey> m_copyList;
    std::vector<DocumentKey> m_markedDocuments;
    std::vector<DocumentKey> m_history;
};
