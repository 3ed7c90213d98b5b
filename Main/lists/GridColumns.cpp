/*
 * Lets the user choose and order a grid's columns by moving items between two lists. OnInitDialog
 * fills both from the header and the profile read over the bus; an item carries its header row
 * index under kIndexRole, and that index, not the title, is what gets stored. Move and Swap touch
 * only the lists, and OnOK writes the chosen order into the profile. session and grid must be set
 * before the dialog initialises.
 */
#include "Main/lists/GridColumns.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "bus/BusGlue.h"
#include "xml/XmlElement.h"
#include <QListWidget>
#include <algorithm>

namespace {
constexpr int kIndexRole = Qt::UserRole;

// A decimal of a profile or header text; anything else is -1 (no row).
int RowIndex(const QString& text)
{
    // toInt alone gives 0 for bad text, which would choose the first column; -1 fails the range
    // test in OnInitDialog and is skipped.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : -1;
}

// The profile text; false when the session gives none.
bool ReadProfile(BusHandle session, QString& text)
{
    DataStruct ask = MakeCommand(u"ReadProfile");
    ask.payload = &text;
    // The same struct serves as request and reply, so the value is zeroed first: a send that
    // leaves it untouched then counts as a failure.
    ask.value = 0;
    return session && Bus::Send(session, &ask, &ask) && ask.value == 1;
}

void AddItem(QListWidget* list, const QString& title, int index)
{
    auto* item = new QListWidgetItem(title);
    item->setData(kIndexRole, index);
    list->addItem(item);
}
}  // namespace

XDialogTemplate GridColumns::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("225"), QStringLiteral("Dialog"), 252, 194);
    // Only the list of available fields has the sort style; the order of the selected list is the
    // column order itself and must stay as the user sets it.
    d.controls = {
        XT::LText(QStringLiteral("fields"), -1, 7, 7, 103, 14),
        XT::ListBox(kAvailable, 7, 21, 103, 121, LBS_SORT | WS_VSCROLL),
        XT::PushButton(QStringLiteral(">>"), kAdd, 113, 66, 27, 14),
        XT::PushButton(QStringLiteral("<<"), kRemove, 113, 85, 27, 14),
        XT::LText(QStringLiteral("selected_fields"), -1, 142, 7, 103, 14),
        XT::ListBox(kSelected, 142, 21, 103, 121, WS_VSCROLL),
        XT::PushButton(QStringLiteral("up"), kUp, 144, 145, 50, 14),
        XT::PushButton(QStringLiteral("down"), kDown, 195, 145, 50, 14),
    };
    d.controls << XT::OkCancel(144, 195, 173);
    return d;
}

GridColumns::GridColumns(QWidget* parent) : XDialog(Description(), parent)
{
    setObjectName(QStringLiteral("GridColumns"));
}

QListWidget* GridColumns::AvailableList() const { return Item<QListWidget>(kAvailable); }
QListWidget* GridColumns::SelectedList() const { return Item<QListWidget>(kSelected); }

std::vector<int> GridColumns::SelectedIndexes() const
{
    std::vector<int> out;
    if (QListWidget* l = SelectedList())
        for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->data(kIndexRole).toInt());
    return out;
}

bool GridColumns::OnInitDialog()
{
    XDialog::OnInitDialog();
    QString text;
    DataStruct ask = MakeCommand(u"ReadGridHeader");
    ask.value = grid.id;
    ask.payload = &text;
    // The copy shares the payload pointer, so text receives the header on success and is shown as
    // the error text on a refusal.
    DataStruct reply = ask;
    reply.value = 0;
    if (!session || !Bus::Send(session, &ask, &reply) || reply.value != 1) {
        Main::ShowErrorBox(this, QStringLiteral("error_grid_header_get"), text);
        return true;
    }
    const XmlElement header(text);
    QStringList titles;
    std::vector<int> defaults;
    for (const XmlElement& row : header.children) {
        if (row.name != u"row") continue;
        // The size before the title is appended is this row's own index. Only "row" children
        // count, and a missing "hidden" reads as 0: with rows A, B (hidden 1) and C, the defaults
        // are 0 and 2.
        if (row.ChildText("hidden").trimmed().toInt() == 0) defaults.push_back(int(titles.size()));
        titles << row.ChildText("desc");
    }
    QString profileText;
    const XmlElement profile(ReadProfile(session, profileText) ? profileText : QString());
    std::vector<int> stored;
    if (const XmlElement* headerData = profile.Find(QStringLiteral("GridHeaderData")))
        if (const XmlElement* entry = headerData->Find(QString::number(grid.id)))
            for (const XmlElement& c : entry->children) stored.push_back(RowIndex(c.text));
    // The defaults apply only when nothing is stored for this grid. With four titles and 2, 0, 9
    // stored, the selected list gets 2 and 0 in that order, 9 is dropped, and 1 and 3 become
    // available.
    const std::vector<int>& chosen = stored.empty() ? defaults : stored;
    for (int i : chosen)
        if (i >= 0 && i < titles.size()) AddItem(SelectedList(), titles[i], i);
    for (int i = 0; i < titles.size(); ++i)
        if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) AddItem(AvailableList(), titles[i], i);
    return true;
}

void GridColumns::Move(QListWidget* from, QListWidget* to)
{
    const int row = from->currentRow();
    // A list can have a current row that is not selected; such a row is not moved.
    if (row < 0 || !from->currentItem() || !from->currentItem()->isSelected()) return;
    // takeItem hands the item to the caller and addItem passes it to the other list, its row index
    // travelling along.
    QListWidgetItem* item = from->takeItem(row);
    // The row above becomes current, or the new first one after row 0, so repeated presses keep
    // moving items.
    if (from->count() > 0) from->setCurrentRow(std::max(0, row - 1));
    to->addItem(item);
    to->setCurrentItem(item);
}

void GridColumns::Swap(int delta)
{
    QListWidget* l = SelectedList();
    const int p = l->currentRow();
    if (p < 0 || !l->currentItem()->isSelected()) return;
    const int q = p + delta;
    // Checked before the item is taken out, as a return after that would leave it in no list.
    if (q < 0 || q >= l->count()) return;
    QListWidgetItem* item = l->takeItem(p);
    // q is valid after the removal too: moving B down in A, B, C leaves A, C, and inserting at 2
    // gives A, C, B.
    l->insertItem(q, item);
    l->setCurrentRow(q);
}

bool GridColumns::OnCommand(int id, int code, QWidget* control)
{
    switch (id) {
    case kAdd: Move(AvailableList(), SelectedList()); return true;
    case kRemove: Move(SelectedList(), AvailableList()); return true;
    case kUp: Swap(-1); return true;
    case kDown: Swap(1); return true;
    default: return XDialog::OnCommand(id, code, control);
    }
}

void GridColumns::OnOK()
{
    QString text;
    // The profile is read again rather than kept from the start, so what was written to it
    // meanwhile survives.
    if (ReadProfile(session, text)) {
        XmlElement profile(text);
        profile.SetName(QStringLiteral("root"));
        XmlElement entry;
        entry.SetName(QString::number(grid.id));
        // The order of the "id" children is the column order. An empty selection gives an entry
        // without children, which the next opening treats as no choice and answers with the
        // defaults.
        for (int i : SelectedIndexes()) entry.Add(QStringLiteral("id"), QString::number(i));
        // The entry is replaced where it stands; every other child stays as read.
        XmlElement& headerData = profile.Child(QStringLiteral("GridHeaderData"));
        bool replaced = false;
        for (int i = 0; i < headerData.ChildCount();) {
            if (headerData.children[i].name != entry.name) {
                ++i;
            } else if (!replaced) {
                headerData.children[i] = entry;
                replaced = true;
                ++i;
            } else {
                // i stays put because the next child moves into this place; further entries of the
                // same name are removed, leaving one per grid.
                headerData.RemoveChildAt(i);
            }
        }
        if (!replaced) headerData.AddChild(entry);
        QString out = profile.ToString();
        DataStruct write = MakeCommand(u"WriteProfile");
        write.payload = &out;
        Bus::Send(session, &write, &write);
    }
    XDialog::OnOK();
}
