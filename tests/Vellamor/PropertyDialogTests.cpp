// The property dialogs of the template controls: what each shows, what its
// OK hands back, the tests at OK, the line count, the access button, the
// resizing, and every kind's road through its dialog on a real view.
#include "QUOR/HostBus.h"
#include "Vellamor/controls/TControl.h"
#include "Vellamor/properties/ControlCode.h"
#include "Vellamor/properties/InstallDialogs.h"
#include "Vellamor/properties/PropertiesAccess.h"
#include "Vellamor/properties/PropertiesDialogs.h"
#include "Vellamor/properties/PropertiesGridControl.h"
#include "tests/Vellamor/EditorFixture.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XWin.h"
#include <QComboBox>
#include <QListWidget>
#include <functional>
#include <optional>

using namespace Properties;

namespace {

// Everything one run showed: the dialog, its caption, the ids of the fields
// it showed, the messages, and whether the dialog ended.
struct Shown {
    // The id of the button that ended the dialog, as DoModal returned it. When OK was refused this
    // is IDCANCEL, because RunDialog then cancels, so IDCANCEL does not by itself say which button
    // was tried first.
    int result = 0;
    // The kind of the modal request: the name of the dialog's table, or a number as text, such as
    // 5027, for a table without a name.
    QString name;
    QString caption;
    // Collected before the fill and before the button press, so it describes the dialog as it
    // opened. It is in ascending order and leaves out static labels, hidden fields and widgets
    // without a positive id.
    QList<int> shown;
    // The texts in the order they came up. The tests compare the whole list, so a second message
    // after the expected one fails them too.
    QStringList messages;
    QWidget* focus = nullptr;
    // Kept as a number beside the pointer, so a test can compare the field without touching the
    // widget after the run.
    int focusId = 0;
};

using Fill = std::function<void(QDialog*)>;

// Runs the dialog: fill, then OK; a dialog OK leaves open is cancelled.
// The access dialog, when the fill opens it, answers with accessAnswer.
Shown RunDialog(const std::function<int()>& doModal, const Fill& fill, int button = IDOK)
{
    // Filled by the responder while doModal is still running, and returned only after the
    // responder is gone.
    Shown run;
    // The responder answers each modal request raised during doModal, nested ones included. It
    // holds run, fill and button by reference, so it must not outlive this call.
    ModalSeam::SetResponder([&](ModalRequest& r) {
        // A message arrives while the button press further down is still at work, as a second call
        // of this responder. Returning here notes the text and answers it without overwriting the
        // name, caption and fields of the dialog that raised it.
        if (r.kind == u"message") {
            run.messages << r.text;
            return int(IDOK);
        }
        run.name = r.kind;
        run.caption = r.dialog->windowTitle();
        // isHidden is asked rather than isVisible: a child counts as visible only once its window
        // is on screen, while isHidden tells whether the field itself was hidden.
        for (QWidget* w : r.dialog->findChildren<QWidget*>())
            if (XWin::Id(w) > 0 && !w->isHidden() && XWin::ClassName(w) != u"Static") run.shown << XWin::Id(w);
        // findChildren follows the object tree, not the ids. Sorting lets a test write its
        // expected ids in ascending order, whatever order the dialog made them in.
        std::sort(run.shown.begin(), run.shown.end());
        if (fill) fill(r.dialog);
        // PressButton gives -1 when the dialog stays open after the press, otherwise the result it
        // ended with.
        const int pressed = ModalSeam::PressButton(r.dialog, button);
        // Read between the refused OK and the cancel, while the focus is still where the refusal
        // put it.
        run.focus = r.dialog->focusWidget();
        run.focusId = XWin::Id(run.focus);
        // A refused OK must still end the modal run. With an empty code, for example, OK gives -1,
        // the message is already in run.messages, and Cancel then makes the result IDCANCEL.
        return pressed != -1 ? pressed : ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    run.result = doModal();
    // Must happen before returning, since the responder refers to run and to the arguments of this
    // call.
    ModalSeam::SetResponder({});
    return run;
}

// The caller owns the dialog object, so its property fields can be read after the run, and the
// same object can be run again, starting from what the last run left in it.
template <class Dialog>
Shown RunOn(Dialog& dlg, const Fill& fill = {}, int button = IDOK)
{
    return RunDialog([&] { return dlg.DoModal(); }, fill, button);
}

// An ASSERT needs a function returning void and leaves just that function. A missing control
// therefore fails the test with its id, but the fill that called Type or Tick goes on with its
// next line.
void Type(QDialog* d, int id, const QString& text) { ASSERT_TRUE(ModalSeam::SetControlText(d, id, text)) << id; }
void Tick(QDialog* d, int id, bool on) { ASSERT_TRUE(ModalSeam::SetControlCheck(d, id, on)) << id; }

// Null when the field is missing or is no combo box. The callers use the result at once, so this
// is for dialogs that have a line count.
QComboBox* Lines(QDialog* d) { return qobject_cast<QComboBox*>(ModalSeam::Control(d, kLinesList)); }

class PropertyDialogs : public EditorTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the dialogs are installed. The tests that go through
        // a view never name a dialog class, so they depend on this step.
        EditorTest::SetUp();
        Properties::InstallDialogs();
    }
};

// clang-format off
// What each dialog shows: its table's name, title key and the fields the
// author sees (buttons 1, 2 and the access button 5010 in every one).
TEST_F(PropertyDialogs, EachDialogShowsItsTitleAndFields)
{
    // One row per dialog. The caption is compared as the text's key, not as a translated title.
    struct Case {
        const char* what;
        // Held as a function so that the dialog runs inside the loop, under the trace that names
        // its row.
        std::function<Shown()> run;
        const char* name;
        const char* caption;
        QList<int> fields;
    };
    // The dialogs are locals of the test because the functions in the table keep references to
    // them and run later.
    CPropertiesCEditDialog edit;
    CPropertiesRightsDialog rights;
    CPropertiesColorDialog colour;
    CPropertiesCDocumentsDialog documents;
    CPropertiesCListBoxDialog list;
    CPropertiesCListBoxDialog dropDown;
    // The drop-down list uses the list's dialog class with two switches off. In the table its row
    // loses 5045, which is hidden, but keeps 5007, which is only locked.
    dropDown.linesEnabled = dropDown.dualShown = 0;
    CPropertiesTreeDialog tree;
    CPropertiesCheckBoxDialog check;
    CPropertiesCTimeCtrlDialog time;
    CPropertiesFileBoxDialog file;
    CPropertiesHTMLDialog html;
    CPropertiesHTMLCtrlDialog page;
    CPropertiesButtonDialog button;
    CPropertiesGroupBoxDialog group;
    CPropertiesStaticDialog text;
    CPropertiesVellamorDialog nested;
    PropertiesGridControlDialog grid;
    // Turns a dialog into a function that runs it and cancels. Cancel is enough because the fields
    // are noted before the button is pressed, and it avoids the tests at OK, which would refuse
    // the empty code and description.
    auto cancel = [](auto& d) { return [&d] { return RunOn(d, {}, IDCANCEL); }; };
    // The ids must stand in ascending order, as RunDialog sorts them. Rows can share a table and
    // still differ: the rights field uses the text field's table but does not show 5045.
    const Case cases[] = {
        {"text",      cancel(edit),      "IDD_VELLAMOR_P_CEDIT",      "text_properties",        {1, 2, 5000, 5001, 5003, 5007, 5010, 5045}},
        {"rights",    cancel(rights),    "IDD_VELLAMOR_P_CEDIT",      "text_properties",        {1, 2, 5000, 5001, 5003, 5007, 5010}},
        {"colour",    cancel(colour),    "IDD_VELLAMOR_P_CCOLOR",     "color_properties",       {1, 2, 5000, 5001, 5003, 5010}},
        {"documents", cancel(documents), "IDD_VELLAMOR_P_CDOCUMENTS", "document_properties",    {1, 2, 5000, 5001, 5002, 5007, 5010}},
        {"list",      cancel(list),      "IDD_VELLAMOR_P_CLISTBOX",   "listbox_properties",     {1, 2, 5000, 5001, 5004, 5007, 5010, 5044, 5045}},
        {"drop-down", cancel(dropDown),  "IDD_VELLAMOR_P_CLISTBOX",   "listbox_properties",     {1, 2, 5000, 5001, 5004, 5007, 5010, 5044}},
        {"tree",      cancel(tree),      "IDD_VELLAMOR_P_TREE",       "listbox_properties",     {1, 2, 5000, 5001, 5004, 5007, 5010, 5042, 5044}},
        {"check box", cancel(check),     "IDD_VELLAMOR_P_CHECKBOX",   "checkbox_properties",    {1, 2, 5000, 5001, 5008, 5010}},
        {"date",      cancel(time),      "IDD_VELLAMOR_P_TIMECTRL",   "timebox_properties",     {1, 2, 5000, 5001, 5010, 5039, 5040}},
        {"file",      cancel(file),      "IDD_VELLAMOR_P_FILEBOX",    "filebox_properties",     {1, 2, 5000, 5001, 5003, 5004, 5005, 5010, 5045}},
        {"html",      cancel(html),      "IDD_VELLAMOR_P_HTML",       "htmlcontrol_properties", {1, 2, 5000, 5001, 5002, 5010, 5019, 5020, 5045}},
        {"html view", cancel(page),      "IDD_VELLAMOR_P_HTMLCTRL",   "htmlcontrol_properties", {1, 2, 5000, 5001, 5010, 5018, 5045}},
        {"button",    cancel(button),    "IDD_VELLAMOR_P_BUTTON",     "button_properties",      {1, 2, 5000, 5001, 5010}},
        {"group",     cancel(group),     "IDD_VELLAMOR_P_GROUPBOX",   "text_properties",        {1, 2, 5000, 5010}},
        {"static",    cancel(text),      "IDD_VELLAMOR_P_STATIC",     "text_properties",        {1, 2, 5000, 5010}},
        {"nested",    cancel(nested),    "5027",                      "text_properties",        {1, 2, 5010, 5018}},
        {"grid",      cancel(grid),      "5031",                      "grid_control_edit",      {1, 2, 5001, 5004, 5010, 5017, 5018, 5019, 5020, 5022, 5050, 5051, 5052, 5053}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Shown r = c.run();
        EXPECT_EQ(r.result, int(IDCANCEL));
        EXPECT_EQ(r.name, QString::fromLatin1(c.name));
        EXPECT_EQ(r.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(r.shown, c.fields);
    }
}
// clang-format on

// What OK hands back per kind once the author filled the dialog.
TEST_F(PropertyDialogs, OkHandsBackWhatWasEntered)
{
    // Covers three things at once: the code comes back without its outer blanks (" title " gives
    // "title"), the default text keeps its line break, and the chosen line count is reported as a
    // change.
    CPropertiesCEditDialog edit;
    Shown r = RunOn(edit, [](QDialog* d) {
        Type(d, 5000, QStringLiteral("Title"));
        Type(d, 5001, QStringLiteral(" title "));
        Type(d, 5003, QStringLiteral("line one\nline two"));
        // Items count from 0, so item 4 stands for five lines, and lineChoice hands back the same
        // 4.
        ASSERT_TRUE(ModalSeam::SelectControlItem(d, kLinesList, 4));
    });
    // A refused OK would leave the property fields without the entered values, so the test stops
    // here rather than report each of them.
    ASSERT_EQ(r.result, int(IDOK));
    EXPECT_EQ(edit.code, u"title");
    EXPECT_EQ(edit.description, u"Title");
    EXPECT_EQ(edit.defaultText, u"line one\nline two");
    EXPECT_EQ(edit.password, 0);
    EXPECT_EQ(edit.lineChoice, 4);
    EXPECT_EQ(edit.lineCountChanged, 1);

    CPropertiesCListBoxDialog list;
    r = RunOn(list, [](QDialog* d) {
        Type(d, 5000, QStringLiteral("Colours"));
        Type(d, 5001, QStringLiteral("colours"));
        // One entry per line, each written as value, colon, shown text. The default typed into
        // 5004 is the value part, g, not Green.
        Type(d, 5044, QStringLiteral("r:Red\ng:Green"));
        Type(d, 5004, QStringLiteral("g"));
        Tick(d, 5045, true);
    });
    ASSERT_EQ(r.result, int(IDOK));
    // The qualified name picks the property class's text. The dialog is also a QWidget, which has
    // a member called data of its own, so the bare name would not do here.
    EXPECT_EQ(list.CPropertiesCListBox::data, u"r:Red\ng:Green");
    EXPECT_EQ(list.defaultValue, u"g");
    EXPECT_EQ(list.dual, 1);

    CPropertiesTreeDialog tree;
    r = RunOn(tree, [](QDialog* d) {
        Type(d, 5000, QStringLiteral("Regions"));
        Type(d, 5001, QStringLiteral("regions"));
        // Ticked on a tree dialog that is otherwise filled just enough to pass the tests for code
        // and description.
        Tick(d, 5042, true);
    });
    ASSERT_EQ(r.result, int(IDOK));
    EXPECT_EQ(tree.multiSelect, 1);

    CPropertiesHTMLDialog html;
    r = RunOn(html, [](QDialog* d) {
        Type(d, 5000, QStringLiteral("Body"));
        Type(d, 5001, QStringLiteral("body"));
        // Three plain text fields land in three differently named members: 5019 in data, 5020 in
        // fileMask and 5002 in defaultStyle. Using a different text for each shows a mix-up.
        Type(d, 5019, QStringLiteral("/css/site.css"));
        Type(d, 5020, QStringLiteral("img_%d"));
        Type(d, 5002, QStringLiteral("article"));
        // Unticked explicitly, so the 0 expected below does not depend on how the box opens.
        Tick(d, 5045, false);
    });
    ASSERT_EQ(r.result, int(IDOK));
    EXPECT_EQ(html.CPropertiesHTML::data, u"/css/site.css");
    EXPECT_EQ(html.fileMask, u"img_%d");
    EXPECT_EQ(html.defaultStyle, u"article");
    EXPECT_EQ(html.asXml, 0);

    CPropertiesHTMLCtrlDialog page;
    page.fullScreen = 7;  // any number but 0 ticks the box; OK writes 1
    r = RunOn(page, [](QDialog* d) {
        Type(d, 5000, QStringLiteral("Map"));
        Type(d, 5001, QStringLiteral("map"));
        Type(d, 5018, QStringLiteral("<#map()#>"));
    });
    ASSERT_EQ(r.result, int(IDOK));
    EXPECT_EQ(page.CPropertiesHTMLCtrl::data, u"<#map()#>");
    EXPECT_EQ(page.fullScreen, 1);

    CPropertiesButtonDialog button;
    // Set to something else first, so the check below proves that OK replaced the script.
    button.CPropertiesButton::data = QStringLiteral("old");
    r = RunOn(button, [](QDialog* d) {
        Type(d, 5000, QStringLiteral("Shown"));
        Type(d, 5001, QStringLiteral("<#do()#>"));
    });
    ASSERT_EQ(r.result, int(IDOK));
    EXPECT_EQ(button.description, u"Shown");
    EXPECT_EQ(button.CPropertiesButton::data, u"<#do()#>") << "5001 is the button's script, not a code";
}

// The code is tested first, the description second; each refusal keeps the
// dialog open with the focus on its field.
TEST_F(PropertyDialogs, TheDescriptionIsTestedOnlyOnceTheCodePassed)
{
    // One row is one attempt at OK on a fresh dialog. The row with both texts empty expects the
    // code's message alone, which shows that testing stops at the first refusal; "1st" shows that
    // a code may not begin with a digit.
    struct Case {
        const char* code;
        const char* description;
        const char* message;  // null: accepted
        int field;
    };
    // clang-format off
    const Case cases[] = {
        {"",      "",      "error_control_fill_code",        kCodeField},
        {"1st",   "",      "error_control_fill_code",        kCodeField},
        {"title", "",      "error_control_fill_description", kDescriptionField},
        {"title", "   ",   nullptr,                          0},  // blanks are a caption
        {"title", "Title", nullptr,                          0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.description);
        CPropertiesColorDialog dlg;
        const Shown r = RunOn(dlg, [&](QDialog* d) {
            Type(d, 5001, QString::fromLatin1(c.code));
            Type(d, 5000, QString::fromLatin1(c.description));
        });
        // The accepted rows also check that no message came up, since a message answered with OK
        // would not show in the result.
        if (!c.message) {
            EXPECT_EQ(r.result, int(IDOK));
            EXPECT_TRUE(r.messages.isEmpty());
            // Three blanks typed come back as three blanks, unlike the code, which OK trims.
            EXPECT_EQ(dlg.description, QString::fromLatin1(c.description)) << "not trimmed";
        } else {
            // OK left the dialog open, and the cancel RunDialog adds in that case gives this
            // result.
            EXPECT_EQ(r.result, int(IDCANCEL));
            EXPECT_EQ(r.messages, QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(r.focusId, c.field);
        }
    }

    // Without a code field an empty text is accepted; the button still wants its caption.
    CPropertiesGroupBoxDialog group;
    // No fill: OK is pressed on an untouched dialog, so its empty fields are what gets accepted.
    EXPECT_EQ(RunOn(group).result, int(IDOK));
    CPropertiesStaticDialog text;
    EXPECT_EQ(RunOn(text).result, int(IDOK));
    CPropertiesVellamorDialog nested;
    EXPECT_EQ(RunOn(nested).result, int(IDOK));
    CPropertiesButtonDialog button;
    // The button's empty 5001 raises no message, because it is a script there and not a code; the
    // single message is about the description.
    const Shown r = RunOn(button);
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("error_control_fill_description")});
}

TEST_F(PropertyDialogs, ConversionsOfTheKindsOwnFields)
{
    // clang-format off
    struct Size { const char* typed; const char* stored; };
    // The leading number is kept and what follows it is dropped, so "120px" gives "120"; blanks
    // before it are skipped and a minus sign stays. Text without a number, and zero, are stored as
    // empty. A leading < is kept only with a number other than zero behind it: "<800" stays, while
    // "<0" and "<x" become empty.
    const Size sizes[] = {
        {"abc", ""}, {"0", ""}, {"", ""}, {"120px", "120"}, {" 64", "64"}, {"-5", "-5"},
        {"<800", "<800"}, {"<0", ""}, {"<x", ""},
    };
    // clang-format on
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.typed);
        CPropertiesFileBoxDialog file;
        const Shown r = RunOn(file, [&](QDialog* d) {
            Type(d, 5000, QStringLiteral("Picture"));
            Type(d, 5001, QStringLiteral("picture"));
            // The same text goes into width and height, which shows that both follow the same
            // conversion.
            Type(d, 5004, QString::fromLatin1(s.typed));
            Type(d, 5005, QString::fromLatin1(s.typed));
            Tick(d, 5045, true);
        });
        ASSERT_EQ(r.result, int(IDOK));
        EXPECT_EQ(file.imageX, QString::fromLatin1(s.stored));
        EXPECT_EQ(file.imageY, QString::fromLatin1(s.stored));
        EXPECT_EQ(file.canPaste, 1);
    }

    // The check box: "on" opens ticked; OK writes "on" or nothing.
    struct Check {
        // One row is one run: the stored text, whether the box opens ticked, what the author does
        // to it, and the text after OK. An unset tick means the box is left alone. The rows "ON"
        // and "1" show that the comparison is exact: both open unticked, so an untouched OK
        // replaces them with an empty text.
        const char* before;
        bool ticked;
        std::optional<bool> tick;
        const char* after;
    };
    // clang-format off
    const Check checks[] = {
        {"on", true,  std::nullopt, "on"},
        {"on", true,  false,        ""},
        {"",   false, true,         "on"},
        {"ON", false, std::nullopt, ""},
        {"1",  false, std::nullopt, ""},
    };
    // clang-format on
    for (const Check& c : checks) {
        SCOPED_TRACE(c.before);
        CPropertiesCheckBoxDialog dlg;
        // Code and description are filled in beforehand so that OK passes its tests and writes the
        // box's state back.
        dlg.code = QStringLiteral("agree");
        dlg.description = QStringLiteral("Agree");
        dlg.defaultValue = QString::fromLatin1(c.before);
        bool opened = false;
        RunOn(dlg, [&](QDialog* d) {
            // Must be read before the tick below, or it would record the author's change instead
            // of the opening state.
            opened = XWin::Check(ModalSeam::Control(d, 5008)) == BST_CHECKED;
            if (c.tick) Tick(d, 5008, *c.tick);
        });
        EXPECT_EQ(opened, c.ticked);
        EXPECT_EQ(dlg.defaultValue, QString::fromLatin1(c.after));
    }

    // The date field: "on" selects 5040; OK gives "on" for 5040, else nothing.
    for (const QString& before : {QStringLiteral("on"), QString(), QStringLiteral("yes")}) {
        SCOPED_TRACE(before.toStdString());
        CPropertiesCTimeCtrlDialog dlg;
        dlg.code = QStringLiteral("when");
        dlg.description = QStringLiteral("When");
        dlg.CPropertiesCTimeCtrl::data = before;
        int shownWithTime = -1;
        // An untouched run. It also tidies the stored text: "yes" opens with 5040 unselected and
        // comes back empty, as an empty text does.
        RunOn(dlg, [&](QDialog* d) { shownWithTime = XWin::Check(ModalSeam::Control(d, 5040)); });
        EXPECT_EQ(shownWithTime, before == u"on" ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(dlg.CPropertiesCTimeCtrl::data, before == u"on" ? QStringLiteral("on") : QString());
        // A second run on the same object, starting from what the first one stored. It selects the
        // other choice, so "on" turns empty, and the two other starting texts turn into "on".
        RunOn(dlg, [&](QDialog* d) { Tick(d, before == u"on" ? 5039 : 5040, true); });
        EXPECT_EQ(dlg.CPropertiesCTimeCtrl::data, before == u"on" ? QString() : QStringLiteral("on"));
    }
}

// A password field never keeps its default in clear: the box empties and
// locks the default text, and OK hands back none.
TEST_F(PropertyDialogs, APasswordFieldKeepsNoDefaultText)
{
    CPropertiesCEditDialog dlg;
    dlg.code = QStringLiteral("secret");
    dlg.description = QStringLiteral("Secret");
    dlg.defaultText = QStringLiteral("hunter2");
    // Both start as the opposite of what is expected, so the checks fail if the fill does not run.
    bool enabledBefore = false, enabledAfter = true;
    QString textAfter;
    Shown r = RunOn(dlg, [&](QDialog* d) {
        enabledBefore = ModalSeam::Control(d, 5003)->isEnabled();
        // Pressed like a button so that the box's own reaction runs. The lock and the text are
        // read right after it, before RunDialog presses OK, which shows that the field is emptied
        // at the press and not first at OK.
        ModalSeam::PressButton(d, 5045);
        enabledAfter = ModalSeam::Control(d, 5003)->isEnabled();
        textAfter = XWin::Text(ModalSeam::Control(d, 5003));
    });
    EXPECT_TRUE(enabledBefore);
    EXPECT_FALSE(enabledAfter);
    EXPECT_EQ(textAfter, u"");
    ASSERT_EQ(r.result, int(IDOK));
    EXPECT_EQ(dlg.password, 1);
    EXPECT_EQ(dlg.defaultText, u"");

    // Opened on a password field that somehow carries a default: shown empty and locked.
    dlg.defaultText = QStringLiteral("hunter2");
    // The object still has password at 1 from the first run, and nothing is pressed this time, so
    // the locking seen here comes from opening the dialog.
    r = RunOn(dlg, [&](QDialog* d) {
        enabledAfter = ModalSeam::Control(d, 5003)->isEnabled();
        textAfter = XWin::Text(ModalSeam::Control(d, 5003));
    });
    EXPECT_FALSE(enabledAfter);
    EXPECT_EQ(textAfter, u"");
    EXPECT_EQ(dlg.defaultText, u"");
}

TEST_F(PropertyDialogs, LineCountList)
{
    // The drop-down list's dialog: no dual panel box, the count locked; the tree's count locked.
    CPropertiesCListBoxDialog dropDown;
    // The two switches do different things: linesEnabled at 0 locks the line count but leaves it
    // in view, while dualShown at 0 hides the box 5045.
    dropDown.linesEnabled = dropDown.dualShown = 0;
    dropDown.code = QStringLiteral("pick");
    dropDown.description = QStringLiteral("Pick");
    // Both start true, so the checks after the run fail if the fill does not set them.
    bool linesEnabled = true, dualVisible = true;
    RunOn(dropDown, [&](QDialog* d) {
        linesEnabled = Lines(d)->isEnabled();
        dualVisible = !ModalSeam::Control(d, 5045)->isHidden();
    });
    EXPECT_FALSE(linesEnabled);
    EXPECT_FALSE(dualVisible);
    // A locked count was left as it opened, so OK must not report a change that would alter the
    // control's height.
    EXPECT_EQ(dropDown.lineCountChanged, 0);
    CPropertiesTreeDialog tree;
    tree.linesEnabled = 0;
    RunOn(tree, [&](QDialog* d) { linesEnabled = Lines(d)->isEnabled(); });
    EXPECT_FALSE(linesEnabled);

    // The linked documents' list leaves out two lines: n chosen gives n + 2.
    struct Docs {
        // Example: five lines show as "3". Choosing "4" means 4 + 2 = 6 lines, so lineChoice
        // becomes 5 and the change is reported. One or two lines would fall below the list's first
        // item and show as "1".
        int lines;     // the control's
        int shown;     // the item shown, "1" ..
        int chosen;    // the item chosen, 0: untouched
        int linesOut;  // lines after OK
        int changed;
    };
    // clang-format off
    const Docs docs[] = {
        {5, 3, 0, 5, 0},
        {5, 3, 4, 6, 1},
        {3, 1, 0, 3, 0},
        {1, 1, 0, 1, 0},
        {1, 1, 1, 3, 0},  // "1" was shown: choosing it again is no change
        {2, 1, 2, 4, 1},
    };
    // clang-format on
    for (const Docs& c : docs) {
        // A number that names the row: 5 lines with item 4 chosen gives 504.
        SCOPED_TRACE(c.lines * 100 + c.chosen);
        CPropertiesCDocumentsDialog dlg;
        dlg.code = QStringLiteral("links");
        dlg.description = QStringLiteral("Links");
        // lineChoice counts from 0 and holds one less than the number of lines, both going in and
        // coming out.
        dlg.lineChoice = c.lines - 1;
        QString shown;
        RunOn(dlg, [&](QDialog* d) {
            shown = Lines(d)->currentText();
            // chosen counts from 1 so that 0 can mean untouched; the list's rows count from 0.
            if (c.chosen) ModalSeam::SelectControlItem(d, kLinesList, c.chosen - 1);
        });
        EXPECT_EQ(shown, QString::number(c.shown));
        EXPECT_EQ(dlg.lineCountChanged, c.changed);
        // The new count matters only when a change is reported. For the other rows the unset
        // lineCountChanged is the result under test.
        if (c.changed) {
            EXPECT_EQ(dlg.lineChoice + 1, c.linesOut);
        }
    }

    // A count beyond the list shows nothing and, untouched, is no change.
    CPropertiesCEditDialog edit;
    edit.code = QStringLiteral("long");
    edit.description = QStringLiteral("Long");
    // Stands for 31 lines.
    edit.lineChoice = 30;
    // Starts as a text the list cannot show, so the empty text expected below has to come from the
    // fill.
    QString shown = QStringLiteral("?");
    RunOn(edit, [&](QDialog* d) { shown = Lines(d)->currentText(); });
    EXPECT_EQ(shown, u"");
    EXPECT_EQ(edit.lineCountChanged, 0);
}

// The access button opens the access dialog on the parsed list; its OK
// becomes the list, its Cancel leaves it.
TEST_F(PropertyDialogs, TheAccessButtonEditsTheAccessList)
{
    // Both answers run the same road, so the only difference between the rounds is how the access
    // dialog ends.
    for (const int answer : {int(IDOK), int(IDCANCEL)}) {
        SCOPED_TRACE(answer);
        CPropertiesStaticDialog dlg;
        // Written out of order, with a blank and with a part that is no access entry, to tell the
        // parsed list apart from the stored text.
        dlg.acl = QStringLiteral("9:1, 3:3,junk");
        dlg.ownerHandle = 0;
        QString opened;
        QWidget* accessParent = nullptr;
        // An own responder instead of RunDialog, because two dialogs are open at once here and
        // each needs a different answer.
        ModalSeam::SetResponder([&](ModalRequest& r) {
            // This request arrives while the press of the access button below is still running, so
            // the responder has to tell the two dialogs apart by their kind.
            if (r.kind == u"IDD_VELLAMOR_ACCESS") {
                auto* access = qobject_cast<CPropertiesAccess*>(r.dialog);
                // Taken before Parse below replaces the entries with the new list.
                opened = access->GetAccessText();
                accessParent = access->parentWidget();
                access->accessMap.Parse(QStringLiteral("5:3"));
                // Ends the access dialog with the wanted answer without pressing a button in it.
                return answer;
            }
            // This press opens the access dialog and returns once that has ended. The property
            // dialog itself is still open, and the OK on the next line ends it.
            ModalSeam::PressButton(r.dialog, kAccessButton);
            return ModalSeam::PressButton(r.dialog, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), int(IDOK));
        ModalSeam::SetResponder({});
        // Parsing drops the blank and the unreadable part and orders the entries by their first
        // number, so 3:3 comes before 9:1.
        EXPECT_EQ(opened, u"3:3,9:1");
        EXPECT_EQ(accessParent, &dlg);
        // After Cancel the text is the original, with its blank, order and unreadable part, not
        // the tidied form the access dialog was opened with.
        EXPECT_EQ(dlg.acl, answer == IDOK ? QStringLiteral("5:3") : QStringLiteral("9:1, 3:3,junk"));
    }
}

// The window that embeds the editor, as far as the nested template's list goes.
struct TemplateOwner : ListenCom {
    TemplateOwner() : ListenCom(QStringLiteral("TemplateOwner")) {}
    // Answers one command and returns 0 for the rest. The payload belongs to the caller and must
    // point to an IdNameList, which is overwritten with a copy of the list. The 1 tells the caller
    // that it was filled.
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (!in->Is(u"GetContentTemplates") || !in->payload) return 0;
        *static_cast<IdNameList*>(in->payload) = list;
        return 1;
    }
    // The tests rely on this order and on these ids: row 0 is 10, row 1 is 20 and row 2 is 30.
    IdNameList list{{10, QStringLiteral("News")}, {20, QStringLiteral("Article")}, {30, QStringLiteral("Self")}};
};

TEST_F(PropertyDialogs, TheNestedTemplateChoosesAmongTheOwnersTemplates)
{
    // Declared outside the loop, so it outlives the dialogs that ask it for the list.
    TemplateOwner templates;
    const BusHandle handle = HostBus::BusRegister(u"TemplateOwner", &templates);
    struct Case {
        // Example: with template 20 and 30 excluded, News and Article are listed and Article is
        // selected; choosing row 0 then gives News, id 10. Rows count the listed entries, not the
        // owner's. An id that is not listed, such as 99 or the excluded 30, selects nothing, and
        // OK keeps it when nothing is chosen.
        int templateId;
        int excluded;
        QStringList listed;
        QString selected;
        int choose;  // row, -1: none
        int after;
    };
    // clang-format off
    const Case cases[] = {
        {20, 0,  {"News", "Article", "Self"}, "Article", -1, 20},
        {20, 30, {"News", "Article"},         "Article", 0,  10},
        {99, 0,  {"News", "Article", "Self"}, "",        -1, 99},
        {30, 30, {"News", "Article"},         "",        -1, 30},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateId * 100 + c.excluded);
        CPropertiesVellamorDialog dlg;
        dlg.ownerHandle = handle;
        dlg.templateId = c.templateId;
        dlg.excludedTemplateId = c.excluded;
        QStringList listed;
        QString selected;
        RunOn(dlg, [&](QDialog* d) {
            auto* list = qobject_cast<QListWidget*>(ModalSeam::Control(d, kTemplateList));
            for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
            // The names are joined, so a second selected entry would make the text longer and fail
            // the comparison.
            for (QListWidgetItem* item : list->selectedItems()) selected += item->text();
            if (c.choose >= 0) list->item(c.choose)->setSelected(true);
        });
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(dlg.templateId, c.after);
    }

    // No owner: an empty list, the id kept.
    CPropertiesVellamorDialog alone;
    // Has no owner to ask, and still must not lose the template it was given.
    alone.templateId = 20;
    RunOn(alone);
    EXPECT_TRUE(alone.Templates().empty());
    EXPECT_EQ(alone.templateId, 20);
}

TEST_F(PropertyDialogs, TheGridDialogHandsTheColumnsBackUntouched)
{
    PropertiesGridControlDialog dlg;
    dlg.code = QStringLiteral("rows");
    dlg.description = QStringLiteral("Rows");
    // One column carries an escaped character and child elements, the other has nothing inside, so
    // the comparison covers both forms.
    dlg.columns = XmlElement(QStringLiteral(
        "<data><column code=\"a\"><name>A &amp; B</name><type>2</type></column><column code=\"b\"></column></data>"));
    // Taken from the element and not from the literal above, so differences in how XML is written
    // out do not count as a change made by the dialog.
    const QString before = dlg.columns.ToString();
    const Shown r = RunOn(dlg, [](QDialog* d) {
        // These four buttons must not end the dialog: -1 means it is still open after the press.
        for (int id : {5004, 5051, 5052, 5053}) EXPECT_EQ(ModalSeam::PressButton(d, id), -1) << id;
        // Text left in this field must not find its way into the columns.
        Type(d, 5018, QStringLiteral("new column"));
        Type(d, 5001, QStringLiteral("title"));  // another control's code: no test here
        // The grid's description is field 5017, not 5000 as in the other dialogs that have one. It
        // is emptied here and still accepted, so the grid also skips the test for a missing
        // description.
        Type(d, 5017, QString());
    });
    ASSERT_EQ(r.result, int(IDOK));
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_EQ(dlg.columns.ToString(), before);
    EXPECT_EQ(dlg.code, u"title");
    EXPECT_EQ(dlg.description, u"");
    // The dialog is a local object and keeps its widgets after DoModal, so the list can still be
    // looked at here.
    auto* columns = qobject_cast<QListWidget*>(ModalSeam::Control(&dlg, 5050));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->count(), 0);
}

// Growing the text field's dialog: code and description widen, the line
// count follows the right edge, OK and Cancel keep to the bottom right.
TEST_F(PropertyDialogs, ResizingTheTextFieldsDialog)
{
    CPropertiesCEditDialog dlg;
    // The order of the members is the order of the ids where this is filled below. The members
    // share one type, so a swap there would compile and compare the wrong fields.
    struct Seen {
        QRect code, description, lines, defaultText, ok, cancel, access;
    };
    auto seen = [](QDialog* d) {
        auto at = [d](int id) { return ModalSeam::Control(d, id)->geometry(); };
        return Seen{at(5001), at(5000), at(kLinesList), at(5003), at(IDOK), at(IDCANCEL), at(kAccessButton)};
    };
    Seen before, after;
    QSize size;
    RunOn(
        dlg,
        [&](QDialog* d) {
            // Must be on screen before measuring: a hidden widget gets its resize event only when
            // it is shown, so the positions read right after the resize would still be the old
            // ones.
            d->show();
            before = seen(d);
            // The growth is added to the size after showing, which makes the differences below
            // exactly 100 and 60.
            size = d->size();
            d->resize(size + QSize(100, 60));
            after = seen(d);
        },
        IDCANCEL);
    // Width differences show a field that stretches, position differences one that follows an
    // edge. The default text is the one field here that grows both ways.
    EXPECT_EQ(after.code.width(), before.code.width() + 100);
    EXPECT_EQ(after.code.topLeft(), before.code.topLeft());
    EXPECT_EQ(after.description.width(), before.description.width() + 100);
    EXPECT_EQ(after.lines.topLeft(), before.lines.topLeft() + QPoint(100, 0));
    EXPECT_EQ(after.lines.size(), before.lines.size());
    EXPECT_EQ(after.defaultText.size(), before.defaultText.size() + QSize(100, 60));
    EXPECT_EQ(after.ok.topLeft(), before.ok.topLeft() + QPoint(100, 60));
    EXPECT_EQ(after.cancel.topLeft(), before.cancel.topLeft() + QPoint(100, 60));
    // The access button moves down but not sideways, so it keeps to the bottom left while OK and
    // Cancel keep to the right.
    EXPECT_EQ(after.access.topLeft(), before.access.topLeft() + QPoint(0, 60));
}

// The answer for a child element that is missing. It keeps a missing value apart from one stored
// as empty, which a plain empty default could not do.
const QString kNone = QStringLiteral("<none>");

// Every kind placed without a record on a real view goes through its
// dialog and is made with what was entered; Cancel makes nothing; a
// cancelled edit changes nothing.
TEST_F(PropertyDialogs, EveryKindPlacedWithoutARecordGoesThroughItsDialog)
{
    TemplateOwner templates;
    const BusHandle templatesHandle = HostBus::BusRegister(u"TemplateOwner", &templates);
    auto view = MakeView();
    // The view starts with one control whose code is title. The grid's row below enters that same
    // code to show that it is accepted twice.
    ASSERT_EQ(
        Load(*view,
             Template({{"0", ControlRecord(
                                 {{"type", "1"}, {"code", "title"}, {"tab", "Main"}, {"y", "0"}, {"height", "40"}})}})),
        1);
    // The nested template's dialog gets its list through this owner. Without it there would be no
    // row to select in the fill for that kind.
    view->ownerHandle = templatesHandle;
    // Gives a fill for the two common fields. A dialog without 5000 is skipped over, and a null
    // code leaves 5001 alone, for kinds that have no code there. The texts are captured as
    // pointers, so they must be literals or live as long as the fill.
    auto named = [](const char* description, const char* code) {
        return [=](QDialog* d) {
            if (ModalSeam::Control(d, 5000)) Type(d, 5000, QString::fromLatin1(description));
            if (code) Type(d, 5001, QString::fromLatin1(code));
        };
    };
    // One fill serves three runs of its kind: a cancelled placing, a real one and a cancelled
    // edit. Expectations inside a fill are therefore tested in each of these dialogs.
    struct Case {
        int type;
        Fill fill;
        std::function<void(const CTControl*)> check;
    };
    const Case cases[] = {
        {CT_EDIT,
         [&](QDialog* d) {
             named("Lead", "lead")(d);
             Type(d, 5003, QStringLiteral("hello"));
         },
         [](const CTControl* c) {
             // The default text ends up in two places of the control, its data and the
             // default_value of its extra element.
             EXPECT_EQ(c->data, u"hello");
             EXPECT_EQ(c->extra.ChildText("default_value", kNone), u"hello");
             EXPECT_EQ(c->extra.ChildText("isPassword", kNone), u"0");
         }},
        {CT_LISTBOX,
         [&](QDialog* d) {
             // Together with the hidden 5045 and the locked count of the drop-down list below,
             // this shows that the control sets the switches of the dialog class the two kinds
             // share.
             EXPECT_TRUE(Lines(d)->isEnabled());
             EXPECT_FALSE(ModalSeam::Control(d, 5045)->isHidden());
             named("Lead", "lead")(d);
             Type(d, 5044, QStringLiteral("a:A\nb:B"));
             Type(d, 5004, QStringLiteral("b"));
             Tick(d, 5045, true);
         },
         [](const CTControl* c) {
             EXPECT_EQ(c->data, u"a:A\nb:B");
             EXPECT_EQ(c->extra.ChildText("default_value", kNone), u"b");
             EXPECT_EQ(c->extra.ChildText("dualPanel", kNone), u"1");
         }},
        {CT_COMBOBOX,
         [&](QDialog* d) {
             // A drop-down list is one line high with a single panel.
             EXPECT_FALSE(Lines(d)->isEnabled());
             EXPECT_TRUE(ModalSeam::Control(d, 5045)->isHidden());
             named("Lead", "lead")(d);
             Type(d, 5044, QStringLiteral("a:A"));
         },
         [](const CTControl* c) { EXPECT_EQ(c->data, u"a:A"); }},
        {CT_CHECKBOX,
         [&](QDialog* d) {
             named("Lead", "lead")(d);
             Tick(d, 5008, true);
         },
         [](const CTControl* c) { EXPECT_EQ(c->extra.ChildText("default_value", kNone), u"on"); }},
        {CT_FILEBOX,
         [&](QDialog* d) {
             named("Lead", "lead")(d);
             Type(d, 5003, QStringLiteral("f_%d"));
             // Width and height get different texts, so the number and the empty result cannot be
             // taken for each other.
             Type(d, 5004, QStringLiteral("120px"));
             Type(d, 5005, QStringLiteral("abc"));
             Tick(d, 5045, true);
         },
         [](const CTControl* c) {
             EXPECT_EQ(c->data, u"f_%d");
             EXPECT_EQ(c->extra.ChildText("image_x", kNone), u"120");
             // Empty and not kNone: the element is written even when the size came to nothing.
             EXPECT_EQ(c->extra.ChildText("image_y", kNone), u"");
             EXPECT_EQ(c->extra.ChildText("can_paste", kNone), u"1");
         }},
        {CT_TIME,
         [&](QDialog* d) {
             named("Lead", "lead")(d);
             Tick(d, 5040, true);
         },
         [](const CTControl* c) { EXPECT_EQ(c->data, u"on"); }},
        {CT_BUTTON,
         [&](QDialog* d) {
             named("Go", nullptr)(d);
             // Typed here and not through named, because 5001 is the script in this dialog. The
             // control is then made with "-" as its code.
             Type(d, 5001, QStringLiteral("<#go()#>"));
         },
         [](const CTControl* c) {
             EXPECT_EQ(c->code, u"-");
             EXPECT_EQ(c->data, u"<#go()#>");
         }},
        {CT_TREE,
         [&](QDialog* d) {
             EXPECT_FALSE(Lines(d)->isEnabled());
             named("Lead", "lead")(d);
             // Stored as "on" in the control, although the dialog's own member holds the number 1.
             Tick(d, 5042, true);
         },
         [](const CTControl* c) { EXPECT_EQ(c->extra.ChildText("multiselect", kNone), u"on"); }},
        {CT_RIGHTS,
         [&](QDialog* d) {
             named("Lead", "lead")(d);
             Type(d, 5003, QStringLiteral("1:3"));
         },
         [](const CTControl* c) { EXPECT_EQ(c->extra.ChildText("default_value", kNone), u"1:3"); }},
        {CT_GROUPBOX, named("Frame", nullptr), [](const CTControl* c) { EXPECT_EQ(c->code, u"-"); }},
        {CT_STATIC, named("Note", nullptr), [](const CTControl* c) { EXPECT_EQ(c->code, u"-"); }},
        {CT_VELLAMOR,
         [](QDialog* d) {
             // Row 1 is Article, and its id 20 becomes the code of the control.
             qobject_cast<QListWidget*>(ModalSeam::Control(d, kTemplateList))->item(1)->setSelected(true);
         },
         [](const CTControl* c) { EXPECT_EQ(c->code, u"20"); }},
        {CT_GRID,
         [](QDialog* d) {
             Type(d, 5017, QStringLiteral("Rows"));
             Type(d, 5001, QStringLiteral("title"));  // the grid takes any code
         },
         [](const CTControl* c) {
             EXPECT_EQ(c->code, u"title");
             EXPECT_EQ(c->description, u"Rows");
         }},
        {CT_COLOR,
         [&](QDialog* d) {
             named("Lead", "lead")(d);
             Type(d, 5003, QStringLiteral("#FF0000"));
         },
         [](const CTControl* c) { EXPECT_EQ(c->data, u"#FF0000"); }},
        {CT_DOCUMENTS,
         [&](QDialog* d) {
             named("Lead", "lead")(d);
             Type(d, 5002, QStringLiteral("/Site/News"));
         },
         [](const CTControl* c) { EXPECT_EQ(c->extra.ChildText("path", kNone), u"/Site/News"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Counted anew for each kind, so what earlier rounds left in the view does not matter.
        const size_t before = view->controls.size();
        // Cancel places nothing.
        RunDialog([&] { return view->AddControl(c.type, nullptr); }, c.fill, IDCANCEL);
        ASSERT_EQ(view->controls.size(), before);

        const Shown r = RunDialog([&] { return view->AddControl(c.type, nullptr); }, c.fill);
        // If the dialog refused the entries, its messages are printed here, which tells why
        // nothing was made.
        ASSERT_EQ(view->controls.size(), before + 1) << r.messages.join(u'|').toStdString();
        // A new control is added at the end of the list.
        CTControl* made = view->controls.back();
        EXPECT_EQ(made->type, c.type);
        // The nested template's code is a template id, the grid's row enters a code of its own,
        // and "-" marks the kinds without a code. Those are left to their own checks.
        if (c.type != CT_VELLAMOR && c.type != CT_GRID && made->code != u"-") {
            EXPECT_EQ(made->code, u"lead");
            EXPECT_EQ(made->description, u"Lead");
        }
        c.check(made);
        // The next kind reuses the code: this one leaves the list.
        XmlElement kept;
        // The whole template is written out before and after the cancelled edit, so a change to
        // any stored property shows, not just to those checked above.
        view->BuildTemplate(kept);
        const QString shape = kept.ToString();
        RunDialog([&] { return made->EditProperties(); }, c.fill, IDCANCEL);
        XmlElement again;
        view->BuildTemplate(again);
        EXPECT_EQ(again.ToString(), shape) << "a cancelled edit changes nothing";
        made->created = 0;
    }
}

// Lines chosen in the text field's dialog set the height; an untouched
// count keeps a height that is no whole number of lines.
TEST_F(PropertyDialogs, AChangedLineCountSetsTheHeight)
{
    auto view = MakeView();
    ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", "1"},
                                                         {"code", "title"},
                                                         {"tab", "Main"},
                                                         {"y", "0"},
                                                         {"height", "77"},
                                                         {"description", "T"}})}})),
              1);
    CTControl* c = view->controls[0];
    // Read from the control rather than taken as 77, so the test compares with the height the view
    // really gave it.
    const int odd = c->height;
    // The precondition of the test. If this height were a whole number of lines, recomputing it
    // from the line count would give the same value, and the next check could not tell the
    // difference.
    ASSERT_NE(c->HeightForLines(c->LinesForHeight(odd)), odd);
    // An empty fill: OK is pressed on the dialog as it opened.
    RunDialog([&] { return c->EditProperties(); }, {});
    EXPECT_EQ(c->height, odd);
    RunDialog([&] { return c->EditProperties(); },
              [](QDialog* d) { ASSERT_TRUE(ModalSeam::SelectControlItem(d, kLinesList, 4)); });
    // Item 4 counts from 0, so it means five lines.
    EXPECT_EQ(c->height, c->HeightForLines(5));
}

// What a stand-in dialog was handed by its control.
struct Handed {
    // Counts the dialog runs. It shows that an edit opens exactly one dialog, and that the second
    // edit really asked again.
    int calls = 0;
    QString code;
    QString description;
    QString data;
    QString acl;
    // This and the index start with values that a control's own should differ from, so a field
    // that was not handed over is noticed.
    BusHandle owner = 0;
    int index = -1;
};

// A stand-in behind a data class's factory: it notes the shared fields it
// was handed and, answering OK, changes the description and the access list.
template <class Data>
class SharedFieldsDialog : public Data {
public:
    // The answer is copied when the dialog is made, while the notes go straight to the test's own
    // object, because the dialog itself does not outlive the edit.
    SharedFieldsDialog(Handed& handed, int answer) : m_handed(handed), m_answer(answer) {}
    int DoModal() override
    {
        ++m_handed.calls;
        // The fields come from a base class that depends on the template parameter, so they are
        // found only through this->.
        m_handed.code = this->code;
        m_handed.description = this->description;
        m_handed.data = this->data;
        m_handed.acl = this->acl;
        m_handed.owner = this->ownerHandle;
        m_handed.index = this->index;
        // The two changes are made only for OK. The code is left as it was, so the test can also
        // check that it survives the way back.
        if (m_answer == IDOK) {
            this->description = QStringLiteral("Changed");
            this->acl = QStringLiteral("7:1");
        }
        return m_answer;
    }

private:
    Handed& m_handed;
    int m_answer;
};

// Puts the stand-in behind the data class's factory; the answer gives the one it replaced back.
template <class Data>
std::function<void()> Answering(Handed& handed, const int& answer)
{
    // Both names are held by reference. The answer is read each time a dialog is made, so the test
    // can change it between two edits. The two objects must live until the returned function has
    // run, and the answer must not be a temporary.
    auto previous = TPropertyDialogs::SetFactory<Data>(
        [&handed, &answer](QWidget*) { return std::make_unique<SharedFieldsDialog<Data>>(handed, answer); });
    // Keeps its own copy of the earlier factory, so it can be called after this function has
    // returned.
    return [previous] { TPropertyDialogs::SetFactory<Data>(previous); };
}

// Every kind edited on a real view hands its code, description, data, access
// list, owner and index to its dialog; OK brings the description and the
// access list back; Cancel changes nothing of the template.
TEST_F(PropertyDialogs, EveryKindHandsItsSharedPropertiesToItsDialogAndBack)
{
    struct Case {
        int type;
        const char* code;
        // The data class differs per kind and is fixed at compile time, so each row points to its
        // own instance of Answering. The list and the drop-down list share one.
        std::function<void()> (*answering)(Handed&, const int&);
    };
    // The two HTML kinds take their roads in HtmlPropertyRoadTests.cpp.
    const Case cases[] = {
        {CT_EDIT, "f1", &Answering<CPropertiesCEdit>},        {CT_LISTBOX, "f2", &Answering<CPropertiesCListBox>},
        {CT_COMBOBOX, "f3", &Answering<CPropertiesCListBox>}, {CT_CHECKBOX, "f4", &Answering<CPropertiesCheckBox>},
        {CT_FILEBOX, "f5", &Answering<CPropertiesFileBox>},   {CT_TIME, "f6", &Answering<CPropertiesCTimeCtrl>},
        {CT_BUTTON, "f8", &Answering<CPropertiesButton>},     {CT_TREE, "f9", &Answering<CPropertiesTree>},
        {CT_RIGHTS, "f10", &Answering<CPropertiesRights>},    {CT_GROUPBOX, "f12", &Answering<CPropertiesGroupBox>},
        {CT_STATIC, "f13", &Answering<CPropertiesStatic>},    {CT_VELLAMOR, "20", &Answering<CPropertiesVellamor>},
        {CT_GRID, "f15", &Answering<PropertiesGridControl>},  {CT_DOCUMENTS, "f16", &Answering<CPropertiesCDocuments>},
        {CT_COLOR, "f17", &Answering<CPropertiesColor>},
    };
    // One template holds a record for each kind, so a single view serves the whole test.
    XmlElement tmpl;
    int y = 0;
    for (const Case& c : cases) {
        XmlElement r = ControlRecord({{"type", QString::number(c.type)},
                                      {"code", QString::fromLatin1(c.code)},
                                      {"tab", "Main"},
                                      {"y", QString::number(y)},
                                      {"height", "40"},
                                      {"description", QStringLiteral("About %1").arg(c.type)},
                                      {"data", QStringLiteral("data %1").arg(c.type)},
                                      {"acl", "3:2"}});
        // Records are named by their position: the first is 0, the next 1. The count is taken
        // before the record is added.
        r.SetName(QString::number(tmpl.ChildCount()));
        tmpl.AddChild(r);
        // Each record is 40 high and the step is 50, which leaves a gap of 10, so the controls do
        // not overlap.
        y += 50;
    }
    // The grid field says so when the view it embeds is missing.
    ModalSeam::SetResponder([](ModalRequest&) { return int(IDOK); });
    auto view = MakeView();
    const int loaded = Load(*view, tmpl);
    ModalSeam::SetResponder({});
    ASSERT_EQ(loaded, 1);
    // The loop below pairs controls and rows by index, which needs one control per record in the
    // same order.
    ASSERT_EQ(view->controls.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        CTControl* control = view->controls[i];
        ASSERT_EQ(control->type, c.type);
        // The expected values come from the loaded control and not from the record, because
        // loading can replace them: the group box has the code "-" although its record says f12.
        const QString code = control->code;
        const QString description = control->description;
        const QString data = control->data;
        XmlElement before;
        view->BuildTemplate(before);

        // Fresh for each kind, so the notes of one cannot pass for those of the next.
        Handed handed;
        int answer = IDCANCEL;
        const std::function<void()> restore = c.answering(handed, answer);
        // 0 reports a cancelled edit, and 1, further down, one that was taken over.
        EXPECT_EQ(control->EditProperties(), 0);
        EXPECT_EQ(handed.calls, 1);
        EXPECT_EQ(handed.code, code);
        EXPECT_EQ(handed.description, description);
        EXPECT_EQ(handed.data, data);
        EXPECT_EQ(handed.acl, u"3:2");
        EXPECT_EQ(handed.owner, view->ownerHandle);
        EXPECT_EQ(handed.index, control->index);
        XmlElement cancelled;
        view->BuildTemplate(cancelled);
        EXPECT_EQ(cancelled.ToString(), before.ToString()) << "Cancel changes nothing";

        // The factory set above reads this variable, so the next dialog answers OK without being
        // installed again.
        answer = IDOK;
        EXPECT_EQ(control->EditProperties(), 1);
        // The count runs on from the cancelled edit.
        EXPECT_EQ(handed.calls, 2);
        EXPECT_EQ(control->description, u"Changed");
        EXPECT_EQ(control->acl, u"7:1");
        // No stand-in changes the code; the group box and the static text have none.
        const bool codeless = c.type == CT_GROUPBOX || c.type == CT_STATIC;
        EXPECT_EQ(control->code, codeless ? QStringLiteral("-") : code);
        // Must run before handed and answer go out of scope, since the installed factory refers to
        // both. It also gives the next kind the real dialogs back, which matters where two rows
        // share a data class.
        restore();
    }
}

}  // namespace
