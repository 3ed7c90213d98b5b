// The dialog-template layer: places, keepings, classes, notifications, fonts.
#include "xcontrols/XDialog.h"
#include "xcontrols/XFonts.h"
#include "xcontrols/XTabWindow.h"
#include "tests/xcontrols/XcTestUtil.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {
// Builds dialogs from templates held in memory and checks what comes out: unit conversion, fonts,
// the widget made for each window class, styles, notifications and data exchange. SampleTemplate
// describes one dialog with controls of many kinds, which several tests share. RecordingDialog
// logs the commands its controls send before passing them on, and ExchangeDialog ties four members
// to controls. A test that depends on initialisation or on the first exchange of data shows the
// dialog before it looks at the controls.
TEST(XcDialogUnits, MapWithTheFontsAverageCharacterSize)
{
    // Each edge is converted by itself and the size is the difference. Row one at 6 by 13: left
    // 7*6/4 = 10.5 gives 11 and right 57*6/4 = 85.5 gives 86, so the width is 75. In row three the
    // height 1 becomes 3 - 2 = 1, from edges 3.25 and 1.625, where 13/8 rounded alone would give
    // 2.
    const struct {
        QRect du;
        XWin::BaseUnits units;
        QRect px;
        // clang-format off
    } table[] = {
        // x·cx/4 and y·cy/8 on each edge, rounded half away from zero.
        {{7, 7, 50, 14}, {6, 13}, {11, 11, 75, 23}},
        {{0, 0, 4, 8}, {6, 13}, {0, 0, 6, 13}},
        {{1, 1, 1, 1}, {7, 13}, {2, 2, 2, 1}},
        {{10, 20, 100, 40}, {7, 13}, {18, 33, 175, 65}},
    };
    // clang-format on
    for (const auto& row : table) EXPECT_EQ(XWin::MapDialogRect(row.du, row.units), row.px) << row.du.x();
    // The average width of the alphabet, halved and rounded, and the line height.
    const QFont f = XFonts::DefaultDialogFont();
    const QFontMetrics fm(f);
    const auto units = XWin::DialogBaseUnits(f);
    EXPECT_EQ(units.cy, fm.height());
    EXPECT_NEAR(units.cx, fm.averageCharWidth(), 2);
}

TEST(XcFonts, NamesMapToTheSystemSansSerifAtTheirPixelSize)
{
    // A negative height is the size of the characters without the cell's extra space, so -10
    // becomes a pixel size of 10. 700 is the bold weight.
    const QFont tahoma = XFonts::Font(QStringLiteral("Tahoma"), -10, 700);
    EXPECT_EQ(tahoma.pixelSize(), 10);
    EXPECT_TRUE(QFontInfo(tahoma).bold());
    const QFont shell = XFonts::DialogFont(QStringLiteral("MS Shell Dlg"), 8);
    // Here the size is in points: 8 points at 96 dots per inch are 8*96/72 = 10.67, rounded to 11
    // pixels.
    EXPECT_EQ(shell.pixelSize(), 11);
    EXPECT_EQ(QFontInfo(tahoma).family(), QFontInfo(shell).family());
    EXPECT_FALSE(QFontInfo(shell).fixedPitch());
    EXPECT_TRUE(QFontInfo(XFonts::Font(QStringLiteral("Courier New"), -12)).fixedPitch());
    // A cell height: the line fits in it.
    EXPECT_LE(QFontMetrics(XFonts::Font(QStringLiteral("Tahoma"), 16)).height(), 16);
}

XDialogTemplate SampleTemplate()
{
    XDialogTemplate t;
    t.name = QStringLiteral("IDD_SAMPLE");
    t.caption = QStringLiteral("sample_caption");
    t.rect = QRect(0, 0, 220, 160);
    t.controls = {
        XT::LText("name_label", 100, 7, 7, 50, 9),
        XT::EditText(101, 60, 5, 100, 12, ES_PASSWORD),
        XT::EditText(102, 60, 20, 100, 30, ES_MULTILINE | WS_VSCROLL),
        XT::ComboBox(103, 60, 55, 100, 80, CBS_DROPDOWN),
        XT::ComboBox(104, 60, 70, 100, 80, CBS_DROPDOWNLIST),
        XT::AutoRadioButton("r1", 110, 7, 90, 40, 10, WS_GROUP),
        XT::AutoRadioButton("r2", 111, 7, 100, 40, 10),
        XT::AutoRadioButton("r3", 112, 7, 110, 40, 10, WS_GROUP),
        XT::AutoRadioButton("r4", 113, 7, 120, 40, 10),
        XT::CheckBox("manual", 114, 60, 90, 60, 10),
        XT::Control("", 115, "msctls_progress32", 0, 60, 105, 100, 8),
        XT::Control("", 116, "SysTabControl32", 0, 60, 115, 100, 30),
        XT::Control("", 117, "SysListView32", LVS_REPORT, 165, 5, 50, 40),
        XT::PushButton("hidden", 118, 165, 50, 50, 14, 0),
        XT::DefPushButton("ok", IDOK, 165, 120, 50, 14),
        XT::PushButton("cancel", IDCANCEL, 165, 140, 50, 14, WS_DISABLED),
        XT::Control("", 119, "NoSuchClass", 0, 165, 70, 20, 20),
    };
    // Index 13 is the push button 118. Tests reach into this list by position too (9 is the check
    // box 114), so a control inserted earlier in it moves both. The bit is cleared here because
    // the 0 passed as the button's extra style does not remove WS_VISIBLE.
    t.controls[13].style &= ~WS_VISIBLE;
    return t;
}

TEST(XcTemplate, TheUsualDialogStatementAndClosingPairAreTheLongHandsControls)
{
    const XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_X"), QStringLiteral("x_caption"), 220, 78);
    EXPECT_EQ(d.name, QStringLiteral("IDD_X"));
    EXPECT_EQ(d.caption, QStringLiteral("x_caption"));
    EXPECT_EQ(d.rect, QRect(0, 0, 220, 78));
    EXPECT_EQ(d.style, XDialogTemplate().style);
    EXPECT_TRUE(d.controls.isEmpty());
    EXPECT_EQ(XT::Dialog(QString(), QString(), 1, 1, XT::kCentered).style,
              DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);

    // The arguments are the x of OK, the x of Cancel, their common y, then width, height and extra
    // style. Row one leaves out the last three and gets 50 by 14; in row three WS_GROUP goes to OK
    // alone.
    const struct {
        QList<XControlTemplate> pair;
        XControlTemplate ok, cancel;
        // clang-format off
    } table[] = {
        {XT::OkCancel(109, 163, 56),
         XT::DefPushButton(QStringLiteral("ok"), IDOK, 109, 56, 50, 14),
         XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 163, 56, 50, 14)},
        {XT::OkCancel(358, 417, 231, 50, 18),
         XT::DefPushButton(QStringLiteral("ok"), IDOK, 358, 231, 50, 18),
         XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 417, 231, 50, 18)},
        {XT::OkCancel(133, 189, 186, 52, 14, WS_GROUP),
         XT::DefPushButton(QStringLiteral("ok"), IDOK, 133, 186, 52, 14, WS_GROUP),
         XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 189, 186, 52, 14)},
    };
    // clang-format on
    for (const auto& row : table) {
        ASSERT_EQ(row.pair.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const XControlTemplate& want = i == 0 ? row.ok : row.cancel;
            const XControlTemplate& got = row.pair[i];
            EXPECT_EQ(got.className, want.className) << i;
            EXPECT_EQ(got.id, want.id) << i;
            EXPECT_EQ(got.style, want.style) << i;
            EXPECT_EQ(got.exStyle, want.exStyle) << i;
            EXPECT_EQ(got.text, want.text) << i;
            EXPECT_EQ(got.rect, want.rect) << i;
        }
    }
}

// Records what the dialog is told by its controls.
class RecordingDialog : public XDialog {
public:
    using XDialog::XDialog;
    QList<QPair<int, int>> commands;
    bool OnCommand(int id, int code, QWidget* control) override
    {
        commands.append({id, code});
        return XDialog::OnCommand(id, code, control);
    }
};

TEST(XcTemplate, ControlsStandAtTheirPlacesAndKeepWhatTheyWereDescribedWith)
{
    RecordingDialog d(SampleTemplate());
    EXPECT_EQ(d.objectName(), QStringLiteral("IDD_SAMPLE"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("sample_caption"));
    const auto units = XWin::DialogBaseUnits(d.font());
    EXPECT_EQ(d.size(), XWin::MapDialogRect(QRect(0, 0, 220, 160), units).size());

    QWidget* label = d.GetDlgItem(100);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), XWin::MapDialogRect(QRect(7, 7, 50, 9), units));
    EXPECT_EQ(XWin::ClassName(label), QStringLiteral("Static"));
    EXPECT_EQ(XWin::Id(label), 100);
    EXPECT_EQ(XWin::Style(label) & (SS_TYPEMASK | WS_GROUP | WS_CHILD), SS_LEFT | WS_GROUP | WS_CHILD);
    EXPECT_EQ(XWin::Text(label), QStringLiteral("name_label"));

    // className is the Windows class the control reports and qtClass a class its widget must be or
    // derive from. The last row shows that an unknown class still gets a plain widget with its
    // name and id.
    const struct {
        int id;
        const char* className;
        const char* qtClass;
        // clang-format off
    } kinds[] = {
        {101, "Edit", "QLineEdit"},          {102, "Edit", "QPlainTextEdit"},
        {103, "ComboBox", "QComboBox"},      {104, "ComboBox", "QComboBox"},
        {110, "Button", "QRadioButton"},     {114, "Button", "QCheckBox"},
        {115, "msctls_progress32", "QProgressBar"}, {116, "SysTabControl32", "XTabWindow"},
        {117, "SysListView32", "QTreeWidget"}, {IDOK, "Button", "QPushButton"},
        {119, "NoSuchClass", "QWidget"},
    };
    // clang-format on
    for (const auto& k : kinds) {
        QWidget* w = d.GetDlgItem(k.id);
        ASSERT_NE(w, nullptr) << k.id;
        EXPECT_EQ(XWin::ClassName(w), QLatin1String(k.className)) << k.id;
        EXPECT_TRUE(w->inherits(k.qtClass)) << k.id << " is " << w->metaObject()->className();
    }
    EXPECT_EQ(d.Item<QLineEdit>(101)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(d.Item<QComboBox>(103)->isEditable());
    EXPECT_FALSE(d.Item<QComboBox>(104)->isEditable());
    // Qt gives an editable combo box a completer by default; null here means it was taken away, so
    // typed text is not completed.
    EXPECT_EQ(d.Item<QComboBox>(103)->completer(), nullptr);
    // A combo box's described height includes its list: closed it is one line high.
    EXPECT_LT(d.GetDlgItem(103)->height(), XWin::MapDialogRect(QRect(0, 0, 1, 80), units).height());
    EXPECT_TRUE(d.Item<QPushButton>(IDOK)->isDefault());

    // WS_VISIBLE and WS_DISABLED follow the live state.
    EXPECT_TRUE(d.GetDlgItem(118)->isHidden());
    EXPECT_FALSE(XWin::Style(d.GetDlgItem(118)) & WS_VISIBLE);
    EXPECT_TRUE(XWin::Style(d.GetDlgItem(IDCANCEL)) & WS_DISABLED);
    d.GetDlgItem(IDCANCEL)->setEnabled(true);
    EXPECT_FALSE(XWin::Style(d.GetDlgItem(IDCANCEL)) & WS_DISABLED);
    // Takes the styles to remove, then those to add; adding WS_VISIBLE has to show the widget
    // itself and not just change a stored number.
    XWin::ModifyStyle(d.GetDlgItem(118), 0, WS_VISIBLE);
    EXPECT_FALSE(d.GetDlgItem(118)->isHidden());

    EXPECT_EQ(d.GetDlgItem(4242), nullptr);
    // This program has no bus glue: the dialog has no way to "System" and keeps its keys.
    EXPECT_FALSE(d.Translation().IsSet());
}

TEST(XcTemplate, AutoRadioButtonsGroupFromOneGroupMarkToTheNext)
{
    RecordingDialog d(SampleTemplate());
    d.show();
    auto radio = [&](int id) { return d.Item<QRadioButton>(id); };
    radio(110)->click();
    radio(112)->click();
    EXPECT_TRUE(radio(110)->isChecked());
    EXPECT_TRUE(radio(112)->isChecked());
    // 111 belongs with 110, whose WS_GROUP opens a group that lasts until 112 opens the next, so
    // this click clears 110 and leaves 112 alone.
    radio(111)->click();
    EXPECT_FALSE(radio(110)->isChecked());
    EXPECT_TRUE(radio(111)->isChecked());
    EXPECT_TRUE(radio(112)->isChecked());
    EXPECT_EQ(d.GetCheckedRadioButton(110, 111), 111);
    d.CheckRadioButton(112, 113, 113);
    EXPECT_FALSE(radio(112)->isChecked());
    // A group can be left with none checked.
    d.CheckDlgButton(111, BST_UNCHECKED);
    // 0 stands for no button checked. An exclusive QButtonGroup would normally refuse to let its
    // checked button be cleared.
    EXPECT_EQ(d.GetCheckedRadioButton(110, 111), 0);
}

// Members exchanged with a radio group, a check box and a combo box.
class ExchangeDialog : public XDialog {
public:
    explicit ExchangeDialog(const XDialogTemplate& t) : XDialog(t) {}
    // Counts from the first button of the group: 0 is 110, 1 is 111 and -1 means none. The four
    // starting values differ from those of an untouched control, so the first transfer can be
    // seen.
    int radio = 1;
    int check = BST_INDETERMINATE;
    int combo = 1;
    QString text = QStringLiteral("pass");

protected:
    // One list of calls serves both directions; dx carries which way the values go.
    void DoDataExchange(XDataExchange& dx) override
    {
        DDX_Radio(dx, 110, radio);
        DDX_Check(dx, 114, check);
        DDX_CBIndex(dx, 104, combo);
        DDX_Text(dx, 101, text);
    }
};

TEST(XcTemplate, DataExchangeBothWays)
{
    XDialogTemplate t = SampleTemplate();
    // Turns the check box 114 into an automatic three-state one, since a two-state box could not
    // show BST_INDETERMINATE. The old type bits are cleared first, as the types are numbers and
    // not separate flags.
    t.controls[9].style = (t.controls[9].style & ~BS_TYPEMASK) | BS_AUTO3STATE;
    ExchangeDialog d(t);
    // The items must be there before show, which moves the members into the controls: index 1
    // cannot be chosen in an empty list.
    d.Item<QComboBox>(104)->addItems({"a", "b", "c"});
    d.show();
    EXPECT_TRUE(d.Item<QRadioButton>(111)->isChecked());
    EXPECT_EQ(d.IsDlgButtonChecked(114), int(BST_INDETERMINATE));
    EXPECT_EQ(d.Item<QComboBox>(104)->currentIndex(), 1);
    EXPECT_EQ(d.GetDlgItemText(101), QStringLiteral("pass"));

    d.Item<QRadioButton>(110)->click();
    d.CheckDlgButton(114, BST_CHECKED);
    d.Item<QComboBox>(104)->setCurrentIndex(2);
    d.SetDlgItemText(101, QStringLiteral("word"));
    ASSERT_TRUE(d.UpdateData(true));
    EXPECT_EQ(d.radio, 0);
    EXPECT_EQ(d.check, int(BST_CHECKED));
    EXPECT_EQ(d.combo, 2);
    EXPECT_EQ(d.text, QStringLiteral("word"));

    d.radio = -1;
    ASSERT_TRUE(d.UpdateData(false));
    EXPECT_FALSE(d.Item<QRadioButton>(110)->isChecked());
    EXPECT_FALSE(d.Item<QRadioButton>(111)->isChecked());
}

TEST(XcTemplate, ControlsTellTheDialogWhatHappened)
{
    RecordingDialog d(SampleTemplate());
    d.show();
    // A check box without the auto type leaves its state to the dialog.
    d.Item<QCheckBox>(114)->click();
    EXPECT_FALSE(d.Item<QCheckBox>(114)->isChecked());
    d.Item<QLineEdit>(101)->setText(QStringLiteral("x"));
    d.Item<QPushButton>(IDOK)->click();
    // The whole list is compared, so it also shows that opening the dialog sent nothing and that
    // each action gave one notification, in order. Text set by the program counts as a change as
    // well.
    const QList<QPair<int, int>> expected = {{114, BN_CLICKED}, {101, EN_CHANGE}, {IDOK, BN_CLICKED}};
    EXPECT_EQ(d.commands, expected);
    EXPECT_EQ(d.result(), IDOK);
}

TEST(XcTemplate, RegisteredClassesMakeTheirOwnWidgets)
{
    // The factory makes just the widget and fills it from the template, here 42 from the control's
    // text; id and class name are attached outside it, as the checks below show.
    XTemplate::RegisterClass(QStringLiteral("TestMeter"), [](const XControlTemplate& c, QWidget* parent) -> QWidget* {
        auto* bar = new QProgressBar(parent);
        bar->setValue(c.text.toInt());
        return bar;
    });
    XDialogTemplate t;
    t.rect = QRect(0, 0, 100, 40);
    t.controls = {XT::Control("42", 7, "TestMeter", 0, 5, 5, 80, 10)};
    XDialog d(t);
    auto* bar = d.Item<QProgressBar>(7);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 42);
    EXPECT_EQ(XWin::ClassName(bar), QStringLiteral("TestMeter"));
    // A null factory removes the class again. The registry is shared by the whole program, so the
    // entry would otherwise outlast this test.
    XTemplate::RegisterClass(QStringLiteral("TestMeter"), nullptr);
    EXPECT_FALSE(XTemplate::IsClassRegistered(QStringLiteral("TestMeter")));
}

TEST(XcTemplate, WindowTextOfEachKind)
{
    RecordingDialog d(SampleTemplate());
    const struct {
        int id;
        QString text;
    } table[] = {{100, "a label"}, {101, "secret"}, {102, "two\nlines"}, {103, "typed"}, {IDOK, "Save [bmp]"}};
    for (const auto& row : table) {
        d.SetDlgItemText(row.id, row.text);
        EXPECT_EQ(d.GetDlgItemText(row.id), row.text) << row.id;
    }
    XWin::SetText(&d, QStringLiteral("new caption"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("new caption"));
}

// A dialog's multi-line edit gives its text back with the line ends the
// text set into it came with: a script the server holds with CR LF goes back
// with CR LF after one letter typed (the edit itself ends lines with LF).
TEST(XcTemplate, AMultiLineEditKeepsTheLineEndsOfTheTextSetIntoIt)
{
    struct Case {
        const char* what;
        QString set;
        QString typed;  // after "Z" typed at its start
    };
    // clang-format off
    const Case cases[] = {
        {"CR LF", QStringLiteral("one\r\ntwo\r\n"), QStringLiteral("Zone\r\ntwo\r\n")},
        {"LF",    QStringLiteral("one\ntwo\n"),     QStringLiteral("Zone\ntwo\n")},
        {"none",  QStringLiteral("one"),            QStringLiteral("Zone")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget dialog;
        QPlainTextEdit& edit = *new QPlainTextEdit(&dialog);
        XWin::SetText(&edit, c.set);
        EXPECT_EQ(XWin::Text(&edit), c.set);
        // A cursor made from the document stands at position 0, so Z goes in front of the first
        // line. The edit changes the document directly, and the line ends remembered from SetText
        // must survive that.
        QTextCursor(edit.document()).insertText(QStringLiteral("Z"));  // as a key typed at the start
        EXPECT_EQ(XWin::Text(&edit), c.typed);
    }
}

}  // namespace
