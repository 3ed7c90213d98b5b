#pragma once
// The template list of a folder (resizable): the folder's templates in
// server order, the current one selected, buttons to add (a copy of the
// selected), change (the template editor) and delete, and OK to assign the
// selected one by writing the folder's "_grid_id". Every refusal of the
// server is shown with its text.
#include "xcontrols/AnchorLayout.h"
#include "bus/DataStruct.h"
#include "xcontrols/XDialog.h"

class QListWidget;

class CGridAssign : public XDialog {
    Q_OBJECT
public:
    enum : int { kGroup = 1139, kList = 1000, kAdd = 1006, kChange = 1007, kDelete = 1017 };
    static XDialogTemplate Description();
    explicit CGridAssign(QWidget* parent = nullptr);

    AnchorLayout anchors;
    BusHandle session = 0;
    int folderId = 0;
    int currentTemplate = 0;  // 0: none known
    int serverVersion = 0;

    QListWidget* List() const;
    // The id of the selected template, 0 when none is selected.
    int SelectedId() const;
    // Reads the folder's templates again and selects the current one.
    void Fill();
    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddTemplate();
    void ChangeTemplate();
    void DeleteTemplate();
};
