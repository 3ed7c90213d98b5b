// The document type editor: the record's fields into the page's controls at
// opening, back into the record on OK; Cancel leaves the record as given.
#include "Main/dialogs/DocumentTypeEdit.h"
#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/server/ServerScripts.h"
#include "bus/HelpPages.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QStringList>
#include <QTreeWidget>
#include <optional>

namespace {
using Page = DocumentTypeEditProperties;

const QString kTypeTemplate = QStringLiteral("type_template");

COLORREF WindowColour()
{
    const QColor c = QApplication::palette().color(QPalette::Base);
    return RGB(c.red(), c.green(), c.blue());
}

int IntField(const XmlElement& record, const char* name) { return Main::ReplyInt(record.ChildText(name)); }

// "_grid_path" the way a folder's list is found when nobody set it.
bool DefaultGridPath(const QString& path) { return path.isEmpty() || path == u"<#_id#>.$"; }

// The role settings as stored: an element, or the same as escaped text.
XmlElement PluginElement(const XmlElement& record)
{
    XmlElement plugin;
    if (const XmlElement* stored = record.Find(QStringLiteral("_plugin"))) {
        plugin = *stored;
        if (plugin.children.empty() && !plugin.text.isEmpty()) {
            XmlElement parsed(plugin.text);
            if (parsed.name == u"_plugin") plugin = std::move(parsed);
        }
    }
    plugin.SetName(QStringLiteral("_plugin"));
    return plugin;
}
}  // namespace

XDialogTemplate DocumentTypeEdit::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("221"), QStringLiteral("edit_document_type"), 310, 288, XT::kCentered);
    d.controls = {
        XT::Control(QString(), kPicture, QStringLiteral("Static"), SS_BITMAP | SS_CENTERIMAGE | SS_NOTIFY, 7, 5, 36,
                    34),
        XT::LText(QStringLiteral("type_name"), kNameLabel, 50, 6, 253, 8),
        XT::EditText(kName, 50, 16, 253, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("document_type"), kTypeLabel, 50, 31, 253, 8),
        XT::Control(QString(), kTabs, QStringLiteral("SysTabControl32"), WS_TABSTOP, 7, 44, 296, 220),
    };
    d.controls << XT::OkCancel(199, 253, 269);
    return d;
}

DocumentTypeEdit::DocumentTypeEdit(QWidget* parent) : XDialog(Description(), parent) {}

DocumentTypeEdit::~DocumentTypeEdit()
{
    // The tabs refer to the page's windows: they go first.
    tabs.tabWindows.clear();
}

void DocumentTypeEdit::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, kTabs, tabControl);
    DDX_Control(dx, kPicture, picture);
}

bool DocumentTypeEdit::OnInitDialog()
{
    // F1 here opens the page of what is edited: a folder's properties or a type.
    Main::SetHelpPage(HelpPages::Page(existing ? HelpPages::kFolderProperties : HelpPages::kDocumentTypes));
    UpdateData(false);
    SubclassControls(this);
    const char* tabKeys[] = {"properties", "display_tab", "properties_stripe_main_links_tab", "plugins"};
    for (int i = 0; i < 4; ++i) tabControl.InsertItem(i, Translate(QString::fromLatin1(tabKeys[i])));
    if (existing)
        for (QWidget* w : XWin::Children(this))
            if (const QString text = XWin::Text(w); text == u"type_name" || text == u"type_url")
                XWin::SetText(w, QStringLiteral("document_name"));
    TranslateTexts();
    if (existing)
        setWindowTitle(Translate(QStringLiteral("document_properties")) + QStringLiteral(" (") +
                       record.ChildText("_id") + u')');

    QWidget* tabWindow = tabControl.GetSafeHwnd();
    delete page.data();
    page = new DocumentTypeEditProperties(tabWindow);
    page->frame = frameHandle;
    page->existing = existing;
    page->plugins.record = PluginElement(record);
    page->Create(tabWindow);
    type = IntField(record, "_type");

    tabs.host = page.data();
    tabs.ownsHost = 0;
    tabs.tabControl = tabWindow;
    tabs.groupBoxIds = {Page::kPropertiesGroup, Page::kDisplayGroup, Page::kLinksGroup, Page::kPluginsGroup};
    tabs.Build();

    SetDlgItemText(kName, record.ChildText("_name"));
    page->SetDlgItemText(Page::kCode, record.ChildText("_code"));
    const QString path = record.ChildText("_path");
    page->SetDlgItemText(Page::kPath, path);
    const qsizetype dot = path.lastIndexOf(u'.');
    page->pathPrefix = dot >= 0 ? path.left(dot + 1) : QString();
    page->SetDlgItemText(Page::kUrl, record.ChildText("_url"));

    page->defaultSubtype = IntField(record, "_default_subtype");
    page->subtypes.clear();
    hiddenSubtypes.clear();
    for (const QString& item : record.ChildText("_subtypes").split(u',', Qt::SkipEmptyParts)) {
        const int id = Main::ReplyInt(item);
        // Ids this window does not know stay in the record, after the shown ones.
        if (types && types->count(id))
            page->subtypes.push_back(id);
        else
            hiddenSubtypes << item;
    }

    grids.clear();
    // The session answers the head's "id" (0 without one) for a list it
    // read, and the server's negative status for a refusal.
    const Main::DialogRequest read(sessionHandle, QStringLiteral("ReadGridList"), QString(),
                                   [](int status) { return status >= 0; });
    const Main::DialogReply reply = read.Run(this);
    if (reply.ok)
        for (const XmlElement& row : Main::ParseReply(reply.text).children)
            grids.push_back({Main::ReplyInt(row.ChildText("id")), row.ChildText("name")});
    // An object without a grid of its own shows none chosen (or the list's
    // entry numbered 0): a grid nobody picked must not become its list.
    const int grid = IntField(record, "_grid_id");

    FillIdCombo(page->Item<QComboBox>(Page::kDesignTemplate), designTemplates, IntField(record, "_dtpl_id"),
                QStringLiteral("own_template"));
    FillIdCombo(page->Item<QComboBox>(Page::kContentTemplate), contentTemplates, IntField(record, "_ctpl_id"),
                QStringLiteral("own_template"));
    FillIdCombo(page->Item<QComboBox>(Page::kRoleMap), roleMaps, IntField(record, "_rolemap"),
                QStringLiteral("no_roles"));
    const QString codePage = record.ChildText("_codepage");
    FillCodePages(page->Item<QComboBox>(Page::kCodePage), codePage.isEmpty() ? QStringLiteral("utf-8") : codePage);
    FillIdCombo(page->Item<QComboBox>(Page::kGrid), grids, grid, QString());

    const QString gridPath = record.ChildText("_grid_path");
    const QString gridWhere = record.ChildText("_grid_where");
    page->SetDlgItemText(Page::kGridPath, gridPath);
    page->SetDlgItemText(Page::kGridWhere, gridWhere);

    page->imageId = IntField(record, "_image");
    page->images = images;
    page->types = types;
    page->RefreshSubtypes();
    if (images) ShowPicture();

    const bool custom = !(DefaultGridPath(gridPath) && gridWhere.isEmpty());
    page->CheckRadioButton(Page::kGridDefault, Page::kGridCustom, custom ? Page::kGridCustom : Page::kGridDefault);
    for (int id : {Page::kGridPath, Page::kGridWhere})
        if (QWidget* w = page->GetDlgItem(id)) w->setEnabled(custom);

    SelectTab(0);

    const XmlElement* links = record.Find(QStringLiteral("_links"));
    page->links.Load(links ? *links : XmlElement(), sessionHandle);
    page->links.Show(*page);

    if (types)
        if (const auto it = types->find(type); it != types->end())
            SetDlgItemText(kTypeLabel,
                           Translate(QStringLiteral("document_type")) + QStringLiteral(": ") + it->second.name);
    return true;
}

void DocumentTypeEdit::FillIdCombo(QComboBox* combo, const IdNameList& list, int current, const QString& extra)
{
    if (!combo) return;
    const QSignalBlocker quiet(combo);
    combo->clear();
    int selected = -1;
    // Later matches win over earlier ones.
    if (existing) {
        combo->addItem(Translate(kTypeTemplate), 1);
        if (current == 1) selected = combo->count() - 1;
    }
    if (!extra.isEmpty()) {
        combo->addItem(Translate(extra), 0);
        if (current == 0) selected = combo->count() - 1;
    }
    for (const IdNamePair& entry : list) {
        combo->addItem(entry.name, entry.id);
        if (entry.id == current) selected = combo->count() - 1;
    }
    combo->setCurrentIndex(selected);
}

void DocumentTypeEdit::FillCodePages(QComboBox* combo, const QString& current)
{
    if (existing) codePages.insert(codePages.begin(), {0, Translate(kTypeTemplate)});
    if (!combo) return;
    const QSignalBlocker quiet(combo);
    combo->clear();
    int selected = -1;
    for (const IdNamePair& entry : codePages) {
        combo->addItem(entry.name, entry.id);
        if (entry.name == current) selected = combo->count() - 1;
    }
    if (current == u"1") {
        selected = -1;
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i) == Translate(kTypeTemplate)) selected = i;
    }
    combo->setCurrentIndex(selected);
}

void DocumentTypeEdit::ShowPicture()
{
    if (!images || !page) return;
    int id = page->imageId;
    // The type's picture (1), and also for an object with no picture of its
    // own (0): the lists and the tree show it so, and an article must not
    // look like a folder here. Without a type (or its picture) the default.
    if ((id == 0 || id == 1) && types)
        if (const auto it = types->find(type); it != types->end() && images->count(it->second.image))
            id = it->second.image;
    const auto set = images->find(id);
    if (set == images->end()) return;
    const QPixmap bitmap = set->second.images.GetBitmap(QStringLiteral("image48x48"), WindowColour(), 0);
    if (!bitmap.isNull()) picture.SetBitmap(bitmap);
}

void DocumentTypeEdit::ChoosePicture()
{
    CDocumentTypeSelect chooser(this);
    chooser.caption = Translate(QStringLiteral("image_select"));
    chooser.existing = existing;
    chooser.images = images;
    if (page) chooser.current = page->imageId;
    if (chooser.DoModal() != IDOK || chooser.chosen.empty() || !page) return;
    page->imageId = chooser.chosen.front();
    if (images) ShowPicture();
}

void DocumentTypeEdit::SelectTab(int tab)
{
    tabs.Select(tab);
    // Showing a tab shows all of it; only one row of link fields may show.
    if (page)
        if (QWidget* list = page->GetDlgItem(Page::kLinkList); list && !list->isHidden()) page->ShowLinkMode();
}

bool DocumentTypeEdit::OnCommand(int id, int code, QWidget* control)
{
    if (id == kTabs && code == TCN_SELCHANGE) {
        SelectTab(tabControl.GetCurSel());
        return true;
    }
    if (id == kPicture && code == 0 /* STN_CLICKED */) {
        ChoosePicture();
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

XmlElement DocumentTypeEdit::Collect() const
{
    XmlElement out = record;
    if (!page) return out;
    out.Child(QStringLiteral("_plugin")) = page->plugins.record;
    out.SetInt(QStringLiteral("_image"), page->imageId);
    out.Value(QStringLiteral("_url")) = page->GetDlgItemText(Page::kUrl);
    out.Value(QStringLiteral("_name")) = GetDlgItemText(kName);
    out.Value(QStringLiteral("_code")) = page->GetDlgItemText(Page::kCode);
    const bool custom = page->IsDlgButtonChecked(Page::kGridCustom) == BST_CHECKED;
    out.Value(QStringLiteral("_grid_path")) = custom ? page->GetDlgItemText(Page::kGridPath) : QString();
    out.Value(QStringLiteral("_grid_where")) = custom ? page->GetDlgItemText(Page::kGridWhere) : QString();

    QStringList subtypes;
    for (int id : page->subtypes) subtypes << QString::asprintf("%d", id);
    subtypes << hiddenSubtypes;
    out.Value(QStringLiteral("_subtypes")) = subtypes.join(u',');
    out.SetInt(QStringLiteral("_default_subtype"), page->defaultSubtype);

    // A combo with nothing chosen leaves its field as it was: an empty
    // number would clear a setting nobody touched (a grid list that could
    // not be read, or an object without a grid, shows no grid).
    auto number = [](const QComboBox* combo) -> std::optional<int> {
        if (!combo || combo->currentIndex() < 0) return std::nullopt;
        return combo->currentData().toInt();
    };
    if (const auto grid = number(page->Item<QComboBox>(Page::kGrid))) out.SetInt(QStringLiteral("_grid_id"), *grid);
    // clang-format off
    const struct { const char* field; int combo; } fields[] = {
        {"_ctpl_id", Page::kContentTemplate}, {"_dtpl_id", Page::kDesignTemplate}, {"_rolemap", Page::kRoleMap},
    };
    // clang-format on
    for (const auto& f : fields)
        if (const auto value = number(page->Item<QComboBox>(f.combo)))
            out.Value(QString::fromLatin1(f.field)) = QString::asprintf("%d", *value);
    if (const QComboBox* combo = page->Item<QComboBox>(Page::kCodePage);
        combo && combo->currentIndex() >= 0 && size_t(combo->currentIndex()) < codePages.size()) {
        const int index = combo->currentIndex();
        out.Value(QStringLiteral("_codepage")) =
            existing && index == 0 ? QStringLiteral("1") : codePages[size_t(index)].name;
    }

    page->links.Save(out.Child(QStringLiteral("_links")));
    out.Value(QStringLiteral("_file")) = out.Value(QStringLiteral("_url"));
    return out;
}

void DocumentTypeEdit::OnOK()
{
    record = Collect();
    EndDialog(IDOK);
}
