#pragma once
// The target chooser of a move: the window's folder tree in a "Tree" view;
// the folder the user selects there is where documents (or a folder) go.
// OK is offered only once a folder was chosen, and only the dialog's own
// tree can choose it.
#include "xcontrols/AnchorLayout.h"
#include "bus/Catcher.h"
#include "bus/DocumentKey.h"
#include "bus/TreeRecords.h"
#include "xcontrols/EmbeddedView.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include <QRect>

class CMoveDocuments : public XDialog, public CCatcher {
    Q_OBJECT
public:
    static constexpr int kGroupId = 1138, kNoTreeId = 1140;
    // Where the tree lies, in pixels of the dialog's client area.
    static constexpr QRect kTreeRect{23, 25, 326, 255};

    explicit CMoveDocuments(QWidget* parent = nullptr, EmbeddedViewBus bus = EmbeddedThisModule());
    ~CMoveDocuments() override;
    static XDialogTemplate Description();

    // Set by the caller from the window's "GetTreeData"; none is owned.
    int folderMove = 0;  // non-zero: a folder, not documents, is moved
    const TreeItemList* treeData = nullptr;
    const TreeImageList* imageList = nullptr;
    DocumentKeyList expandedItems;

    // The folder chosen in the tree (all six words); empty until one is.
    DocumentKey target;

    // "SelectItem" from the dialog's own tree; every other command 0.
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    const EmbeddedView& TreeView() const { return treeView; }
    const AnchorLayout& Anchors() const { return anchors; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void resizeEvent(QResizeEvent* event) override;
    void OnOK() override;

private:
    int SendTree(const char16_t* command, int value2 = 0, void* payload = nullptr);

    AnchorLayout anchors;
    EmbeddedView treeView;
    XButton m_ok, m_cancel;
};
