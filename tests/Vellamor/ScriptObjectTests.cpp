// The script object of controls: members by name, ids, stored values and
// their types, bound members, events and the key-down hook.
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/widgets/JEdit.h"
#include "tests/Vellamor/ControlFixture.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include <QDateTime>
#include <QLineEdit>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Exercises script access to controls the way a script engine does it: a name is turned into an id
// with GetDispID, then InvokeEx reads, writes or calls the member behind that id. Id, Get and Put
// wrap these calls. The tests then compare the outcome with the control's own C++ fields, or send
// real key presses to a CTEdit to see a stored function called. Refused writes are checked twice,
// by the returned code and by the old value still being there.
int Id(JScriptDispatchEx& o, const char* name)
{
    int id = -1;
    EXPECT_EQ(o.GetDispID(QString::fromLatin1(name), 0, &id), ScriptResult::S_OK);
    return id;
}

QVariant Get(JScriptDispatchEx& o, int id, ScriptResult expected = ScriptResult::S_OK)
{
    // Starts invalid, so a read that delivers nothing cannot pass for a value.
    QVariant v;
    EXPECT_EQ(o.InvokeEx(id, DISPATCH_PROPERTYGET, {}, &v), expected);
    return v;
}

ScriptResult Put(JScriptDispatchEx& o, int id, const QVariant& v)
{
    // Hands the result back unchecked, since several tests expect a refusal. A caller that ignores
    // it will not notice a failed write.
    return o.InvokeEx(id, DISPATCH_PROPERTYPUT, {v}, nullptr);
}

ScriptFunction Function(std::function<QVariant(JScriptDispatchEx*, const QVariantList&)> f) { return {std::move(f)}; }

TEST(ScriptObject, NamesAreCaseSensitiveAndIdsModuleWide)
{
    CTTestKind a;
    CTTestKind b;
    // Asking for a name that is not a fixed member still succeeds and gives it an id, so "Value"
    // and "colour" work like "value" here.
    const int value = Id(a, "value");
    const int Value = Id(a, "Value");
    EXPECT_NE(value, Value);
    const int fresh = Id(a, "colour");
    EXPECT_EQ(Id(a, "colour"), fresh);
    // Ids belong to one object: the same name on another control gets another id, so an id must
    // not be kept and used on a different control.
    const int onB = Id(b, "colour");
    EXPECT_NE(onB, fresh);
    // The fixed members of two controls never share an id either.
    EXPECT_NE(Id(a, "code"), Id(b, "code"));
    EXPECT_GT(fresh, 0);
}

TEST(ScriptObject, OwnValuesKeepTheirTypes)
{
    struct Case {
        const char* name;
        QVariant stored;
        ScriptResult result;
    };
    // clang-format off
    const Case cases[] = {
        {"int",           QVariant(42),                               ScriptResult::S_OK},
        {"double",        QVariant(2.5),                              ScriptResult::S_OK},
        {"bool",          QVariant(true),                             ScriptResult::S_OK},
        {"text",          QVariant(QStringLiteral("abc")),            ScriptResult::S_OK},
        {"unsigned",      QVariant(7u),                               ScriptResult::S_OK},
        {"string list",   QVariant(QStringList{"a", "b"}),            ScriptResult::DISP_E_TYPEMISMATCH},
        {"list",          QVariant(QVariantList{1, 2}),               ScriptResult::DISP_E_TYPEMISMATCH},
        {"date",          QVariant(QDateTime::fromSecsSinceEpoch(0)), ScriptResult::DISP_E_TYPEMISMATCH},
        {"nothing",       QVariant(),                                 ScriptResult::DISP_E_TYPEMISMATCH},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTTestKind o;
        const int id = Id(o, "stored");
        // A known number goes in first, so that a refused write can be told from one that cleared
        // the member.
        ASSERT_EQ(Put(o, id, 17), ScriptResult::S_OK);
        EXPECT_EQ(Put(o, id, c.stored), c.result);
        const QVariant back = Get(o, id);
        if (c.result == ScriptResult::S_OK) {
            // The type is compared by itself because QVariant's == converts between numbers: 42
            // and 42.0 would count as equal.
            EXPECT_EQ(back.metaType(), c.stored.metaType());
            EXPECT_EQ(back, c.stored);
        } else {
            EXPECT_EQ(back.metaType().id(), QMetaType::Int);  // the old value kept
            EXPECT_EQ(back.toInt(), 17);
        }
    }
}

TEST(ScriptObject, BoundMembersConvertOrRefuse)
{
    CTTestKind o;
    o.x = 1.5;
    o.y = 3;
    o.code = QStringLiteral("c");
    EXPECT_EQ(Get(o, Id(o, "x")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(Get(o, Id(o, "y")).metaType().id(), QMetaType::Int);
    // A bound member keeps its C++ type and the script's value is converted to it: "12" becomes
    // the int 12, and further down the int 40 becomes 40.0. Text that is no number is refused and
    // y stays 12.
    EXPECT_EQ(Put(o, Id(o, "y"), QStringLiteral("12")), ScriptResult::S_OK);
    EXPECT_EQ(o.y, 12);
    EXPECT_EQ(Put(o, Id(o, "y"), QStringLiteral("twelve")), ScriptResult::E_NOTIMPL);
    EXPECT_EQ(o.y, 12);
    EXPECT_EQ(Put(o, Id(o, "width"), 40), ScriptResult::S_OK);
    EXPECT_DOUBLE_EQ(o.width, 40.0);
    // The conversion does not go the other way: a number is not turned into text for a text
    // member.
    EXPECT_EQ(Put(o, Id(o, "code"), 5), ScriptResult::E_NOTIMPL);
    EXPECT_EQ(o.code, "c");
    EXPECT_EQ(Put(o, Id(o, "name"), QStringLiteral("Label")), ScriptResult::S_OK);
    EXPECT_EQ(o.description, "Label");
    EXPECT_EQ(o.caption, "");  // "name" does not touch the label
    // An id that was not asked for here is refused with an error code, even when the caller passes
    // no place for a result.
    EXPECT_EQ(o.InvokeEx(999999, DISPATCH_PROPERTYGET, {}, nullptr), ScriptResult::E_NOTIMPL);
}

TEST(ScriptObject, ValueAndDescriptionGoThroughTheControl)
{
    CTTestKind o;
    // Writing "value" calls the control's setter instead of the field, which the call count shows.
    EXPECT_EQ(Put(o, Id(o, "value"), QStringLiteral("new")), ScriptResult::S_OK);
    EXPECT_EQ(o.value, "new");
    EXPECT_EQ(o.setValueCalls, 1);
    // The type is checked before the control is called, so a refused number leaves the count at 1.
    EXPECT_EQ(Put(o, Id(o, "value"), 5), ScriptResult::E_NOTIMPL);
    EXPECT_EQ(o.setValueCalls, 1);
    EXPECT_EQ(Get(o, Id(o, "value")), QVariant(QStringLiteral("new")));
    // Unlike "name", this member changes the caption along with the description.
    EXPECT_EQ(Put(o, Id(o, "description"), QStringLiteral("Shown")), ScriptResult::S_OK);
    EXPECT_EQ(o.caption, "Shown");
    EXPECT_EQ(o.description, "Shown");
    EXPECT_EQ(Put(o, Id(o, "description"), 1.5), ScriptResult::E_NOTIMPL);
}

TEST(ScriptObject, FireEventCallsOnlyAStoredFunction)
{
    CTTestKind o;
    // A marker text: it must survive the calls that find no function, as result is written when a
    // function has run.
    QVariant result(QStringLiteral("untouched"));
    EXPECT_FALSE(o.FireEvent(QStringLiteral("onkeydown"), &result));
    // Has to come before the first Id(o, "onkeydown"), since asking for the id may itself create
    // the member.
    EXPECT_EQ(o.Members().count(QStringLiteral("onkeydown")), 0u);  // not inserted
    // A member of the right name that holds a number is no handler, so firing still answers false.
    Put(o, Id(o, "onkeydown"), 3);
    EXPECT_FALSE(o.FireEvent(QStringLiteral("onkeydown"), &result));
    EXPECT_EQ(result, QVariant(QStringLiteral("untouched")));

    JScriptDispatchEx* self = nullptr;
    QVariantList args;
    Put(o, Id(o, "onkeydown"), QVariant::fromValue(Function([&](JScriptDispatchEx* s, const QVariantList& a) {
            self = s;
            args = a;
            return QVariant(false);
        })));
    EXPECT_TRUE(o.FireEvent(QStringLiteral("onkeydown"), &result));
    // The cast matters for the comparison: the function receives the address of the dispatch base.
    EXPECT_EQ(self, static_cast<JScriptDispatchEx*>(&o));
    EXPECT_EQ(args, QVariantList{QStringLiteral("Oiwei")});
    EXPECT_EQ(result, QVariant(false));
    // A method call runs it too and answers S_OK.
    args.clear();
    // args was cleared just before, so the check below cannot pass on what the earlier call left.
    // The call hands over an empty list, yet the function still gets its one fixed text.
    EXPECT_EQ(o.InvokeEx(Id(o, "onkeydown"), DISPATCH_METHOD, {}, nullptr), ScriptResult::S_OK);
    EXPECT_EQ(args, QVariantList{QStringLiteral("Oiwei")});
}

TEST(ScriptObject, OnKeyDownFalseSwallowsTheKeyAnythingElseLetsItThrough)
{
    // The answer must be a bool that is false. Number 0, the text "false" and an empty QVariant
    // all give false from toBool(), so testing that alone would swallow keys it should let
    // through.
    struct Case {
        const char* name;
        bool install;
        QVariant answer;
        bool swallowed;
    };
    // clang-format off
    const Case cases[] = {
        {"no function",     false, QVariant(),                       false},
        {"false",           true,  QVariant(false),                  true},
        {"true",            true,  QVariant(true),                   false},
        {"number 0",        true,  QVariant(0),                      false},
        {"text \"false\"",  true,  QVariant(QStringLiteral("false")), false},
        {"nothing",         true,  QVariant(),                       false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView view;
        view.show();
        // A new view, record and edit for each case, so no text or handler is carried over.
        XmlElement r = Record({{"height", "20"}});
        auto* edit = static_cast<CTEdit*>(view.Add(new CTEdit, &r));
        edit->show();
        int calls = 0;
        if (c.install)
            Put(*edit, Id(*edit, "onkeydown"),
                QVariant::fromValue(Function([&](JScriptDispatchEx*, const QVariantList& a) {
                    ++calls;
                    EXPECT_EQ(a, QVariantList{QStringLiteral("Oiwei")});
                    return c.answer;
                })));
        // The key goes to the inner line edit, where typing arrives. The text "a" has to be given
        // too, since that is what a line edit inserts.
        WidgetTest::Key(edit->Edit()->LineEdit(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // The text shows whether the key got past the hook: empty when swallowed, "a" otherwise.
        EXPECT_EQ(edit->Edit()->GetWindowText(), c.swallowed ? QString() : QStringLiteral("a"));
        // Exactly one call for one key press, so a hook that fired twice would fail here as well.
        EXPECT_EQ(calls, c.install ? 1 : 0);
    }
}
}  // namespace
