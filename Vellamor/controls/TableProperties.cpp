#include "Vellamor/controls/TableProperties.h"
#include "Vellamor/widgets/DialogFrame.h"
#include "xml/XmlElement.h"
#include <QComboBox>
#include <QLineEdit>
#include <climits>

namespace TableDialogs {
namespace {
// The run of digits at the start of text (after spaces), capped at INT_MAX;
// nullopt without one.
std::optional<int> Leading(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    qint64 n = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        any = true;
        n = std::min<qint64>(qint64(INT_MAX), n * 10 + (text[i].unicode() - u'0'));
    }
    if (!any) return std::nullopt;
    return int(n);
}
}  // namespace

QString LeadingNumber(const QString& text)
{
    const std::optional<int> n = Leading(text);
    return n ? QString::number(*n) : QString();
}

int Decimal(const QString& text) { return Leading(text).value_or(0); }
}  // namespace TableDialogs

namespace {
using TableDialogs::Decimal;
using TableDialogs::LeadingNumber;

const char* const kAlignKeys[] = {"table_properties_align_none", "table_properties_align_left",
                                  "table_properties_align_center", "table_properties_align_right"};
const char* const kVAlignKeys[] = {"table_cell_valign_none", "table_cell_valign_top", "table_cell_valign_center",
                                   "table_cell_valign_bottom"};
const char* const kUnitKeys[] = {"table_properties_pixels", "table_properties_percents"};

// Entries go in as keys: the dialog's translation turns them into texts.
template <size_t N>
void Fill(QComboBox* box, const char* const (&keys)[N])
{
    if (!box) return;
    box->clear();
    for (const char* key : keys) box->addItem(QString::fromLatin1(key));
}

XControlTemplate Digits(int id, int x, int y, int w)
{
    return XT::EditText(id, x, y, w, 12, ES_AUTOHSCROLL | ES_NUMBER);
}
XControlTemplate Text(int id, int x, int y, int w) { return XT::EditText(id, x, y, w, 12, ES_AUTOHSCROLL); }
XControlTemplate Label(const char* key, int x, int y, int w)
{
    return XT::LText(QString::fromLatin1(key), -1, x, y + 2, w, 8);
}
XControlTemplate Combo(int id, int x, int y, int w)
{
    return XT::ComboBox(id, x, y, w, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
}
}  // namespace

// ---------------------------------------------------------------- the table

XDialogTemplate CTableProperties::Description()
{
    XDialogTemplate d = DialogFrame::Make("IDD_VELLAMOR_TABLE_PROPERTIES", "table_add", 260, 238, DS_CENTER);
    d.controls = {
        XT::GroupBox(QStringLiteral("table_properties"), -1, 7, 7, 246, 66),
        Label("table_properties_rows", 14, 20, 40),
        Digits(kRowsId, 60, 20, 34),
        Label("table_properties_cols", 120, 20, 50),
        Digits(kColumnsId, 176, 20, 34),
        Label("table_properties_width", 14, 36, 44),
        Digits(kWidthId, 60, 36, 34),
        Combo(kUnitId, 100, 36, 70),
        Label("table_properties_height", 14, 52, 44),
        Digits(kHeightId, 60, 52, 34),
        Label("table_properties_pixels", 100, 52, 60),
        XT::GroupBox(QStringLiteral("table_properties_header"), -1, 7, 76, 246, 30),
        Text(kCaptionId, 14, 88, 232),
        XT::GroupBox(QStringLiteral("table_properties_colors_and_style"), -1, 7, 109, 246, 50),
        Label("table_properties_bgcolor", 14, 121, 44),
        Text(kBackColourId, 60, 121, 56),
        Label("table_properties_class", 124, 121, 44),
        Text(kClassId, 170, 121, 76),
        Label("table_properties_style", 14, 139, 44),
        Text(kStyleId, 60, 139, 186),
        XT::GroupBox(QStringLiteral("table_properties_align_group"), -1, 7, 162, 246, 50),
        Label("table_properties_align", 14, 174, 44),
        Combo(kAlignId, 60, 174, 60),
        Label("table_properties_border_size", 130, 174, 70),
        Digits(kBorderId, 206, 174, 40),
        Label("table_properties_spacing", 14, 192, 44),
        Digits(kSpacingId, 60, 192, 34),
        Label("table_properties_padding", 130, 192, 70),
        Digits(kPaddingId, 206, 192, 40),
    };
    DialogFrame::AddOkCancel(d, 218);
    return d;
}

CTableProperties::CTableProperties(QWidget* owner) : XDialog(Description(), owner) {}

void CTableProperties::DoDataExchange(XDataExchange& dx)
{
    XDialog::DoDataExchange(dx);
    DDX_Text(dx, kRowsId, rows);
    DDX_Text(dx, kColumnsId, columns);
    DDX_Text(dx, kWidthId, width);
    DDX_Text(dx, kHeightId, height);
    DDX_CBIndex(dx, kUnitId, widthUnit);
    DDX_Text(dx, kCaptionId, caption);
    DDX_CBIndex(dx, kAlignId, align);
    DDX_Text(dx, kBorderId, border);
    DDX_Text(dx, kBackColourId, bgColour);
    DDX_Text(dx, kClassId, cssClass);
    DDX_Text(dx, kStyleId, style);
    DDX_Text(dx, kSpacingId, cellSpacing);
    DDX_Text(dx, kPaddingId, cellPadding);
}

bool CTableProperties::OnInitDialog()
{
    Fill(Item<QComboBox>(kUnitId), kUnitKeys);
    Fill(Item<QComboBox>(kAlignId), kAlignKeys);
    if (rows.isEmpty()) rows = QStringLiteral("2");
    if (columns.isEmpty()) columns = QStringLiteral("2");
    if (border.isEmpty()) border = QStringLiteral("0");
    widthUnit = width.contains(u'%') || width.isEmpty() ? 1 : 0;
    if (!width.isEmpty()) width = LeadingNumber(width);
    if (!height.isEmpty()) height = LeadingNumber(height);
    if (newTable) {
        widthUnit = 1;
        width = QStringLiteral("100");
    }
    XDialog::OnInitDialog();
    // An existing table's rows and columns change through the cell commands.
    if (!newTable) {
        if (QWidget* w = GetDlgItem(kRowsId)) w->setEnabled(false);
        if (QWidget* w = GetDlgItem(kColumnsId)) w->setEnabled(false);
    }
    // The first box that can change gets the focus, its text selected.
    if (auto* edit = Item<QLineEdit>(newTable ? kRowsId : kWidthId)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    return false;
}

QString CTableProperties::NewTableHtml() const
{
    XmlElement table;
    table.name = QStringLiteral("TABLE");
    auto attribute = [&table](const char* name, const QString& value) {
        if (!value.isEmpty()) table.SetAttribute(QString::fromLatin1(name), value);
    };
    attribute("BGCOLOR", bgColour);
    attribute("CLASS", cssClass);
    attribute("STYLE", style);
    attribute("BORDER", border);
    attribute("WIDTH", width.isEmpty() || widthUnit != 1 ? width : width + u'%');
    attribute("HEIGHT", height);
    attribute("CELLSPACING", cellSpacing);
    attribute("CELLPADDING", cellPadding);
    static const char* const kAligns[] = {"", "LEFT", "CENTER", "RIGHT"};
    if (align >= 1 && align <= 3) attribute("ALIGN", QString::fromLatin1(kAligns[align]));
    if (!caption.isEmpty()) table.Add(QStringLiteral("CAPTION"), caption);
    XmlElement row;
    row.name = QStringLiteral("TR");
    for (int c = 0; c < Decimal(columns); ++c) row.Add(QStringLiteral("TD"), QStringLiteral(" "));
    for (int r = 0; r < Decimal(rows); ++r) table.AddChild(row);
    return table.ToString();
}

void CTableProperties::OnOK()
{
    if (!UpdateData(true)) return;
    if (newTable) {
        const qint64 r = Decimal(rows), c = Decimal(columns);
        if (r > kMaxRows || c > kMaxColumns || r * c > kMaxCells) {
            ModalSeam::MessageBox(this, Translate(QStringLiteral("table_too_large")),
                                  Translate(QStringLiteral("table_add")), MB_OK | MB_ICONWARNING);
            if (auto* edit = Item<QLineEdit>(r > kMaxRows || c <= kMaxColumns ? kRowsId : kColumnsId)) {
                edit->setFocus(Qt::OtherFocusReason);
                edit->selectAll();
            }
            return;
        }
        resultHtml = NewTableHtml();
    }
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- a cell

XDialogTemplate CCellProperties::Description()
{
    XDialogTemplate d = DialogFrame::Make("IDD_VELLAMOR_CELL_PROPERTIES", "table_cell_properties", 240, 208, DS_CENTER);
    d.controls = {
        XT::GroupBox(QStringLiteral("table_cell_properties"), -1, 7, 7, 226, 66),
        Label("table_cell_width", 14, 20, 50),
        Digits(kWidthId, 70, 20, 34),
        Combo(kUnitId, 110, 20, 70),
        Label("table_cell_height", 14, 36, 50),
        Digits(kHeightId, 70, 36, 34),
        Label("table_cell_height_pixels", 110, 36, 60),
        Label("table_cell_colspan", 14, 52, 50),
        Digits(kColSpanId, 70, 52, 34),
        Label("table_cell_rowspan", 116, 52, 50),
        Digits(kRowSpanId, 170, 52, 34),
        XT::GroupBox(QStringLiteral("table_properties_align"), -1, 7, 76, 226, 48),
        Label("table_cell_align_horizontally", 14, 88, 80),
        Combo(kAlignId, 100, 88, 90),
        Label("table_cell_align_vertiacally", 14, 106, 80),
        Combo(kVAlignId, 100, 106, 90),
        XT::GroupBox(QStringLiteral("table_properties_colors_and_style"), -1, 7, 127, 226, 50),
        Label("table_properties_bgcolor", 14, 139, 50),
        Text(kBackColourId, 70, 139, 50),
        Label("table_properties_class", 126, 139, 36),
        Text(kClassId, 166, 139, 60),
        Label("table_properties_style", 14, 157, 50),
        Text(kStyleId, 70, 157, 156),
    };
    DialogFrame::AddOkCancel(d, 186);
    return d;
}

CCellProperties::CCellProperties(QWidget* owner) : XDialog(Description(), owner) {}

void CCellProperties::DoDataExchange(XDataExchange& dx)
{
    XDialog::DoDataExchange(dx);
    DDX_Text(dx, kRowSpanId, rowSpan);
    DDX_Text(dx, kColSpanId, colSpan);
    DDX_Text(dx, kWidthId, width);
    DDX_Text(dx, kHeightId, height);
    DDX_CBIndex(dx, kUnitId, widthUnit);
    DDX_CBIndex(dx, kAlignId, align);
    DDX_CBIndex(dx, kVAlignId, vAlign);
    DDX_Text(dx, kBackColourId, bgColour);
    DDX_Text(dx, kClassId, cssClass);
    DDX_Text(dx, kStyleId, style);
}

bool CCellProperties::OnInitDialog()
{
    Fill(Item<QComboBox>(kUnitId), kUnitKeys);
    Fill(Item<QComboBox>(kAlignId), kAlignKeys);
    Fill(Item<QComboBox>(kVAlignId), kVAlignKeys);
    widthUnit = width.contains(u'%') ? 1 : 0;
    if (!width.isEmpty()) width = LeadingNumber(width);
    if (!height.isEmpty()) height = LeadingNumber(height);
    return XDialog::OnInitDialog();
}
