#include "Main/dialogs/LinkPropertiesDialog.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QListWidget>
#include <QSignalBlocker>

namespace {
const QString kLinks = QStringLiteral("links");
}  // namespace

XDialogTemplate CLinkPropertiesDialog::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_LINK_PROPERTIES"), QStringLiteral("link_properties"), 262,
                                   196, XT::kCentered);
    d.controls = {
        XT::LText(QStringLiteral("link_name"), -1, 7, 9, 60, 8),
        XT::EditText(kNameId, 70, 7, 185, 12, ES_AUTOHSCROLL),
        XT::ListBox(kListId, 7, 27, 120, 126, WS_VSCROLL),
        XT::PushButton(QStringLiteral("add"), kAddId, 7, 157, 58, 14),
        XT::PushButton(QStringLiteral("delete"), kDeleteId, 69, 157, 58, 14),
        XT::GroupBox(QStringLiteral("link_part_properties"), -1, 133, 24, 122, 147),
        XT::LText(QStringLiteral("link_part_name"), -1, 140, 38, 108, 8),
        XT::EditText(kPartNameId, 140, 48, 108, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("link_part_code"), -1, 140, 66, 108, 8),
        XT::EditText(kPartCodeId, 140, 76, 108, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("link_part_sort"), -1, 140, 94, 108, 8),
        XT::EditText(kPartSortId, 140, 104, 108, 12, ES_AUTOHSCROLL),
    };
    d.controls << XT::OkCancel(143, 201, 177, 54, 14);
    return d;
}

CLinkPropertiesDialog::CLinkPropertiesDialog(QWidget* parent) : XDialog(Description(), parent) {}

CLinkPropertiesDialog::LinkEntries CLinkPropertiesDialog::ReadEntries(const XmlElement& record)
{
    LinkEntries read;
    const XmlElement* links = record.Find(kLinks);
    if (!links) return read;
    for (const XmlElement& link : links->children)
        read.push_back({link.ChildText(QStringLiteral("name")), link.ChildText(QStringLiteral("code")),
                        link.ChildText(QStringLiteral("sort"))});
    return read;
}

void CLinkPropertiesDialog::WriteEntries(XmlElement& record, const LinkEntries& entries)
{
    XmlElement links;
    links.SetName(kLinks);
    for (const LinkEntry& e : entries) {
        XmlElement link;
        link.SetName(QStringLiteral("link"));
        link.Add(QStringLiteral("name"), e.name);
        link.Add(QStringLiteral("code"), e.code);
        link.Add(QStringLiteral("sort"), e.sort);
        links.AddChild(link);
    }
    // The new list takes the old one's place; any further "links" would
    // contradict it and goes.
    int at = -1;
    for (int i = record.ChildCount() - 1; i >= 0; --i) {
        if (record.children[i].name != kLinks) continue;
        if (at >= 0) record.RemoveChildAt(at);
        at = i;
    }
    if (at >= 0)
        record.children[at] = links;
    else
        record.AddChild(links);
}

void CLinkPropertiesDialog::DoDataExchange(XDataExchange& dx)
{
    DDX_Text(dx, kNameId, linkName);
    DDX_Text(dx, kPartNameId, partName);
    DDX_Text(dx, kPartCodeId, partCode);
    DDX_Text(dx, kPartSortId, partSort);
}

bool CLinkPropertiesDialog::OnInitDialog()
{
    m_filling = true;
    XDialog::OnInitDialog();
    m_filling = false;
    FillList();
    return true;
}

int CLinkPropertiesDialog::SelectedLine() const
{
    const auto* list = Item<QListWidget>(kListId);
    if (!list) return -1;
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    if (chosen.isEmpty()) return -1;
    const int line = list->row(chosen.front());
    return line >= 0 && line < int(entries.size()) ? line : -1;
}

void CLinkPropertiesDialog::FillList()
{
    auto* list = Item<QListWidget>(kListId);
    if (!list) return;
    const QSignalBlocker quiet(list);
    list->clear();
    for (const LinkEntry& e : entries) list->addItem(e.name);
}

void CLinkPropertiesDialog::SelectLine(int line)
{
    auto* list = Item<QListWidget>(kListId);
    if (!list) return;
    {
        const QSignalBlocker quiet(list);
        list->clearSelection();
        if (line >= 0 && line < list->count()) {
            list->setCurrentRow(line);
            list->item(line)->setSelected(true);
        }
    }
    ShowSelected();
}

// The selected entry into the part edits. The user's name of the link is
// read first so that writing the edits back keeps what was typed there.
void CLinkPropertiesDialog::ShowSelected()
{
    UpdateData(true);
    const int line = SelectedLine();
    if (line < 0) return;
    const LinkEntry& e = entries[size_t(line)];
    partName = e.name;
    partCode = e.code;
    partSort = e.sort;
    m_filling = true;
    UpdateData(false);
    m_filling = false;
}

void CLinkPropertiesDialog::PartChanged()
{
    if (m_filling) return;
    UpdateData(true);
    const int line = SelectedLine();
    if (line < 0) return;
    entries[size_t(line)] = {partName, partCode, partSort};
    FillList();
    auto* list = Item<QListWidget>(kListId);
    const QSignalBlocker quiet(list);
    list->setCurrentRow(line);
    list->item(line)->setSelected(true);
}

void CLinkPropertiesDialog::Add()
{
    // Name, code and sort typed with no line selected are the new entry's;
    // otherwise it is named by its number.
    UpdateData(true);
    const bool typed = SelectedLine() < 0 && !(partName.isEmpty() && partCode.isEmpty() && partSort.isEmpty());
    const QString numbered = QStringLiteral("link %1").arg(entries.size() + 1);
    if (typed)
        entries.push_back({partName.isEmpty() ? numbered : partName, partCode, partSort});
    else
        entries.push_back({numbered, QString(), QString()});
    FillList();
    // The edits start empty for the next entry typed before Add.
    partName.clear();
    partCode.clear();
    partSort.clear();
    m_filling = true;
    UpdateData(false);
    m_filling = false;
}

void CLinkPropertiesDialog::Delete()
{
    const int line = SelectedLine();
    if (line < 0) return;
    if (ModalSeam::MessageBox(this, Translate(QStringLiteral("delete_confirm")), Translate(QStringLiteral("delete")),
                              MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    entries.erase(entries.begin() + line);
    FillList();
    // The line before the removed one shows in the edits, so that typing
    // goes on with the entry the user sees selected.
    if (!entries.empty()) SelectLine(std::max(line - 1, 0));
}

bool CLinkPropertiesDialog::OnCommand(int id, int code, QWidget* control)
{
    if (id == kListId && code == LBN_SELCHANGE) {
        ShowSelected();
        return true;
    }
    if ((id == kPartNameId || id == kPartCodeId || id == kPartSortId) && code == EN_CHANGE) {
        PartChanged();
        return true;
    }
    if (code == BN_CLICKED && id == kAddId) {
        Add();
        return true;
    }
    if (code == BN_CLICKED && id == kDeleteId) {
        Delete();
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}
