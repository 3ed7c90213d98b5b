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

// The width with its unit list beside it and, a row lower, the height in
// pixels: labels at 14, fields at fieldX, the unit 40 further right.
void AddSizeRows(XDialogTemplate& d, const char* widthKey, const char* heightKey, const char* pixelsKey, int y,
                 int labelWidth, int fieldX)
{
    d.controls << Label(widthKey, 14, y, labelWidth) << Digits(CBoxProperties::kWidthId, fieldX, y, 34)
               << Combo(CBoxProperties::kUnitId, fieldX + 40, y, 70) << Label(heightKey, 14, y + 16, labelWidth)
               << Digits(CBoxProperties::kHeightId, fieldX, y + 16, 34) << Label(pixelsKey, fieldX + 40, y + 16, 60);
}

// Where each dialog puts the colour, class and style in their group.
struct StyleColumns {
    int labelWidth, fieldX, colourWidth, classLabelX, classLabelWidth, classX;
};

// The group of colour, class and style, width wide at y: the colour and the
// class on its first row, the style across the second; the class and the
// style end at width, as far inside the group as the group is from the left.
void AddStyleGroup(XDialogTemplate& d, int y, int width, const StyleColumns& at, int classId, int styleId)
{
    const int row = y + 12;
    d.controls << XT::GroupBox(QStringLiteral("table_properties_colors_and_style"), -1, 7, y, width, 50)
               << Label("table_properties_bgcolor", 14, row, at.labelWidth)
               << Text(CBoxProperties::kBackColourId, at.fieldX, row, at.colourWidth)
               << Label("table_properties_class", at.classLabelX, row, at.classLabelWidth)
               << Text(classId, at.classX, row, width - at.classX)
               << Label("table_properties_style", 14, row + 18, at.labelWidth)
               << Text(styleId, at.fieldX, row + 18, width - at.fieldX);
}
}  // namespace

// ---------------------------------------------------------------- both

CBoxProperties::CBoxProperties(const XDialogTemplate& description, OwnIds ids, QWidget* owner)
    : XDialog(description, owner), m_ids(ids)
{}

void CBoxProperties::DoDataExchange(XDataExchange& dx)
{
    DDX_Text(dx, kWidthId, width);
    DDX_Text(dx, kHeightId, height);
    DDX_CBIndex(dx, kUnitId, widthUnit);
    DDX_CBIndex(dx, m_ids.align, align);
    DDX_Text(dx, kBackColourId, bgColour);
    DDX_Text(dx, m_ids.cssClass, cssClass);
    DDX_Text(dx, m_ids.style, style);
}

void CBoxProperties::PrepareBox(bool emptyIsPercent)
{
    Fill(Item<QComboBox>(kUnitId), kUnitKeys);
    Fill(Item<QComboBox>(m_ids.align), kAlignKeys);
    widthUnit = width.contains(u'%') || (emptyIsPercent && width.isEmpty()) ? 1 : 0;
    if (!width.isEmpty()) width = LeadingNumber(width);
    if (!height.isEmpty()) height = LeadingNumber(height);
}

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
    };
    AddSizeRows(d, "table_properties_width", "table_properties_height", "table_properties_pixels", 36, 44, 60);
    d.controls << XT::GroupBox(QStringLiteral("table_properties_header"), -1, 7, 76, 246, 30)
               << Text(kCaptionId, 14, 88, 232);
    AddStyleGroup(d, 109, 246, {44, 60, 56, 124, 44, 170}, kClassId, kStyleId);
    d.controls << QList<XControlTemplate>{
        XT::GroupBox(QStringLiteral("table_properties_align_group"), -1, 7, 162, 246, 50),
        Label("table_properties_align", 14, 174, 44),
        Combo(kAlignId, 60, 174, 60),
        Label("table_properties_border_size", 130, 174, 70),
        Digits(kBorderId, 206, 174, 40),
        Label("table_properties_spacing", 14, 192, 70),
        Digits(kSpacingId, 86, 192, 34),
        Label("table_properties_padding", 130, 192, 70),
        Digits(kPaddingId, 206, 192, 40),
    };
    DialogFrame::AddOkCancel(d, 218);
    return d;
}

CTableProperties::CTableProperties(QWidget* owner)
    : CBoxProperties(Description(), {kAlignId, kClassId, kStyleId}, owner)
{}

void CTableProperties::DoDataExchange(XDataExchange& dx)
{
    CBoxProperties::DoDataExchange(dx);
    DDX_Text(dx, kRowsId, rows);
    DDX_Text(dx, kColumnsId, columns);
    DDX_Text(dx, kCaptionId, caption);
    DDX_Text(dx, kBorderId, border);
    DDX_Text(dx, kSpacingId, cellSpacing);
    DDX_Text(dx, kPaddingId, cellPadding);
}

bool CTableProperties::OnInitDialog()
{
    PrepareBox(true);
    if (rows.isEmpty()) rows = QStringLiteral("2");
    if (columns.isEmpty()) columns = QStringLiteral("2");
    if (border.isEmpty()) border = QStringLiteral("0");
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
    if (auto* edit = Item<QLineEdit>(newTable ? int(kRowsId) : int(kWidthId))) {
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
    };
    AddSizeRows(d, "table_cell_width", "table_cell_height", "table_cell_height_pixels", 20, 50, 70);
    d.controls << QList<XControlTemplate>{
        Label("table_cell_colspan", 14, 52, 50),
        Digits(kColSpanId, 70, 52, 34),
        Label("table_cell_rowspan", 116, 52, 50),
        Digits(kRowSpanId, 170, 52, 34),
        XT::GroupBox(QStringLiteral("table_properties_align"), -1, 7, 76, 226, 48),
        Label("table_cell_align_horizontally", 14, 88, 80),
        Combo(kAlignId, 100, 88, 90),
        Label("table_cell_align_vertiacally", 14, 106, 80),
        Combo(kVAlignId, 100, 106, 90),
    };
    AddStyleGroup(d, 127, 226, {50, 70, 50, 126, 36, 166}, kClassId, kStyleId);
    DialogFrame::AddOkCancel(d, 186);
    return d;
}

CCellProperties::CCellProperties(QWidget* owner) : CBoxProperties(Description(), {kAlignId, kClassId, kStyleId}, owner)
{}

void CCellProperties::DoDataExchange(XDataExchange& dx)
{
    CBoxProperties::DoDataExchange(dx);
    DDX_Text(dx, kRowSpanId, rowSpan);
    DDX_Text(dx, kColSpanId, colSpan);
    DDX_CBIndex(dx, kVAlignId, vAlign);
}

bool CCellProperties::OnInitDialog()
{
    PrepareBox(false);
    Fill(Item<QComboBox>(kVAlignId), kVAlignKeys);
    return XDialog::OnInitDialog();
}
