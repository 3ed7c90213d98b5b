#pragma once
// The tree field of a content template: a bold label over a tree view of the
// module "Tree", embedded in a frame of the field's own. The nodes come from
// item lines "id:parent:text" (the evaluated data script); the value is the
// ids of the selected nodes joined by ",". The field talks to its view only
// over the bus and hears the user's selections on a handle of its own, so a
// program without the module shows the label alone and reads as empty.
#include "Vellamor/controls/LabelledControl.h"
#include "bus/Catcher.h"
#include "bus/TreeRecords.h"
#include "xcontrols/EmbeddedView.h"
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class CJStatic;

// The tree field's property dialog: filled before the run, read after an IDOK.
class CPropertiesTree : public CControlProperties {
public:
    int linesEnabled = 1;  // 0: the count is shown but cannot be chosen
    QString defaultValue;
    int multiSelect = 0;
};

class CTTree : public CTLabelledControl, public CCatcher {
    Q_OBJECT
public:
    // The minimum room kept for the nodes of a fill.
    static constexpr size_t kItemReserve = 1024;

    // bus: the calls that reach the Tree module (tests put a recorder there).
    explicit CTTree(EmbeddedViewBus bus = EmbeddedThisModule());
    ~CTTree() override;

    int Create(const XmlElement* record, int index, QWidget* parent) override;
    void SetFonts(const QFont* normal, const QFont* bold) override;
    void GetValue(QString& out) override;
    // Selects the nodes the ids name and opens the tree to them; the number of
    // ids that name a node.
    int SetValue(const QString& value) override;
    void SnapHeight(int&, int&) override {}
    int LinesForHeight(int) override { return 1; }
    // Rebuilds the nodes from item lines; an answer without one accepted line
    // leaves the tree and the id mapping as they were.
    void SetTreeData(const QString& lines) override;

    // "SelectItem" from the view: the user chose a node.
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    bool IsMultiSelect() const;
    BusHandle OwnHandle() const { return m_handle; }
    // The frame holding the view, and the view's tree control (null without a view).
    QWidget* Frame() const { return m_view.Frame(); }
    QWidget* TreeWindow() const { return m_treeWindow.data(); }

    // The Tree view's handle (0: no view).
    BusHandle treeHandle = 0;
    std::map<int, QString> idByIndex;
    QHash<QString, int> indexById;
    // The nodes of the last fill, handed to the view by pointer.
    TreeItemList items;

protected:
    ControlType Kind() const override { return CT_TREE; }
    int FramePixels() const override { return 6; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    FocusHandOff FocusTarget() const override;
    InnerFocus InnerFocusOf(const QObject* watched) const override;

private:
    // A command to the view, without an answer record.
    void SendToView(const char16_t* command, int value = 0, int value2 = 0, void* payload = nullptr);

    EmbeddedViewBus m_bus;
    EmbeddedView m_view;
    BusHandle m_handle = 0;
    QPointer<QWidget> m_treeWindow;
};
