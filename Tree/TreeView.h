#pragma once
// One folder tree view: a window owned by the embedding module, addressed on
// the bus by its own sub-handle, with a tree control inside and, for the
// splitter kind, a row of tabs below it.
#include "bus/Catcher.h"
#include "bus/DocumentKeyMap.h"
#include "bus/TreeRecords.h"
#include <QIcon>
#include <QTreeWidget>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

class QTabBar;
class CTreeView;

// The tree control: builds nothing itself; reports drops and edits to its view.
class CTreeCtrl : public QTreeWidget {
public:
    explicit CTreeCtrl(CTreeView* view);
    static const char* const kDragFormat;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    // The node a drag of this view carries; null for anything else.
    QTreeWidgetItem* DraggedNode(const QMimeData* data) const;

    CTreeView* m_view;
};

class CTreeView : public QWidget, public CCatcher {
public:
    CTreeView(QWidget* parent, bool withTabs);
    ~CTreeView() override;

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    CTreeCtrl* Tree() const { return m_tree; }
    BusHandle Handle() const { return m_handle; }

    // Node behind a tree item (null for none or a stale item).
    const TreeItem* NodeOf(const QTreeWidgetItem* item) const;
    // The item of the node with that key, made (with the way to it) when its
    // branch was left to be filled on expansion; null for no shown node.
    QTreeWidgetItem* ItemOf(const DocumentKey& key);

    // How many items a build makes at once: a tree up to this size is made
    // whole; of a larger one the branches nearest the roots are filled (a
    // branch wholly or not at all) and the others when they are expanded or
    // a command reaches a node in them.
    static constexpr std::size_t kItemsAtOnce = 2000;

    // Reports of the control, sent to the owner.
    void ReportRightClick(QTreeWidgetItem* item, const QPoint& globalPoint);
    void ReportDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // An in-place edit: the owner decides; true = the node takes the text and
    // its item is still there (the owner may have rebuilt the tree meanwhile).
    bool ReportEdit(QTreeWidgetItem* item, const QString& text);
    // Makes the first node the current one without choosing it: nothing is
    // reported and nothing gets selected.
    void MakeFirstNodeCurrent();
    // A click on the node MakeFirstNodeCurrent marked: it is chosen now, as
    // a click on any other node would be.
    void ChooseMarked(QTreeWidgetItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int Notify(DataStruct& d, void* out = nullptr);
    void PasteControls();
    void ApplyIcon(QTreeWidgetItem* item, const TreeItem& node);
    QTreeWidgetItem* MakeItem(int node);
    // Makes the items of a node's children, once.
    void FillChildren(int node);
    // The node's item, its ancestors' branches filled on the way.
    QTreeWidgetItem* Reach(int node);
    // The node's position in m_shown: the later one of two nodes of one key; -1 when none.
    int PositionOf(const DocumentKey& key) const;
    void SetExpanded(const DocumentKeyList& keys);
    void CollectExpanded(DocumentKeyList& keys) const;
    void CollectSelected(DocumentKeyList& keys) const;
    // Selects the nodes of keys (the first present one becomes current); false when none is there.
    bool Select(const DocumentKeyList& keys);
    void SetSplitterData(const TreeSplitterData& tabs);
    // The tabs' captions when all fit the view's width, else none.
    void FitTabTexts();
    void OnCurrentChanged(QTreeWidgetItem* current);

    CTreeCtrl* m_tree = nullptr;
    QTabBar* m_tabs = nullptr;
    BusHandle m_handle = 0;
    BusHandle m_owner = 0;
    int m_silent = 0;  // > 0 while the view changes the tree itself
    // The node marked for the keys without being chosen; only compared.
    QTreeWidgetItem* m_marked = nullptr;
    int m_style[4] = {};  // style words as given; the look does not depend on them
    bool m_emulateControl = false;
    const TreeImageList* m_images = nullptr;
    TreeItemList m_items;  // the last "SetTreeData", until a build takes it
    bool m_itemsNew = false;
    TreeItemList m_shown;  // the nodes the tree was built from
    // Each node's position in m_shown (the later of two nodes of one key):
    // kept between builds, so a rebuild of the same size allocates nothing.
    DocumentKeyMap<int> m_positions;
    // By position in m_shown: the parent (-1 for a root), whether the node is
    // within the depth cap, its item once made, and its children in list
    // order (m_children from m_firstChild[i] up to m_firstChild[i + 1]).
    std::vector<int> m_parent;
    std::vector<bool> m_inView;
    std::vector<QTreeWidgetItem*> m_made;
    std::vector<int> m_firstChild;
    std::vector<int> m_children;
    // One icon for each pair of pictures (normal, selected; by their cache
    // keys): the items showing them share it.
    std::map<std::pair<qint64, qint64>, QIcon> m_icons;
    int m_builds = 0;  // counts rebuilds: an item from before a change is gone
    TreeSplitterData m_splitter;
};
