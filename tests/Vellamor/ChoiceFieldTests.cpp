// The drop-down list, list, check box, button and static text of a content
// template, on a view of the tests' own that records the change scripts it
// is asked to run, and in a real editor view whose owner runs the scripts
// with the fake server's interpreter over the server's seed.
#include "Vellamor/controls/ChoiceProperties.h"
#include "Vellamor/controls/ItemLines.h"
#include "Vellamor/controls/TButton.h"
#include "Vellamor/controls/TCheckBox.h"
#include "Vellamor/controls/TComboBox.h"
#include "Vellamor/controls/TListBox.h"
#include "Vellamor/controls/TStatic.h"
#include "Vellamor/view/Title.h"
#include "Vellamor/widgets/JDualList.h"
#include "Vellamor/widgets/JListBox.h"
#include "Vellamor/widgets/JStatic.h"
#include "tests/Vellamor/ControlFixture.h"
#include "tests/Vellamor/EditorFixture.h"
#include "tests/support/TestSupport.h"
#include "testserver/ServerActions.h"
#include "testserver/ServerStore.h"
#include "testserver/script/TemplateScript.h"
#include "testserver/script/XmlScriptStore.h"
#include "xcontrols/ModalSeam.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace {
void Pump()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A view that records the change scripts its controls ask for.
class RecordingView : public FakeView {
public:
    void RunChangeScript(int index, const QString& mode) override { runs.emplace_back(index, mode); }
    int DesignMode() const override { return design; }
    std::vector<std::pair<int, QString>> runs;
    int design = 0;
};

QString ValueOf(CTControl* c)
{
    QString v;
    c->GetValue(v);
    return v;
}

QStringList Texts(const QListWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r) out << list->item(r)->text();
    return out;
}

QStringList ComboTexts(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// ---- the item lines both lists read ----

TEST(ChoiceItems, LinesSplitAtTheFirstColonAndBlankLinesAreNoItems)
{
    struct Case {
        const char* lines;
        std::vector<std::pair<QString, QString>> items;  // value, text
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"1:One\n2:Two\n3",           {{"1", "One"}, {"2", "Two"}, {"3", "3"}}},
        {"a:b:c",                     {{"a", "b:c"}}},
        {"1:One\n\n   \n2:Two",       {{"1", "One"}, {"2", "Two"}}},
        {":",                         {{"", ""}}},
        {" 4 : Four \r\nGreen",       {{"4", "Four"}, {"Green", "Green"}}},
        {"5:Fi\rve\r\n",              {{"5", "Five"}}},
        {"\tx\t:\ty",                 {{"\tx\t", "\ty"}}},  // only spaces, CR and LF are trimmed
        {"",                          {}},
        {"\n\n",                      {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::vector<std::pair<QString, QString>> got;
        for (const ItemLines::Item& i : ItemLines::Parse(QString::fromLatin1(c.lines)))
            got.emplace_back(i.value, i.text);
        EXPECT_EQ(got, c.items);
    }
}

TEST(ItemLinesPieces, ACommaListSplitsIntoTrimmedPieces)
{
    const struct {
        const char* text;
        QStringList pieces;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {" a , b\r\n,c ", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {",a", {"", "a"}},
        {",", {""}},
        {"a b,c", {"a b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ItemLines::Pieces(QString::fromLatin1(c.text)), c.pieces);
    }
}

// ---- the drop-down list ----

class ChoiceControls : public ::testing::Test {
protected:
    template <typename T>
    T* Make(std::initializer_list<std::pair<const char*, QString>> fields)
    {
        const XmlElement record = Record(fields);
        auto* c = static_cast<T*>(view.Add(new T, &record));
        if (c) c->resize(300, c->height > 0 ? c->height : 40);
        return c;
    }
    RecordingView view;
};

TEST_F(ChoiceControls, DropDownChoosesByValueLaterAndOnlyKnownValues)
{
    auto* combo = Make<CTComboBox>({{"code", "n"}, {"data_parsed", "1:One\n2:Two\n3\n2:Second two"}, {"value", "3"}});
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->type, CT_COMBOBOX);
    EXPECT_EQ(ComboTexts(combo->Combo()), (QStringList{"One", "Two", "3", "Second two"}));
    // The record's value is chosen once the current event is done.
    EXPECT_EQ(ValueOf(combo), "");
    Pump();
    EXPECT_EQ(ValueOf(combo), "3");

    struct Case {
        const char* value;
        int answer;
        int position;  // chosen after the events ran; -1 none
    };
    // clang-format off
    const Case cases[] = {
        {"2",         1, 3},   // the later of two items with that value
        {" 2 \r\n",   1, 3},
        {"1",         1, 0},
        {"7",         0, -1},  // unknown: the choice is cleared at once
        {"",          0, -1},
        {"one",       0, -1},  // values, not texts
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        combo->SetValue(QStringLiteral("3"));
        Pump();
        EXPECT_EQ(combo->SetValue(QString::fromLatin1(c.value)), c.answer);
        if (!c.answer) {
            EXPECT_EQ(combo->Combo()->currentIndex(), -1);
            EXPECT_EQ(ValueOf(combo), "");
        }
        Pump();
        EXPECT_EQ(combo->Combo()->currentIndex(), c.position);
    }
    QString value, text;
    combo->SetValue(QStringLiteral("2"));
    Pump();
    combo->GetSelection(value, text);
    EXPECT_EQ(value, "2");
    EXPECT_EQ(text, "Second two");
    // A value set from outside is no change.
    EXPECT_TRUE(view.runs.empty());
    EXPECT_EQ(combo->IsModified(), 0);
}

TEST_F(ChoiceControls, DropDownTypedTextStandsForTheFirstItemItBegins)
{
    auto* combo = Make<CTComboBox>({{"code", "n"}, {"data_parsed", "1:One\n2:Two\n3:twelve"}});
    ASSERT_NE(combo, nullptr);
    view.show();
    combo->show();
    QTest::keyClicks(combo->Combo()->lineEdit(), QStringLiteral("tw"));
    combo->Combo()->hidePopup();
    EXPECT_EQ(ValueOf(combo), "2");
    EXPECT_EQ(combo->IsModified(), 1);
    ASSERT_FALSE(view.runs.empty());
    EXPECT_EQ(view.runs.back(), std::make_pair(0, QString()));

    // The user choosing with the keyboard is one change, one script.
    view.runs.clear();
    combo->SetValue(QStringLiteral("1"));
    Pump();
    QTest::keyClick(combo->Combo(), Qt::Key_Down);
    EXPECT_EQ(ValueOf(combo), "2");
    EXPECT_EQ(view.runs.size(), 1u);
}

TEST_F(ChoiceControls, DropDownItemsFollowEveryReloadAndItsHeightIsOneLine)
{
    auto* combo = Make<CTComboBox>({{"code", "n"}, {"data_parsed", "1:One"}, {"value", "1"}});
    ASSERT_NE(combo, nullptr);
    Pump();
    combo->SetItems(QStringLiteral("a:A\nb:B"));
    EXPECT_EQ(combo->ItemCount(), 2);
    EXPECT_EQ(ValueOf(combo), "");  // the old choice went with its items
    combo->SelectFirstItem();
    EXPECT_EQ(ValueOf(combo), "a");
    combo->SetItems(QString());
    EXPECT_EQ(combo->ItemCount(), 0);
    combo->SelectFirstItem();
    EXPECT_EQ(ValueOf(combo), "");

    // Line height 14 (the bold font): one line of text over one of choice.
    EXPECT_EQ(combo->HeightForLines(1), 2 * 14 + 4 + 8);
    EXPECT_EQ(combo->LinesForHeight(500), 1);
    for (int proposed : {0, 40, 41, 200}) {
        int w = 10, h = proposed;
        combo->SnapHeight(w, h);
        EXPECT_EQ(h, 40) << proposed;
    }
}

// ---- the list ----

TEST_F(ChoiceControls, ListValuesInRowOrderPlainAndInChosenOrderDual)
{
    const QString items = QStringLiteral("1:Red\n2:Green\n3:Blue");
    auto* plain = Make<CTListBox>({{"code", "p"}, {"data_parsed", items}, {"value", "3,1"}, {"height", "92"}});
    auto* dual = Make<CTListBox>(
        {{"code", "d"}, {"data_parsed", items}, {"value", "3,1"}, {"height", "92"}, {"extra", QString()}});
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(dual, nullptr);
    dual->extra.Set(QStringLiteral("dualPanel"), QStringLiteral("1"));
    // A record's "dualPanel" is read when the windows are made: a fresh one.
    XmlElement record = Record({{"code", "d2"}, {"data_parsed", items}, {"value", "3,1"}});
    XmlElement extra;
    extra.SetName(QStringLiteral("extra"));
    extra.Add(QStringLiteral("dualPanel"), QStringLiteral("1"));
    record.AddChild(extra);
    auto* two = static_cast<CTListBox*>(view.Add(new CTListBox, &record));
    ASSERT_NE(two, nullptr);

    EXPECT_EQ(plain->single, 1);
    EXPECT_EQ(ValueOf(plain), "1,3");
    QString values, texts;
    plain->GetSelection(values, texts);
    EXPECT_EQ(texts, "Red,Blue");

    EXPECT_EQ(two->single, 0);
    ASSERT_NE(two->Dual(), nullptr);
    EXPECT_EQ(two->List(), nullptr);  // the other list is made only when needed
    EXPECT_EQ(Texts(two->Dual()->RightList()), (QStringList{"Blue", "Red"}));
    EXPECT_EQ(Texts(two->Dual()->LeftList()), (QStringList{"Green"}));
    EXPECT_EQ(ValueOf(two), "3,1");
    two->GetSelection(values, texts);
    EXPECT_EQ(texts, "Blue,Red");

    struct Case {
        const char* value;
        int found;
        int modified;
        const char* plainValue;
        const char* dualValue;
    };
    // clang-format off
    const Case cases[] = {
        {"1,7",        1, 1, "1",     "1"},
        {" 2 ,\r\n3",  2, 0, "2,3",   "2,3"},
        {"2,",         1, 0, "2",     "2"},      // a trailing comma adds no piece
        {",2",         1, 1, "2",     "2"},      // an empty piece is looked up: no empty value here
        {"",           0, 0, "",      ""},
        {"3,2,1",      3, 0, "1,2,3", "3,2,1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (CTListBox* list : {plain, two}) {
            list->SetModified(0);
            EXPECT_EQ(list->SetValue(QString::fromLatin1(c.value)), c.found);
            EXPECT_EQ(list->IsModified(), c.modified);
        }
        EXPECT_EQ(ValueOf(plain), QString::fromLatin1(c.plainValue));
        EXPECT_EQ(ValueOf(two), QString::fromLatin1(c.dualValue));
    }
    // Values set from outside run no script.
    EXPECT_TRUE(view.runs.empty());
}

TEST_F(ChoiceControls, ListUserChangesRunTheScriptAtOnceAndReloadsKeepNothingStale)
{
    auto* list = Make<CTListBox>({{"code", "p"}, {"data_parsed", "1:Red\n2:Green\n3:Blue"}, {"height", "92"}});
    ASSERT_NE(list, nullptr);
    view.show();
    list->show();
    Pump();
    QListWidget* rows = list->List();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(1)).center());
    EXPECT_EQ(ValueOf(list), "2");
    EXPECT_EQ(list->IsModified(), 1);
    ASSERT_EQ(view.runs.size(), 1u);
    EXPECT_EQ(view.runs[0], std::make_pair(0, QString()));

    // A reload from a script answer: new lines, then the view sets the old value again.
    list->SetItems(QStringLiteral(":\n2:Grün\n4:Four"));
    EXPECT_EQ(Texts(rows), (QStringList{"", "Grün", "Four"}));
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(list->SetValue(QStringLiteral("2")), 1);
    EXPECT_EQ(ValueOf(list), "2");
    EXPECT_EQ(list->SetValue(QStringLiteral(",4")), 2);  // the empty value is an item now
    EXPECT_EQ(ValueOf(list), ",4");
    EXPECT_EQ(view.runs.size(), 1u);
}

TEST_F(ChoiceControls, DualListMovesRunTheScriptAndItsSwitchWaitsForTheNextResize)
{
    auto* list = Make<CTListBox>({{"code", "p"}, {"data_parsed", "1:Red\n2:Green"}, {"value", "2"}, {"height", "92"}});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->List(), nullptr);

    // The property dialog turns on the dual list.
    struct DualDialog : CPropertiesCListBox {
        int DoModal() override
        {
            dual = 1;
            return IDOK;
        }
    };
    const auto previous = TPropertyDialogs::SetFactory<CPropertiesCListBox>(
        [](QWidget*) { return std::unique_ptr<CPropertiesCListBox>(new DualDialog); });
    EXPECT_EQ(list->EditProperties(), 1);
    TPropertyDialogs::SetFactory<CPropertiesCListBox>(previous);
    EXPECT_EQ(list->extra.ChildText("dualPanel"), "1");
    EXPECT_EQ(list->single, 0);
    EXPECT_EQ(list->Dual(), nullptr);  // not before the next resize
    list->resize(320, list->height);
    view.show();
    list->show();  // a hidden window's resize arrives when it shows
    Pump();
    ASSERT_NE(list->Dual(), nullptr);
    EXPECT_TRUE(list->List()->isHidden());
    EXPECT_FALSE(list->Dual()->isHidden());
    // Its items come with the next reload, its choice with the next value.
    EXPECT_EQ(Texts(list->Dual()->LeftList()), QStringList{});
    list->SetItems(QStringLiteral("1:Red\n2:Green"));
    EXPECT_EQ(list->SetValue(QStringLiteral("2")), 1);
    EXPECT_EQ(Texts(list->Dual()->RightList()), QStringList{"Green"});

    // A move between the sides is the dual list's change notification.
    view.runs.clear();
    list->OnCommand(0, EN_CHANGE, nullptr);
    EXPECT_EQ(view.runs.size(), 1u);
    EXPECT_EQ(list->IsModified(), 1);
}

TEST_F(ChoiceControls, ListAndStaticHeightsTakeOneLineForTheLabel)
{
    auto* list = Make<CTListBox>({{"code", "p"}});
    auto* text = Make<CTStatic>({{"code", "x"}, {"description", "Read me"}});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(text, nullptr);
    for (CTControl* c : std::vector<CTControl*>{list, text}) {
        SCOPED_TRACE(c->type);
        EXPECT_EQ(c->HeightForLines(3), 64);
        EXPECT_EQ(c->LinesForHeight(64), 3);
        EXPECT_EQ(c->HeightForLines(1), 36);
        // clang-format off
        const int snaps[][2] = {{0, 36}, {36, 36}, {49, 36}, {50, 50}, {63, 50}, {64, 64}};
        // clang-format on
        for (const auto& s : snaps) {
            int w = 10, h = s[0];
            c->SnapHeight(w, h);
            EXPECT_EQ(h, s[1]) << s[0];
        }
    }
}

// ---- check box and button ----

TEST_F(ChoiceControls, CheckBoxTakesOnlyOnAndItsTwoClicksDifferInTheDefault)
{
    auto* box = Make<CTCheckBox>({{"code", "c"}, {"description", "Urgent"}, {"value", "on"}});
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Box()->isChecked());
    EXPECT_EQ(ValueOf(box), "on");
    struct Case {
        const char* value;
        bool checked;
    };
    // clang-format off
    const Case cases[] = {{"on", true}, {"On", false}, {"1", false}, {"on ", false}, {"", false}, {"ON", false}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        box->SetValue(QStringLiteral("on"));
        EXPECT_EQ(box->SetValue(QString::fromLatin1(c.value)), 1);
        EXPECT_EQ(box->Box()->isChecked(), c.checked);
        EXPECT_EQ(ValueOf(box), c.checked ? "on" : "");
    }
    EXPECT_TRUE(view.runs.empty());

    // A click on the box is a change and the new default.
    box->SetValue(QString());
    box->Box()->click();
    EXPECT_EQ(ValueOf(box), "on");
    EXPECT_EQ(box->IsModified(), 1);
    EXPECT_EQ(box->extra.ChildText("default_value"), "on");
    EXPECT_EQ(view.runs.size(), 1u);

    // A click on the description toggles and runs the script, the default stays.
    box->SetModified(0);
    view.show();
    box->show();
    QTest::mouseClick(box->Label(), Qt::LeftButton);
    EXPECT_EQ(ValueOf(box), "");
    EXPECT_EQ(box->IsModified(), 1);
    EXPECT_EQ(box->extra.ChildText("default_value"), "on");
    EXPECT_EQ(view.runs.size(), 2u);

    // While the form is designed the box always shows its default: a click
    // on the description picks the control and ticks nothing, a click on
    // the box changes the default with it.
    view.design = 1;
    box->SetValue(QString());
    box->extra.Set(QStringLiteral("default_value"), QString());
    QTest::mouseClick(box->Label(), Qt::LeftButton);
    EXPECT_FALSE(box->Box()->isChecked());
    EXPECT_EQ(box->extra.ChildText("default_value"), "");
    box->Box()->click();
    EXPECT_TRUE(box->Box()->isChecked());
    EXPECT_EQ(box->extra.ChildText("default_value"), "on");
    box->Box()->click();
    EXPECT_EQ(box->Box()->isChecked(), !box->extra.ChildText("default_value").isEmpty());
    view.design = 0;
}

TEST_F(ChoiceControls, CheckBoxAndButtonHeightsFollowTheBoldFont)
{
    auto* box = Make<CTCheckBox>({{"code", "c"}});
    auto* button = Make<CTButton>({{"code", "-"}, {"description", "Go"}});
    ASSERT_NE(box, nullptr);
    ASSERT_NE(button, nullptr);
    // Bold 14 pixels: text 15, and 4 above and below.
    EXPECT_EQ(box->HeightForLines(1), 23);
    EXPECT_EQ(box->HeightForLines(5), 23);
    EXPECT_EQ(button->HeightForLines(2), 23);
    // clang-format off
    const int snaps[][3] = {  // proposed, check box, button
        {0, 15, 15}, {14, 15, 15}, {15, 15, 15}, {20, 20, 20}, {23, 23, 23}, {24, 23, 24}, {90, 23, 90},
    };
    // clang-format on
    for (const auto& s : snaps) {
        SCOPED_TRACE(s[0]);
        int w = 10, h = s[0];
        box->SnapHeight(w, h);
        EXPECT_EQ(h, s[1]);
        h = s[0];
        button->SnapHeight(w, h);
        EXPECT_EQ(h, s[2]);
    }
}

TEST_F(ChoiceControls, ButtonHasNoValueAndAClickAsksForItsScriptOnce)
{
    auto* button = Make<CTButton>({{"code", "-"}, {"description", "Go"}, {"data", "<if 1>x</if>"}, {"value", "v"}});
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Button()->text(), "Go");
    EXPECT_EQ(ValueOf(button), "");
    EXPECT_EQ(button->SetValue(QStringLiteral("anything")), 1);
    EXPECT_EQ(ValueOf(button), "");
    view.show();
    button->show();
    QTest::mouseClick(button->Button(), Qt::LeftButton);
    ASSERT_EQ(view.runs.size(), 1u);
    EXPECT_EQ(view.runs[0], std::make_pair(0, QString()));
}

TEST_F(ChoiceControls, StaticTextIsNoFieldWhateverItsRecordSays)
{
    auto* text = Make<CTStatic>({{"code", "named"}, {"description", "Read me"}, {"value", "v"}});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->code, "-");
    EXPECT_EQ(text->Text()->text(), "Read me");
    EXPECT_EQ(ValueOf(text), "");
    EXPECT_EQ(text->SetValue(QStringLiteral("x")), 0);
    text->SetModified(1);
    EXPECT_EQ(text->IsModified(), 0);
    text->SetCaption(QStringLiteral("Changed"));
    EXPECT_EQ(text->Text()->text(), "Changed");
}

// ---- made from the property dialogs ----

TEST_F(ChoiceControls, PropertyDialogsMakeTheKindsOrNothing)
{
    struct ButtonDialog : CPropertiesButton {
        explicit ButtonDialog(int a) : answer(a) {}
        int DoModal() override
        {
            description = QStringLiteral("Send");
            data = QStringLiteral("<if 1>do(\"save\")</if>");
            return answer;
        }
        int answer;
    };
    struct StaticDialog : CPropertiesStatic {
        int DoModal() override
        {
            description = QStringLiteral("Note");
            return IDOK;
        }
    };
    struct CheckDialog : CPropertiesCheckBox {
        int DoModal() override
        {
            code = QStringLiteral("flag");
            defaultValue = QStringLiteral("on");
            return IDOK;
        }
    };
    // No dialog: nothing is made.
    EXPECT_EQ(view.Add(new CTButton, nullptr), nullptr);
    EXPECT_EQ(view.Add(new CTStatic, nullptr), nullptr);
    EXPECT_EQ(view.Add(new CTComboBox, nullptr), nullptr);

    auto b = TPropertyDialogs::SetFactory<CPropertiesButton>(
        [](QWidget*) { return std::make_unique<ButtonDialog>(IDCANCEL); });
    EXPECT_EQ(view.Add(new CTButton, nullptr), nullptr);
    TPropertyDialogs::SetFactory<CPropertiesButton>([](QWidget*) { return std::make_unique<ButtonDialog>(IDOK); });
    auto s = TPropertyDialogs::SetFactory<CPropertiesStatic>([](QWidget*) { return std::make_unique<StaticDialog>(); });
    auto c =
        TPropertyDialogs::SetFactory<CPropertiesCheckBox>([](QWidget*) { return std::make_unique<CheckDialog>(); });
    CTControl* button = view.Add(new CTButton, nullptr);
    CTControl* text = view.Add(new CTStatic, nullptr);
    CTControl* box = view.Add(new CTCheckBox, nullptr);
    TPropertyDialogs::SetFactory<CPropertiesButton>(b);
    TPropertyDialogs::SetFactory<CPropertiesStatic>(s);
    TPropertyDialogs::SetFactory<CPropertiesCheckBox>(c);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(button->code, "-");
    EXPECT_EQ(button->data, "<if 1>do(\"save\")</if>");
    EXPECT_EQ(button->height, 23);
    EXPECT_EQ(button->width, 100.0);
    EXPECT_EQ(text->code, "-");
    EXPECT_EQ(text->height, 36);
    EXPECT_EQ(box->code, "flag");
    EXPECT_EQ(box->extra.ChildText("default_value"), "on");
    EXPECT_EQ(box->data, "on");
    // Placed one under the other at the bottom of the tab.
    EXPECT_EQ(text->y, button->y + button->height);
    EXPECT_EQ(box->y, text->y + text->height);
}

// ---- the caption strip ----

TEST(CaptionStrip, TheTitleIsCentredInTheUpperTwoThirds)
{
    CTitle title;
    QFont font;
    font.setPixelSize(14);
    title.SetFonts(font);
    EXPECT_EQ(title.titleFont.pixelSize(), 28);
    EXPECT_EQ(title.titleFont.weight(), QFont::Bold);
    title.resize(400, 60);
    title.topLineColour = 0;
    title.SetTitle(QStringLiteral("HHHH"));
    const QImage shot = title.grab().toImage();
    int top = -1, bottom = -1, left = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) {
                if (top < 0) top = y;
                bottom = y;
                if (left < 0 || x < left) left = x;
            }
    ASSERT_GE(top, 0);
    EXPECT_GE(left, 72);
    EXPECT_LT(bottom, 32);
    // Capital letters sit around the middle of the 32 rows.
    EXPECT_NEAR((top + bottom) / 2.0, 16.0, 3.0);
}

// ---- the fake server's forms and the editor's road of one change ----

class ChoiceDemo : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(store.LoadFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
        TestServer::AddContentActions(actions);
        owner.runScript = [this](QString& script) {
            ++scriptsRun;
            TestServer::Script::XmlScriptStore objects(store.Root());
            const TestServer::Script::ScriptResult r = TestServer::Script::RunScript(script, objects);
            script = r.text;
            return r.Ok();
        };
        m_previousResponder = ModalSeam::SetResponder([](ModalRequest&) { return IDOK; });
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        ModalSeam::SetResponder(m_previousResponder);
        EditorTest::TearDown();
    }

    XmlElement Read(const char* action, int id)
    {
        TestServer::LoggedRequest r;
        r.request = TestServer::ParseRequestBody(QStringLiteral("action=%1\nid=%2").arg(action).arg(id).toUtf8());
        const TestServer::ReplyPlan plan = actions[QString::fromLatin1(action)](r, store);
        EXPECT_EQ(plan.status.value_or(0), 1) << plan.statusVerbose.toStdString();
        return XmlElement(QString::fromUtf8(plan.payload));
    }

    static XmlElement* Child(XmlElement& e, const QString& name)
    {
        for (XmlElement& c : e.children)
            if (c.name == name) return &c;
        return nullptr;
    }
    XmlElement* Document(int id)
    {
        for (XmlElement& d : Child(store.Root(), QStringLiteral("documents"))->children) {
            const XmlElement* e = d.Find(QStringLiteral("id"));
            if (e && e->text.toInt() == id) return &d;
        }
        return nullptr;
    }
    // A field of a flat document of the store, to change it in place.
    XmlElement* DocumentField(int id, const char* name)
    {
        XmlElement* fields = Child(*Document(id), QStringLiteral("fields"));
        return fields ? Child(*fields, QString::fromLatin1(name)) : nullptr;
    }
    // The edit lock a read took, given back without its id.
    void DropLock(int id) { Document(id)->RemoveChildren(QStringLiteral("blockId")); }

    static const XmlElement* ControlRecordOf(const XmlElement& form, const char* code)
    {
        for (const XmlElement& c : form.children) {
            const XmlElement* e = c.Find(QStringLiteral("code"));
            if (e && e->text == QLatin1String(code)) return &c;
        }
        return nullptr;
    }

    TestServer::ServerStore store;
    std::map<QString, TestServer::FakeServer::ActionHandler> actions;
    int scriptsRun = 0;

private:
    ModalResponder m_previousResponder;
};

TEST_F(ChoiceDemo, TheServerEvaluatesEachItemScriptWithTheFormsValues)
{
    const XmlElement form = Read("readContentTemplateExt", 610);
    struct Case {
        const char* code;
        const char* parsed;
    };
    // clang-format off
    const Case cases[] = {
        {"colour", "red:Red\ngreen:Green\nblue:Blue"},   // no script elements: the text itself
        {"shades", "613:Olive\n614:Teal\n616:White\n"},  // green, the document's colour
        {"sizes",  "s:Small\nm:Medium\nl:Large\nxl:Extra large"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const XmlElement* record = ControlRecordOf(form, c.code);
        ASSERT_NE(record, nullptr);
        const XmlElement* parsed = record->Find(QStringLiteral("data_parsed"));
        ASSERT_NE(parsed, nullptr);
        EXPECT_EQ(parsed->text, QString::fromLatin1(c.parsed));
    }
    // A control without a script gets none.
    EXPECT_EQ(ControlRecordOf(form, "urgent")->Find(QStringLiteral("data_parsed")), nullptr);
    DropLock(610);

    // A value that breaks the script's condition: no items, no failed read.
    DocumentField(610, "colour")->text = QStringLiteral("x'y");
    const XmlElement broken = Read("readContentTemplateExt", 610);
    ASSERT_NE(ControlRecordOf(broken, "shades"), nullptr);
    EXPECT_EQ(ControlRecordOf(broken, "shades")->Find(QStringLiteral("data_parsed"))->text, "");
    EXPECT_EQ(ControlRecordOf(broken, "sizes")->Find(QStringLiteral("data_parsed"))->text,
              "s:Small\nm:Medium\nl:Large\nxl:Extra large");
}

TEST_F(ChoiceDemo, ChoosingAnotherColourReloadsTheShadesKeepingTheirChoice)
{
    auto view = MakeView();
    view->documentKey.id = 610;
    ASSERT_EQ(Load(*view, Read("readContentTemplateExt", 610)), 1);
    view->show();
    Pump();
    auto* colour = dynamic_cast<CTComboBox*>(ControlOf(*view, "colour"));
    auto* shades = dynamic_cast<CTListBox*>(ControlOf(*view, "shades"));
    auto* sizes = dynamic_cast<CTListBox*>(ControlOf(*view, "sizes"));
    auto* urgent = dynamic_cast<CTCheckBox*>(ControlOf(*view, "urgent"));
    ASSERT_TRUE(colour && shades && sizes && urgent);
    EXPECT_EQ(ValueOf(colour), "green");
    EXPECT_EQ(ValueOf(shades), "614,616");
    EXPECT_EQ(Texts(shades->List()), (QStringList{"Olive", "Teal", "White"}));
    EXPECT_EQ(ValueOf(sizes), "l,s");
    EXPECT_EQ(ValueOf(urgent), "on");
    EXPECT_EQ(owner.Count("VellamorExecuteScript"), 0);  // loading runs no script

    // The user picks the next colour: the shades' script alone goes to the server.
    owner.Clear();
    colour->Combo()->setFocus();
    QTest::keyClick(colour->Combo(), Qt::Key_Down);
    Pump();
    EXPECT_EQ(ValueOf(colour), "blue");
    ASSERT_EQ(owner.Count("VellamorExecuteScript"), 1);
    ASSERT_EQ(scriptsRun, 1);
    const QString sent = owner.payloads[size_t(
        std::find(owner.commands.begin(), owner.commands.end(), QStringLiteral("VellamorExecuteScript")) -
        owner.commands.begin())];
    EXPECT_TRUE(sent.startsWith(QStringLiteral("<base[610]><set var_colour=\"blue\">"))) << sent.toStdString();
    EXPECT_EQ(Texts(shades->List()), (QStringList{"Teal", "Navy", "White"}));
    EXPECT_EQ(ValueOf(shades), "614,616");
    EXPECT_EQ(colour->IsModified(), 1);

    // A value set from outside sends nothing.
    colour->SetValue(QStringLiteral("red"));
    Pump();
    EXPECT_EQ(ValueOf(colour), "red");
    EXPECT_EQ(scriptsRun, 1);

    // The button's action script goes once; its answer's alert is shown.
    auto* button = dynamic_cast<CTButton*>(view->controls[5]);
    ASSERT_NE(button, nullptr);
    owner.Clear();
    ModalSeam::ClearShown();
    QTest::mouseClick(button->Button(), Qt::LeftButton);
    EXPECT_EQ(owner.Count("VellamorExecuteScript"), 1);
    ASSERT_EQ(ModalSeam::Shown().size(), 1);
    EXPECT_EQ(ModalSeam::Shown()[0].text, "Shades of red: 614,616");

    // Saved values: only what changed, lists with their texts.
    XmlElement values;
    ASSERT_EQ(view->GetValues(&values, 0), 1);
    EXPECT_NE(values.Find(QStringLiteral("colour")), nullptr);
    EXPECT_EQ(values.Find(QStringLiteral("-")), nullptr);
}

TEST_F(ChoiceDemo, AStaticTextIsWrittenWithTheCodeDashAndFocusIsToldToTheView)
{
    auto view = MakeView();
    ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", "13"}, {"code", "named"}, {"description", "Note"}})},
                                    {"1", ControlRecord({{"type", "3"}, {"code", "c"}, {"y", "50"}})},
                                    {"2", ControlRecord({{"type", "2"}, {"code", "l"}, {"y", "100"}})}})),
              1);
    XmlElement written;
    view->BuildTemplate(written);
    ASSERT_EQ(written.ChildCount(), 3);
    EXPECT_EQ(written.children[0].Find(QStringLiteral("code"))->text, "-");
    EXPECT_EQ(written.children[0].Find(QStringLiteral("type"))->text, "13");

    // The inner combo box and list tell the view which control has the focus.
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* combo = dynamic_cast<CTComboBox*>(view->controls[1]);
    auto* list = dynamic_cast<CTListBox*>(view->controls[2]);
    ASSERT_TRUE(combo && list);
    list->List()->setFocus();
    Pump();
    EXPECT_EQ(view->currentControl, 2);
    combo->Combo()->setFocus();
    Pump();
    EXPECT_EQ(view->currentControl, 1);
}
}  // namespace
