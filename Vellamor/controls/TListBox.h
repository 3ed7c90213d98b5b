#pragma once
// The list field of a content template: a bold label with the description
// above either a list with extended selection or, with "dualPanel" set, a
// two-list chooser whose right side keeps the user's order. Its items come
// from the server's evaluation of the field's item script ("value:text"
// lines); its value is the chosen values joined by ",". Every change of the
// choice by the user runs the field's change script at once. A switch
// between the two lists takes effect at the next resize, and the newly shown
// list gets its items at the next item reload.
#include "Vellamor/controls/ItemLines.h"
#include "Vellamor/controls/LabelledControl.h"
#include "Vellamor/widgets/JDualList.h"
#include "xcontrols/XWin.h"
#include <QMap>
#include <vector>

class CJListBox;
class CJStatic;

class CTListBox : public CTLabelledControl, public XCommandTarget {
    Q_OBJECT
public:
    static constexpr int kListId = 99;
    // The plain list's creation style (child, visible, vertical scroll bar,
    // notify, no integral height, extended selection).
    static constexpr std::uint32_t kListStyle =
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL;
    static constexpr int kSetFocus = 4;

    CTListBox();

    void SetFonts(const QFont* normal, const QFont* bold) override;
    void GetValue(QString& out) override;
    // The count of the given values found among the items; values not found
    // leave the choice and mark the field modified.
    int SetValue(const QString& value) override;
    void SnapHeight(int& width, int& height) override;

    void GetSelection(QString& value, QString& text) override;
    void SetItems(const QString& lines) override;
    int ItemCount() const override { return int(m_valueAt.size()); }

    bool OnCommand(int id, int code, QWidget* control) override;

    // 1: the plain list; 0: the dual list.
    int single = 1;

    CJListBox* List() const { return m_list; }
    JDualList* Dual() const { return m_dual; }

protected:
    ControlType Kind() const override { return CT_LISTBOX; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    FocusHandOff FocusTarget() const override;
    InnerFocus InnerFocusOf(const QObject* watched) const override;

private:
    void ReadDualPanel();
    void MakeShownList();
    // The chosen items' rows: in row order (plain) or the right side's order (dual).
    std::vector<int> ChosenRows() const;

    CJListBox* m_list = nullptr;
    JDualList* m_dual = nullptr;
    QMap<int, QString> m_valueAt;
    QMap<QString, int> m_rowOf;
    // The dual list's items, kept for a dual list not made yet.
    std::vector<JDualList::Item> m_dualItems;
};
