// What the kinds with a label of their own share, and the snapping of the
// kinds that grow by whole lines: each kind made as the view makes it.
#include "tests/support/TestSupport.h"
#include "Vellamor/controls/TButton.h"
#include "Vellamor/controls/TCheckBox.h"
#include "Vellamor/controls/TColorControl.h"
#include "Vellamor/controls/TComboBox.h"
#include "Vellamor/controls/TDocuments.h"
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/controls/TFileBox.h"
#include "Vellamor/controls/TGridControl.h"
#include "Vellamor/controls/TGroupBox.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/controls/THtmlCtrl.h"
#include "Vellamor/controls/TListBox.h"
#include "Vellamor/controls/TRights.h"
#include "Vellamor/controls/TStatic.h"
#include "Vellamor/controls/TTimeCtrl.h"
#include "Vellamor/controls/TTree.h"
#include "Vellamor/controls/TVellamor.h"
#include "Vellamor/widgets/JDualList.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JListBox.h"
#include "Vellamor/widgets/JStatic.h"
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include "tests/Vellamor/ControlFixture.h"
#include "tests/Vellamor/FocusRecorder.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {
// Pairs a kind's type code with the class that stands for it. The two must agree, since the code
// goes into the record and the object made is added to the view with that record.
struct KindCase {
    const char* name;
    const char* type;
    // Returns a new object on each call, so no state passes from one test or case to the next.
    std::function<CTControl*()> make;
};

// Both label tests below loop over this table, so a row added here is put through both. A kind
// belongs here if it derives from CTLabelledControl; otherwise their dynamic_cast gives null and
// the test stops.
const KindCase kLabelled[] = {
    {"check box", "4", [] { return new CTCheckBox; }},      {"colour", "17", [] { return new CTColorControl; }},
    {"drop-down list", "3", [] { return new CTComboBox; }}, {"linked documents", "16", [] { return new CTDocuments; }},
    {"file box", "5", [] { return new CTFileBox; }},        {"list", "2", [] { return new CTListBox; }},
    {"rights", "10", [] { return new CTRights; }},          {"date", "6", [] { return new CTTimeCtrl; }},
};

// Adds the control to a view first, so its label already exists, then changes caption and colour
// through the control and reads both back from the label itself.
TEST(LabelledControl, CaptionAndColourReachTheLabelOfEveryKind)
{
    for (const KindCase& k : kLabelled) {
        SCOPED_TRACE(k.name);
        FakeView view;
        const XmlElement r = Record({{"type", QString::fromLatin1(k.type)}, {"code", "a"}, {"description", "First"}});
        auto* c = dynamic_cast<CTLabelledControl*>(view.Add(k.make(), &r));
        // A failed ASSERT leaves the whole test, so the kinds after this one are not run; a failed
        // EXPECT lets the loop go on.
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->Label(), nullptr);
        c->SetCaption(QStringLiteral("Second"));
        EXPECT_EQ(c->Label()->text(), "Second");
        c->SetBackColor(RGB(10, 120, 200));
        EXPECT_EQ(c->Label()->BackColor(), RGB(10, 120, 200));
    }
}

// The reverse order to the test above: the colour is set while Label() is still null, so the
// control has to remember it and apply it when being added to the view creates the label.
TEST(LabelledControl, AColourSetBeforeTheWindowsGoesToTheLabelMadeLater)
{
    for (const KindCase& k : kLabelled) {
        SCOPED_TRACE(k.name);
        FakeView view;
        CTControl* made = k.make();
        auto* c = dynamic_cast<CTLabelledControl*>(made);
        ASSERT_NE(c, nullptr);
        c->SetCaption(QStringLiteral("ignored"));  // no windows yet: nothing to show it
        c->SetBackColor(RGB(200, 30, 30));
        EXPECT_EQ(c->Label(), nullptr);
        const XmlElement r = Record({{"type", QString::fromLatin1(k.type)}, {"code", "a"}, {"description", "Shown"}});
        // Add must hand back the very object passed in, because c was cast from it beforehand and
        // is used again below.
        ASSERT_EQ(view.Add(made, &r), made);
        ASSERT_NE(c->Label(), nullptr);
        EXPECT_EQ(c->Label()->BackColor(), RGB(200, 30, 30));
    }
}

// Gives an empty string for a widget that is neither kind of text field, so a list or check box
// compares equal to the "nothing selected" expectation.
QString SelectedText(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->selectedText();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return text->textCursor().selectedText();
    return QString();
}

// Leaves other widgets untouched, so the caller need not know whether its target holds text.
void SetText(QWidget* w, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->setPlainText(text);
}

// The window system grants activation some time after the request, hence the wait. Returns false
// if the window is still inactive when the limit runs out.
bool WaitActive(QWidget& window)
{
    window.activateWindow();
    return TestSupport::WaitUntil([&] { return window.isActiveWindow(); }, 5000);
}

// The focus road of each kind: the control given the focus (by the mouse)
// becomes the view's current control and hands the focus on to its inner
// widget, with the mouse's reason or Qt::OtherFocusReason (a line edit then
// keeps its caret; the rights field selects its text whatever the reason);
// an inner widget taking the focus makes the control current as well, and
// each key it gets reaches the key hook once.
TEST(LabelledControl, FocusGoesOnToTheInnerWidgetAndMakesTheControlCurrent)
{
    using Widgets = std::vector<QWidget*>;
    struct Case {
        const char* name;
        const char* type;
        // Adds the dualPanel entry to the record, which makes the list kind build two lists,
        // reached through Dual() instead of List().
        bool dualPanel;
        std::function<CTControl*()> make;
        // Where the control's focus goes on to; null: it stays with the control.
        std::function<QWidget*(CTControl*)> target;
        // True if the target sees the mouse's reason, false if it sees Qt::OtherFocusReason. Not
        // looked at when target gives null.
        bool keepsReason;
        // True if taking the focus leaves the target's whole text selected; otherwise nothing may
        // be selected.
        bool selectsAll;
        // The widgets given the focus directly in the second half of the test. An empty list, as
        // for the check box, skips that half.
        std::function<Widgets(CTControl*)> inner;
    };
    // Serves the colour and rights rows alone: whatever is not a colour control is cast to
    // CTRights unchecked, so another kind must not be passed in.
    const auto edit = [](CTControl* c) -> CJEdit* {
        if (auto* colour = dynamic_cast<CTColorControl*>(c)) return colour->Edit();
        return static_cast<CTRights*>(c)->Edit();
    };
    const auto combo = [](CTControl* c) { return static_cast<CTComboBox*>(c)->Combo(); };
    const auto list = [](CTControl* c) { return static_cast<CTListBox*>(c)->List(); };
    const auto documents = [](CTControl* c) { return static_cast<CTDocuments*>(c)->List(); };
    const auto file = [](CTControl* c) { return static_cast<CTFileBox*>(c)->Edit(); };
    const auto date = [](CTControl* c) { return static_cast<CTTimeCtrl*>(c)->dateField; };
    // clang-format off
    const Case cases[] = {
        {"check box", "4", false, [] { return new CTCheckBox; },
         [](CTControl* c) { return static_cast<CTCheckBox*>(c)->Box(); }, false, false,
         [](CTControl*) { return Widgets{}; }},
        {"colour", "17", false, [] { return new CTColorControl; },
         [&](CTControl* c) { return edit(c)->Editor(); }, true, false,
         [&](CTControl* c) { return Widgets{edit(c)->Editor()}; }},
        {"drop-down list", "3", false, [] { return new CTComboBox; }, combo, false, false,
         [&](CTControl* c) { return Widgets{combo(c), combo(c)->lineEdit()}; }},
        {"linked documents", "16", false, [] { return new CTDocuments; }, documents, true, false,
         [&](CTControl* c) { return Widgets{documents(c)}; }},
        {"file box", "5", false, [] { return new CTFileBox; }, file, true, false,
         [&](CTControl* c) { return Widgets{file(c)}; }},
        {"list", "2", false, [] { return new CTListBox; }, list, false, false,
         [&](CTControl* c) { return Widgets{list(c)}; }},
        {"dual list", "2", true, [] { return new CTListBox; },
         [](CTControl*) { return nullptr; }, false, false,
         [](CTControl* c) {
             // Either side can take the focus by itself, so both are tried, although the control
             // hands its own focus to neither.
             JDualList* dual = static_cast<CTListBox*>(c)->Dual();
             return Widgets{dual->LeftList(), dual->RightList()};
         }},
        {"rights", "10", false, [] { return new CTRights; },
         [&](CTControl* c) { return edit(c)->Editor(); }, true, true,
         [&](CTControl* c) { return Widgets{edit(c)->Editor()}; }},
        {"date", "6", false, [] { return new CTTimeCtrl; }, date, true, false,
         [&](CTControl* c) { return Widgets{date(c)}; }},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FakeView view;
        // Declared after the view, so it is destroyed first and takes itself off its parent's
        // child list; the view then does not delete an object that lives on the stack.
        QLineEdit elsewhere(&view);
        // A second control in the view lets the index checks tell the control under test from its
        // neighbour.
        view.Add(new CTTestKind, nullptr);
        XmlElement r = Record({{"type", QString::fromLatin1(k.type)}, {"code", "a"}});
        if (k.dualPanel) {
            XmlElement extra;
            extra.SetName(QStringLiteral("extra"));
            extra.Add(QStringLiteral("dualPanel"), QStringLiteral("1"));
            r.AddChild(extra);
        }
        CTControl* c = view.Add(k.make(), &r);
        ASSERT_NE(c, nullptr);
        c->show();
        view.show();
        // Qt reports a focus widget only while the window is active, so without this wait the
        // checks below would fail for reasons unrelated to the controls.
        ASSERT_TRUE(WaitActive(view));
        QWidget* target = k.target(c);

        FocusRecorder reasons;
        if (target) {
            // The recorder has to be in place before the focus moves, and the text as well: in an
            // empty field a select-all would leave no trace.
            target->installEventFilter(&reasons);
            SetText(target, QStringLiteral("some text"));
        }
        // No control has index -1, so a match afterwards shows that the focus change itself set
        // it.
        view.currentControl = -1;
        c->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(view.currentControl, c->index);
        EXPECT_EQ(QApplication::focusWidget(), target ? target : c);
        if (target) {
            // Exactly one focus-in is allowed: a control that passed the focus on twice would give
            // 2 here.
            EXPECT_EQ(reasons.taken, 1);
            EXPECT_EQ(reasons.reason, k.keepsReason ? Qt::MouseFocusReason : Qt::OtherFocusReason);
            EXPECT_EQ(SelectedText(target), k.selectsAll ? QStringLiteral("some text") : QString());
        }

        int keys = 0;
        int id = 0;
        // Looks up the id of the key hook by name; the property put below then stores the counting
        // function under that id.
        c->GetDispID(QStringLiteral("onkeydown"), 0, &id);
        const ScriptFunction onKey{[&](JScriptDispatchEx*, const QVariantList&) {
            ++keys;
            return QVariant(true);
        }};
        c->InvokeEx(id, DISPATCH_PROPERTYPUT, {QVariant::fromValue(onKey)}, nullptr);
        for (QWidget* w : k.inner(c)) {
            // Setting the focus on a widget that already has it sends no event. The colour's
            // editor, for one, still holds it from the first half, so the focus must leave before
            // it can arrive again.
            elsewhere.setFocus(Qt::OtherFocusReason);
            view.currentControl = -1;
            w->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(view.currentControl, c->index) << w->metaObject()->className();
            // Cleared for each widget, so the count belongs to the single press that follows.
            keys = 0;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
            QApplication::sendEvent(w, &press);
            // Qt passes a key the widget does not accept on to its parent, so the same press can
            // reach the control by two roads; a count of 2 would mean that both called the hook.
            EXPECT_EQ(keys, 1) << w->metaObject()->className();
        }
    }
}

// With the view's 14-pixel fonts one line is 36 pixels and each more 14.
TEST(LinesControl, HeightsSnapToOneLineAndWholeLinesMore)
{
    const KindCase kinds[] = {
        {"group box", "12", [] { return new CTGroupBox; }}, {"static text", "13", [] { return new CTStatic; }},
        {"list", "2", [] { return new CTListBox; }},        {"linked documents", "16", [] { return new CTDocuments; }},
        {"rights", "10", [] { return new CTRights; }},
    };
    // Heights round down to a whole line but never below one. Asked for 69: 36 + 2 * 14 = 64 fits
    // and 78 does not, so 64; asked for 49, the 50 of two lines does not fit, so 36.
    const struct {
        int asked;
        int snapped;
    } heights[] = {{0, 36}, {35, 36}, {36, 36}, {49, 36}, {50, 50}, {69, 64}, {78, 78}};
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.name);
        FakeView view;
        const XmlElement r = Record({{"type", QString::fromLatin1(k.type)}, {"code", "a"}});
        CTControl* c = view.Add(k.make(), &r);
        ASSERT_NE(c, nullptr);
        for (const auto& h : heights) {
            // Both go in by reference and are set afresh for each height, as SnapHeight writes its
            // result over the height asked for; the width must come back unchanged.
            int w = 100, height = h.asked;
            c->SnapHeight(w, height);
            EXPECT_EQ(height, h.snapped) << "asked " << h.asked;
            EXPECT_EQ(w, 100);
        }
    }
}
// A kind with its metrics set apart from one another (line 14, label 11,
// margins 5 and 3), so that a rule reading the wrong one shows.
template <class Kind>
CTControl* Measured()
{
    // The metrics are written straight into the object, with no view or record involved, so the
    // expected numbers do not hang on any font. The caller owns the result.
    auto* c = new Kind;
    c->lineHeight = 14;
    c->marginX = 5;
    c->marginY = 3;
    // Kinds without a labelHeight member skip this: the branch depends on the template parameter,
    // so for them it is discarded rather than failing to compile.
    if constexpr (requires(Kind * k) { k->labelHeight; }) c->labelHeight = 11;
    return c;
}

// Every kind's height for 1, 2 and 3 lines and its lines in heights of 0, 51
// and 100 pixels: the view sizes controls and the line lists of the property
// dialogs by these.
TEST(LinesControl, HeightsAndLinesOfEveryKind)
{
    const struct {
        const char* name;
        std::function<CTControl*()> make;
        int heights[3];
        // Not held to a minimum of one, unlike SnapHeight. For the group box a line adds 14 to a
        // base of 24: 51 gives 27 / 14 = 1, 100 gives 76 / 14 = 5, and 0 gives -24 / 14 = -1, cut
        // towards zero.
        int lines[3];
        // Whether LinesForHeight undoes HeightForLines. The drop-down list and the tree are false
        // although their heights rise with the lines, because they report one line for any height
        // tried here.
        bool grows;
    } kinds[] = {
        {"group box", Measured<CTGroupBox>, {38, 52, 66}, {-1, 1, 5}, true},
        {"static text", Measured<CTStatic>, {38, 52, 66}, {-1, 1, 5}, true},
        {"list", Measured<CTListBox>, {38, 52, 66}, {-1, 1, 5}, true},
        {"linked documents", Measured<CTDocuments>, {38, 52, 66}, {-1, 1, 5}, true},
        {"rights", Measured<CTRights>, {38, 52, 66}, {-1, 1, 5}, true},
        {"nested template", Measured<CTVellamor>, {38, 52, 66}, {-1, 1, 5}, true},
        {"drop-down list", Measured<CTComboBox>, {42, 56, 70}, {1, 1, 1}, false},
        {"tree", Measured<CTTree>, {40, 54, 68}, {1, 1, 1}, false},
        {"text", Measured<CTEdit>, {29, 43, 57}, {-1, 2, 6}, true},
        {"grid", Measured<CTGridControl>, {29, 43, 57}, {-1, 2, 6}, true},
        {"file box", Measured<CTFileBox>, {38, 38, 38}, {1, 1, 1}, false},
        {"colour", Measured<CTColorControl>, {38, 38, 38}, {1, 1, 1}, false},
        {"date", Measured<CTTimeCtrl>, {36, 36, 36}, {1, 1, 1}, false},
        {"button", Measured<CTButton>, {24, 24, 24}, {1, 1, 1}, false},
        {"check box", Measured<CTCheckBox>, {24, 24, 24}, {1, 1, 1}, false},
        {"HTML", Measured<CTHTML>, {222, 222, 222}, {1, 1, 1}, false},
        {"HTML view", Measured<CTHtmlCtrl>, {222, 222, 222}, {1, 1, 1}, false},
    };
    // Goes by position with the lines column. 51 lies one pixel short of the 52 that two lines
    // need in most growing kinds, so rounding up would show.
    const int probes[] = {0, 51, 100};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        // These controls are never added to a view, so the test has to delete them itself.
        std::unique_ptr<CTControl> c(k.make());
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(c->HeightForLines(n), k.heights[n - 1]) << n << " lines";
            // The round trip: the height worked out for n lines must read back as n, or as 1 for
            // the kinds that do not grow.
            EXPECT_EQ(c->LinesForHeight(c->HeightForLines(n)), k.grows ? n : 1) << n << " lines";
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c->LinesForHeight(probes[i]), k.lines[i]) << probes[i] << " pixels";
    }
}
}  // namespace
