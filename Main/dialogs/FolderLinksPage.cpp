#include "Main/dialogs/FolderLinksPage.h"
#include "Main/server/ServerScripts.h"
#include "xcontrols/XDialog.h"
#include <QComboBox>
#include <QStringList>
#include <QTreeWidget>

void FolderLinksPage::Show(XDialog& page) const
{
    SetUpColumns(page.Item<QTreeWidget>(kLinkList), [&page](const QString& key) { return page.Translate(key); });
    if (auto* combo = page.Item<QComboBox>(kLibrary)) {
        combo->clear();
        for (size_t i = 0; i < libraries.size(); ++i) combo->addItem(libraries[i].name, int(i));
        combo->setCurrentIndex(-1);
    }
    Refresh(page.Item<QTreeWidget>(kLinkList));
}

void FolderLinksPage::SetUpRows(XDialog& page) const
{
    if (!page.IsDlgButtonChecked(kLinkLibrary) && !page.IsDlgButtonChecked(kLinkDirect))
        page.CheckDlgButton(kLinkLibrary, BST_CHECKED);
    if (QWidget* row = page.GetDlgItem(kMountPoint))
        for (int id : {kFolderId, kSelectFolder, kLinkCode, kFolderName})
            if (QWidget* w = page.GetDlgItem(id)) w->setGeometry(w->x(), row->y(), w->width(), row->height());
    ShowMode(page);
}

void FolderLinksPage::ShowMode(XDialog& page) const
{
    const bool library = page.IsDlgButtonChecked(kLinkLibrary) == BST_CHECKED;
    for (int id : {kMountPoint, kLibrary, kMountCode})
        if (QWidget* w = page.GetDlgItem(id)) w->setVisible(library);
    for (int id : {kFolderName, kFolderId, kLinkCode, kSelectFolder})
        if (QWidget* w = page.GetDlgItem(id)) w->setVisible(!library);
    const QStringList labels =
        library
            ? QStringList{QStringLiteral("link_name"), QStringLiteral("link_mount_point"), QStringLiteral("link_code")}
            : QStringList{QStringLiteral("folder_id"), QStringLiteral("link_name"), QStringLiteral("link_code")};
    page.SetDlgItemText(kLabel1, page.Translate(labels[0]));
    page.SetDlgItemText(kLabel2, page.Translate(labels[1]));
    page.SetDlgItemText(kLabel3, page.Translate(labels[2]));
}

bool FolderLinksPage::OnCommand(XDialog& page, BusHandle frame, int id, int code)
{
    if (id == kLibrary && code == CBN_SELCHANGE) return LibraryChanged(page), true;
    if (id == kMountPoint && code == CBN_SELCHANGE) return MountPointChanged(page), true;
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kLinkLibrary:
    case kLinkDirect: ShowMode(page); return true;
    case kSelectFolder: ChooseFolder(page, frame); return true;
    case kLinkAdd: AddLink(page); return true;
    case kLinkDelete: DeleteLink(page); return true;
    default: return false;
    }
}

void FolderLinksPage::LibraryChanged(XDialog& page) const
{
    if (FillMountPoints(page.Item<QComboBox>(kLibrary), page.Item<QComboBox>(kMountPoint)))
        page.SetDlgItemText(kMountCode, QString());
}

void FolderLinksPage::MountPointChanged(XDialog& page) const
{
    if (const LinkEntry* point = ChosenMount(page.Item<QComboBox>(kLibrary), page.Item<QComboBox>(kMountPoint)))
        page.SetDlgItemText(kMountCode, point->code);
}

void FolderLinksPage::ChooseFolder(XDialog& page, BusHandle frame)
{
    QString name;
    const int id = PickFolder(frame, Main::ReplyInt(page.GetDlgItemText(kFolderId)), name);
    if (id == 0) return;
    page.SetDlgItemText(kFolderId, QString::asprintf("%d", id));
    page.SetDlgItemText(kFolderName, name);
}

void FolderLinksPage::AddLink(XDialog& page)
{
    LinkEntry link;
    if (page.IsDlgButtonChecked(kLinkLibrary) == BST_CHECKED) {
        const LinkEntry* point = ChosenMount(page.Item<QComboBox>(kLibrary), page.Item<QComboBox>(kMountPoint));
        if (!point) return;
        link = *point;
    } else {
        link = Direct(page.GetDlgItemText(kFolderName), page.GetDlgItemText(kFolderId), page.GetDlgItemText(kLinkCode));
    }
    if (Add(link)) Refresh(page.Item<QTreeWidget>(kLinkList));
}

void FolderLinksPage::DeleteLink(XDialog& page)
{
    auto* list = page.Item<QTreeWidget>(kLinkList);
    if (!list) return;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->isSelected()) {
            Remove(row);
            Refresh(list);
            return;
        }
}
