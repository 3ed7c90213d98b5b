#include "Vellamor/controls/TTree.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/widgets/JStatic.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XWin.h"
#include <QFocusEvent>
#include <QFont>
#include <algorithm>
#include <utility>

namespace {

struct TreeLine {
    QString id;
    QString parent;
    QString caption;
};

// One item line in parts: empty parts between two colons and a leading empty
// part are dropped, the part after the last colon always stays (so "5:0:"
// keeps its empty caption and "5::Title" has two parts only).
QStringList LineParts(const QString& line)
{
    const QStringList pieces = line.split(QLatin1Char(':'));
    QStringList parts;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (!pieces[i].isEmpty() || i == pieces.size() - 1) parts << pieces[i];
    return parts;
}

QString TrimmedOf(QString text, bool dropReturns)
{
    if (dropReturns) text.remove(QLatin1Char('\r'));
    const auto strip = [](QChar c) { return c == u'\r' || c == u'\n' || c == u' '; };
    qsizetype from = 0, to = text.size();
    while (from < to && strip(text[from])) ++from;
    while (to > from && strip(text[to - 1])) --to;
    return text.mid(from, to - from);
}

// The accepted lines, in order: an id, a parent id and a caption (the rest
// of the line joined again with ":"). Ids stay as written.
std::vector<TreeLine> ParseLines(const QString& lines)
{
    std::vector<TreeLine> accepted;
    for (const QString& line : lines.split(QLatin1Char('\n'))) {
        if (line.isEmpty()) continue;
        const QStringList parts = LineParts(line);
        if (parts.size() < 3) continue;
        accepted.push_back({parts[0], parts[1], TrimmedOf(parts.mid(2).join(QLatin1Char(':')), true)});
    }
    return accepted;
}

DocumentKey NodeKey(int number) { return DocumentKey{number, -1, 0, 0, -1, 0}; }
DocumentKey RootKey() { return DocumentKey{-1, -1, 0, 0, -1, 0}; }

}  // namespace

CTTree::CTTree(EmbeddedViewBus bus) : m_bus(bus), m_view(bus)
{
    // The view reports the user's choices to this handle from the end of
    // Create on; it lives as long as the field.
    if (m_bus.registerWindow) m_handle = m_bus.registerWindow(this, this);
}

CTTree::~CTTree()
{
    // Nothing the view still sends may reach a field that is going.
    if (m_handle && m_bus.unregisterWindow) m_bus.unregisterWindow(m_handle);
    m_handle = 0;
    m_view.Destroy();
}

bool CTTree::IsMultiSelect() const
{
    const XmlElement* p = extra.Find(QStringLiteral("multiselect"));
    return p && p->text == QLatin1String("on");
}

int CTTree::Create(const XmlElement* record, int i, QWidget* parentWindow)
{
    if (!CTControl::Create(record, i, parentWindow)) return 0;
    DataStruct d = MakeCommand(u"SetParentHObject");
    d.handle = m_handle;
    if (treeHandle) m_view.Send(d);
    return 1;
}

bool CTTree::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesTree>(
        road,
        [&](CPropertiesTree& d) {
            d.linesEnabled = 0;
            d.lineChoice = LineChoice(road);
            const XmlElement* def = extra.Find(QStringLiteral("default_value"));
            d.defaultValue = def ? def->text : QString();
            d.multiSelect = IsMultiSelect() ? 1 : 0;
        },
        [&](const CPropertiesTree& d) {
            extra.Set(QStringLiteral("default_value"), d.defaultValue);
            extra.Set(QStringLiteral("multiselect"), d.multiSelect ? QStringLiteral("on") : QString());
            TakeLineChoice(road, d);
            // A new tree takes ten lines whatever was chosen.
            if (road == PropertyRoad::Create) lines = 10;
        });
}

void CTTree::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold;
    if (const std::optional<int> h = TFonts::Height(normal, bold)) lineHeight = *h + 1;
}

void CTTree::OnCreateWindow()
{
    MakeLabel();

    // The view of "Tree" in a frame of ours. A frame widget cannot fail to be
    // made; a missing module or a view it does not make leaves the label alone.
    if (m_view.Create(QStringLiteral("Tree"), u"GetRuntimeClass", this, QRect(0, 0, 300, 200), nullptr)) {
        treeHandle = m_view.Handle();
        m_view.Frame()->show();
        m_view.Frame()->setFocus(Qt::OtherFocusReason);
        SendToView(u"SetStyle", 0, 7, m_view.View());
        SendToView(u"SetStyleExt", 0, 7);
        SendToView(u"SetEmulateControl", 1, 7);
    }
    WindowsMade({});
    if (treeHandle) {
        DataStruct ask = MakeCommand(u"GetTreeCWnd");
        DataStruct reply = ask;
        reply.payload = nullptr;
        if (m_view.Send(ask, &reply) == 1 && reply.payload) {
            m_treeWindow = static_cast<QWidget*>(reply.payload);
            m_treeWindow->installEventFilter(this);
            if (view) view->windowIndex.insert(m_treeWindow, index);
        }
    }
    resizeEvent(nullptr);
    SetTreeData(dataParsed);
}

void CTTree::SendToView(const char16_t* command, int value, int value2, void* payload)
{
    if (!treeHandle) return;
    DataStruct d = MakeCommand(command);
    d.value = value;
    d.value2 = value2;
    d.payload = payload;
    m_view.Send(d);
}

void CTTree::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int W = std::max(0, QWidget::width() - 10);
    const int cy = QWidget::height();
    m_label->setGeometry(marginX, marginY, W, lineHeight);
    if (QWidget* frame = m_view.Frame())
        frame->setGeometry(marginX, marginY + lineHeight, W, std::max(0, cy - 4 - lineHeight));
}

CTLabelledControl::FocusHandOff CTTree::FocusTarget() const { return {m_view.View()}; }

CTLabelledControl::InnerFocus CTTree::InnerFocusOf(const QObject* watched) const
{
    if (m_treeWindow && watched == m_treeWindow) return {.inner = true};
    return {};
}

void CTTree::SetTreeData(const QString& treeLines)
{
    items.clear();
    if (items.capacity() < kItemReserve) items.reserve(kItemReserve);
    int n = 0;
    for (const TreeLine& line : ParseLines(treeLines)) {
        if (n == 0) {
            idByIndex.clear();
            indexById.clear();
        }
        idByIndex[n] = line.id;
        indexById.insert(line.id, n);
        TreeItem item;
        item.key = NodeKey(n);
        // A parent must stand on an earlier line; an unknown parent, or the
        // node itself, makes a root.
        const auto parentAt = indexById.constFind(line.parent);
        item.parent = parentAt != indexById.constEnd() && *parentAt != n ? NodeKey(*parentAt) : RootKey();
        item.name = line.caption;
        items.push_back(std::move(item));
        ++n;
    }
    SendToView(u"SetMultiSelect", IsMultiSelect() ? 1 : 0);
    if (items.empty()) return;
    SendToView(u"SetTreeData", 0, 0, &items);
    SendToView(u"PasteControls", 0, 0, &items);
}

void CTTree::GetValue(QString& out)
{
    out.clear();
    if (!treeHandle) return;
    DocumentKeyList selected;
    SendToView(u"GetSelectedNodesId", 0, 0, &selected);
    for (const DocumentKey& key : selected) {
        if (!out.isEmpty()) out += QLatin1Char(',');
        const auto it = idByIndex.find(key.id);
        if (it != idByIndex.end()) out += it->second;
    }
}

int CTTree::SetValue(const QString& value)
{
    DocumentKeyList keys;
    QStringList ids = value.split(QLatin1Char(','));
    // Nothing after the last comma is no id.
    if (!ids.isEmpty() && ids.back().isEmpty()) ids.pop_back();
    for (const QString& id : ids) {
        const auto it = indexById.constFind(TrimmedOf(id, false));
        if (it != indexById.constEnd()) keys.push_back(NodeKey(*it));
    }
    SendToView(u"ResetSelection");
    SendToView(u"SelectNodesById", 0, 0, &keys);
    SendToView(u"SetExpandedItems", 0, 0, &keys);
    return int(keys.size());
}

int CTTree::OnBusCommand(BusHandle, const DataStruct* in, void*)
{
    if (!in || !in->Is(u"SelectItem")) return 0;
    modified = 1;
    if (view) view->RunChangeScript(index, QString());
    return 1;
}
