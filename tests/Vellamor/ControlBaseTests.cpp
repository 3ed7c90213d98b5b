// The control base: what a record gives, the window id, where a control made
// from its property dialog goes, and a cancelled dialog.
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JStatic.h"
#include "tests/Vellamor/ControlFixture.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XWin.h"
#include <QCoreApplication>
#include <QFocusEvent>
#include <gtest/gtest.h>

namespace {
struct RecordCase {
    const char* name;
    const char* field;
    const char* text;  // nullptr: the child is missing
    int access;
    double xEdit;
    double xOther;
    double width;
};

TEST(ControlRecord, FieldsReadAsEachKindReadsThem)
{
    // clang-format off
    const RecordCase cases[] = {
        {"access missing",     "access", nullptr, 3, 0,    0,  0},
        {"access empty",       "access", "",      3, 0,    0,  0},
        {"access 0",           "access", "0",     0, 0,    0,  0},
        {"access 1 then text", "access", "1x",    1, 0,    0,  0},
        {"x with a comma",     "x",      "12,5",  3, 12.5, 12, 0},
        {"x with a point",     "x",      "12.5",  3, 12.5, 12.5, 0},
        {"x no digits",        "x",      "abc",   3, 0,    0,  0},
        {"width with a comma", "width",  "12,5",  3, 0,    0,  12},
        {"width with a point", "width",  "33.25", 3, 0,    0,  33.25},
    };
    // clang-format on
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmlElement r = Record({{"type", "1"}, {"code", "title"}});
        if (c.text) r.Add(QString::fromLatin1(c.field), QString::fromUtf8(c.text));
        FakeView view;
        auto* edit = static_cast<CTEdit*>(view.Add(new CTEdit, &r));
        auto* other = view.Add(new CTTestKind, &r);
        ASSERT_TRUE(edit && other);
        EXPECT_EQ(edit->access, c.access);
        EXPECT_EQ(other->access, c.access);
        EXPECT_DOUBLE_EQ(edit->x, c.xEdit);
        EXPECT_DOUBLE_EQ(other->x, c.xOther);
        EXPECT_DOUBLE_EQ(edit->width, c.width);
        EXPECT_DOUBLE_EQ(other->width, c.width);
    }
}

TEST(ControlRecord, EveryChildLandsInItsMemberAndTheValueIsShown)
{
    XmlElement r = Record({{"code", "title"},
                           {"data", "d"},
                           {"data_parsed", "p"},
                           {"value", "v"},
                           {"description", "Title"},
                           {"acl", "1:3"},
                           {"y", "40"},
                           {"height", "36"},
                           {"multilanguage", "1"},
                           {"lang", "en"},
                           {"tab_id", "2"}});
    XmlElement extra;
    extra.SetName(QStringLiteral("extra"));
    extra.Add(QStringLiteral("isPassword"), QStringLiteral("0"));
    r.AddChild(extra);
    FakeView view;
    auto* c = static_cast<CTTestKind*>(view.Add(new CTTestKind, &r));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->code, "title");
    EXPECT_EQ(c->data, "d");
    EXPECT_EQ(c->dataParsed, "p");
    EXPECT_EQ(c->description, "Title");
    EXPECT_EQ(c->caption, "Title");
    EXPECT_EQ(c->value, "v");
    EXPECT_EQ(c->acl, "1:3");
    EXPECT_EQ(c->y, 40);
    EXPECT_EQ(c->height, 36);
    EXPECT_EQ(c->multilanguage, 1);
    EXPECT_EQ(c->lang, "en");
    EXPECT_EQ(c->tabId, 2);
    EXPECT_EQ(c->type, CT_STATIC);
    EXPECT_EQ(c->created, 1);
    EXPECT_EQ(c->extra.Value(QStringLiteral("isPassword")), "0");
}

TEST(ControlRecord, TheFirstOfARepeatedChildCountsAndOthersAreIgnored)
{
    XmlElement r = Record({{"y", "10"}, {"note", "x"}, {"code", "first"}, {"y", "99"}, {"code", "second"}});
    for (const char* isPassword : {"1", "0"}) {
        XmlElement extra;
        extra.SetName(QStringLiteral("extra"));
        extra.Add(QStringLiteral("isPassword"), QString::fromLatin1(isPassword));
        r.AddChild(extra);
    }
    FakeView view;
    auto* c = static_cast<CTTestKind*>(view.Add(new CTTestKind, &r));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->code, "first");
    EXPECT_EQ(c->y, 10);
    EXPECT_EQ(c->extra.Value(QStringLiteral("isPassword")), "1");
    // The fields the record leaves out read as empty.
    EXPECT_TRUE(c->description.isEmpty() && c->data.isEmpty() && c->lang.isEmpty());
    EXPECT_EQ(c->access, 3);
    EXPECT_EQ(c->tabId, 0);
}

TEST(ControlRecord, NoExtraGivesAnEmptyOneAndEmptyProperties)
{
    XmlElement r = Record({{"code", "a"}});
    FakeView view;
    CTControl* c = view.Add(new CTEdit, &r);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->extra.ChildCount(), 0);
    EXPECT_TRUE(c->extra.Find(QStringLiteral("isPassword")) == nullptr);
    EXPECT_FALSE(static_cast<CTEdit*>(c)->IsPassword());
}

TEST(ControlWindow, IdIsFirstIdPlusIndexAndHiddenUntilLaidOut)
{
    FakeView view;
    XmlElement r = Record({{"height", "36"}});
    for (int i = 0; i < 4; ++i) view.Add(new CTTestKind, &r);
    EXPECT_EQ(XWin::Id(view.controls[3]), 8195);
    EXPECT_EQ(view.controls[3]->parentWidget(), &view);
    EXPECT_FALSE(view.controls[3]->isVisibleTo(&view));
}

TEST(ControlFromDialog, GoesBelowTheControlsOfItsTab)
{
    ScopedEditDialog dialog;
    dialog.script.reply.code = QStringLiteral("name");
    dialog.script.reply.description = QStringLiteral("Name");
    dialog.script.reply.defaultText = QStringLiteral("none");
    dialog.script.reply.password = 1;
    dialog.script.reply.lineChoice = 2;
    FakeView view;
    view.ownerHandle = 0x500000007ull;

    // An empty tab: at the top.
    CTControl* first = view.Add(new CTEdit, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->y, 0);

    XmlElement low = Record({{"y", "100"}, {"height", "50"}, {"tab_id", "0"}});
    XmlElement lower = Record({{"y", "300"}, {"height", "50"}, {"tab_id", "1"}});
    view.Add(new CTTestKind, &low);
    view.Add(new CTTestKind, &lower);  // another tab: not counted
    for (CTControl* c : view.controls) c->tabId = c == view.controls[2] ? 1 : 0;

    auto* made = static_cast<CTEdit*>(view.Add(new CTEdit, nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->y, 150);
    EXPECT_EQ(made->x, 0.0);
    EXPECT_EQ(made->width, 1000.0);
    EXPECT_EQ(made->lines, 3);
    EXPECT_EQ(made->height, made->HeightForLines(3));
    EXPECT_EQ(made->code, "name");
    EXPECT_EQ(made->data, "none");
    EXPECT_EQ(made->extra.Value(QStringLiteral("default_value")), "none");
    EXPECT_EQ(made->extra.Value(QStringLiteral("isPassword")), "1");
    EXPECT_TRUE(made->IsPassword());
    EXPECT_EQ(made->type, CT_EDIT);
    EXPECT_EQ(dialog.script.ownerSeen, 0x500000007ull);
    EXPECT_EQ(dialog.script.indexSeen, 3);
    EXPECT_EQ(dialog.script.lineChoiceSeen, 0);
}

TEST(ControlFromDialog, CancelledOrMissingDialogMakesNoControl)
{
    FakeView view;
    {
        ScopedEditDialog dialog;
        dialog.script.answer = IDCANCEL;
        EXPECT_EQ(view.Add(new CTEdit, nullptr), nullptr);
        EXPECT_EQ(dialog.script.runs, 1);
    }
    // No dialog built for the kind: Create answers 0.
    auto* edit = new CTEdit;
    edit->SetFonts(&view.normal, &view.bold);
    EXPECT_EQ(edit->Create(nullptr, 0, &view), 0);
    EXPECT_EQ(edit->created, 0);
    delete edit;
    EXPECT_TRUE(view.controls.empty());
    EXPECT_TRUE(view.windowIndex.isEmpty());
}

TEST(ControlFromDialog, EditPropertiesAppliesTheDialogAndLineChange)
{
    ScopedEditDialog dialog;
    FakeView view;
    XmlElement r = Record({{"code", "a"}, {"description", "A"}, {"height", "36"}});
    auto* edit = static_cast<CTEdit*>(view.Add(new CTEdit, &r));
    edit->labelHeight = 14;
    edit->lineHeight = 18;
    dialog.script.reply = {
        QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("1:2"), 0, 2, 1};
    EXPECT_EQ(edit->EditProperties(), 1);
    EXPECT_EQ(dialog.script.lineChoiceSeen, 0);
    EXPECT_EQ(edit->code, "b");
    EXPECT_EQ(edit->description, "B");
    EXPECT_EQ(edit->Label()->text(), "B");
    EXPECT_EQ(edit->height, 72);
    dialog.script.answer = IDCANCEL;
    dialog.script.reply.code = QStringLiteral("c");
    EXPECT_EQ(edit->EditProperties(), 0);
    EXPECT_EQ(edit->code, "b");
}

TEST(ControlWindow, TheFieldEntersItsWindowsAndFocusSetsTheCurrentControl)
{
    FakeView view;
    view.show();
    XmlElement r = Record({{"height", "36"}});
    view.Add(new CTTestKind, &r);
    auto* edit = static_cast<CTEdit*>(view.Add(new CTEdit, &r));
    EXPECT_EQ(view.windowIndex.value(edit, -1), 1);
    EXPECT_EQ(view.windowIndex.value(static_cast<const QWidget*>(edit->Edit()->Editor()), -1), 1);
    EXPECT_EQ(view.windowIndex.value(static_cast<const QWidget*>(edit->Label()), -1), 1);
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(edit->Edit()->Editor(), &in);
    EXPECT_EQ(view.currentControl, 1);
    delete edit;
    view.controls.pop_back();
    EXPECT_TRUE(view.windowIndex.isEmpty());
}
}  // namespace
