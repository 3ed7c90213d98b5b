// The document type editor's page: code and path, sub-types, the list's
// display, links and plug-ins, side by side in four group boxes that the
// editor turns into tabs.
#include "Main/MainBus.h"
#include "Main/dialogs/DocumentTypeEdit.h"
#include "xcontrols/XButton.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QTreeWidget>
#include <algorithm>

namespace {
using Page = DocumentTypeEditProperties;

constexpr int kTabWidth = 290;  // each group box's column in the template

COLORREF WindowColour()
{
    const QColor c = QApplication::palette().color(QPalette::Base);
    return RGB(c.red(), c.green(), c.blue());
}

XControlTemplate Hidden(XControlTemplate c)
{
    c.style &= ~WS_VISIBLE;
    return c;
}

// A control of the tab whose group box starts at column tab.
XControlTemplate At(int tab, XControlTemplate c)
{
    c.rect.translate(tab * kTabWidth, 0);
    return c;
}

std::vector<XControlTemplate> PropertiesTab()
{
    const std::uint32_t list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    return {
        XT::GroupBox(QStringLiteral("properties"), Page::kPropertiesGroup, 0, 0, 286, 205),
        XT::LText(QStringLiteral("document_properties_code"), 1134, 7, 10, 70, 8),
        XT::EditText(Page::kCode, 80, 8, 199, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("document_properties_path"), 1135, 7, 26, 70, 8),
        XT::EditText(Page::kPath, 80, 24, 199, 12, ES_AUTOHSCROLL | ES_READONLY),
        XT::LText(QStringLiteral("content_template"), -1, 7, 42, 70, 8),
        XT::ComboBox(Page::kContentTemplate, 80, 40, 199, 120, list),
        XT::LText(QStringLiteral("design_template"), -1, 7, 58, 70, 8),
        XT::ComboBox(Page::kDesignTemplate, 80, 56, 199, 120, list),
        XT::LText(QStringLiteral("url_mask"), -1, 7, 74, 70, 8),
        XT::EditText(Page::kUrl, 80, 72, 199, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("charset"), -1, 7, 90, 70, 8),
        XT::ComboBox(Page::kCodePage, 80, 88, 199, 120, list),
        XT::LText(QStringLiteral("rolemap"), -1, 7, 106, 70, 8),
        XT::ComboBox(Page::kRoleMap, 80, 104, 199, 120, list),
        XT::GroupBox(QStringLiteral("sub_types"), -1, 7, 121, 272, 80),
        XT::Control(QString(), Page::kSubtypeList, QStringLiteral("SysListView32"),
                    LVS_ICON | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 14, 133, 186, 62),
        // Wide enough for "По умолчанию" in the buttons' bold face.
        XT::PushButton(QStringLiteral("add"), Page::kSubtypeAdd, 206, 133, 66, 14),
        XT::PushButton(QStringLiteral("delete"), Page::kSubtypeDelete, 206, 151, 66, 14),
        XT::PushButton(QStringLiteral("sub_type_default"), Page::kSubtypeDefault, 206, 169, 66, 14),
    };
}

std::vector<XControlTemplate> DisplayTab()
{
    return {
        XT::GroupBox(QStringLiteral("display_tab"), Page::kDisplayGroup, 0, 0, 286, 205),
        XT::GroupBox(QStringLiteral("grid_select"), -1, 7, 8, 272, 32),
        XT::ComboBox(Page::kGrid, 14, 20, 258, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        XT::GroupBox(QStringLiteral("properties_stripe_main_meta_tab"), -1, 7, 46, 272, 112),
        XT::AutoRadioButton(QStringLiteral("properties_stripe_main_meta_use_default"), Page::kGridDefault, 14, 58, 250,
                            10, WS_GROUP | WS_TABSTOP),
        XT::AutoRadioButton(QStringLiteral("properties_stripe_main_meta_use_custom"), Page::kGridCustom, 14, 72, 250,
                            10),
        XT::LText(QStringLiteral("properties_stripe_main_meta_path"), -1, 14, 88, 200, 8),
        XT::EditText(Page::kGridPath, 14, 98, 198, 12, ES_AUTOHSCROLL | WS_GROUP),
        Hidden(XT::PushButton(QStringLiteral("properties_stripe_main_meta_path_select"), Page::kGridPathSelect, 216, 97,
                              56, 14)),
        XT::LText(QStringLiteral("properties_stripe_main_meta_where"), -1, 14, 116, 200, 8),
        XT::EditText(Page::kGridWhere, 14, 126, 258, 12, ES_AUTOHSCROLL),
    };
}

std::vector<XControlTemplate> LinksTab()
{
    const std::uint32_t list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    return {
        XT::GroupBox(QStringLiteral("properties_stripe_main_links_tab"), Page::kLinksGroup, 0, 0, 286, 205),
        XT::GroupBox(QStringLiteral("properties_stripe_main_links_groupbox"), -1, 7, 8, 272, 192),
        XT::AutoRadioButton(QStringLiteral("link_use_library"), Page::kLinkLibrary, 14, 20, 120, 10,
                            WS_GROUP | WS_TABSTOP),
        XT::AutoRadioButton(QStringLiteral("link_direct"), Page::kLinkDirect, 140, 20, 120, 10),
        XT::LText(QStringLiteral("link_name"), Page::kLabel1, 14, 36, 82, 8),
        XT::LText(QStringLiteral("link_mount_point"), Page::kLabel2, 100, 36, 82, 8),
        XT::LText(QStringLiteral("link_code"), Page::kLabel3, 186, 36, 86, 8),
        XT::ComboBox(Page::kLibrary, 14, 46, 82, 120, list | WS_GROUP),
        XT::ComboBox(Page::kMountPoint, 100, 46, 82, 120, list),
        XT::EditText(Page::kMountCode, 186, 46, 86, 12, ES_AUTOHSCROLL | ES_READONLY),
        // The direct row; the page puts it on the library row.
        XT::EditText(Page::kFolderId, 14, 64, 44, 12, ES_AUTOHSCROLL | ES_NUMBER),
        XT::PushButton(QStringLiteral("select_folder"), Page::kSelectFolder, 60, 64, 36, 12),
        XT::EditText(Page::kFolderName, 100, 64, 82, 12, ES_AUTOHSCROLL | ES_READONLY),
        XT::EditText(Page::kLinkCode, 186, 64, 86, 12, ES_AUTOHSCROLL),
        XT::PushButton(QStringLiteral("add"), Page::kLinkAdd, 14, 66, 56, 14),
        XT::PushButton(QStringLiteral("delete"), Page::kLinkDelete, 74, 66, 56, 14),
        XT::Control(QString(), Page::kLinkList, QStringLiteral("SysListView32"),
                    LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 14, 84, 258, 110),
    };
}

std::vector<XControlTemplate> PluginsTab()
{
    const std::uint32_t list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // clang-format off
    const struct { const char* label; int combo; int button; } rows[] = {
        {"plugin_tree", Page::kTreePlugin, Page::kTreeSettings},
        {"plugin_grid", Page::kGridPlugin, Page::kGridSettings},
        {"plugin_view", Page::kViewPlugin, Page::kViewSettings},
        {"plugin_editor", Page::kEditPlugin, Page::kEditSettings},
    };
    // clang-format on
    std::vector<XControlTemplate> controls = {
        XT::GroupBox(QStringLiteral("plugins"), Page::kPluginsGroup, 0, 0, 286, 205)};
    int y = 12;
    for (const auto& row : rows) {
        controls.push_back(XT::LText(QString::fromLatin1(row.label), -1, 7, y + 2, 70, 8));
        controls.push_back(XT::ComboBox(row.combo, 80, y, 136, 120, list));
        controls.push_back(XT::PushButton(QStringLiteral("plugin_settings"), row.button, 220, y - 1, 59, 14));
        y += 20;
    }
    return controls;
}

QString Text(const QWidget* w) { return XWin::Text(w); }
}  // namespace

XDialogTemplate DocumentTypeEditProperties::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("222"), QString(), 4 * kTabWidth, 205, XT::kPage);
    int tab = 0;
    for (const auto& part : {PropertiesTab(), DisplayTab(), LinksTab(), PluginsTab()}) {
        for (const XControlTemplate& c : part) d.controls.append(At(tab, c));
        ++tab;
    }
    return d;
}

DocumentTypeEditProperties::DocumentTypeEditProperties(QWidget* parent)
    : XDialog(Description(), parent),
      plugins({kTreePlugin, kGridPlugin, kViewPlugin, kEditPlugin},
              {kTreeSettings, kGridSettings, kViewSettings, kEditSettings})
{}

XDialog* DocumentTypeEditProperties::Owner() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<XDialog*>(w)) return dialog;
    return nullptr;
}

bool DocumentTypeEditProperties::OnInitDialog()
{
    UpdateData(false);
    SubclassControls(this);
    if (existing)
        for (QWidget* w : XWin::Children(this))
            if (Text(w) == u"url_mask") XWin::SetText(w, QStringLiteral("document_properties_url"));
    TranslateTexts();
    // The folder button is as wide as its caption in the language shown; the
    // path box before it gives up the room.
    if (QWidget* button = GetDlgItem(kGridPathSelect))
        if (QWidget* path = GetDlgItem(kGridPath)) {
            const auto* look = qobject_cast<const XButton*>(XWnd::FromHandlePermanent(button));
            const int wanted = look ? look->FittingWidth() : button->sizeHint().width();
            const int more = std::min(wanted - button->width(), path->width() / 2);
            if (more > 0) {
                button->setGeometry(button->x() - more, button->y(), button->width() + more, button->height());
                path->resize(path->width() - more, path->height());
            }
        }
    imageList.clear();
    if (auto* list = Item<QListWidget>(kSubtypeList)) Main::SetUpTypeIconList(list);
    CheckDlgButton(kGridDefault, BST_CHECKED);
    links.SetUpRows(*this);
    plugins.Find(frame);
    plugins.FillCombos(*this);
    return true;
}

void DocumentTypeEditProperties::RefreshSubtypes()
{
    if (std::find(subtypes.begin(), subtypes.end(), defaultSubtype) == subtypes.end())
        defaultSubtype = subtypes.empty() ? 0 : subtypes.front();
    imageList.clear();
    auto* list = Item<QListWidget>(kSubtypeList);
    if (!list) return;
    list->clear();
    if (!images || !types) return;
    for (int id : subtypes) {
        const auto type = types->find(id);
        const QString name = type != types->end() ? type->second.name : QString();
        QPixmap picture;
        if (type != types->end())
            if (auto set = images->find(type->second.image); set != images->end())
                picture = set->second.images.GetBitmap(QStringLiteral("image48x48"), WindowColour(),
                                                       id == defaultSubtype ? 1 : 0);
        // An item without a picture keeps list positions equal to positions in subtypes.
        imageList.push_back(picture);
        list->addItem(new QListWidgetItem(picture.isNull() ? QIcon() : QIcon(picture), name));
    }
}

bool DocumentTypeEditProperties::OnCommand(int id, int code, QWidget* control)
{
    if (plugins.OnCommand(*this, frame, id, code)) return true;
    if (id == kCode && code == EN_CHANGE) {
        SetDlgItemText(kPath, pathPrefix + GetDlgItemText(kCode));
        return true;
    }
    if (links.OnCommand(*this, frame, id, code)) return true;
    if (code != BN_CLICKED) return XDialog::OnCommand(id, code, control);
    switch (id) {
    case kGridDefault:
    case kGridCustom: {
        const bool custom = IsDlgButtonChecked(kGridDefault) != BST_CHECKED;
        for (int edit : {kGridPath, kGridWhere})
            if (QWidget* w = GetDlgItem(edit)) w->setEnabled(custom);
        return true;
    }
    case kSubtypeAdd: AddSubtypes(); return true;
    case kSubtypeDelete: DeleteSubtypes(); return true;
    case kSubtypeDefault: SetDefaultSubtype(); return true;
    case kGridPathSelect: AddFolderToGridPath(); return true;
    default: return XDialog::OnCommand(id, code, control);
    }
}

void DocumentTypeEditProperties::AddSubtypes()
{
    // Without the window's types there is nothing to choose from.
    if (!types) return;
    CDocumentTypeSelect chooser(*types, this);
    chooser.images = images;
    if (chooser.DoModal() != IDOK) return;
    for (auto it = chooser.chosen.rbegin(); it != chooser.chosen.rend(); ++it)
        if (std::find(subtypes.begin(), subtypes.end(), *it) == subtypes.end()) subtypes.push_back(*it);
    RefreshSubtypes();
}

void DocumentTypeEditProperties::DeleteSubtypes()
{
    auto* list = Item<QListWidget>(kSubtypeList);
    if (!list) return;
    std::vector<int> positions;
    bool defaultGone = false;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected() && size_t(row) < subtypes.size()) {
            positions.push_back(row);
            defaultGone = defaultGone || subtypes[size_t(row)] == defaultSubtype;
        }
    if (positions.empty()) return;
    std::sort(positions.begin(), positions.end());
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        subtypes.erase(subtypes.begin() + *it);
        if (size_t(*it) < imageList.size()) imageList.erase(imageList.begin() + *it);
        delete list->takeItem(*it);
    }
    if (defaultGone) RefreshSubtypes();
    list->update();
}

void DocumentTypeEditProperties::SetDefaultSubtype()
{
    auto* list = Item<QListWidget>(kSubtypeList);
    if (!list) return;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected() && size_t(row) < subtypes.size()) {
            defaultSubtype = subtypes[size_t(row)];
            RefreshSubtypes();
            return;
        }
}

void DocumentTypeEditProperties::AddFolderToGridPath()
{
    DataStruct in = MakeCommand(u"GetMiniGrid");
    DataStruct out = in;
    Bus::Send(frame, &in, &out);
    if (out.key.id == 0 || out.key.source != -1) return;
    QString path = GetDlgItemText(kGridPath);
    if (!path.isEmpty()) path += u',';
    path += QString::asprintf("%d.$", out.key.id);
    SetDlgItemText(kGridPath, path);
}

// Embedded in the editor: OK and Cancel pressed here are the editor's.
void DocumentTypeEditProperties::OnOK()
{
    if (XDialog* owner = Owner()) owner->OnCommand(IDOK, BN_CLICKED, nullptr);
}

void DocumentTypeEditProperties::OnCancel()
{
    if (XDialog* owner = Owner()) owner->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
}
