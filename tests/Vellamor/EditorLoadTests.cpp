// Loading a content template into the editor view and writing it back: tabs,
// numbering, numbers, kept records, access levels, defaults of a new
// document, script dependencies, the collapse of hidden controls and the
// order of the controls on their surface.
#include "Vellamor/controls/TControl.h"
#include "Vellamor/view/Container.h"
#include "Vellamor/view/TPlaceholder.h"
#include "Vellamor/view/TemplateRecords.h"
#include "xcontrols/XTabCtrl.h"
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JStatic.h"
#include "tests/Vellamor/EditorFixture.h"
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <utility>

namespace {
const QString kNone = QStringLiteral("<none>");

// Trims the captions, so a tab loaded as " A" is listed as "A". Two equal names in the result can
// therefore stand for two different tabs.
QStringList TabCaptions(const CContentView& view)
{
    QStringList captions;
    for (int i = 0; i < view.tabStrip->GetItemCount(); ++i) {
        TCITEM item;
        view.tabStrip->Tabs()->GetItem(i, &item);
        captions << item.text.trimmed();
    }
    return captions;
}

using EditorLoad = EditorTest;

// Numbers are tried from 0 up to one less than the template's count of children, so a record is
// reached when it has enough siblings, filled or empty. Writing closes the gaps: records are
// numbered afresh, tab by tab, and keep their loaded order within a tab.
TEST_F(EditorLoad, RecordsAreReadByNumberAndWrittenFromZeroInTabOrder)
{
    auto view = MakeView();
    // Six children, so "5" is tried; "1", "3" and "4" have no children.
    XmlElement tmpl = Template({
        {"0", ControlRecord({{"type", "1"}, {"code", "first"}, {"tab", "A"}, {"y", "0"}, {"height", "40"}})},
        {"1", XmlElement()},
        {"2", ControlRecord({{"type", "1"}, {"code", "second"}, {"tab", "B"}, {"y", "0"}, {"height", "40"}})},
        {"3", XmlElement()},
        {"4", XmlElement()},
        {"5", ControlRecord({{"type", "2"}, {"code", "third"}, {"tab", " A"}, {"y", "50"}, {"height", "40"}})},
    });
    // " A" is a tab of its own while loading (captions are compared as they are).
    ASSERT_EQ(Load(*view, tmpl), 1);
    ASSERT_EQ(view->controls.size(), 3u);
    EXPECT_EQ(TabCaptions(*view), (QStringList{"A", "B", "A"}));

    tmpl = Template({
        {"0", ControlRecord({{"type", "1"}, {"code", "first"}, {"tab", "A"}, {"y", "0"}, {"height", "40"}})},
        {"1", XmlElement()},
        {"2", ControlRecord({{"type", "1"}, {"code", "second"}, {"tab", "B"}, {"y", "0"}, {"height", "40"}})},
        {"3", XmlElement()},
        {"4", XmlElement()},
        {"5", ControlRecord({{"type", "2"}, {"code", "third"}, {"tab", "A"}, {"y", "50"}, {"height", "40"}})},
    });
    ASSERT_EQ(Load(*view, tmpl), 1);
    EXPECT_EQ(TabCaptions(*view), (QStringList{"A", "B"}));
    XmlElement written;
    view->BuildTemplate(written);
    EXPECT_EQ(written.name, "root");
    ASSERT_EQ(written.ChildCount(), 3);
    // Tab A holds "first" and "third", tab B holds "second". Going through the tabs in turn,
    // "third", read as 5, is written as 1, ahead of "second", which gets 2.
    const char* expected[][2] = {{"0", "first"}, {"1", "third"}, {"2", "second"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written.children[i].name, QString::fromLatin1(expected[i][0]));
        EXPECT_EQ(written.children[i].ChildText("code", kNone), QString::fromLatin1(expected[i][1]));
    }
    EXPECT_EQ(written.children[1].ChildText("tab", kNone), "A");
    EXPECT_EQ(written.children[2].ChildText("tab", kNone), "B");

    // With only two children, "5" is never tried.
    ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                                    {"5", ControlRecord({{"type", "1"}, {"code", "b"}})}})),
              1);
    // Two children mean that the numbers 0 and 1 are tried. There is no "1", and "5" lies beyond
    // the range, so a single control is left.
    EXPECT_EQ(view->controls.size(), 1u);

    // Children out of order are read in the order of their numbers; of two
    // with one number the first counts.
    ASSERT_EQ(Load(*view, Template({{"2", ControlRecord({{"type", "1"}, {"code", "c"}})},
                                    {"1", ControlRecord({{"type", "1"}, {"code", "b"}})},
                                    {"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                                    {"1", ControlRecord({{"type", "1"}, {"code", "again"}})}})),
              1);
    // Four children mean the numbers 0 to 3. The first three are found, the second record named
    // "1" is passed over, and 3 has no record.
    QStringList codes;
    for (const CTControl* c : view->controls) codes << c->code;
    EXPECT_EQ(codes, (QStringList{"a", "b", "c"}));
}

// Sends one record through loading and writing to pin down the written form. Fourteen plain fields
// go in; "value", "lang" and "access" are left out on the way back and "extra" comes last, which
// gives the twelve names below. A change to what is written, or to its order, shows up in that
// list.
TEST_F(EditorLoad, WrittenRecordsKeepTheFormatsOrderAndNumbers)
{
    auto view = MakeView();
    ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", "1"},
                                                         {"code", "title"},
                                                         {"description", "Title"},
                                                         {"data", "<#x#>"},
                                                         {"value", "not written"},
                                                         {"x", "12.5"},
                                                         {"y", "30"},
                                                         {"width", "50"},
                                                         {"height", "40"},
                                                         {"tab", "  Main  "},
                                                         {"acl", "1:3,2:1"},
                                                         {"multilanguage", "1"},
                                                         {"lang", "ru"},
                                                         {"access", "3"}},
                                                        {{"isPassword", "0"}, {"color", "red"}})}})),
              1);
    XmlElement written;
    view->BuildTemplate(written);
    ASSERT_EQ(written.ChildCount(), 1);
    const XmlElement& r = written.children[0];
    QStringList names;
    for (const XmlElement& c : r.children) names << c.name;
    EXPECT_EQ(names, (QStringList{"type", "code", "description", "data", "x", "y", "width", "height", "tab", "acl",
                                  "multilanguage", "extra"}));
    // Positions are written with six decimals, so the text differs from the one that was read
    // although the number is the same.
    EXPECT_EQ(r.ChildText("x", kNone), "12.500000");
    EXPECT_EQ(r.ChildText("width", kNone), "50.000000");
    // The spaces around the caption are dropped when the record is written; inside the loaded
    // template they still count for telling tabs apart.
    EXPECT_EQ(r.ChildText("tab", kNone), "Main");
    EXPECT_EQ(r.ChildText("acl", kNone), "1:3,2:1");
    EXPECT_EQ(r.ChildText("multilanguage", kNone), "1");
    // The kinds' own properties go back whatever they are.
    EXPECT_EQ(r.Find("extra")->ToString(), "<extra><isPassword>0</isPassword><color>red</color></extra>");
}

// How a number is read depends on the kind: from "12,5" type 1 gets 12.5, while types 2 and 16 get
// 12. Writing starts from the number that was read, so what reading cut off is lost, and those two
// write 12.000000.
TEST_F(EditorLoad, NumbersReadAsDecimalsWithAPointAndPlaceholdersGiveTheirRecordBack)
{
    struct Case {
        const char* type;
        const char* x;
        double read;
        const char* written;
    };
    // clang-format off
    const Case cases[] = {
        {"1", "12.5", 12.5, "12.500000"},
        {"1", "7",    7.0,  "7.000000"},
        {"1", "12,5", 12.5, "12.500000"},  // the text field takes a comma as the point
        {"2", "12,5", 12.0, "12.000000"},  // elsewhere the number stops at it
        {"5", "12.5", 12.5, "12.500000"},  // the file field reads a plain decimal
        {"17", "",    0.0,  "0.000000"},   // a built kind writes the number it read
        {"16", "12,5", 12.0, "12.000000"}, // the documents field too: the number stops at the comma
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.x);
        // A view of its own for each row keeps a row's result independent of what was loaded
        // before it.
        auto view = MakeView();
        ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", c.type}, {"code", "c"}, {"x", c.x}})}})), 1);
        ASSERT_EQ(view->controls.size(), 1u);
        EXPECT_DOUBLE_EQ(view->controls[0]->x, c.read);
        XmlElement written;
        view->BuildTemplate(written);
        ASSERT_EQ(written.ChildCount(), 1);
        EXPECT_EQ(written.children[0].ChildText("x", kNone), QString::fromLatin1(c.written));
    }
}

TEST_F(EditorLoad, PlaceholdersKeepValueAndRecordAndAreNeverModified)
{
    // A kind made apart from the view stands in for one not built yet.
    struct Restore {
        // SetKindFactory hands back the factory it replaces. The factory belongs to the class and
        // not to one view, so the destructor has to put the old one back, also when an ASSERT
        // leaves the test early; otherwise later tests would get placeholders for this kind.
        CContentView::KindFactory previous = CContentView::SetKindFactory(
            CT_COMBOBOX, [] { return static_cast<CTControl*>(new CTPlaceholder(CT_COMBOBOX)); });
        ~Restore() { CContentView::SetKindFactory(CT_COMBOBOX, previous); }
    } restore;
    // Made after the factory was swapped and destroyed before it is put back, as locals go in
    // reverse order.
    auto view = MakeView();
    const XmlElement record = ControlRecord({{"type", "3"},
                                             {"code", "choice"},
                                             {"description", "Choice"},
                                             {"data", "1:one\n2:two"},
                                             {"value", "2"},
                                             {"x", "10"},
                                             {"y", "5"},
                                             {"width", "80"},
                                             {"height", "40"},
                                             {"tab", "T"},
                                             {"acl", "4:1"},
                                             {"multilanguage", "0"},
                                             {"dirty", "on"}},
                                            {{"list_source", "<#other#>"}, {"sort", "1"}});
    view->documentKey.id = 7;  // a stored document: no defaults
    ASSERT_EQ(Load(*view, Template({{"0", record}})), 1);
    ASSERT_EQ(view->controls.size(), 1u);
    CTControl* c = view->controls[0];
    // Shows that the swapped factory really made the control, and that the placeholder still
    // reports the kind it stands for.
    EXPECT_NE(dynamic_cast<CTPlaceholder*>(c), nullptr);
    EXPECT_EQ(c->type, CT_COMBOBOX);
    QString value;
    c->GetValue(value);
    EXPECT_EQ(value, "2");
    EXPECT_EQ(c->IsModified(), 0);  // "dirty" cannot make it so
    c->SetModified(1);
    // Setting the flag by hand has no effect either, so a placeholder does not report a change.
    EXPECT_EQ(c->IsModified(), 0);

    XmlElement written;
    view->BuildTemplate(written);
    ASSERT_EQ(written.ChildCount(), 1);
    // The tab caption is passed in and the number is set afterwards, because the writer takes both
    // from the control's present place and not from the old record.
    XmlElement expected = TemplateRecords::KeptRecord(record, QStringLiteral("T"));
    expected.SetName(QStringLiteral("0"));
    EXPECT_EQ(written.children[0].ToString(), expected.ToString());
    // ChildText gives the plain text with its line break, while the XML text compared below has
    // the angle brackets of the script name escaped.
    EXPECT_EQ(written.children[0].ChildText("data", kNone), "1:one\n2:two");
    EXPECT_EQ(written.children[0].Find("extra")->ToString(),
              "<extra><list_source>&lt;#other#&gt;</list_source><sort>1</sort></extra>");
}

// A view that has not had OnInitialUpdate has no child widgets yet. Loading then returns 0 and
// makes no control, and writing leaves the caller's element as it was. The view is created
// directly here because MakeView would run the initial update.
TEST_F(EditorLoad, BeforeTheInitialUpdateNothingLoadsOrIsWritten)
{
    CContentView view;
    view.resize(600, 400);
    EXPECT_EQ(Load(view, Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})}})), 0);
    EXPECT_TRUE(view.controls.empty());
    EXPECT_TRUE(view.findChildren<QWidget*>().isEmpty());
    // The owner was asked for its capabilities all the same.
    EXPECT_EQ(owner.commands, std::vector<QString>{"GetCapabilities"});
    XmlElement written;
    // The name given beforehand shows that BuildTemplate does not even set "root" when it has
    // nothing to write.
    written.SetName(QStringLiteral("untouched"));
    view.BuildTemplate(written);
    EXPECT_EQ(written.name, "untouched");
    EXPECT_EQ(written.ChildCount(), 0);

    auto ready = MakeView();
    // A null template is refused with 0 by a view that is otherwise ready.
    EXPECT_EQ(ready->LoadTemplate(nullptr), 0);
}

// Runs each row in both modes. Whether a control is made hangs on the text: the exact "0" keeps it
// out in design mode too, while "00" reads as level 0 and still makes one. In normal mode level 1
// shows the control disabled, level 2 hides it and level 3 shows it ready for input; design mode
// overrides the showing and enabling.
TEST_F(EditorLoad, AccessDecidesWhetherAControlIsMadeShownAndEditable)
{
    struct Case {
        const char* access;
        bool made;
        int level;
        bool shown;
        bool enabled;
    };
    // clang-format off
    const Case cases[] = {
        {"0",  false, 0, false, false},
        {"",   true,  3, true,  true},
        {"3",  true,  3, true,  true},
        {"1",  true,  1, true,  false},
        {"2",  true,  2, false, false},
        {"00", true,  0, false, false},  // not exactly "0": made, but neither shown nor editable
    };
    // clang-format on
    for (int design = 0; design < 2; ++design) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "access '" << c.access << "' design " << design);
            auto view = MakeView();
            view->SetEditMode(design);
            XmlElement record = ControlRecord({{"type", "1"}, {"code", "f"}, {"height", "40"}});
            // The row with the empty text gets its access element too, so it covers an element
            // without text, which counts as level 3.
            if (*c.access || c.level == 3) record.Add(QStringLiteral("access"), QString::fromLatin1(c.access));
            ASSERT_EQ(Load(*view, Template({{"0", record}})), 1);
            ASSERT_EQ(view->controls.size(), c.made ? 1u : 0u);
            // Nothing further can be checked in a row without a control, and controls[0] would not
            // exist.
            if (!c.made) continue;
            CTControl* f = view->controls[0];
            EXPECT_EQ(f->access, c.level);
            // Design mode shows and enables every control of the tab.
            EXPECT_EQ(!f->isHidden(), design || c.shown);
            // The enabled state is compared for shown controls alone. Row "1" is the one that
            // tells the modes apart here: disabled in normal mode, enabled in design mode.
            if (!f->isHidden()) {
                EXPECT_EQ(f->isEnabled(), design || c.enabled);
            }
        }
    }
}

// Covers four ways to end up without controls. Records barred by access "0" leave no tab behind,
// although they name "A" and "B", and a template of defaults or of nothing has no tab to name. In
// those cases the view adds "tabcontrol_data", so that there is still a tab to select.
TEST_F(EditorLoad, ATemplateWithoutControlsGetsOneDataTab)
{
    const XmlElement templates[] = {
        Template({{"0", ControlRecord({{"type", "1"}, {"access", "0"}, {"tab", "A"}})},
                  {"1", ControlRecord({{"type", "2"}, {"access", "0"}, {"tab", "B"}})}}),
        Template({{"defaultValues", ControlRecord({{"a", "1"}})}}),
        Template({{"0", ControlRecord({{"type", "99"}, {"tab", "A"}})}}),  // a kind nobody knows: its tab stays
        XmlElement(),
    };
    const QStringList expected[] = {{"tabcontrol_data"}, {"tabcontrol_data"}, {"A"}, {"tabcontrol_data"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto view = MakeView();
        ASSERT_EQ(Load(*view, templates[i]), 1);
        EXPECT_TRUE(view->controls.empty());
        EXPECT_EQ(TabCaptions(*view), expected[i]);
        // The first tab is selected in all four cases, so code that uses the current tab finds a
        // valid index.
        EXPECT_EQ(view->tabStrip->GetCurSel(), 0);
    }
}

// Both rounds load the same template and differ in documentKey.id alone. With id 0, "title" takes
// "Untitled" from defaultValues in place of "from record" and is marked as modified. With id 9 it
// keeps the value of its record and stays unmarked.
TEST_F(EditorLoad, ANewDocumentStartsWithItsDefaultsModified)
{
    XmlElement defaults = ControlRecord({{"title", "Untitled"}, {"_type", "5"}});
    defaults.SetName(QStringLiteral("defaultValues"));
    auto tmpl = [&] {
        return Template({{"0", ControlRecord({{"type", "1"}, {"code", "title"}, {"value", "from record"}})},
                         {"1", ControlRecord({{"type", "1"}, {"code", "note"}, {"value", "typed"}, {"dirty", "on"}})},
                         {"2", ControlRecord({{"type", "1"}, {"code", "plain"}, {"value", "as is"}})},
                         {"defaultValues", defaults}});
    };
    struct Case {
        int documentId;
        const char* title;
        int titleModified;
    };
    // clang-format off
    const Case cases[] = {
        {0, "Untitled",    1},  // new document: the default wins and counts as a change
        {9, "from record", 0},  // stored document: its own value, unchanged
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.documentId);
        auto view = MakeView();
        // Has to be set before loading, since the load decides by it whether defaults are applied.
        view->documentKey.id = c.documentId;
        ASSERT_EQ(Load(*view, tmpl()), 1);
        QString value;
        ControlOf(*view, "title")->GetValue(value);
        EXPECT_EQ(value, QString::fromLatin1(c.title));
        EXPECT_EQ(ControlOf(*view, "title")->IsModified(), c.titleModified);
        // "dirty" "on" arrives modified, and its value becomes a default.
        EXPECT_EQ(ControlOf(*view, "note")->IsModified(), 1);
        EXPECT_EQ(ControlOf(*view, "plain")->IsModified(), 0);
        // The value of a field that arrives "dirty" is found among the view's defaults in both
        // rounds, for the stored document too, while "_type" is in neither.
        EXPECT_EQ(view->defaultValues.Find("note")->text, "typed");
        EXPECT_FALSE(view->defaultValues.HasChild("_type"));
    }
}

// The field dependents holds indexes into the view's controls, not codes. The code "a" is named by
// the records 1, 2 and 3, but the button at 2 is not counted, which leaves {1, 3}. Record 1 names
// "a" twice and adds one entry.
TEST_F(EditorLoad, ScriptNamesMakeDependentsOnceAndNeverOfThemselves)
{
    auto view = MakeView();
    ASSERT_EQ(Load(*view, Template({
                              {"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                              {"1", ControlRecord({{"type", "2"}, {"code", "b"}, {"data", "<#a#> and <#a#> <#b#>"}})},
                              {"2", ControlRecord({{"type", "8"}, {"code", "-"}, {"data", "<#a#>"}})},  // a button
                              {"3", ControlRecord({{"type", "3"}, {"code", "c"}, {"data", "<#self#><#a#><#nobody#>"}})},
                              {"4", ControlRecord({{"type", "1"}, {"code", "self"}, {"data", "<#self#>"}})},
                          })),
              1);
    EXPECT_EQ(ControlOf(*view, "a")->dependents, (std::vector<int>{1, 3}));
    // Record 1 also names itself through "<#b#>", which must not make it its own dependent.
    EXPECT_TRUE(ControlOf(*view, "b")->dependents.empty());
    // Control 3 names "self", which comes after it, so names have to be resolved once all controls
    // exist. Its "<#nobody#>" matches no code and is passed over.
    EXPECT_EQ(ControlOf(*view, "self")->dependents, (std::vector<int>{3}));
    // Names come in the order of their first appearance. The repeated "a" is dropped, and "<#open"
    // lacks its closing mark and gives no name.
    EXPECT_EQ(TemplateRecords::ScriptNames("x<#a#>y<#b#><#a#><#open"), (QStringList{"a", "b"}));

    // Design mode runs no scripts: nobody depends on anybody.
    auto design = MakeView();
    design->SetEditMode(1);
    ASSERT_EQ(Load(*design, Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                                      {"1", ControlRecord({{"type", "1"}, {"code", "b"}, {"data", "<#a#>"}})}})),
              1);
    EXPECT_TRUE(ControlOf(*design, "a")->dependents.empty());
}

// The hidden control spans 10 to 50. What is given up is the part of that span below its
// neighbours: with one that ends at 10 + 20 = 30, 50 - 30 = 20 pixels go and the control below
// moves from 60 to 40. Without a neighbour all 40 go, and a neighbour that reaches 60 leaves
// nothing to give.
TEST_F(EditorLoad, AControlWithNoAccessGivesItsHeightToTheControlsBelow)
{
    struct Case {
        const char* besideY;  // a control beside the hidden one (empty: none)
        const char* besideHeight;
        int belowY;  // where the control below the hidden one ends up
    };
    // clang-format off
    const Case cases[] = {
        {"",   "",   20},  // the whole 40 pixels go
        {"10", "20", 40},  // something beside still reaches 30
        {"0",  "60", 60},  // something beside covers it all: nothing moves
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.besideY);
        auto view = MakeView();
        XmlElement tmpl = Template({
            {"0", ControlRecord({{"type", "1"}, {"code", "hidden"}, {"access", "00"}, {"y", "10"}, {"height", "40"}})},
            {"1", ControlRecord({{"type", "1"}, {"code", "below"}, {"y", "60"}, {"height", "30"}})},
            {"2", ControlRecord({{"type", "1"}, {"code", "other tab"}, {"tab", "B"}, {"y", "60"}, {"height", "30"}})},
        });
        // The record is passed through Template to get its number and is then taken out as a
        // child. As the fourth child it raises the range of numbers tried to 3, so it is read.
        if (*c.besideY)
            tmpl.AddChild(Template({{"3", ControlRecord({{"type", "1"},
                                                         {"code", "beside"},
                                                         {"x", "50"},
                                                         {"y", c.besideY},
                                                         {"height", c.besideHeight}})}})
                              .children[0]);
        ASSERT_EQ(Load(*view, tmpl), 1);
        EXPECT_EQ(ControlOf(*view, "below")->y, c.belowY);
        // Has the same y as "below" but lies on tab B, so a collapse on the other tab must not
        // move it.
        EXPECT_EQ(ControlOf(*view, "other tab")->y, 60);
    }
}
}  // namespace

namespace {
// Feeds sizes far beyond the range of int and double positions near their limit, broken script
// names and a very long caption through loading, scrolling, tab changes and writing. The largest
// 32-bit int as a y means that adding a height to it without care would overflow. Most checks are
// loose, as the point is that each step completes and the results stay ordered.
TEST_F(EditorLoad, HostileNumbersAndTextsLoadLayOutAndWriteBack)
{
    auto view = MakeView();
    const QString longCaption(5000, QChar(u'x'));
    // clang-format off
    const XmlElement tmpl = Template({
        {"0", ControlRecord({{"type", "1"}, {"code", "huge"}, {"x", "1e308"}, {"width", "1e308"},
                             {"y", "99999999999"}, {"height", "99999999999"}, {"access", "00"}})},
        {"1", ControlRecord({{"type", "2"}, {"code", "negative"}, {"x", "-1e308"}, {"width", "-50"},
                             {"y", "-99999999999"}, {"height", "-99999999999"}})},
        {"2", ControlRecord({{"type", "abc"}, {"code", "no kind"}})},
        {"3", ControlRecord({{"type", "-1"}, {"code", "below"}})},
        {"4", ControlRecord({{"type", "18"}, {"code", "above"}})},
        {"5", ControlRecord({{"type", "1"}, {"code", "long tab"}, {"tab", longCaption}, {"y", "2147483647"}})},
        {"6", ControlRecord({{"type", "1"}, {"code", "<#huge#><#"}, {"data", "<#<#huge#>#><#"}, {"y", "10"}})},
    });
    // clang-format on
    ASSERT_EQ(Load(*view, tmpl), 1);
    // Seven records give four controls: the types "abc", "-1" and "18" make none.
    EXPECT_EQ(view->controls.size(), 4u);
    EXPECT_GT(view->GetTotalHeight(), 0);
    view->OnSurfaceScroll(CContentView::kBottom, 0);
    // One more line down from the end of the range exercises the upper limit of the scroll
    // position.
    view->OnSurfaceScroll(CContentView::kLineDown, 0);
    view->SetEditMode(1);
    // Design mode shows controls whatever their access, so going through the tabs also lays out
    // "huge", whose "00" kept it hidden before.
    for (int tab = 0; tab < view->tabStrip->GetItemCount(); ++tab) {
        view->tabStrip->SetCurSel(tab);
        view->OnTabChange();
    }
    const TabBounds b = view->GetTabBounds(0);
    EXPECT_GE(b.bottom, b.top);
    XmlElement written;
    view->BuildTemplate(written);
    // The controls that were made are written back, and the three records without a kind are not
    // kept.
    EXPECT_EQ(written.ChildCount(), 4);
}
}  // namespace

// Follows the edit inside a text field of several lines from loading to the first showing of its
// tab. Until then the field answers GetValue and takes SetValue without one. Once the tab is
// selected the edit must exist, hold the latest value and fit into the focus chain as if it had
// been there from the start.
TEST_F(EditorLoad, TextFieldsOfATabNotShownMakeTheirEditsWhenItFirstShows)
{
    auto view = MakeView();
    view->show();
    view->activateWindow();
    // Keyboard focus reaches a widget only in an active window, so the focus checks further down
    // need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto field = [](const char* code, const char* tab, int y, int height) {
        return ControlRecord({{"type", "1"},
                              {"code", QString::fromLatin1(code)},
                              {"tab", QString::fromLatin1(tab)},
                              {"y", QString::number(y)},
                              {"height", QString::number(height)},
                              {"value", QStringLiteral("value of ") + QString::fromLatin1(code)}});
    };
    // Several lines but "b" (one line, made at once); "c" and "d" on the second tab.
    ASSERT_EQ(Load(*view, Template({{"0", field("a", "A", 0, 80)},
                                    {"1", field("b", "A", 90, 30)},
                                    {"2", field("c", "B", 0, 80)},
                                    {"3", field("d", "B", 90, 80)}})),
              1);
    QCoreApplication::processEvents();
    // The cast holds because all four records have type "1", which the view loads as CTEdit. The
    // control is looked up anew at each call, so no pointer is kept across the steps.
    auto edit = [&](const char* code) { return static_cast<CTEdit*>(ControlOf(*view, QString::fromLatin1(code))); };
    EXPECT_NE(edit("a")->Edit()->MadeEditor(), nullptr);
    EXPECT_NE(edit("b")->Edit()->MadeEditor(), nullptr);
    // Made before the surface showed, the edit of the shown tab shows with it.
    QPlainTextEdit* a = edit("a")->Edit()->TextEdit();
    // A plain text edit is expected for the field of several lines; the pointer is used right
    // below, hence the ASSERT.
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->geometry(), edit("a")->Edit()->Area());
    EXPECT_EQ(a->toPlainText(), QStringLiteral("value of a"));
    for (const char* code : {"c", "d"}) {
        SCOPED_TRACE(code);
        // MadeEditor tells whether the edit exists already, and is null for both fields of the tab
        // not shown. Their values can be read all the same.
        EXPECT_EQ(edit(code)->Edit()->MadeEditor(), nullptr);
        QString value;
        edit(code)->GetValue(value);
        EXPECT_EQ(value, QStringLiteral("value of ") + QString::fromLatin1(code));
        EXPECT_EQ(edit(code)->IsModified(), 0);
    }
    edit("d")->SetValue(QStringLiteral("set while hidden"));
    // Text and flag are set while there is no edit. Both have to survive its making, which puts
    // the text into the edit and must not reset the flag.
    edit("d")->SetModified(1);

    view->SelectTab(1);
    QCoreApplication::processEvents();
    QPlainTextEdit* c = edit("c")->Edit()->TextEdit();
    QPlainTextEdit* d = edit("d")->Edit()->TextEdit();
    ASSERT_TRUE(c && d);
    // Asking again gives the same widget, so the field holds on to one edit and does not make a
    // second.
    EXPECT_EQ(edit("c")->Edit()->MadeEditor(), c);
    EXPECT_TRUE(c->isVisible() && d->isVisible());
    EXPECT_EQ(c->toPlainText(), QStringLiteral("value of c"));
    EXPECT_EQ(d->toPlainText(), QStringLiteral("set while hidden"));
    EXPECT_EQ(edit("d")->IsModified(), 1);
    // The field still hears of its edit's focus, and the focus chain holds
    // the edits in the order of the fields.
    d->setFocus();
    QCoreApplication::processEvents();
    // The view follows the focus by the index of the control. An edit made late has to be
    // connected to this as well, or the view would go on with the control that had the focus
    // before.
    EXPECT_EQ(view->currentControl, edit("d")->index);
    // The list names fields across both tabs. The edits of "c" and "d" were made last and could
    // easily land in the wrong place, so they are checked along with the older ones.
    const std::vector<QWidget*> expected = {edit("a")->Edit()->Editor(), edit("b")->Edit()->Editor(), c, d};
    std::vector<QWidget*> order;
    // Qt's focus chain is a ring, so the walk starts behind the view and ends when it comes back
    // to it. Widgets outside the expected list, such as labels or the tab strip, are skipped and
    // only the relative order counts.
    for (QWidget* w = view->nextInFocusChain(); w != view.get(); w = w->nextInFocusChain())
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) order.push_back(w);
    EXPECT_EQ(order, expected);
    // Tab in the view walks from the first field of the tab to the next.
    c->setFocus();
    view->Editing().FocusNextControl();
    // From "c" the next control is "d", the other field of the current tab.
    EXPECT_EQ(QApplication::focusWidget(), d);
}

// Goes a step further than the edit alone: a field of several lines on a hidden tab has no label
// either, and so no child widget at all. What it is given meanwhile has to be kept and applied
// when the tab is first shown. Afterwards it must match a field made at once in placing, in the
// view's lookup by window and in the focus chain.
TEST_F(EditorLoad, AMultiLineFieldOfATabNotShownMakesItsLabelAndEditWhenItFirstShows)
{
    auto view = MakeView();
    view->show();
    auto field = [](const char* code, const char* tab, int y, int height) {
        return ControlRecord({{"type", "1"},
                              {"code", QString::fromLatin1(code)},
                              {"description", QStringLiteral("Field ") + QString::fromLatin1(code)},
                              {"tab", QString::fromLatin1(tab)},
                              {"y", QString::number(y)},
                              {"height", QString::number(height)},
                              {"value", QStringLiteral("value of ") + QString::fromLatin1(code)}});
    };
    // "b" and "e" are one line high: their windows are made at once, on either tab.
    ASSERT_EQ(Load(*view, Template({{"0", field("a", "A", 0, 80)},
                                    {"1", field("b", "A", 90, 30)},
                                    {"2", field("c", "B", 0, 80)},
                                    {"3", field("d", "B", 90, 80)},
                                    {"4", field("e", "B", 180, 30)}})),
              1);
    QCoreApplication::processEvents();
    auto edit = [&](const char* code) { return static_cast<CTEdit*>(ControlOf(*view, QString::fromLatin1(code))); };
    // The fields "c" and "d" are the ones that wait: they are 80 high and lie on tab B. Field "e"
    // lies on the same tab but is 30 high, so the height decides as well as the tab.
    for (const auto& [code, made] : {std::pair{"a", true}, {"b", true}, {"c", false}, {"d", false}, {"e", true}}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(edit(code)->WindowsMade(), made);
        // Checks the widget tree itself besides the field's own word: a waiting field has no child
        // widgets.
        EXPECT_EQ(edit(code)->findChildren<QWidget*>().isEmpty(), !made);
    }
    // What the waiting fields are given they keep, without making their windows.
    edit("c")->SetCaption(QStringLiteral("Caption set while hidden"));
    edit("c")->SetBackColor(RGB(1, 2, 3));
    edit("d")->SetValue(QStringLiteral("set while hidden"));
    edit("d")->SetModified(1);
    // A new caption and colour are not a change of the content, so "c" stays unmodified, while "d"
    // keeps the flag it was given.
    EXPECT_EQ(edit("c")->IsModified(), 0);
    EXPECT_EQ(edit("d")->IsModified(), 1);
    // Comes after all the setters, so one that made the windows on the way would be caught here.
    EXPECT_FALSE(edit("c")->WindowsMade() || edit("d")->WindowsMade());

    view->SelectTab(1);
    QCoreApplication::processEvents();
    // Has to hold before the lines below, which use the label and the edit of both fields.
    ASSERT_TRUE(edit("c")->WindowsMade() && edit("d")->WindowsMade());
    EXPECT_EQ(edit("c")->Label()->text(), QStringLiteral("Caption set while hidden"));
    EXPECT_EQ(edit("c")->Label()->BackColor(), RGB(1, 2, 3));
    // Field "d" got no new caption, so its label shows the description from the record.
    EXPECT_EQ(edit("d")->Label()->text(), QStringLiteral("Field d"));
    EXPECT_EQ(edit("d")->Edit()->TextEdit()->toPlainText(), QStringLiteral("set while hidden"));
    EXPECT_EQ(edit("d")->IsModified(), 1);
    QString value;
    edit("c")->GetValue(value);
    EXPECT_EQ(value, QStringLiteral("value of c"));
    // Placed as the windows of a field of the same size made at once.
    EXPECT_EQ(edit("c")->Label()->geometry(), edit("a")->Label()->geometry());
    // Fields "a" and "c" have the same y and height on their tabs, so the same placing is expected
    // although one was laid out at loading and the other at its first showing.
    EXPECT_EQ(edit("c")->Edit()->Area(), edit("a")->Edit()->Area());
    EXPECT_EQ(edit("c")->Edit()->TextEdit()->geometry(), edit("a")->Edit()->TextEdit()->geometry());
    EXPECT_TRUE(edit("c")->Label()->isVisible() && edit("c")->Edit()->TextEdit()->isVisible());
    // The view finds the field from its windows.
    EXPECT_EQ(view->windowIndex.value(edit("d")->Edit()->Editor(), -1), edit("d")->index);
    // The map leads from a window to the index of its control, with -1 for an unknown one. Windows
    // made late have to be entered too, or the view could not tell which field an event belongs
    // to.
    EXPECT_EQ(view->windowIndex.value(edit("d")->Label(), -1), edit("d")->index);

    // The focus chain holds each field's windows after it, field by field, as
    // when they are made with it.
    std::vector<QWidget*> expected;
    for (const char* code : {"a", "b", "c", "d", "e"}) {
        CTEdit* f = edit(code);
        // The order per field is the field itself, its label, its editor. With five fields that
        // makes fifteen widgets, of which those of "c" and "d" joined the chain last.
        expected.insert(expected.end(), {f, f->Label(), f->Edit()->Editor()});
        EXPECT_EQ(f->Edit()->Editor()->parentWidget(), f);
    }
    std::vector<QWidget*> order;
    // Walks the ring once and keeps the expected widgets alone, so others in between do not
    // disturb the comparison.
    for (QWidget* w = view->nextInFocusChain(); w != view.get(); w = w->nextInFocusChain())
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) order.push_back(w);
    EXPECT_EQ(order, expected);
}

// Mixes kinds that reach the surface in different ways and compares three orders that have to
// agree: the view's list of controls, the children of the surface and the focus chain. The kinds
// alternate, so a batch of controls moved over after the rest would break the order.
TEST_F(EditorLoad, ControlsOfEveryKindLieOnTheSurfaceInTheOrderOfTheirRecords)
{
    // Text fields are made on the surface, the other kinds made apart and
    // moved there: both end in the record's order on the surface and in the
    // focus chain, the order in which Tab walks them.
    auto view = MakeView();
    // The view is shown so that isVisible can be used on the controls below.
    view->show();
    auto control = [](const char* type, const char* code, int y) {
        return ControlRecord({{"type", QString::fromLatin1(type)},
                              {"code", QString::fromLatin1(code)},
                              {"description", QString::fromLatin1(code)},
                              {"y", QString::number(y)},
                              {"height", QStringLiteral("30")}});
    };
    ASSERT_EQ(Load(*view, Template({{"0", control("4", "box", 0)},
                                    {"1", control("1", "one line", 40)},
                                    {"2", control("13", "static", 80)},
                                    {"3", control("1", "another", 120)},
                                    {"4", control("4", "last box", 160)}})),
              1);
    QCoreApplication::processEvents();
    QWidget* surface = view->container->Client();
    // The indexes used below rely on all five controls being there.
    ASSERT_EQ(view->controls.size(), 5u);
    std::vector<QWidget*> expected;
    for (CTControl* c : view->controls) {
        SCOPED_TRACE(c->code.toStdString());
        EXPECT_EQ(c->parentWidget(), surface);
        // A widget made without a parent is a window of its own. It must have stopped being one
        // after the move to the surface, and as setParent hides a widget, it also has to be shown
        // again.
        EXPECT_FALSE(c->isWindow());
        EXPECT_TRUE(c->isVisible());
        expected.push_back(c);
    }
    // Confirms that the list really mixes kinds: index 1 came from type "1" and index 2 from type
    // "13".
    EXPECT_EQ(static_cast<CTControl*>(expected[1])->type, int(CT_EDIT));
    EXPECT_EQ(static_cast<CTControl*>(expected[2])->type, int(CT_STATIC));
    std::vector<QWidget*> stacked;
    // Qt adds a child at the end of its parent's list, and this list is also the stacking order
    // from bottom to top. The cast is sound because the child was just found among the expected
    // widgets.
    for (QObject* child : surface->children())
        if (std::find(expected.begin(), expected.end(), child) != expected.end())
            stacked.push_back(static_cast<QWidget*>(child));
    EXPECT_EQ(stacked, expected);
    std::vector<QWidget*> chain;
    // The chain is linked separately from the list of children, so the right order on the surface
    // does not prove the right order for Tab.
    for (QWidget* w = view->nextInFocusChain(); w != view.get(); w = w->nextInFocusChain())
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) chain.push_back(w);
    EXPECT_EQ(chain, expected);
}
