#pragma once
// The editor's toolbar: bitmap buttons, separators and labelled drop-down
// lists laid out in rows that wrap at the toolbar's width (horizontal mode) or
// in one column (vertical mode). Every command of its children (button
// clicks, list selections) goes on unchanged to the window taking its commands.
#include "xcontrols/XWin.h"
#include <QFont>
#include <QStringList>
#include <QWidget>
#include <vector>

class CJStatic;
class QComboBox;
class QToolButton;

struct ToolbarItem {
    enum Kind { kButton = 0, kSeparator = 1, kComboBox = 2 };
    int kind = kButton;
    int rowOffset = 0;  // 1 for drop-down lists: one row below the buttons added before them
    QToolButton* button = nullptr;
    CJStatic* label = nullptr;
    QComboBox* comboBox = nullptr;
};

class CMyToolbar : public QWidget, public XCommandTarget {
    Q_OBJECT
public:
    explicit CMyToolbar(QWidget* parent = nullptr);

    // A flat button with the named bitmap (XResources) on a 0xE0E0E0 face; a
    // check button stays down until pressed again. An empty tool tip adds none.
    void AddButton(int id, const QString& bitmap, const QString& toolTip, bool checkButton);
    // A gap of `spacing` pixels.
    void AddSeparator();
    // A label and a drop-down list with the strings, in the toolbar's font; the
    // owner keeps the list to read and set its selection.
    QComboBox* AddComboBox(const QString& label, int id, const QStringList& strings);

    // The height the items need at that width (0 or less: the toolbar's own).
    int CalcHeight(int width) const;
    // Places every item; in vertical mode the toolbar also places itself.
    void RecalcLayout();
    void DisableAll();
    void EnableAll();

    const std::vector<ToolbarItem>& Items() const { return m_items; }
    const QFont& Font() const { return m_font; }

    bool OnCommand(int id, int code, QWidget* control) override;

    // Set by the owner before adding items.
    int buttonWidth = 26;
    int buttonHeight = 26;
    int spacing = 0;
    int vertical = 1;

private:
    struct Place {
        QRect button, label, comboBox;
    };
    // The places of the items at width W (horizontal placement of buttons
    // unless vertical); the number of rows holding items.
    int Layout(int W, std::vector<Place>* places) const;
    void SetEnabledAll(bool enabled);

    std::vector<ToolbarItem> m_items;
    QFont m_font;
};
