#include "Tree/TreeView.h"
#include "bus/DisplayText.h"
#include "bus/BusGlue.h"
#include "Tree/TreeShape.h"
#include "bus/CommGui.h"
#include "xcontrols/ModalSeam.h"
#include <QCoreApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QVBoxLayout>
#include <cstring>
#include <utility>

namespace {

constexpr int kNodeRole = Qt::UserRole + 1;

// Hands a finished in-place edit to the view, which asks the owner first.
class CTreeEditDelegate : public QStyledItemDelegate {
public:
    CTreeEditDelegate(CTreeView* view, CTreeCtrl* tree) : QStyledItemDelegate(tree), m_view(view), m_tree(tree) {}
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = m_tree->itemFromIndex(index);
        if (!line || !item) return;
        const QString text = line->text();
        if (text == item->text(0)) return;
        // A false answer also covers an owner that rebuilt the tree while
        // answering: then index and item are gone.
        if (m_view->ReportEdit(item, text)) model->setData(index, text, Qt::EditRole);
    }

private:
    CTreeView* m_view;
    CTreeCtrl* m_tree;
};

}  // namespace

// ------------------------------------------------------------------ control

const char* const CTreeCtrl::kDragFormat = "application/x-quor-tree-node";

CTreeCtrl::CTreeCtrl(CTreeView* view) : QTreeWidget(view), m_view(view)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(new CTreeEditDelegate(view, this));
}

QStringList CTreeCtrl::mimeTypes() const { return {QString::fromLatin1(kDragFormat)}; }

// A drag carries the process, the view's handle and the dragged node's whole
// key (all six words), so only that very node of this very tree can be
// dropped on it. The tree never moves items itself: the owner reorders on its
// side and feeds the tree again.
QMimeData* CTreeCtrl::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    const TreeItem* node = items.isEmpty() ? nullptr : m_view->NodeOf(items.first());
    if (!node) return nullptr;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const DocumentKey& k = node->key;
    out << qint64(QCoreApplication::applicationPid()) << quint64(m_view->Handle()) << qint32(k.id) << qint32(k.source)
        << qint32(k.extra) << qint32(k.id2) << qint32(k.source2) << qint32(k.extra2);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kDragFormat), bytes);
    return mime;
}

QTreeWidgetItem* CTreeCtrl::DraggedNode(const QMimeData* mime) const
{
    if (!mime) return nullptr;
    const QByteArray bytes = mime->data(QString::fromLatin1(kDragFormat));
    QDataStream in(bytes);
    qint64 pid = 0;
    quint64 handle = 0;
    qint32 words[6] = {};
    in >> pid >> handle;
    for (qint32& w : words) in >> w;
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid() || !handle ||
        handle != m_view->Handle())
        return nullptr;
    DocumentKey key;
    key.id = words[0];
    key.source = words[1];
    key.extra = words[2];
    key.id2 = words[3];
    key.source2 = words[4];
    key.extra2 = words[5];
    return m_view->ItemOf(key);
}

void CTreeCtrl::dragEnterEvent(QDragEnterEvent* e)
{
    if (DraggedNode(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void CTreeCtrl::dragMoveEvent(QDragMoveEvent* e)
{
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    QTreeWidgetItem* dragged = DraggedNode(e->mimeData());
    if (dragged && target && target != dragged)
        e->acceptProposedAction();
    else
        e->ignore();
}

void CTreeCtrl::dropEvent(QDropEvent* e)
{
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    QTreeWidgetItem* dragged = DraggedNode(e->mimeData());
    if (!dragged || !target) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    m_view->ReportDrop(dragged, target);
}

void CTreeCtrl::mousePressEvent(QMouseEvent* e)
{
    // A click on the node only marked for the keys chooses it: the current
    // node does not change, so nothing else would report it.
    QTreeWidgetItem* marked = currentItem();
    QTreeWidget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && marked && itemAt(e->position().toPoint()) == marked && currentItem() == marked)
        m_view->ChooseMarked(marked);
    if (e->button() == Qt::RightButton) {
        QTreeWidgetItem* item = itemAt(e->position().toPoint());
        // A right click makes the clicked node the selected one, as a left click does.
        if (item && item != currentItem()) setCurrentItem(item);
        m_view->ReportRightClick(item, e->globalPosition().toPoint());
    }
}

void CTreeCtrl::keyPressEvent(QKeyEvent* e)
{
    // A freshly loaded tree has no current folder, and Qt moves from nothing
    // only on Down, Home, End and the page keys: the other arrows land on the
    // first folder too, and Right goes on to open it.
    const int key = e->key();
    const bool arrow = key == Qt::Key_Right || key == Qt::Key_Left || key == Qt::Key_Up;
    if (arrow && !currentItem() && topLevelItemCount() > 0 && e->modifiers() == Qt::NoModifier) {
        setCurrentItem(topLevelItem(0));
        if (key != Qt::Key_Right) {
            e->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(e);
}

void CTreeCtrl::focusInEvent(QFocusEvent* e)
{
    // The focus shows where the keys start: a tree that takes it with no
    // current folder (after the login, in a dialog) marks its first one,
    // framed at once, without choosing it — no folder's list loads.
    if (!currentItem() && topLevelItemCount() > 0 && e->reason() != Qt::MouseFocusReason) {
        m_view->MakeFirstNodeCurrent();
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
    }
    QTreeWidget::focusInEvent(e);
}

// ------------------------------------------------------------------- view

void CTreeView::MakeFirstNodeCurrent()
{
    ++m_silent;
    m_tree->setCurrentItem(m_tree->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    --m_silent;
    m_marked = m_tree->currentItem();
}

void CTreeView::ChooseMarked(QTreeWidgetItem* item)
{
    // Only a node still marked and never chosen since: compared, never
    // followed, as the tree may have been filled anew meanwhile.
    if (!item || item != m_marked || item != m_tree->currentItem()) return;
    m_marked = nullptr;
    OnCurrentChanged(item);
}

CTreeView::CTreeView(QWidget* parent, bool withTabs) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tree = new CTreeCtrl(this);
    layout->addWidget(m_tree, 1);
    // The focus given to the view (the window's first pane, F6, Tab) is the
    // tree control's: its keys move through the folders at once.
    setFocusProxy(m_tree);
    if (withTabs) {
        m_tabs = new QTabBar(this);
        m_tabs->setShape(QTabBar::RoundedSouth);
        m_tabs->setExpanding(true);
        m_tabs->setDrawBase(false);
        m_tabs->setElideMode(Qt::ElideNone);
        m_tabs->setUsesScrollButtons(false);
        layout->addWidget(m_tabs);
        // A click reports the tab also when it is the current one already.
        connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
            if (index < 0) return;
            DataStruct d = MakeCommand(u"TreeSplitterSelectItem");
            d.value = index;
            Notify(d);
        });
    }
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentChanged(current); });
    // A branch left to be filled on expansion is filled as it opens, by the
    // user or by a command.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        bool ok = false;
        const int node = item->data(0, kNodeRole).toInt(&ok);
        if (ok) FillChildren(node);
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (const TreeItem* node = NodeOf(item)) {
            DataStruct d = MakeCommand(u"NotifyDblClick");
            d.key = node->key;
            Notify(d);
        }
    });
    m_handle = Bus::RegisterWindow(this, this);
}

CTreeView::~CTreeView()
{
    // Nothing reaches the owner while the control goes.
    ++m_silent;
    m_owner = 0;
    Bus::UnregisterWindow(m_handle);
    m_handle = 0;
    // The control goes first, while this object is still whole.
    m_tree->disconnect(this);
    if (m_tabs) m_tabs->disconnect(this);
    delete m_tree;
    m_tree = nullptr;
}

int CTreeView::Notify(DataStruct& d, void* out)
{
    if (!m_owner || m_silent) return 0;
    d.handle = m_handle;
    return Bus::Send(m_owner, &d, out);
}

const TreeItem* CTreeView::NodeOf(const QTreeWidgetItem* item) const
{
    if (!item) return nullptr;
    bool ok = false;
    const int index = item->data(0, kNodeRole).toInt(&ok);
    return ok && index >= 0 && size_t(index) < m_shown.size() ? &m_shown[size_t(index)] : nullptr;
}

int CTreeView::PositionOf(const DocumentKey& key) const
{
    const auto it = m_positions.find(key);
    return it == m_positions.end() ? -1 : it->second;
}

QTreeWidgetItem* CTreeView::ItemOf(const DocumentKey& key)
{
    const int node = PositionOf(key);
    return node >= 0 && m_inView[size_t(node)] ? Reach(node) : nullptr;
}

QTreeWidgetItem* CTreeView::Reach(int node)
{
    if (QTreeWidgetItem* made = m_made[size_t(node)]) return made;
    // Up to the nearest ancestor with an item (a root always has one), then
    // down again, filling each branch on the way.
    std::vector<int> way;
    for (int up = m_parent[size_t(node)]; up >= 0 && !m_made[size_t(up)]; up = m_parent[size_t(up)]) way.push_back(up);
    const int top = way.empty() ? m_parent[size_t(node)] : m_parent[size_t(way.back())];
    if (top >= 0) FillChildren(top);
    for (auto it = way.rbegin(); it != way.rend(); ++it) FillChildren(*it);
    return m_made[size_t(node)];
}

QTreeWidgetItem* CTreeView::MakeItem(int node)
{
    const TreeItem& n = m_shown[size_t(node)];
    auto* item = new QTreeWidgetItem;
    item->setText(0, Bus::DisplayText(n.name));
    item->setData(0, kNodeRole, node);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                   Qt::ItemIsDropEnabled);
    ApplyIcon(item, n);
    // A branch not filled yet still shows that it can be opened.
    if (m_firstChild[size_t(node) + 1] > m_firstChild[size_t(node)])
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    m_made[size_t(node)] = item;
    return item;
}

void CTreeView::FillChildren(int node)
{
    QTreeWidgetItem* item = m_made[size_t(node)];
    const int from = m_firstChild[size_t(node)];
    const int to = m_firstChild[size_t(node) + 1];
    if (!item || from == to || item->childCount() > 0) return;
    QList<QTreeWidgetItem*> children;
    children.reserve(to - from);
    for (int c = from; c < to; ++c) children.push_back(MakeItem(m_children[size_t(c)]));
    ++m_silent;
    item->addChildren(children);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    --m_silent;
}

void CTreeView::OnCurrentChanged(QTreeWidgetItem* current)
{
    if (m_silent) return;
    m_marked = nullptr;
    if (const TreeItem* node = NodeOf(current)) {
        DataStruct d = MakeCommand(u"SelectItem");
        d.key = node->key;
        Notify(d);
    }
}

void CTreeView::ReportRightClick(QTreeWidgetItem* item, const QPoint& globalPoint)
{
    QPoint point = globalPoint;
    DataStruct d = MakeCommand(u"NotifyRClick");
    d.payload = &point;
    if (const TreeItem* node = NodeOf(item)) {
        d.key = node->key;
    } else {
        d.value = 1;  // a click on the empty area
        d.context = 1;
    }
    Notify(d);
}

void CTreeView::ReportDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    const TreeItem* from = NodeOf(dragged);
    const TreeItem* onto = NodeOf(target);
    if (!from || !onto || from == onto) return;
    QString sort;
    DataStruct d = MakeCommand(u"SwapDocumentsOrder");
    d.key = from->key;
    d.secondKey = onto->key;
    d.payload = &sort;
    Notify(d);
}

// The owner may feed and rebuild the tree while it answers, which frees the
// item and replaces the nodes: all that is needed is read before asking, and
// after a rebuild the edit is the owner's to show.
bool CTreeView::ReportEdit(QTreeWidgetItem* item, const QString& text)
{
    const TreeItem* node = NodeOf(item);
    if (!node || !m_owner) return false;
    const size_t index = size_t(item->data(0, kNodeRole).toInt());
    const int build = m_builds;
    QString edited = text;
    DataStruct d = MakeCommand(u"UpdateItem");
    d.key = node->key;
    d.payload = &edited;
    DataStruct reply = d;
    reply.value = 0;
    Notify(d, &reply);
    if (reply.value != 1 || build != m_builds) return false;
    m_shown[index].name = text;
    return true;
}

void CTreeView::ApplyIcon(QTreeWidgetItem* item, const TreeItem& node)
{
    const auto pixmap = [this](int index) {
        return m_images && index >= 0 && index < m_images->size() ? m_images->at(index) : QPixmap();
    };
    const QPixmap normal = pixmap(node.image);
    const QPixmap selected = pixmap(node.selectedImage);
    // An icon of its own for every item would be a few hundred bytes each
    // (its engine and its list of pictures): items showing the same two
    // pictures share one. The owner may change a picture in its list: a
    // changed one has a new cache key.
    const std::pair<qint64, qint64> pair(normal.cacheKey(), selected.cacheKey());
    auto it = m_icons.find(pair);
    if (it == m_icons.end()) {
        QIcon icon;
        if (!normal.isNull()) icon.addPixmap(normal, QIcon::Normal);
        if (!selected.isNull()) icon.addPixmap(selected, QIcon::Selected);
        it = m_icons.emplace(pair, icon).first;
    }
    item->setIcon(0, it->second);
}

// Builds the tree from the last "SetTreeData". Nodes keep the order of the
// list under their parents; a node whose parent is not in the list, is itself,
// or would close a loop becomes a root. Keys compare by all six words; with
// two nodes of one key the key names the later one. Of a large tree the
// branches nearest the roots are made now and the others as they open.
namespace {
// Where every node of a build goes: worked out from the nodes alone, so that
// a large tree's is worked out beside the GUI thread while the view still
// shows, and answers for, the tree before.
struct Layout {
    TreeItemList nodes;
    DocumentKeyMap<int> positions;  // the later of two nodes of one key
    std::vector<int> parent;
    std::vector<bool> inView;
    std::vector<int> firstChild;  // each node's children in list order
    std::vector<int> children;
    std::vector<int> roots;
    std::size_t hidden = 0;
};

void LayOut(Layout& l)
{
    const size_t n = l.nodes.size();
    l.positions.reserve(n);
    for (size_t i = 0; i < n; ++i) l.positions.insert_or_assign(l.nodes[i].key, int(i));
    std::vector<int> parentOf(n, -1);
    for (size_t i = 0; i < n; ++i)
        if (const auto it = l.positions.find(l.nodes[i].parent); it != l.positions.end()) parentOf[i] = it->second;
    TreeShape::Shape shape = TreeShape::Build(parentOf);
    l.parent = std::move(shape.parent);
    l.inView = std::move(shape.shown);
    l.hidden = shape.hidden;
    // The nodes past the depth cap are left out.
    l.firstChild.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!l.inView[i]) continue;
        if (l.parent[i] >= 0)
            ++l.firstChild[size_t(l.parent[i]) + 1];
        else
            l.roots.push_back(int(i));
    }
    for (size_t i = 0; i < n; ++i) l.firstChild[i + 1] += l.firstChild[i];
    l.children.assign(size_t(l.firstChild[n]), 0);
    std::vector<int> next(l.firstChild.begin(), l.firstChild.end() - 1);
    for (size_t i = 0; i < n; ++i)
        if (l.inView[i] && l.parent[i] >= 0) l.children[size_t(next[size_t(l.parent[i])]++)] = int(i);
}
}  // namespace

void CTreeView::PasteControls()
{
    // The nodes are taken, not copied: a large tree is held once. A build
    // with no new "SetTreeData" makes the same nodes again.
    Layout layout;
    if (m_itemsNew) {
        layout.nodes = std::exchange(m_items, TreeItemList());
        m_itemsNew = false;
    } else {
        layout.nodes = m_shown;
    }
    if (layout.nodes.size() > kItemsAtOnce)
        CommGui::RunAway([&layout] { LayOut(layout); });
    else
        LayOut(layout);

    ++m_silent;
    ++m_builds;
    m_tree->clear();
    m_icons.clear();
    const size_t n = layout.nodes.size();
    m_shown.swap(layout.nodes);
    m_positions.swap(layout.positions);
    m_parent.swap(layout.parent);
    m_inView.swap(layout.inView);
    m_firstChild.swap(layout.firstChild);
    m_children.swap(layout.children);
    std::vector<int> order = std::move(layout.roots);  // then the nodes whose items the build makes
    m_made.assign(n, nullptr);

    // The roots, then whole branches level by level while they fit the
    // number made at once; the first that does not fit ends the build.
    QList<QTreeWidgetItem*> top;
    top.reserve(qsizetype(order.size()));
    for (const int r : order) top.push_back(MakeItem(r));
    size_t made = order.size();
    for (size_t at = 0; at < order.size(); ++at) {
        const int node = order[at];
        const size_t count = size_t(m_firstChild[size_t(node) + 1] - m_firstChild[size_t(node)]);
        if (count == 0) continue;
        if (made + count > kItemsAtOnce) break;
        made += count;
        for (int c = m_firstChild[size_t(node)]; c < m_firstChild[size_t(node) + 1]; ++c)
            order.push_back(m_children[size_t(c)]);
    }
    m_tree->addTopLevelItems(top);
    // Children are added below items already in the tree, parents first.
    for (size_t at = size_t(top.size()); at < order.size(); ++at) {
        const int parent = m_parent[size_t(order[at])];
        FillChildren(parent);
    }
    m_tree->setCurrentItem(nullptr);
    --m_silent;
    if (layout.hidden > 0) {
        // Said after the build, once the owner's command has returned.
        const QString text = QStringLiteral(
                                 "The folder tree is deeper than %1 levels; the %2 folders below that "
                                 "level are not shown.")
                                 .arg(TreeShape::kMaxDepth)
                                 .arg(layout.hidden);
        QMetaObject::invokeMethod(
            this, [this, text] { ModalSeam::MessageBox(this, text, QStringLiteral("QUOR"), MB_OK | MB_ICONWARNING); },
            Qt::QueuedConnection);
    }
}

// A folder tree restores exactly the nodes it is given. A view standing in
// for a form control opens the way to each node instead, so a chosen node
// deep in the tree is in sight.
void CTreeView::SetExpanded(const DocumentKeyList& keys)
{
    ++m_silent;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) (*it)->setExpanded(false);
    for (const DocumentKey& key : keys) {
        QTreeWidgetItem* item = ItemOf(key);
        if (!item) continue;
        // Filled before it opens: an item opened below a closed one is not
        // told so by the control.
        FillChildren(PositionOf(key));
        item->setExpanded(true);
        if (m_emulateControl)
            for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
    }
    --m_silent;
}

void CTreeView::CollectExpanded(DocumentKeyList& keys) const
{
    keys.clear();
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->isExpanded())
            if (const TreeItem* node = NodeOf(*it)) keys.push_back(node->key);
}

void CTreeView::CollectSelected(DocumentKeyList& keys) const
{
    keys.clear();
    for (QTreeWidgetItemIterator it(m_tree, QTreeWidgetItemIterator::Selected); *it; ++it)
        if (const TreeItem* node = NodeOf(*it)) keys.push_back(node->key);
}

bool CTreeView::Select(const DocumentKeyList& keys)
{
    QTreeWidgetItem* first = nullptr;
    ++m_silent;
    m_tree->clearSelection();
    for (const DocumentKey& key : keys) {
        QTreeWidgetItem* item = ItemOf(key);
        if (!item) continue;
        if (!first) {
            first = item;
            m_tree->setCurrentItem(item);
        }
        item->setSelected(true);
        if (m_tree->selectionMode() == QAbstractItemView::SingleSelection) break;
    }
    if (first) m_tree->scrollToItem(first);
    --m_silent;
    return first != nullptr;
}

void CTreeView::SetSplitterData(const TreeSplitterData& tabs)
{
    m_splitter = tabs;
    if (!m_tabs) return;
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count()) m_tabs->removeTab(0);
    for (const TreeSplitterTab& tab : m_splitter) {
        const int i = m_tabs->addTab(QIcon(tab.bitmap), tab.text);
        m_tabs->setTabToolTip(i, tab.text);
    }
    // The row was empty when the view was laid out: it takes its height now.
    m_tabs->setFixedHeight(m_tabs->count() ? m_tabs->sizeHint().height() : 0);
    FitTabTexts();
}

void CTreeView::FitTabTexts()
{
    if (!m_tabs || m_tabs->count() != int(m_splitter.size())) return;
    // Whole captions when every one fits, else the pictures alone (the
    // caption in the tool tip): a tab never shows a caption cut short.
    const QSignalBlocker block(m_tabs);
    for (int i = 0; i < m_tabs->count(); ++i) m_tabs->setTabText(i, m_splitter[size_t(i)].text);
    if (m_tabs->sizeHint().width() <= width()) return;
    for (int i = 0; i < m_tabs->count(); ++i) m_tabs->setTabText(i, QString());
}

void CTreeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitTabTexts();
}

int CTreeView::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    const DataStruct& d = *in;
    if (d.Is(u"SetParentHObject")) {
        m_owner = d.handle;
    } else if (d.Is(u"SetStyle")) {
        m_style[0] = d.value;
        m_style[1] = d.value2;
    } else if (d.Is(u"SetStyleExt")) {
        m_style[2] = d.value;
        m_style[3] = d.value2;
    } else if (d.Is(u"SetEmulateControl")) {
        m_emulateControl = d.value != 0;
    } else if (d.Is(u"SetMultiSelect")) {
        m_tree->setSelectionMode(d.value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    } else if (d.Is(u"ResetSelection")) {
        ++m_silent;
        m_tree->clearSelection();
        m_tree->setCurrentItem(nullptr);
        --m_silent;
    } else if (d.Is(u"SetImageList")) {
        m_images = static_cast<const TreeImageList*>(d.payload);
        m_icons.clear();
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            if (const TreeItem* node = NodeOf(*it)) ApplyIcon(*it, *node);
    } else if (d.Is(u"SetSplitterData")) {
        const auto* tabs = static_cast<const TreeSplitterData*>(d.payload);
        SetSplitterData(tabs ? *tabs : TreeSplitterData());
    } else if (d.Is(u"SetTreeData")) {
        const auto* items = static_cast<const TreeItemList*>(d.payload);
        // A large list is copied beside the GUI thread, which paints and runs
        // its timers meanwhile; the sender waits for the answer as ever.
        TreeItemList copy;
        if (items && items->size() > kItemsAtOnce)
            CommGui::RunAway([&copy, items] { copy = *items; });
        else if (items)
            copy = *items;
        m_items = std::move(copy);
        m_itemsNew = true;
    } else if (d.Is(u"PasteControls")) {
        PasteControls();
    } else if (d.Is(u"SetExpandedItems")) {
        const auto* keys = static_cast<const DocumentKeyList*>(d.payload);
        SetExpanded(keys ? *keys : DocumentKeyList());
    } else if (d.Is(u"SelectNodesById")) {
        const auto* keys = static_cast<const DocumentKeyList*>(d.payload);
        Select(keys ? *keys : DocumentKeyList());
    } else if (d.Is(u"SelectNodeById")) {
        // An unknown node leaves the selection as it is.
        if (!ItemOf(d.key) || !Select({d.key})) return 0;
        DataStruct n = MakeCommand(u"SelectItem");
        n.key = d.key;
        Notify(n);
    } else if (d.Is(u"GetExpandedItems")) {
        auto* keys = static_cast<DocumentKeyList*>(d.payload);
        if (!keys) return 0;
        CollectExpanded(*keys);
    } else if (d.Is(u"GetSelectedNodesId")) {
        auto* keys = static_cast<DocumentKeyList*>(d.payload);
        if (!keys) return 0;
        CollectSelected(*keys);
    } else if (d.Is(u"GetTreeCWnd")) {
        if (out) {
            DataStruct reply = d;
            reply.payload = static_cast<QWidget*>(m_tree);
            std::memcpy(out, &reply, sizeof reply);
        }
    } else if (d.Is(u"SetItemImage")) {
        // A node whose item is not made yet takes the picture when it is.
        const int position = PositionOf(d.key);
        if (position < 0 || !m_inView[size_t(position)]) return 0;
        TreeItem& node = m_shown[size_t(position)];
        node.image = d.value2;
        node.selectedImage = d.value2;
        if (QTreeWidgetItem* item = m_made[size_t(position)]) ApplyIcon(item, node);
    } else {
        return 0;
    }
    return 1;
}
