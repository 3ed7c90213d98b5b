#pragma once
// The role map editor (CRoleMapEditor): the map's name and its rows — source
// status, group, target status, condition and action — edited in an embedded
// grid view of the "Grid" module, read with "ReadDocument" and written back
// with "WriteDocument" only on OK. CRoleMapConditionEdit edits one row's two
// scripts.
#include "Main/model/admin/RoleMapRecord.h"
#include "bus/Catcher.h"
#include "bus/DataStruct.h"
#include "xcontrols/EmbeddedView.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"

class CRoleMapConditionEdit : public XDialog {
    Q_OBJECT
public:
    static constexpr int kConditionId = 1027, kActionId = 1028;
    explicit CRoleMapConditionEdit(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    QString condition;
    QString action;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;

private:
    QString m_shownCondition, m_shownAction;  // as the edits were filled
    XButton m_ok, m_cancel;
};

class CRoleMapEditor : public XDialog, public CCatcher {
    Q_OBJECT
public:
    static constexpr int kNameId = 1027, kAddId = 1006, kDeleteId = 1007, kGridPlaceId = 1059;
    explicit CRoleMapEditor(QWidget* frame);
    ~CRoleMapEditor() override;
    static XDialogTemplate Description();

    int documentId = 0;           // the role map document
    int& roleMapId = documentId;  // the connection window's name for it
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;

    const QString& Name() const { return name; }
    const Main::RoleMapRows& Rows() const { return rows; }
    const IdNameList& Statuses() const { return statuses; }
    const IdNameList& Groups() const { return groups; }
    // Whether the map was read: without it only Cancel is left.
    bool Loaded() const { return m_loaded; }
    BusHandle GridHandle() const { return m_grid.Handle(); }
    QWidget* GridView() const { return m_grid.View(); }
    BusHandle OwnHandle() const { return m_grid.OwnerHandle(); }

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;
    bool OnCommand(int id, int code, QWidget* control) override;

    void OnAddRow();
    void OnDeleteRow();
    // Writes the map; false (after the message) when it was refused. A map
    // as it was read is not written.
    bool Save();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    // Delete in the grid (a row chosen by its header, or by a click into a
    // cell whose drop-down opened) deletes the current row.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchGridKeys(QObject* widget);
    void ReadGroups();
    void Load();
    void FillGrid();
    void EditScripts(GridCell cell);
    // Refuses a map with a row missing its source, target or group, naming
    // the row and making it current; true when every row is complete.
    bool CheckRows();
    int GridCommand(const char16_t* command, int value = 0, void* payload = nullptr, DataStruct* reply = nullptr);

    QString name;
    Main::RoleMapRows rows;
    std::vector<Main::RoleMapKeptRow> m_kept;  // read but not shown: written back as they came
    QString m_read;                            // the map as read, in the written form
    IdNameList statuses;
    IdNameList groups;
    ComboControlMap m_choices;
    bool m_loaded = false;
    EmbeddedView m_grid;
    XButton m_ok, m_cancel, m_add, m_delete;
};
