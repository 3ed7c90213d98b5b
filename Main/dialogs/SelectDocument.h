#pragma once
// The document chooser: the window's folder tree (a "Tree" view) on the left,
// the chosen folder's document list on the right. A folder chosen in the
// tree is shown in the list and becomes the current key; a row chosen in the
// list becomes the current key and leaves the folder alone. Only the
// dialog's own tree and list choose.
#include "xcontrols/AnchorLayout.h"
#include "Main/lists/DocumentContainer.h"
#include "bus/Catcher.h"
#include "bus/DocumentKey.h"
#include "bus/TreeRecords.h"
#include "xcontrols/EmbeddedView.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include <QPointer>
#include <QString>

class CSelectDocument : public XDialog, public CCatcher {
    Q_OBJECT
public:
    static constexpr int kListPlaceId = 1056, kTreePlaceId = 1057, kCutId = 1105, kSpareListId = 1000, kAddId = 1006,
                         kDeleteId = 4, kNoTreeId = 1140;

    // frame: the connection window; it fills the tree and answers the list's
    // questions about its folders.
    explicit CSelectDocument(QWidget* frame, EmbeddedViewBus bus = EmbeddedThisModule());
    ~CSelectDocument() override;
    static XDialogTemplate Description();

    // Set by the caller.
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;  // the window's handle (found from the window given)
    QString treeFilter;         // which folders the tree shows; the window reads it

    // The document to show and its folder: the tree selects the folder, the
    // list shows it with the document current. Before the dialog runs this
    // only keeps the keys.
    void SelectDocument(const DocumentKey& document, const DocumentKey& folderKey);

    // After IDOK: the last key chosen in the tree or the list, and the rows
    // selected in the list. Both are empty after IDCANCEL.
    DocumentKey current;
    DocumentKeyList selected;
    // The folder the list shows.
    DocumentKey folder;

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    const EmbeddedView& TreeView() const { return treeView; }
    CDocumentContainer* Grid() const { return grid.data(); }
    QWidget* GridHost() const { return gridHost.data(); }
    BusHandle OwnHandle() const { return ownHandle; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void resizeEvent(QResizeEvent* event) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void CutAtSpareControls();
    int SendTree(const char16_t* command, int value = 0, int value2 = 0, void* payload = nullptr);
    bool FromGrid(const DataStruct& in) const;

    BusHandle ownHandle = 0;
    EmbeddedView treeView;
    QPointer<QWidget> gridHost;
    QPointer<CDocumentContainer> grid;
    AnchorLayout anchors;
    const TreeImageList* treeImages = nullptr;  // the window's
    XButton m_ok, m_cancel, m_add, m_delete;
};
