#pragma once
// The HTML field's tables and the page's selection as the table commands
// see it: the table and cell dialogs on one side, the page's table
// interface (EditTable) on the other. Elements are handles of the page
// (EditWorld); a cell argument may be any element inside the cell. Each
// command does nothing on a read-only field, in source or design mode, or
// for an element that is not what it needs.
#include "Vellamor/html/EditTable.h"

class HtmlFieldPage;
class XmlElement;

class HtmlFieldTables {
public:
    // The context menu's table commands (see RunTableCommand).
    enum Command : int {
        kTableProperties = 1040,
        kCellProperties = 1312,
        kCellAddLeft = 1296,
        kCellAddRight = 1297,
        kCellAddDown = 1313,
        kCellDeleteColumn = 1301,
        kCellDeleteRow = 1317,
        kJoinLeft = 1281,
        kSplitHorizontally = 1283
    };

    explicit HtmlFieldTables(HtmlFieldPage& field) : m_field(field) {}

    // The selection of the page (each answers 1 and does nothing when the
    // field is read-only or has no page to work on). GetSelectionRange: 0 and
    // the range's parent element when there is a range. GetControlRange: 0
    // and the selected IMG or TABLE when the selection holds exactly that one
    // element (the page knows no object selection of its own).
    // SelectElement selects the element's content.
    int GetSelectionRange(EditTable::Range& out);
    int GetControlRange(int& element);
    int SelectElement(int element);

    // The toolbar's table button: edits the selected table, else inserts a
    // new one at the selection (at the end without one).
    void OnInsertTable();
    // The table's values for the table dialog; false when it is no table.
    bool ReadTableProperties(int table, XmlElement& record);
    void EditTableProperties(int table);
    void EditCellProperties(int cell);
    void InsertRowBelow(int cell);
    void InsertColumn(int cell, bool left);
    void DeleteRow(int cell);
    void DeleteColumn(int cell);
    void JoinCellLeft(int cell);
    void SplitCell(int cell);
    // A context-menu command on the clicked element; false for an id that
    // is none of them. The table properties take the clicked table or the
    // nearest one above the clicked element.
    bool RunTableCommand(int id, int element);

private:
    // The page may be changed: not read-only, a page written and ready.
    bool Editable();

    HtmlFieldPage& m_field;
};
