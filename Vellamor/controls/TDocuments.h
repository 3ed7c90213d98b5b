#pragma once
// The linked-documents field of a content template: a bold label over a list
// of the titles of the documents the edited document refers to, with an
// "add" and a "remove" button below. Its value is the documents' ids in list
// order joined by ","; the titles come from the server through scripts that
// the editor's owner runs. The user adds documents with the owner's
// multi-document chooser, removes the selected ones after a confirmation and
// reorders them by dragging an item onto another.
#include "Vellamor/controls/LabelledControl.h"
#include "xcontrols/XWin.h"
#include <QHash>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class CJListBox;
class CJStatic;
class XButton;

// The documents field's property dialog: filled before the run, read after
// an IDOK.
class CPropertiesCDocuments : public CControlProperties {
public:
    // The folder path the chooser is started with.
    QString path;
};

// The server scripts of the field, apart from any window.
namespace DocumentScripts {
// The item script of a field with that code: the titles of the ids its value
// holds; empty for a code that is not a plain name, so that no text of the
// template's author is spliced into a script.
QString DataScript(const QString& code);
// The titles of the ids of a value. Only ids of digits go into the script;
// every other piece is left out (and so counts as unknown).
QString TitlesScript(const QString& ids);
// The ids of a value that may go into a script, joined by ",".
QString DigitIds(const QString& ids);
// The ids and titles of the chosen documents, as XML rows.
QString PickScript(const QString& ids);
}  // namespace DocumentScripts

class CTDocuments : public CTLabelledControl, public XCommandTarget {
    Q_OBJECT
public:
    static constexpr int kListId = 99;
    static constexpr int kAddId = 2048;
    static constexpr int kRemoveId = 2049;
    // The list's creation style (child, visible, vertical scroll bar, tab
    // stop, notify, no integral height, extended selection).
    static constexpr std::uint32_t kListStyle =
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL;
    static constexpr int kSetFocus = 4;

    // owner: the bus handle of the editor's owner (the view's own).
    explicit CTDocuments(BusHandle owner = 0);
    ~CTDocuments() override;

    int Create(const XmlElement* record, int index, QWidget* parent) override;
    void SetFonts(const QFont* normal, const QFont* bold) override;
    void GetValue(QString& out) override;
    // The number of the value's ids the list holds; an id it does not hold
    // marks the field modified. The list itself stays as it is.
    int SetValue(const QString& value) override;
    void SnapHeight(int& width, int& height) override;
    // A data script's answer from the view: the items anew.
    void SetItems(const QString& itemLines) override { SetItems(itemLines, QString()); }
    int ItemCount() const override { return int(idByIndex.size()); }

    // Refills the list from item lines "id:title"; with no items but ids,
    // the titles of those ids are asked of the server first.
    void SetItems(const QString& items, const QString& ids);
    // The add button: documents chosen in the owner's chooser are appended.
    void AddDocuments();
    // The remove button: the selected items go after a confirmation.
    void RemoveSelected();
    // Moves the item at source in front of the item at target.
    void MoveItem(int source, int target);
    // The drop indicator over the item at position (-1: none).
    void DrawInsertLine(int position);

    bool OnCommand(int id, int code, QWidget* control) override;

    CJListBox* List() const { return m_list; }
    QWidget* AddButton() const;
    QWidget* RemoveButton() const;
    bool Dragging() const { return m_dragging; }
    int IndicatorPosition() const { return m_indicator; }

    // List position -> document id, and document id -> list position (the
    // later position of an id listed twice).
    QMap<int, QString> idByIndex;
    QHash<QString, int> indexById;
    // The bus handle of the editor's owner, set by the view.
    BusHandle ownerHandle = 0;

protected:
    ControlType Kind() const override { return CT_DOCUMENTS; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    FocusHandOff FocusTarget() const override;
    InnerFocus InnerFocusOf(const QObject* watched) const override;

private:
    struct Item {
        QString id;
        QString title;
    };
    // Empties the list and both maps, then shows the items in order.
    void Refill(const std::vector<Item>& items);
    void Append(const QString& id, const QString& title);
    // Runs a script through the owner; the answer replaces its text.
    void RunScript(QString& script);
    void Changed();
    bool OnListMouse(QEvent* event);

    CJListBox* m_list = nullptr;
    XButton* m_add = nullptr;
    XButton* m_remove = nullptr;
    bool m_dragging = false;
    int m_dropPosition = -1;
    int m_indicator = -1;
    // The record's value while Create runs: the items are fetched for it
    // before the value is set.
    QString m_createValue;
};
