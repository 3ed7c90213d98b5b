// Control scripts run by the fake server's interpreter through a recording
// owner: values put into scripts, what is sent and what runs here, the
// directives of answers, the refresh of dependents and its guard; the script
// texts on their own; and the editor's script object.
#include "Vellamor/view/ScriptText.h"
#include "Vellamor/view/ViewScript.h"
#include "tests/Vellamor/ValuesFixture.h"

namespace {
using Scripts = ValuesTest;

// The fake server knows id 42 as "Report", so a view opened with this key has its scripts sent
// with <base[42]> in front and <#_name#> answered with that name.
const DocumentKey kReport{42, -1, 0, 0, -1, 0};

// Counts only the scripts that reached the owner. A script without server syntax runs here and
// leaves the count at 0.
int Sent(const EditorOwner& owner) { return owner.Count("VellamorExecuteScript"); }

// Prepare writes one <set> for each known name, in the order of first use, ahead of the rewritten
// script. In the last row b comes first and is used twice, so its set leads and appears once. A
// name without a value gets no set and keeps its <#..#> form.
TEST(ScriptText, VariablesBecomeOneSetElementEachAndUnknownNamesStay)
{
    struct Case {
        const char* script;
        const char* prepared;
    };
    // clang-format off
    const Case cases[] = {
        {"<#a#>+<#a#>",         "<set var_a=\"1\"><var[var_a]>+<var[var_a]>"},
        {"<#a#><#zz#><#b#>",    "<set var_a=\"1\"><set var_b=\"x\\\"y\"><var[var_a]><#zz#><var[var_b]>"},
        {"<#zz#> and <#a",      "<#zz#> and <#a"},  // no close: the rest stays
        {"no variables",        "no variables"},
        {"<#b#><#a#><#b#>",     "<set var_b=\"x\\\"y\"><set var_a=\"1\"><var[var_b]><var[var_a]><var[var_b]>"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        QString s = QString::fromLatin1(c.script);
        // std::nullopt marks a name as unknown. The value of b holds a quote, which must come out
        // as \" because the set element puts the value between quotes.
        ScriptText::Prepare(s, [](const QString& name) -> std::optional<QString> {
            if (name == "a") return QStringLiteral("1");
            if (name == "b") return QStringLiteral("x\"y");
            return std::nullopt;
        });
        EXPECT_EQ(s, QString::fromLatin1(c.prepared));
    }
    // Five characters go in: a backslash, a quote, a line break, < and >. The first three each get
    // a backslash in front, < becomes &lt; and > stays as it is.
    EXPECT_EQ(ScriptText::EscapeValue(QStringLiteral("\\\"\n<>")), QStringLiteral("\\\\\\\"\\\n&lt;>"));
}

TEST(ScriptText, DirectivesAndServerSyntax)
{
    const QString answer = QStringLiteral("x refresh(\"a\") refresh(\"b,self\")  refresh(\"broken");
    // An argument runs from the given opening to the next closing quote and bracket. "b,self"
    // comes back whole, without being split at the comma, and the last refresh is dropped because
    // it is never closed.
    EXPECT_EQ(ScriptText::Arguments(answer, QStringLiteral("refresh(\"")), (QStringList{"a", "b,self"}));
    EXPECT_TRUE(ScriptText::Arguments(answer, QStringLiteral("alert(\"")).isEmpty());
    struct Case {
        const char* script;
        bool server;
    };
    // The tag name alone does not decide: <foreach/> stays here while a foreach with a name and
    // path goes to the server. References to a record's fields count as server syntax in both
    // spellings.
    for (const Case& c : {Case{"alert(\"hi\")", false}, Case{"<if 1>x</if>", true}, Case{"<foreach/>", false},
                          Case{"<#[7]._url#>", true}, Case{"<[7].F>", true}, Case{"<loop n>", true},
                          Case{"<foreach name=x path='*'>", true}}) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(ScriptText::HasServerSyntax(QString::fromLatin1(c.script)), c.server);
    }
}

// The value holds a quote, a backslash, a line break and a tag, the characters that could end the
// set element early or be read as markup. It has to survive the escaping, the interpreter and the
// XML reading.
TEST_F(Scripts, AValueComesBackFromTheServerEqualToItself)
{
    const QString value = QStringLiteral("say \"hi\" \\ then\nline two <b>&");
    auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "x"}})}}));
    ControlOf(*view, "x")->SetValue(value);
    QString script = QStringLiteral("<if <#x#>><root><#x#></root></if>");
    view->Scripts().PrepareScript(script);
    // ExecuteScript takes the script by reference and leaves the server's answer in the same
    // string, which is why script is parsed as XML at the end.
    view->Scripts().ExecuteScript(script);
    ASSERT_EQ(Sent(owner), 1);
    const QString sent = LastPayload("VellamorExecuteScript");
    EXPECT_EQ(sent.count(QStringLiteral("<set ")), 1);  // one set for two uses
    EXPECT_TRUE(sent.startsWith(QStringLiteral("<set var_x=\"say \\\"hi\\\" \\\\ then\\\nline two &lt;b>&\">")));
    EXPECT_TRUE(sent.endsWith(QStringLiteral("<if <var[var_x]>><root><var[var_x]></root></if>")));
    // The answer read as XML holds the value as it was.
    EXPECT_EQ(XmlElement(script).text, value);
}

TEST_F(Scripts, WhatIsSentAndWhatRunsHere)
{
    auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})}}), kReport);
    // No server syntax: nothing sent, the directive runs here.
    QString local = QStringLiteral("alert(\"only here\")");
    // Without server syntax ExecuteScript leaves the text alone, so ApplyScriptResult can read the
    // script itself as if it were an answer.
    view->Scripts().ExecuteScript(local);
    view->Scripts().ApplyScriptResult(local);
    EXPECT_EQ(Sent(owner), 0);
    EXPECT_EQ(Shown(), QStringList{"|only here"});
    // A document's scripts run with the document as the current object.
    QString named = QStringLiteral("<if 1><#_name#></if>");
    // _name is not the code of a control here, so Prepare leaves <#_name#> for the server, which
    // answers it from the document named by the base.
    view->Scripts().PrepareScript(named);
    view->Scripts().ExecuteScript(named);
    EXPECT_TRUE(LastPayload("VellamorExecuteScript").startsWith("<base[42]><if 1>"));
    EXPECT_EQ(named, "Report");
    EXPECT_EQ(owner.senders.back(), view->ownHandle);
}

// Each row is an answer as the server could send it. A set without a value part and an unknown
// word are passed over, and the directives after them still count. Abort drops the rest: in the
// first row "a" stays "1" and the second set never runs.
TEST_F(Scripts, DoDirectivesRunInOrderUntilAnAbort)
{
    struct Case {
        const char* answer;
        QString a;     // the value of "a" (access 3) afterwards
        QString seen;  // of "seen" (access 1)
        // A set marks the control as changed and a save clears the mark again, so the rows that
        // save end with 0 although "a" has a new value.
        int aModified;
        // Compared as a whole and in order, so one command too many fails the row as well. A save
        // asks for the server's version before it stores, and saveclose sends VellamorExit only
        // after both.
        std::vector<QString> reports;
    };
    // clang-format off
    const Case cases[] = {
        {"do(\"set;a;1\")do(\"abort\")do(\"set;a;2\")", "1", "", 1, {}},
        {"do(\"set;seen;x\")",                         "",  "", 0, {}},  // visible only: unchanged
        {"do(\"set;a\")do(\"unknown\")",               "",  "", 0, {}},
        {"do(\"set;a;v;w\") do(\"save\")",             "v;w", "", 0, {"GetServerVersion", "VellamorSaveDocument"}},
        {"do(\"close\")",                              "",  "", 0, {"VellamorExit"}},
        {"do(\"set;a;z\")do(\"saveclose\")",           "z", "", 0,
         {"GetServerVersion", "VellamorSaveDocument", "VellamorExit"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A new view for each row keeps the values and change marks of one answer out of the next.
        auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                                   {"1", ControlRecord({{"type", "1"}, {"code", "seen"}, {"access", "1"}})}}),
                         kReport);
        // Only the first two semicolons of a set divide it: "set;a;v;w" gives "a" the value "v;w".
        view->Scripts().ApplyScriptResult(QString::fromLatin1(c.answer));
        QString a, seen;
        ControlOf(*view, "a")->GetValue(a);
        ControlOf(*view, "seen")->GetValue(seen);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(ControlOf(*view, "a")->IsModified(), c.aModified);
        EXPECT_EQ(owner.commands, c.reports);
    }
}

TEST_F(Scripts, RefreshAndOpenDocumentDirectives)
{
    // Writes one line per record, the id, a colon and the name. The list control splits
    // "42:Report" at the colon into the item's value and its text.
    const char* listScript = "<foreach name=x path='10.$'><foreach[x]._id>:<foreach[x]._name>\n</foreach>";
    auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}},
                                                   {{"script_onchange", "refresh(\"b,self\")openDocument(\"17\")"}})},
                               {"1", ControlRecord({{"type", "2"}, {"code", "b"}, {"data", listScript}})}}),
                     kReport);
    // 0 is the position of "a" in the template. The data script of "b" does not name "a", so "b"
    // is filled only because the on-change script asks for it.
    view->RunChangeScript(0, QString());
    CTStandIn* b = StandIn(*view, "b");
    ASSERT_EQ(b->itemTexts.size(), 1);
    EXPECT_EQ(b->items, (std::vector<std::pair<QString, QString>>{{"42", "Report"}, {"17", "Letter"}}));
    EXPECT_EQ(LastPayload("VellamorExecuteScript"), "<base[42]>" + QString::fromLatin1(listScript));
    ASSERT_EQ(owner.Count("VellamorOpenDocument"), 1);
    // commands and values are filled side by side, so the position of a command also finds the
    // number sent with it.
    const auto open = std::find(owner.commands.begin(), owner.commands.end(), "VellamorOpenDocument");
    EXPECT_EQ(owner.values[size_t(open - owner.commands.begin())], 17);
}

TEST_F(Scripts, DependentsAreRefreshedUntilTheOwnerFails)
{
    // b and c name a in their data scripts: they depend on it.
    auto make = [this] {
        // The <if 1> around each data script is server syntax. Without it the scripts would not be
        // sent and there would be nothing to count.
        return Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                              {"1", ControlRecord({{"type", "2"}, {"code", "b"}, {"data", "<if 1><#a#>:B</if>"}})},
                              {"2", ControlRecord({{"type", "2"}, {"code", "c"}, {"data", "<if 1><#a#>:C</if>"}})}}));
    };
    auto view = make();
    ControlOf(*view, "a")->SetValue(QStringLiteral("v"));
    StandIn(*view, "b")->value = QStringLiteral("kept");
    view->RunChangeScript(0, QString());
    // One script for each dependent, b and c. Control a has no script of its own and adds none.
    EXPECT_EQ(Sent(owner), 2);
    EXPECT_EQ(StandIn(*view, "b")->itemTexts, QStringList{"v:B"});
    EXPECT_EQ(StandIn(*view, "c")->itemTexts, QStringList{"v:C"});
    EXPECT_EQ(StandIn(*view, "b")->value, "kept");  // the value survives the new items

    auto failing = make();
    // An answer of 0 makes the owner refuse the script. The refresh then ends at b, so one script
    // is sent instead of two and neither list gets items.
    owner.answers["VellamorExecuteScript"] = 0;
    failing->RunChangeScript(0, QString());
    EXPECT_EQ(Sent(owner), 1);
    EXPECT_TRUE(StandIn(*failing, "b")->itemTexts.isEmpty());
    EXPECT_TRUE(StandIn(*failing, "c")->itemTexts.isEmpty());  // never reached
}

// Unlike the type 2 list, which keeps a value that is missing from its new items, a type 3 control
// moves to the first item. In the second row 99 is neither 42 nor 17, so the value becomes 42, and
// that counts as a change.
TEST_F(Scripts, ADropDownKeepsItsValueOrTakesTheFirstItem)
{
    struct Case {
        const char* old;
        const char* items;
        const char* value;
        int modified;
    };
    // clang-format off
    const Case cases[] = {
        {"17", "42:Report\n17:Letter", "17", 0},
        {"99", "42:Report\n17:Letter", "42", 1},
        {"99", "",                     "99", 0},  // no items: nothing to take
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old);
        // Takes the place of the interpreter, so the row's items come back whatever the script
        // says.
        owner.runScript = [&c](QString& s) {
            s = QString::fromLatin1(c.items);
            return true;
        };
        auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                                   {"1", ControlRecord({{"type", "3"}, {"code", "d"}, {"data", "<if 1><#a#></if>"}})}}),
                         kReport);
        CTStandIn* d = StandIn(*view, "d");
        // Written straight into the field and not through SetValue, so a change mark found
        // afterwards can only come from the refresh.
        d->value = QString::fromLatin1(c.old);
        view->RunChangeScript(0, QString());
        EXPECT_EQ(d->value, c.value);
        EXPECT_EQ(d->IsModified(), c.modified);
    }
}

// Without the guard, a and b would go on refreshing each other and the test would not end. The
// on-change scripts hold no server syntax, so their row expects 0 scripts sent. In the other row
// the script of b goes out once, and the refreshes in its answer must not send it again.
TEST_F(Scripts, ControlsRefreshingEachOtherEndAtTheGuard)
{
    struct Case {
        const char* what;
        XmlElement tmpl;
        int sent;
    };
    const Case cases[] = {
        {"on-change scripts",
         Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}}, {{"script_onchange", "refresh(\"b\")"}})},
                   {"1", ControlRecord({{"type", "1"}, {"code", "b"}}, {{"script_onchange", "refresh(\"a\")"}})}}),
         0},
        {"a dependent whose answer refreshes the control and itself",
         Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                   {"1", ControlRecord({{"type", "2"},
                                        {"code", "b"},
                                        {"data", "<if 1><#a#></if>refresh(\"a\")refresh(\"b,self\")"}})}}),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.runScript = [](QString& s) {
            // "</if>" is five characters long, so the answer starts right behind it, with
            // refresh("a").
            s = s.mid(s.indexOf(QLatin1String("</if>")) + 5);  // the directives after the condition
            return true;
        };
        auto view = Open(c.tmpl);
        view->RunChangeScript(0, QString());
        EXPECT_EQ(Sent(owner), c.sent);
    }
}

TEST_F(Scripts, ButtonsAndHtmlViewsRunTheirOwnScripts)
{
    auto view = Open(
        Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                  {"1", ControlRecord({{"type", "8"}, {"code", "go"}, {"data", "<if 1>do(\"save\")</if>"}})},
                  {"2", ControlRecord({{"type", "11"}, {"code", "page"}, {"data", "<if 1><p><#_name#></p></if>"}})}}),
        kReport);
    // Gives the save that comes before the button's script something to store.
    ControlOf(*view, "a")->SetModified(1);
    view->RunChangeScript(1, QString());
    // Saved before the script was sent, and again as the answer says.
    const std::vector<QString> expected = {"GetServerVersion", "VellamorSaveDocument", "VellamorExecuteScript",
                                           "GetServerVersion"};
    // The second save ends after asking for the version, because the first one left no change to
    // store.
    EXPECT_EQ(owner.commands, expected);

    CTStandIn* page = StandIn(*view, "page");
    // With "view" the page goes into quietValue and value stays empty. This call comes first,
    // because the plain call below fills value.
    view->RunChangeScript(2, QStringLiteral("view"));
    EXPECT_EQ(page->quietValue, "<p>Report</p>");
    EXPECT_EQ(page->value, "");
    view->RunChangeScript(2, QString());
    EXPECT_EQ(page->value, "<p>Report</p>");
}

TEST_F(Scripts, TheViewsScriptObjectNamesControlsByCode)
{
    auto view = Open(Template(
        {{"0", ControlRecord({{"type", "1"}, {"code", "a"}})}, {"1", ControlRecord({{"type", "2"}, {"code", "b"}})}}));
    CContentViewScript& object = view->ScriptObject();
    int id = 0;
    // The ids of controls start at 4096 and follow their order in the view, so "b" at position 1
    // gets 4097. Upper and lower case differ, and "B" is unknown.
    EXPECT_EQ(object.GetDispID(QStringLiteral("b"), 0, &id), ScriptResult::S_OK);
    EXPECT_EQ(id, 4097);
    EXPECT_EQ(object.GetDispID(QStringLiteral("B"), 0, &id), ScriptResult::DISP_E_UNKNOWNNAME);

    // An id yields a control only when a property is asked for and the position exists. With two
    // controls 4098 would be position 2, which gives E_NOTIMPL, while 4095 lies below the range
    // and is no member at all. A method call alone does not return the control, but the method
    // flag beside the property flag does no harm.
    struct Case {
        int id;
        unsigned flags;
        ScriptResult result;
        CTControl* control;
    };
    // clang-format off
    const Case cases[] = {
        {4096, DISPATCH_PROPERTYGET, ScriptResult::S_OK,                  view->controls[0]},
        {4097, DISPATCH_PROPERTYGET | DISPATCH_METHOD, ScriptResult::S_OK, view->controls[1]},
        {4098, DISPATCH_PROPERTYGET, ScriptResult::E_NOTIMPL,             nullptr},  // beyond the list
        {4096, DISPATCH_METHOD,      ScriptResult::E_NOTIMPL,             nullptr},
        {4095, DISPATCH_PROPERTYGET, ScriptResult::DISP_E_MEMBERNOTFOUND, nullptr},
        {8192, DISPATCH_PROPERTYGET, ScriptResult::E_NOTIMPL,             nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QVariant result;
        EXPECT_EQ(object.InvokeEx(c.id, c.flags, {}, &result), c.result);
        // Both sides are brought to the base class, the pointer type the variant is read as. A
        // refused call leaves the variant invalid, which counts as nullptr.
        EXPECT_EQ(result.isValid() ? result.value<JScriptDispatchEx*>() : nullptr,
                  static_cast<JScriptDispatchEx*>(c.control));
    }

    std::vector<int> ids;
    // This call knows just the object's fixed names. "Alert" and the control "a" get -1, yet the
    // call as a whole succeeds.
    EXPECT_EQ(object.GetIDsOfNames({"alert", "Alert", "Val", "omg", "zlo", "a"}, ids), ScriptResult::S_OK);
    EXPECT_EQ(ids, (std::vector<int>{1, -1, 2, 3, 4, -1}));
    EXPECT_EQ(object.Invoke(1, DISPATCH_METHOD, {QStringLiteral("careful")}, nullptr), ScriptResult::S_OK);
    EXPECT_EQ(Shown(), QStringList{"|careful"});
    // alert wants a text, so the number 42 is refused. Val has an id but cannot be called.
    EXPECT_EQ(object.Invoke(1, DISPATCH_METHOD, {42}, nullptr), ScriptResult::E_NOTIMPL);
    EXPECT_EQ(object.Invoke(2, DISPATCH_METHOD, {QStringLiteral("x")}, nullptr), ScriptResult::E_NOTIMPL);

    JScriptDispatchEx* same = nullptr;
    EXPECT_EQ(object.QueryInterface(CContentViewScript::Interface::DispatchEx, &same), ScriptResult::S_OK);
    EXPECT_EQ(same, &object);
    // A refused interface must also clear the pointer, which still holds the object from the call
    // before.
    EXPECT_EQ(object.QueryInterface(CContentViewScript::Interface::Other, &same), ScriptResult::E_NOINTERFACE);
    EXPECT_EQ(same, nullptr);
    // One reference is the object's own and the other was added by the successful QueryInterface.
    EXPECT_EQ(object.References(), 2);
    EXPECT_EQ(object.Release(), 1);
    EXPECT_EQ(object.Release(), 0);  // the view's object stays as long as the view
    // Starts at 9 so that a 0 afterwards must have been written by the call.
    unsigned count = 9;
    EXPECT_EQ(object.GetTypeInfoCount(&count), ScriptResult::S_OK);
    EXPECT_EQ(count, 0u);
    void* info = nullptr;
    EXPECT_EQ(object.GetTypeInfo(0, &info), ScriptResult::E_NOTIMPL);
    EXPECT_EQ(object.GetTypeInfo(1, &info), ScriptResult::DISP_E_BADINDEX);
    EXPECT_EQ(object.GetTypeInfo(0, nullptr), ScriptResult::E_INVALIDARG);
}
}  // namespace
