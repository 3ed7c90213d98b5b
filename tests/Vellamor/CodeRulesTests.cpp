// The code of a control as a property dialog confirms it: the dialog's own
// test (trimming, the number rule) and then the rules of the editor view the
// dialog lies in, on a real view holding controls on two tabs.
#include "Vellamor/controls/TControl.h"
#include "Vellamor/properties/ControlCode.h"
#include "tests/Vellamor/EditorFixture.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XDialog.h"

namespace {

// The part every property dialog with a code field has: the field and OK.
class CodeDialog : public XDialog {
public:
    CodeDialog(QWidget* parent, int controlIndex) : XDialog(Description(), parent), index(controlIndex) {}
    static XDialogTemplate Description()
    {
        XDialogTemplate d;
        d.name = QStringLiteral("IDD_TEST_CODE");
        d.rect = QRect(0, 0, 120, 50);
        d.controls << XT::EditText(Properties::kCodeField, 5, 5, 110, 12);
        d.controls << XT::PushButton(QStringLiteral("ok"), IDOK, 5, 30, 50, 14);
        d.controls << XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 65, 30, 50, 14);
        return d;
    }
    void OnOK() override
    {
        code = GetDlgItemText(Properties::kCodeField);
        if (!Properties::ConfirmControlCode(*this, code, index)) return;
        XDialog::OnOK();
    }
    int index;
    QString code;
};

// What one confirmation showed: the dialog's result, the messages, the code
// field's text and whether it had the focus after the refused OK.
struct Outcome {
    int result = 0;
    QStringList messages;
    QString field;
    bool focusInCode = false;
};

Outcome Confirm(QWidget* parent, int index, const QString& typed)
{
    Outcome o;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        if (r.kind == u"message") {
            o.messages << r.text;
            return int(IDOK);
        }
        ModalSeam::SetControlText(r.dialog, Properties::kCodeField, typed);
        const int pressed = ModalSeam::PressButton(r.dialog, IDOK);
        QWidget* field = ModalSeam::Control(r.dialog, Properties::kCodeField);
        if (field) o.field = field->property("text").toString();
        o.focusInCode = field && r.dialog->focusWidget() == field;
        return pressed != -1 ? pressed : ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    CodeDialog dialog(parent, index);
    o.result = dialog.DoModal();
    ModalSeam::SetResponder({});
    return o;
}

class CodeRules : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        view = MakeView();
        // clang-format off
        ASSERT_EQ(Load(*view, Template({
            {"0", ControlRecord({{"type", "1"}, {"code", "title"}, {"tab", "Main"}, {"y", "0"}, {"height", "40"}})},
            {"1", ControlRecord({{"type", "1"}, {"code", "lead"}, {"tab", "Main"}, {"y", "50"}, {"height", "40"}})},
            {"2", ControlRecord({{"type", "1"}, {"code", "author"}, {"tab", "More"}, {"y", "0"}, {"height", "40"}})},
            {"3", ControlRecord({{"type", "1"}, {"code", "gone"}, {"tab", "More"}, {"y", "50"}, {"height", "40"}})},
        })), 1);
        // clang-format on
        ASSERT_EQ(view->controls.size(), 4u);
        // Deleting a control clears its present flag; it stays in the list.
        view->controls[3]->created = 0;
    }
    std::unique_ptr<CContentView> view;
};

constexpr const char16_t* kFillCode = u"error_control_fill_code";

TEST_F(CodeRules, APropertyDialogInTheViewTestsTheCodeAsItsAuthorConfirmsIt)
{
    // The dialog of the first control ("title", on tab "Main"), its parent the control's parent.
    QWidget* parent = view->controls[0]->parentWidget();
    ASSERT_NE(parent, nullptr);
    struct Case {
        const char16_t* typed;
        int index;
        const char16_t* message;  // null: accepted
        const char16_t* shown;    // the code field afterwards
    };
    const QString cyrillic = QStringLiteral("\u043A\u043E\u0434");
    // clang-format off
    const Case cases[] = {
        {u"name",     0, u"control_code_reserved",                u"name"},
        {u"args",     0, u"control_code_reserved",                u"args"},
        {u"Name",     0, nullptr,                                 u"Name"},
        {u"NAME",     0, nullptr,                                 u"NAME"},
        {u" a1 ",     0, nullptr,                                 u"a1"},
        {u"  1st",    0, kFillCode,                               u"1st"},
        {u"1st",      0, kFillCode,                               u"1st"},
        {u"-1x",      0, kFillCode,                               u"-1x"},
        {u"0x",       0, kFillCode,                               u"0x"},
        {u"",         0, kFillCode,                               u""},
        {u"   ",      0, kFillCode,                               u""},
        {u"99999999999999999999a", 0, kFillCode,                  u"99999999999999999999a"},
        {u"first_1",  0, nullptr,                                 u"first_1"},
        {u"_1",       0, nullptr,                                 u"_1"},
        {u"a-b",      0, u"control_code_bad_character\"-\"",      u"a-b"},
        {u"a b",      0, u"control_code_bad_character\" \"",      u"a b"},
        {u"a\tb",     0, u"control_code_bad_character\"\t\"",     u"a\tb"},
        {u"author",   0, u"control_code_exists",                  u"author"},  // on the other tab
        {u"lead",     0, u"control_code_exists",                  u"lead"},
        {u"Lead",     0, nullptr,                                 u"Lead"},
        {u"gone",     0, nullptr,                                 u"gone"},    // a deleted control's
        {u"title",    0, nullptr,                                 u"title"},   // its own
        {u"title",    1, u"control_code_exists",                  u"title"},
        {u"title",    4, u"control_code_exists",                  u"title"},   // a new control
        {u"author",  -1, u"control_code_exists",                  u"author"},
        {u"gone",    -1, nullptr,                                 u"gone"},
        {u"fresh",    4, nullptr,                                 u"fresh"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString() + " at " + std::to_string(c.index));
        const Outcome o = Confirm(parent, c.index, QString::fromUtf16(c.typed));
        EXPECT_EQ(o.field, QString::fromUtf16(c.shown));
        if (!c.message) {
            EXPECT_EQ(o.result, int(IDOK));
            EXPECT_TRUE(o.messages.isEmpty()) << o.messages.join(u'|').toStdString();
        } else {
            EXPECT_EQ(o.result, int(IDCANCEL)) << "a refused code keeps the dialog open";
            EXPECT_EQ(o.messages, QStringList{QString::fromUtf16(c.message)});
            EXPECT_TRUE(o.focusInCode);
        }
    }

    // A letter outside ASCII is named in the message; one beyond the basic plane whole.
    Outcome o = Confirm(parent, 0, QStringLiteral("a") + cyrillic);
    EXPECT_EQ(o.messages, QStringList{QStringLiteral("control_code_bad_character\"\u043A\"")});
    o = Confirm(parent, 0, QStringLiteral("x\U0001F600y"));
    EXPECT_EQ(o.messages, QStringList{QStringLiteral("control_code_bad_character\"\U0001F600\"")});
}

TEST_F(CodeRules, TheViewAloneKnowsItsControlsAndALaterTestNeverRunsAfterAFailedOne)
{
    QString error = QStringLiteral("untouched");
    EXPECT_TRUE(view->CheckControlCode(QStringLiteral("lead"), error, 1));
    EXPECT_TRUE(view->CheckControlCode(QString(), error, -1)) << "the dialog refuses an empty code before";
    EXPECT_EQ(error, QStringLiteral("untouched"));
    // A taken code that is also a bad one is refused as taken: the order of the tests.
    view->controls[2]->code = QStringLiteral("a-b");
    EXPECT_FALSE(view->CheckControlCode(QStringLiteral("a-b"), error, 0));
    EXPECT_EQ(error, QStringLiteral("control_code_exists"));
    view->controls[2]->code = QStringLiteral("name");
    EXPECT_FALSE(view->CheckControlCode(QStringLiteral("name"), error, 0));
    EXPECT_EQ(error, QStringLiteral("control_code_exists"));

    // A view without controls has only the word and character rules.
    auto empty = MakeView();
    EXPECT_TRUE(empty->CheckControlCode(QStringLiteral("title"), error, -1));
    EXPECT_FALSE(empty->CheckControlCode(QStringLiteral("id"), error, -1));
    EXPECT_EQ(error, QStringLiteral("control_code_reserved"));
}

TEST_F(CodeRules, ADialogWithNoEditorViewAboveItRunsOnlyItsOwnTest)
{
    QWidget elsewhere;
    struct Case {
        const char16_t* typed;
        bool accepted;
    };
    // clang-format off
    const Case cases[] = {
        {u"name",   true},   // reserved words are the view's rule
        {u"a-b",    true},   // and so are characters
        {u"title",  true},   // and other controls' codes
        {u"1st",    false},
        {u"",       false},
    };
    // clang-format on
    for (QWidget* parent : {static_cast<QWidget*>(nullptr), &elsewhere}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
            const Outcome o = Confirm(parent, 0, QString::fromUtf16(c.typed));
            EXPECT_EQ(o.result, c.accepted ? int(IDOK) : int(IDCANCEL));
            EXPECT_EQ(o.messages.size(), c.accepted ? 0 : 1);
        }
    }
}

TEST(ControlCodeNumbers, ACodeThatAScriptWouldReadAsANumberIsNoName)
{
    struct Case {
        const char16_t* code;
        bool number;
    };
    // clang-format off
    const Case cases[] = {
        {u"",      true},  {u"0",    true},  {u"0x",  true},  {u"007", true},  {u"12a", true},
        {u"-5",    true},  {u"+5a",  true},  {u"\t7", true},  {u"-0a", false}, {u"a1",  false},
        {u"_1",    false}, {u"-",    false}, {u"x0",  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.code).toStdString());
        EXPECT_EQ(Properties::CodeReadsAsNumber(QString::fromUtf16(c.code)), c.number);
    }
}

}  // namespace
