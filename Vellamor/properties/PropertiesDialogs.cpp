/*
 * Lays out the property dialogs of the template controls and moves their values between data
 * members and fields. A Description builds the table of controls from shared helpers, and the
 * constructor hands it to the base CPropertiesOf with a FamilyShape, which says how the kind uses
 * the common parts: line count, code test, focus and resize anchors. What is special to a kind
 * sits in overrides: ExchangeOwn ties members to fields, InitOwn prepares controls, and ConvertOwn
 * reads or tidies the values to keep. Control ids are the link between table, anchors and
 * overrides, so a changed id must change in each of them.
 */
#include "Vellamor/properties/PropertiesDialogs.h"
#include "Vellamor/properties/ControlCode.h"
#include "Vellamor/controls/TemplateNumbers.h"
#include "Vellamor/widgets/DialogFrame.h"
#include "bus/BusGlue.h"
#include "xcontrols/XWin.h"
#include <QListWidget>

using namespace Properties;

namespace {
// Shared by the dialogs here. Fields are kWidth - 14 wide, which leaves a margin of 7 on both
// sides.
constexpr int kWidth = 260;
constexpr std::uint32_t kSingleLine = ES_AUTOHSCROLL;
// ES_WANTRETURN lets Enter start a new line in the field instead of pressing the default button.
constexpr std::uint32_t kMultiLine = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;
// A dialog with this frame also needs anchors in its FamilyShape, or its controls have no rule to
// follow when the size changes.
constexpr std::uint32_t kResizable = WS_THICKFRAME;

// extraStyle is added to the centring style; kResizable is the one passed in here.
XDialogTemplate Frame(const char* name, const char* caption, int height, std::uint32_t extraStyle = 0)
{
    return DialogFrame::Make(name, caption, kWidth, height, DS_CENTER | extraStyle);
}

// The description's label and field at the top, the field height high.
void AddDescription(XDialogTemplate& d, const char* key, int height = 14, std::uint32_t style = kSingleLine)
{
    d.controls << XT::LText(QString::fromLatin1(key), kDescriptionLabel, 7, 7, kWidth - 14, 8);
    d.controls << XT::EditText(kDescriptionField, 7, 17, kWidth - 14, height, style);
}

// The caption, the code and, where the kind has one, the line count: the
// rows every dialog with a code starts with; the next row starts at 66.
void AddHead(XDialogTemplate& d, const char* descriptionKey, bool lines)
{
    // With a line count the code field is 186 wide and ends at 193; the list starts at 203 and
    // ends at 253, the same right edge as the description above.
    const int codeWidth = lines ? kWidth - 74 : kWidth - 14;
    AddDescription(d, descriptionKey);
    d.controls << XT::LText(QStringLiteral("text_code"), -1, 7, 36, codeWidth, 8);
    d.controls << XT::EditText(kCodeField, 7, 46, codeWidth, 14, kSingleLine);
    if (!lines) return;
    d.controls << XT::LText(QStringLiteral("text_lines"), kLinesLabel, kWidth - 57, 36, 50, 8);
    // As in a Win32 combo box, the height of 120 includes the opened list; the closed box is only
    // one line high.
    d.controls << XT::ComboBox(kLinesList, kWidth - 57, 46, 50, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
}

// Access at the bottom left, OK and Cancel at the bottom right.
void AddButtons(XDialogTemplate& d)
{
    // The buttons are 14 high, so 21 leaves 7 below them. In a dialog 200 high they start at 179,
    // and the kind's own controls must end above that.
    const int y = d.rect.height() - 21;
    d.controls << XT::PushButton(QStringLiteral("access"), kAccessButton, 7, y, 60, 14);
    DialogFrame::AddOkCancel(d, y);
}

// The label stands at y and the field 10 below it. A one-line pair placed at 66 ends at 90, and
// the next pair can start at 95.
void AddLabelled(XDialogTemplate& d, const char* key, int labelId, int id, int y, int height = 14,
                 std::uint32_t style = kSingleLine)
{
    d.controls << XT::LText(QString::fromLatin1(key), labelId, 7, y, kWidth - 14, 8);
    d.controls << XT::EditText(id, 7, y + 10, kWidth - 14, height, style);
}

void AddBox(XDialogTemplate& d, const char* key, int id, int y)
{
    d.controls << XT::AutoCheckBox(QString::fromLatin1(key), id, 7, y, kWidth - 14, 10, WS_TABSTOP);
}

// A box that stands for a number: any number but 0 ticks it.
void DDX_Flag(XDataExchange& dx, int id, int& value)
{
    // The box works on a local copy, and value is written only when saving. A stored 5 ticks the
    // box, stays 5 while the dialog is open, and becomes 1 when saved with the tick.
    int check = value != 0 ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(dx, id, check);
    if (dx.m_bSaveAndValidate) value = check == BST_CHECKED ? 1 : 0;
}

// The anchors of a resizable dialog: the head's (the description, and the
// code and line count where the dialog has them), the kind's own, and the
// buttons' at the bottom.
QList<Anchor> ResizeAnchors(QList<Anchor> own, bool code = true)
{
    // The label of the row under the description was added with the id -1, so it is reached
    // through kFirstUnnamedLabel.
    QList<Anchor> all = {{kDescriptionLabel, 7}, {kDescriptionField, 7}, {kFirstUnnamedLabel, 7}};
    // Left out for a dialog without a code, which has none of these controls.
    if (code) all << Anchor{kCodeField, 7} << Anchor{kLinesLabel, 6} << Anchor{kLinesList, 6};
    return all << own << Anchor{kAccessButton, 9} << Anchor{IDOK, 10} << Anchor{IDCANCEL, 10};
}

// The anchors of the list and tree dialogs, with their own option box.
QList<Anchor> ListAnchors(int optionBox)
{
    // The option box comes in as a parameter because the list and the tree use different ids for
    // it.
    return ResizeAnchors(
        {{kFieldLabel, 7}, {kDataField, 15}, {kSecondFieldLabel, 11}, {kDefaultDataField, 11}, {optionBox, 11}});
}

// The fields of the list and tree dialogs: the items, the default and the
// kind's one option.
void ExchangeList(XDataExchange& dx, QString& items, QString& defaultValue, int optionBox, int& option)
{
    // Shared by both directions: dx decides whether the members fill the fields or are filled from
    // them.
    DDX_Text(dx, kDataField, items);
    DDX_Text(dx, kDefaultDataField, defaultValue);
    DDX_Flag(dx, optionBox, option);
}

XDialogTemplate ListDescription(const char* name, int optionBox, const char* optionKey)
{
    // From top to bottom: the items field runs from 76 to 146, the default's label starts at 151
    // and its field ends at 175, the option box ends at 191, and the buttons start at 199. A
    // change to one height has to move what lies below it.
    XDialogTemplate d = Frame(name, "listbox_properties", 220, kResizable);
    AddHead(d, "text_description", true);
    AddLabelled(d, "listbox_data", kFieldLabel, kDataField, 66, 70, kMultiLine);
    AddLabelled(d, "listbox_data_default", kSecondFieldLabel, kDefaultDataField, 151);
    AddBox(d, optionKey, optionBox, 181);
    AddButtons(d);
    return d;
}

// Sets the line count and the anchors only; the code test and the focus keep the defaults of
// FamilyShape. Without anchors it suits a dialog of fixed size.
FamilyShape WithLines(int items, QList<Anchor> anchors = {})
{
    FamilyShape s;
    s.lineItems = items;
    s.anchors = std::move(anchors);
    return s;
}

// The shape of the dialogs without a code to test: the button's, the group
// frame's, the static text's and the nested template's.
FamilyShape WithoutCode(QList<Anchor> anchors = {}, bool testDescription = false)
{
    FamilyShape s;
    s.codeTest = false;
    s.descriptionTest = testDescription;
    s.anchors = std::move(anchors);
    return s;
}
}  // namespace

QString Properties::ImageSizeText(const QString& typed)
{
    qsizetype i = 0;
    while (i < typed.size() && typed[i].isSpace()) ++i;
    // A "<" counts only as the first character after white space, and it is cut off before the
    // number is read.
    const bool bound = i < typed.size() && typed[i] == u'<';
    const int n = TemplateNumbers::ReadInt(bound ? typed.mid(i + 1) : typed);
    // 0 and text without a number both give an empty size, and a "<" standing alone is dropped
    // with them. " <800" becomes "<800".
    if (n == 0) return QString();
    return (bound ? QStringLiteral("<") : QString()) + QString::number(n);
}

// ---- text field -------------------------------------------------------------

XDialogTemplate CPropertiesCEditDialog::Description()
{
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_CEDIT", "text_properties", 200, kResizable);
    AddHead(d, "text_description", true);
    // The text field ends at 160, the password box takes 164 to 174, and the buttons start at 179.
    AddLabelled(d, "text_default", kFieldLabel, kDefaultTextField, 66, 84, kMultiLine);
    AddBox(d, "password_field", kOptionBox, 164);
    AddButtons(d);
    return d;
}

CPropertiesCEditDialog::CPropertiesCEditDialog(QWidget* parent)
    : CPropertiesOf(Description(),
                    WithLines(20, ResizeAnchors({{kFieldLabel, 7}, {kDefaultTextField, 15}, {kOptionBox, 11}})), parent)
{}

void CPropertiesCEditDialog::ExchangeOwn(XDataExchange& dx)
{
    DDX_Text(dx, kDefaultTextField, defaultText);
    // The box is filled here, before ApplyPasswordBox can read it.
    DDX_Flag(dx, kOptionBox, password);
}

// Applies the rule to the stored state too, so a control that is already a password opens with its
// text field empty and locked.
void CPropertiesCEditDialog::InitOwn() { ApplyPasswordBox(); }

void CPropertiesCEditDialog::ApplyPasswordBox()
{
    // Reads the box and not the password member, because a click changes the box first and the
    // member only when the dialog is saved.
    const bool secret = IsDlgButtonChecked(kOptionBox) == BST_CHECKED;
    // The typed text is gone at once; clearing the tick unlocks the field but does not bring the
    // text back.
    if (secret) SetDlgItemText(kDefaultTextField, QString());
    if (QWidget* field = GetDlgItem(kDefaultTextField)) field->setEnabled(!secret);
}

bool CPropertiesCEditDialog::OnCommand(int id, int notifyCode, QWidget* control)
{
    // The base class still gets the click afterwards, so its own handling of commands is not cut
    // off.
    if (id == kOptionBox && notifyCode == BN_CLICKED) ApplyPasswordBox();
    return CPropertiesOf::OnCommand(id, notifyCode, control);
}

void CPropertiesCEditDialog::ConvertOwn()
{
    password = IsDlgButtonChecked(kOptionBox) == BST_CHECKED ? 1 : 0;
    // A password keeps no default text, whatever the exchange has put into the member.
    if (password) defaultText.clear();
}

// ---- rights field -------------------------------------------------------------

CPropertiesRightsDialog::CPropertiesRightsDialog(QWidget* parent)
    : CPropertiesOf(
          [] {
              // The text field's table at a fixed size: nothing in it follows the frame.
              XDialogTemplate d = CPropertiesCEditDialog::Description();
              // Takes the sizing frame out of the borrowed table. WithLines gets no anchors below
              // for the same reason, and the two must change together.
              d.style &= ~kResizable;
              return d;
          }(),
          WithLines(20), parent)
{}

// The password flag has no exchange here, so the hidden box has no effect on the data.
void CPropertiesRightsDialog::ExchangeOwn(XDataExchange& dx) { DDX_Text(dx, kDefaultTextField, defaultText); }

// The rights field has no password: its box would change nothing.
void CPropertiesRightsDialog::InitOwn()
{
    // Hidden and not removed, because the table is shared with the text field's dialog.
    if (QWidget* box = GetDlgItem(kOptionBox)) box->hide();
}

// ---- colour field -----------------------------------------------------------

XDialogTemplate CPropertiesColorDialog::Description()
{
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_CCOLOR", "color_properties", 125);
    AddHead(d, "text_description", false);
    AddLabelled(d, "text_default", kFieldLabel, kDefaultTextField, 66);
    AddButtons(d);
    return d;
}

CPropertiesColorDialog::CPropertiesColorDialog(QWidget* parent) : CPropertiesOf(Description(), FamilyShape(), parent) {}

// Named with its class because QWidget has a member called data too, and the bare name would be
// ambiguous.
void CPropertiesColorDialog::ExchangeOwn(XDataExchange& dx) { DDX_Text(dx, kDefaultTextField, CPropertiesColor::data); }

// ---- linked documents -------------------------------------------------------

XDialogTemplate CPropertiesCDocumentsDialog::Description()
{
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_CDOCUMENTS", "document_properties", 125);
    AddHead(d, "text_description", true);
    // One line only, from 66 to 90, so a height of 125 is enough: the buttons start at 104.
    AddLabelled(d, "documents_path", kFieldLabel, kPathField, 66);
    AddButtons(d);
    return d;
}

CPropertiesCDocumentsDialog::CPropertiesCDocumentsDialog(QWidget* parent)
    : CPropertiesOf(
          Description(),
          [] {
              // The field's label and buttons take two lines of their own.
              FamilyShape s = WithLines(20);
              s.lineOffset = 2;
              return s;
          }(),
          parent)
{}

void CPropertiesCDocumentsDialog::ExchangeOwn(XDataExchange& dx) { DDX_Text(dx, kPathField, path); }

// ---- drop-down list and list --------------------------------------------------

XDialogTemplate CPropertiesCListBoxDialog::Description()
{
    // Differs from the tree's table only in the name, the id of the option box and its caption.
    // The same id has to go to ListAnchors and ExchangeList, or the box would neither move nor be
    // saved.
    return ListDescription("IDD_VELLAMOR_P_CLISTBOX", kOptionBox, "listbox_dual_panel");
}

CPropertiesCListBoxDialog::CPropertiesCListBoxDialog(QWidget* parent)
    : CPropertiesOf(Description(), WithLines(10, ListAnchors(kOptionBox)), parent)
{}

void CPropertiesCListBoxDialog::ExchangeOwn(XDataExchange& dx)
{
    ExchangeList(dx, CPropertiesCListBox::data, defaultValue, kOptionBox, dual);
}

void CPropertiesCListBoxDialog::InitOwn()
{
    // The hidden box still takes part in ExchangeList, so a dual flag that is set survives an edit
    // in a dialog that does not show it.
    if (!dualShown)
        if (QWidget* box = GetDlgItem(kOptionBox)) box->hide();
}

// ---- tree -------------------------------------------------------------------

XDialogTemplate CPropertiesTreeDialog::Description()
{
    return ListDescription("IDD_VELLAMOR_P_TREE", kMultiSelectBox, "tree_multiselect");
}

CPropertiesTreeDialog::CPropertiesTreeDialog(QWidget* parent)
    : CPropertiesOf(Description(), WithLines(10, ListAnchors(kMultiSelectBox)), parent)
{}

void CPropertiesTreeDialog::ExchangeOwn(XDataExchange& dx)
{
    // The tree's option goes through its own box id, kMultiSelectBox, the one given to its table
    // and anchors.
    ExchangeList(dx, CPropertiesTree::data, defaultValue, kMultiSelectBox, multiSelect);
}

// ---- check box --------------------------------------------------------------

XDialogTemplate CPropertiesCheckBoxDialog::Description()
{
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_CHECKBOX", "checkbox_properties", 110);
    AddHead(d, "text_description", false);
    // The box has no label above it and ends at 78, which leaves room before the buttons at 89.
    AddBox(d, "checkbox_default", kCheckedBox, 68);
    AddButtons(d);
    return d;
}

CPropertiesCheckBoxDialog::CPropertiesCheckBoxDialog(QWidget* parent)
    : CPropertiesOf(Description(), FamilyShape(), parent)
{}

void CPropertiesCheckBoxDialog::InitOwn()
{
    // Only the exact text "on" ticks the box. Any other value opens unticked and is replaced by an
    // empty text in ConvertOwn if the box is left so.
    CheckDlgButton(kCheckedBox, defaultValue == u"on" ? BST_CHECKED : BST_UNCHECKED);
}

void CPropertiesCheckBoxDialog::ConvertOwn()
{
    defaultValue = IsDlgButtonChecked(kCheckedBox) == BST_CHECKED ? QStringLiteral("on") : QString();
}

// ---- date and time field ----------------------------------------------------

XDialogTemplate CPropertiesCTimeCtrlDialog::Description()
{
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_TIMECTRL", "timebox_properties", 135);
    AddHead(d, "text_description", false);
    d.controls << XT::GroupBox(QStringLiteral("timebox_show_properties"), -1, 7, 66, kWidth - 14, 40);
    // WS_GROUP stands on the first radio button only: it opens the group, and the second one joins
    // it, so choosing one clears the other.
    d.controls << XT::AutoRadioButton(QStringLiteral("timebox_show_date"), kShowDateRadio, 15, 78, kWidth - 30, 10,
                                      WS_GROUP | WS_TABSTOP);
    d.controls << XT::AutoRadioButton(QStringLiteral("timebox_show_date_time"), kShowDateTimeRadio, 15, 91, kWidth - 30,
                                      10);
    AddButtons(d);
    return d;
}

CPropertiesCTimeCtrlDialog::CPropertiesCTimeCtrlDialog(QWidget* parent)
    : CPropertiesOf(Description(), FamilyShape(), parent)
{}

void CPropertiesCTimeCtrlDialog::InitOwn()
{
    // The two ids are the first and last of a range, so they must stay in ascending order with no
    // other control's id between them. An empty value, as in a new control, selects the date
    // alone.
    CheckRadioButton(kShowDateRadio, kShowDateTimeRadio,
                     CPropertiesCTimeCtrl::data == u"on" ? kShowDateTimeRadio : kShowDateRadio);
}

void CPropertiesCTimeCtrlDialog::ConvertOwn()
{
    // One button is enough to read, since the pair has two states: "on" for date with time, empty
    // for the date alone.
    CPropertiesCTimeCtrl::data =
        IsDlgButtonChecked(kShowDateTimeRadio) == BST_CHECKED ? QStringLiteral("on") : QString();
}

// ---- file box ---------------------------------------------------------------

XDialogTemplate CPropertiesFileBoxDialog::Description()
{
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_FILEBOX", "filebox_properties", 150);
    AddHead(d, "text_description", false);
    AddLabelled(d, "filebox_name_mask", kFieldLabel, kMaskField, 66);
    // The texts of this row start 2 below the top of the fields, which centres them better on a
    // field 14 high. The first field ends at 175, the sign takes 176 to 188, and the second field
    // starts at 189.
    d.controls << XT::LText(QStringLiteral("filebox_image_size"), -1, 7, 97, 110, 8);
    d.controls << XT::EditText(kImageWidthField, 120, 95, 55, 14, kSingleLine);
    d.controls << XT::CText(QStringLiteral("filebox_image_size_x"), -1, 176, 97, 12, 8);
    d.controls << XT::EditText(kImageHeightField, 189, 95, 55, 14, kSingleLine);
    AddBox(d, "filebox_paste", kOptionBox, 114);
    AddButtons(d);
    return d;
}

CPropertiesFileBoxDialog::CPropertiesFileBoxDialog(QWidget* parent)
    : CPropertiesOf(Description(), FamilyShape(), parent)
{}

void CPropertiesFileBoxDialog::ExchangeOwn(XDataExchange& dx)
{
    DDX_Text(dx, kMaskField, CPropertiesFileBox::data);
    // The sizes are exchanged as text and not as numbers, because a leading "<" has to survive.
    DDX_Text(dx, kImageWidthField, imageX);
    DDX_Text(dx, kImageHeightField, imageY);
    DDX_Flag(dx, kOptionBox, canPaste);
}

void CPropertiesFileBoxDialog::ConvertOwn()
{
    // Works on what the exchange has put into the members. Afterwards each size is either empty or
    // a number with an optional "<" in front.
    imageX = ImageSizeText(imageX);
    imageY = ImageSizeText(imageY);
}

// ---- HTML field -------------------------------------------------------------

XDialogTemplate CPropertiesHTMLDialog::Description()
{
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_HTML", "htmlcontrol_properties", 185);
    AddHead(d, "text_description", false);
    AddLabelled(d, "htmlcontrol_css_path", kFieldLabel, kStyleSheetField, 66);
    // The three pairs stand 29 apart, at 66, 95 and 124. The last field ends at 148, just above
    // the box at 149.
    AddLabelled(d, "htmlcontrol_name_mask", -1, kFileMaskField, 95);
    AddLabelled(d, "htmlcontrol_default_style", -1, kDefaultStyleField, 124);
    AddBox(d, "htmlcontrol_as_xml", kOptionBox, 149);
    AddButtons(d);
    return d;
}

CPropertiesHTMLDialog::CPropertiesHTMLDialog(QWidget* parent) : CPropertiesOf(Description(), FamilyShape(), parent) {}

void CPropertiesHTMLDialog::ExchangeOwn(XDataExchange& dx)
{
    DDX_Text(dx, kStyleSheetField, CPropertiesHTML::data);
    DDX_Text(dx, kFileMaskField, fileMask);
    DDX_Text(dx, kDefaultStyleField, defaultStyle);
    DDX_Flag(dx, kOptionBox, asXml);
}

// ---- HTML view --------------------------------------------------------------

XDialogTemplate CPropertiesHTMLCtrlDialog::Description()
{
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_HTMLCTRL", "htmlcontrol_properties", 200);
    AddHead(d, "text_description", false);
    // The same rows as in the text field's dialog, 66 to 160 for the text and 164 for the box, but
    // without a line count and at a fixed size.
    AddLabelled(d, "htmlcontrol_page", kFieldLabel, kPageTextField, 66, 84, kMultiLine);
    AddBox(d, "htmlcontrol_fullscreen", kOptionBox, 164);
    AddButtons(d);
    return d;
}

CPropertiesHTMLCtrlDialog::CPropertiesHTMLCtrlDialog(QWidget* parent)
    : CPropertiesOf(Description(), FamilyShape(), parent)
{}

void CPropertiesHTMLCtrlDialog::ExchangeOwn(XDataExchange& dx)
{
    DDX_Text(dx, kPageTextField, CPropertiesHTMLCtrl::data);
    DDX_Flag(dx, kOptionBox, fullScreen);
}

// ---- button -----------------------------------------------------------------

XDialogTemplate CPropertiesButtonDialog::Description()
{
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_BUTTON", "button_properties", 170, kResizable);
    AddDescription(d, "button_description");
    // There is no code row here, so the script takes its place at 36 and runs down to 146, with
    // the buttons at 149.
    d.controls << XT::LText(QStringLiteral("action_script_push"), -1, 7, 36, kWidth - 14, 8);
    d.controls << XT::EditText(kScriptField, 7, 46, kWidth - 14, 100, kMultiLine);
    AddButtons(d);
    return d;
}

// false leaves the code and line count out of the anchors, and true turns the description test on,
// which the other dialogs without a code leave off.
CPropertiesButtonDialog::CPropertiesButtonDialog(QWidget* parent)
    : CPropertiesOf(Description(), WithoutCode(ResizeAnchors({{kScriptField, 15}}, false), true), parent)
{}

void CPropertiesButtonDialog::ExchangeOwn(XDataExchange& dx) { DDX_Text(dx, kScriptField, CPropertiesButton::data); }

// ---- group frame ------------------------------------------------------------

XDialogTemplate CPropertiesGroupBoxDialog::Description()
{
    // The description is the only field and ends at 31; the buttons start at 39.
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_GROUPBOX", "text_properties", 60);
    AddDescription(d, "text_description");
    AddButtons(d);
    return d;
}

CPropertiesGroupBoxDialog::CPropertiesGroupBoxDialog(QWidget* parent)
    : CPropertiesOf(Description(), WithoutCode(), parent)
{}

// ---- static text ------------------------------------------------------------

XDialogTemplate CPropertiesStaticDialog::Description()
{
    XDialogTemplate d = Frame("IDD_VELLAMOR_P_STATIC", "text_properties", 120, kResizable);
    // The description is the whole text of the control, so it gets several lines: 78 high, ending
    // at 95, with the buttons at 99.
    AddDescription(d, "text_description", 78, kMultiLine);
    AddButtons(d);
    return d;
}

// The anchors are written out because ResizeAnchors gives the description field 7. Here that field
// is the large one and takes 15, as the large fields of the other resizable dialogs do.
CPropertiesStaticDialog::CPropertiesStaticDialog(QWidget* parent)
    : CPropertiesOf(
          Description(),
          WithoutCode(
              {{kDescriptionLabel, 7}, {kDescriptionField, 15}, {kAccessButton, 9}, {IDOK, 10}, {IDCANCEL, 10}}),
          parent)
{}

// ---- nested template --------------------------------------------------------

XDialogTemplate CPropertiesVellamorDialog::Description()
{
    XDialogTemplate d = Frame("5027", "text_properties", 150);
    d.controls << XT::LText(QStringLiteral("content_template"), -1, 7, 7, kWidth - 14, 8);
    // The list runs from 17 to 122, and the buttons start at 129.
    d.controls << XT::ListBox(kTemplateList, 7, 17, kWidth - 14, 105, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP);
    AddButtons(d);
    return d;
}

CPropertiesVellamorDialog::CPropertiesVellamorDialog(QWidget* parent)
    : CPropertiesOf(
          Description(),
          [] {
              // Its list is not the description: the focus stays where the dialog puts it.
              FamilyShape s = WithoutCode();
              s.focusDescription = false;
              return s;
          }(),
          parent)
{}

void CPropertiesVellamorDialog::InitOwn()
{
    // Emptied first, so that without an owner, or without an answer, the list shows nothing left
    // from an earlier run.
    templates.clear();
    if (ownerHandle) {
        DataStruct ask = MakeCommand(u"GetContentTemplates");
        ask.handle = Bus::OwnHandle();
        // The receiver fills this list directly, so no reply record is passed.
        ask.payload = &templates;
        Bus::Send(ownerHandle, &ask, nullptr);
    }
    auto* list = Item<QListWidget>(kTemplateList);
    if (!list) return;
    list->clear();
    for (const IdNamePair& t : templates) {
        // Cannot be chosen because it is not shown. If templateId names this one, no row is
        // selected at the start.
        if (t.id == excludedTemplateId) continue;
        // Creating the item with the list as its parent adds it to the list, which then owns and
        // deletes it.
        auto* item = new QListWidgetItem(t.name, list);
        // The id travels with the row, because the row number differs from the place in templates
        // once an entry has been skipped. ConvertOwn reads it back from here.
        item->setData(Qt::UserRole, t.id);
        if (t.id == templateId) {
            list->setCurrentItem(item);
            item->setSelected(true);
        }
    }
}

void CPropertiesVellamorDialog::ConvertOwn()
{
    auto* list = Item<QListWidget>(kTemplateList);
    if (!list) return;
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    // With nothing selected templateId keeps its value, so OK without a choice does not lose a
    // template set before, even one missing from the list.
    if (!chosen.isEmpty()) templateId = chosen.front()->data(Qt::UserRole).toInt();
}
