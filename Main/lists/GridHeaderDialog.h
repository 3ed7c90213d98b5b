#pragma once
// The grid template editor: a modal dialog with the template's name above a
// two-tab strip ("properties": the columns; "filters": the list's filter
// script). Both tabs are panels of one embedded page, which reads the
// template when it opens and writes it back whole when the editor's OK is
// pressed.
//
// A save the server refuses is reported with its text and the editor stays
// open with the edits; after a read that failed nothing may be saved, since
// the page holds no columns and would overwrite the server's template.
//
// The editor holds no lock while its user edits, and a save writes the whole
// template, so each save reads the template again first: the parts this
// user changed (the columns, the filter script) go over the server's copy,
// every other part as the server holds it now. Where another session changed
// a part this user changed too, the conflict box asks (Main/dialogs/
// SheetSave.h): Overwrite writes, Cancel keeps the edits, Reload ends the
// editor with Main::kReloadSheet for its opener to open it anew.
#include "Main/model/lists/GridTemplate.h"
#include "bus/DataStruct.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XTabCtrl.h"
#include <memory>
#include <optional>
#include <vector>

class QListWidget;

class CGridHeaderDlg : public XDialog {
    Q_OBJECT
public:
    enum : int {
        kPropertiesPanel = 1016,
        kFiltersPanel = 1023,
        kFilterListPanel = 1021,
        kColumns = 1031,
        kData = 1028,
        kName = 1027,
        kContent = 1033,
        kContentLabel = 1034,
        kHint = 1040,
        kTextColor = 1035,
        kBackgroundColor = 1037,
        kTextStyle = 1038,
        kElement = 1030,
        kType = 1029,
        kAllowEdit = 1005,
        kAdd = 1006,
        kDelete = 1017,
        kUp = 2002,
        kDown = 2003,
        kGridFilterScript = 1110,
        kFilterList = 1000,
        kFilterName = 1045,
        kFilterScript = 1113,
    };
    static XDialogTemplate Description();
    explicit CGridHeaderDlg(QWidget* parent = nullptr);

    int serverVersion = 0;
    std::vector<TemplateColumn> columns;
    std::vector<PredefinedElement> elements;
    std::vector<ElementType> elementTypes;
    std::vector<GridFilter> filters;
    BusHandle session = 0;
    int currentColumn = -1;
    int gridId = 0;
    QString templateName;
    int userElement = 0;
    QString filterScriptOfFilter;
    QString filterName;
    QString gridFilterScript;
    int allowEdit = 0;

    // Whether the template was read; only then may it be saved.
    bool TemplateRead() const { return m_read; }
    // The template as it would be written now.
    QString TemplateText() const;
    // Takes the data from the controls and writes the template; false (and
    // the reason shown) when nothing was written. A template as it was read
    // (or last saved) sends nothing.
    bool Save();

    QListWidget* ColumnList() const;
    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadTemplate();
    void RefreshEditors();
    void ApplyType(bool fromCombo);
    void ChangeElement();
    void EditChanged(int id);
    void AddColumn();
    void DeleteColumns();
    void Move(int delta);
    void SelectAlone(int row);
    std::vector<int> SelectedRows() const;
    bool HasCurrent() const { return currentColumn >= 0 && size_t(currentColumn) < columns.size(); }
    QString EditText(int id) const;
    void SetEditText(int id, const QString& text);
    void EnableItem(int id, bool enable);

    // The template as the server holds it now, or nothing (the reason shown
    // under errorKey; a reply cut short is no template).
    std::optional<GridTemplateData> ReadServerCopy(const QString& errorKey);
    // The columns of the list anew, the first selected.
    void ShowColumns();

    bool m_read = false;
    QString m_writtenText;     // the template as read or last written
    GridTemplateData m_known;  // the same, in parts: what a save compares with
};

class CGridHeaderDialog : public XDialog {
    Q_OBJECT
public:
    enum : int { kTemplateName = 1045, kTabs = 1016 };
    static XDialogTemplate Description();
    explicit CGridHeaderDialog(QWidget* parent = nullptr);
    ~CGridHeaderDialog() override;

    BusHandle session = 0;
    int gridId = 0;
    // The embedded page; the caller sets its serverVersion before the run.
    std::unique_ptr<CGridHeaderDlg> page;
    std::vector<int> pageGroups;
    std::vector<std::vector<QWidget*>> pageControls;
    QString templateName;
    XTabCtrl tabs;

    // Shows the tab's panel of the page (0 properties, 1 filters).
    void ShowTab(int index);
    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;

private:
    void LayoutPage();
};
