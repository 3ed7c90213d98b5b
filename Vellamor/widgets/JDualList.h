#pragma once
// A two-list chooser: the left list holds the items not chosen (in item
// order), the right list the chosen items in the user's order. Items move
// between the lists and within the right list by dragging (an insertion line
// shows where they land), and back to the left with the Delete key. After
// every move the window taking its commands gets command 0 with the code
// EN_CHANGE and no control.
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

class CJListBox;
class QMouseEvent;

class JDualList : public QWidget {
    Q_OBJECT
public:
    // (text, value)
    using Item = std::pair<QString, QString>;

    explicit JDualList(QWidget* parent = nullptr);

    // The font of the dual list and of both lists.
    void SetFont(const QFont& font);

    // The right list gets the items of the given values in the given order, the
    // left list every other item in item order. A value that names no item is
    // skipped.
    void SetSelectedValues(const QStringList& values);
    // The values, or the items, of the right list's rows from top to bottom.
    QStringList GetSelectedValues() const;
    std::vector<Item> GetSelectedItems() const;

    CJListBox* LeftList() const { return m_left; }
    CJListBox* RightList() const { return m_right; }

    // Sees the events of both lists before they do (see CJListBox).
    bool eventFilter(QObject* watched, QEvent* event) override;

    // All items, in item order; set by the owner before SetSelectedValues.
    std::vector<Item> items;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Hit {
        bool over = false;     // the pointer lies in the list's window
        int row = -1;          // the row under it; -1 on none
        bool outside = false;  // below the last row (or an empty list)
    };
    Hit HitTest(CJListBox* list, QPoint global) const;
    bool OnMouseMove(const Hit& left, const Hit& right);
    bool OnButtonDown(QMouseEvent* event, CJListBox* list, const Hit& hit);
    bool OnButtonUp(QMouseEvent* event, const Hit& left, const Hit& right);
    void DrawDropLine(CJListBox* list, int row);
    void KeepOnlyClicked(CJListBox* list, int row);
    void ReturnSelected();
    void NotifyChanged();
    void AddRow(CJListBox* list, int at, int itemIndex, bool selected = false);

    CJListBox* m_left = nullptr;   // id 1
    CJListBox* m_right = nullptr;  // id 2
    int m_dropLineRow = -1;
    int m_anchorRow = -2;
    int m_dragging = 0;
    int m_leftInsertRow = -1;
    int m_rightInsertRow = -1;
    int m_sourceIsLeft = 1;
    QPoint m_lastDown{0, 0};
    QStringList m_chosenValues;
};
