// The chooser of document types and pictures.
//
// Names are matched with Unicode case folding, so Cyrillic and Latin letters
// match in either case without touching the process locale, which worker
// threads read while the chooser is open.
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/MainBus.h"
#include "xcontrols/XResources.h"
#include <QApplication>
#include <QListWidget>
#include <QPalette>

namespace {
const QString kLarge = QStringLiteral("image48x48");

// QColor's channels go through RGB one by one because COLORREF keeps red in the lowest byte, the
// reverse of Qt's own packed colour.
COLORREF WindowColour()
{
    const QColor c = QApplication::palette().color(QPalette::Base);
    return RGB(c.red(), c.green(), c.blue());
}

// The built-in default picture, loaded once.
const QPixmap& DefaultPicture()
{
    // A function-local static is built on the first call, so no QPixmap is made during static
    // initialisation, before the QApplication exists.
    static const QPixmap picture = XResources::Bitmap(QStringLiteral("IDB_MAIN_DEFAULT_IMAGE"));
    return picture;
}
}  // namespace

XDialogTemplate CDocumentTypeSelect::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("228"), QStringLiteral("document_type_select"), 300, 232, XT::kCentered);
    d.controls = {
        XT::LText(QStringLiteral("filter_type_name"), -1, 7, 7, 286, 8),
        XT::EditText(kFilterId, 7, 17, 286, 13, ES_AUTOHSCROLL),
        XT::Control(QString(), kListId, QStringLiteral("SysListView32"),
                    LVS_ICON | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE | WS_BORDER | WS_TABSTOP, 7, 35, 286, 170),
    };
    d.controls << XT::OkCancel(189, 243, 211);
    return d;
}

CDocumentTypeSelect::CDocumentTypeSelect(QWidget* parent) : XDialog(Description(), parent) {}

CDocumentTypeSelect::CDocumentTypeSelect(DocumentTypeMap offered, QWidget* parent)
    : XDialog(Description(), parent), items(std::move(offered))
{}

// The order matters: BuildEntries fills the entries, Refill turns them into rows, and only then
// can a row be selected.
bool CDocumentTypeSelect::OnInitDialog()
{
    XDialog::OnInitDialog();
    if (!caption.isEmpty()) setWindowTitle(caption);
    if (auto* list = Item<QListWidget>(kListId)) {
        Main::SetUpTypeIconList(list);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    BuildEntries();
    Refill();
    // The entry named by current, when one was built for it.
    int remembered = -1;
    for (const Entry& e : entries)
        if (e.id == current) {
            remembered = e.position;
            break;
        }
    // A position is an index into entries and equals the row only while no filter hides anything.
    // The count check also covers a list with fewer rows.
    if (auto* list = Item<QListWidget>(kListId); list && remembered >= 0 && remembered < list->count()) {
        list->setCurrentRow(remembered, QItemSelectionModel::ClearAndSelect);
        list->scrollToItem(list->item(remembered));
    }
    // Refill has already set OK, but before the remembered row was selected, so it is set again.
    UpdateOk();
    return true;
}

// Fills entries and imageList in step. A non-empty items decides what is offered; otherwise the
// picture sets themselves are. Without images both stay empty, and so does the list.
void CDocumentTypeSelect::BuildEntries()
{
    entries.clear();
    imageList.clear();
    if (!images) return;
    auto add = [this](int id, const QString& name, const QPixmap& picture) {
        // Taken before either push, so one number serves as entry position and picture index: the
        // third entry gets 2 for both.
        const int count = int(entries.size());
        imageList.push_back(picture);
        entries.push_back({count, count, id, name, name.toCaseFolded()});
    };
    if (!items.empty()) {
        for (const auto& [id, item] : items) {
            const auto set = images->find(item.image);
            // A type whose picture set is unknown, or has no large picture, is left out of the
            // choice without a message.
            if (set == images->end()) continue;
            const QPixmap picture = set->second.images.GetBitmap(kLarge, WindowColour(), 0);
            if (picture.isNull()) continue;
            add(item.id, item.name, picture);
        }
        return;
    }
    // With no picture sets, the default picture is not offered either.
    if (images->empty()) return;
    // Id 1 cannot clash with a set, since the loop below skips ids up to 1.
    if (existing) add(1, Translate(QStringLiteral("image_default")), DefaultPicture());
    for (auto& [id, set] : *images) {
        // 0 and 1 are the window's own folder and document pictures.
        if (id <= 1) continue;
        const QPixmap picture = set.images.GetBitmap(kLarge, WindowColour(), 0);
        if (picture.isNull()) continue;
        add(id, set.name, picture);
    }
}

// Rebuilds the rows from entries, so a change of filter drops the selection. With entries 5, 7 and
// 9 and a filter matching the last two, positions becomes 0 to 7 and 1 to 9.
void CDocumentTypeSelect::Refill()
{
    auto* list = Item<QListWidget>(kListId);
    if (!list) return;
    const QString filter = GetDlgItemText(kFilterId).toCaseFolded();
    list->setUpdatesEnabled(false);
    {
        // The list's signals are held back while rows and positions disagree; UpdateOk at the end
        // makes up for them.
        const QSignalBlocker quiet(list);
        list->clear();
        positions.clear();
        for (const Entry& e : entries) {
            if (!filter.isEmpty() && !e.lowerName.contains(filter)) continue;
            // The count before adding is the row the new item will get.
            positions[list->count()] = e.id;
            list->addItem(new QListWidgetItem(QIcon(imageList[size_t(e.picture)]), e.name));
        }
    }
    list->setUpdatesEnabled(true);
    UpdateOk();
}

void CDocumentTypeSelect::UpdateOk()
{
    auto* list = Item<QListWidget>(kListId);
    if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(list && !list->selectedItems().isEmpty());
}

bool CDocumentTypeSelect::OnCommand(int id, int code, QWidget* control)
{
    if (id == kFilterId && code == EN_CHANGE) {
        Refill();
        return true;
    }
    if (id == kListId && code == LBN_SELCHANGE) {
        UpdateOk();
        return true;
    }
    if (id == kListId && code == LBN_DBLCLK) {
        OnOK();
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

// Collects the ids in row order, not in the order of clicking. With nothing selected the dialog
// stays open, which also covers a double click that selects no row.
void CDocumentTypeSelect::OnOK()
{
    chosen.clear();
    auto* list = Item<QListWidget>(kListId);
    if (!list) return;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) chosen.push_back(positions[row]);
    if (chosen.empty()) return;
    EndDialog(IDOK);
}

// The list allows several selected rows, but only the topmost one's id is returned. Cancelling
// gives nullopt. The dialog keeps the images pointer, so the map must live until DoModal returns.
std::optional<int> Main::ChooseDocumentType(QWidget* parent, const QString& captionKey, DocumentTypeMap types,
                                            int current, TypeImageMap* images)
{
    CDocumentTypeSelect dialog(std::move(types), parent);
    dialog.caption = Main::GetTranslation(captionKey);
    dialog.current = current;
    dialog.images = images;
    if (dialog.DoModal() != IDOK || dialog.chosen.empty()) return std::nullopt;
    return dialog.chosen.front();
}

void Main::SetUpTypeIconList(QListWidget* list)
{
    // Matches the size named by kLarge, so those pictures need no scaling.
    list->setIconSize(QSize(48, 48));
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setWordWrap(true);
}
