#pragma once
// The in-cell editor interface. Each column of a grid has at most one
// editor, made the first time the current cell enters the column and reused
// for every row; the grid loads it with the cell's value, places it over the
// current cell, and commits its value when the current cell moves on.
//
// The defaults here are the bare editor: it keeps the value it is given,
// has no window and never counts as modified.
#include "Grid/CellFormat.h"
#include <QFont>
#include <cstdint>

class QWidget;

class CXCellCtrl {
public:
    virtual ~CXCellCtrl() = default;

    // A left click on the cell that made it current; x, y relative to the cell.
    virtual void OnClick(Qt::KeyboardModifiers, int /*x*/, int /*y*/) {}
    virtual void SetFont(const QFont&, bool /*redraw*/) {}
    virtual void SetModified(int /*flag*/) {}
    virtual int Enable(int /*flag*/) { return 1; }
    virtual int Create(std::uint32_t /*style*/, QWidget* /*grid*/, int /*id*/) { return 1; }
    virtual int Place(int /*x*/, int /*y*/, int /*width*/, int /*height*/) { return 1; }
    virtual int Hide() { return 1; }
    virtual void SetValue(const CellValue& v) { value = v; }
    virtual CellValue GetValue() { return value; }
    virtual int IsModified() { return 0; }
    virtual int Accept() { return 1; }
    virtual int DestroyEditor() { return 1; }
    virtual int IsShown() { return 0; }
    virtual int CanCut() { return 0; }
    virtual int CanCopy() { return 0; }
    virtual int CanPaste() { return 0; }
    virtual int CanUndo() { return 0; }
    virtual void Cut() {}
    virtual void Copy() {}
    virtual void Paste() {}
    virtual void Undo() {}

    // The last value given.
    CellValue value;
    // The grid's format record, for its focus-rectangle settings.
    CellFormat* focusFormat = nullptr;
};
