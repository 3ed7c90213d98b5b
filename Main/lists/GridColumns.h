#pragma once
// The column choice of a document list: the rows of a grid template's
// header, split into the chosen columns (in display order) and the others.
// The choice is the user's own and lives in the server profile under
// "GridHeaderData" -> <grid id>, one "id" child per chosen row index; the
// list asks the server for exactly those columns.
//
// OK rewrites only that entry of the profile as it was read; when the
// session cannot give the profile ("ReadProfile" other than 1), nothing is
// written, so a profile that failed to load is never replaced by one that
// holds only the choice.
#include "bus/DocumentKey.h"
#include "xcontrols/XDialog.h"

class QListWidget;

class GridColumns : public XDialog {
    Q_OBJECT
public:
    enum : int { kAvailable = 1000, kSelected = 1001, kAdd = 1006, kRemove = 4, kUp = 2002, kDown = 2003 };
    static XDialogTemplate Description();
    explicit GridColumns(QWidget* parent = nullptr);

    BusHandle session = 0;
    DocumentKey grid;

    QListWidget* AvailableList() const;
    QListWidget* SelectedList() const;
    // The row indexes of the chosen list, top to bottom.
    std::vector<int> SelectedIndexes() const;
    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void Move(QListWidget* from, QListWidget* to);
    void Swap(int delta);
};
