// What the kinds with a label of their own share, and the snapping of the
// kinds that grow by whole lines: each kind made as the view makes it.
#include "Vellamor/controls/TCheckBox.h"
#include "Vellamor/controls/TColorControl.h"
#include "Vellamor/controls/TComboBox.h"
#include "Vellamor/controls/TDocuments.h"
#include "Vellamor/controls/TFileBox.h"
#include "Vellamor/controls/TGroupBox.h"
#include "Vellamor/controls/TListBox.h"
#include "Vellamor/controls/TRights.h"
#include "Vellamor/controls/TStatic.h"
#include "Vellamor/controls/TTimeCtrl.h"
#include "Vellamor/widgets/JStatic.h"
#include "tests/Vellamor/ControlFixture.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include <functional>
#include <gtest/gtest.h>

namespace {
struct KindCase {
    const char* name;
    const char* type;
    std::function<CTControl*()> make;
};

const KindCase kLabelled[] = {
    {"check box", "4", [] { return new CTCheckBox; }},      {"colour", "17", [] { return new CTColorControl; }},
    {"drop-down list", "3", [] { return new CTComboBox; }}, {"linked documents", "16", [] { return new CTDocuments; }},
    {"file box", "5", [] { return new CTFileBox; }},        {"list", "2", [] { return new CTListBox; }},
    {"rights", "10", [] { return new CTRights; }},          {"date", "6", [] { return new CTTimeCtrl; }},
};

TEST(LabelledControl, CaptionAndColourReachTheLabelOfEveryKind)
{
    for (const KindCase& k : kLabelled) {
        SCOPED_TRACE(k.name);
        FakeView view;
        const XmlElement r = Record({{"type", QString::fromLatin1(k.type)}, {"code", "a"}, {"description", "First"}});
        auto* c = dynamic_cast<CTLabelledControl*>(view.Add(k.make(), &r));
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->Label(), nullptr);
        c->SetCaption(QStringLiteral("Second"));
        EXPECT_EQ(c->Label()->text(), "Second");
        c->SetBackColor(RGB(10, 120, 200));
        EXPECT_EQ(c->Label()->BackColor(), RGB(10, 120, 200));
    }
}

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
        ASSERT_EQ(view.Add(made, &r), made);
        ASSERT_NE(c->Label(), nullptr);
        EXPECT_EQ(c->Label()->BackColor(), RGB(200, 30, 30));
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
            int w = 100, height = h.asked;
            c->SnapHeight(w, height);
            EXPECT_EQ(height, h.snapped) << "asked " << h.asked;
            EXPECT_EQ(w, 100);
        }
    }
}
}  // namespace
