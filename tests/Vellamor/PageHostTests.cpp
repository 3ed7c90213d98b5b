// The editor's page window: what a page's calls send to the editor's owner
// and what the page gets back.
#include "Vellamor/html/EditorHTML.h"
#include "tests/Vellamor/HtmlFixture.h"
#include <QRegularExpression>
#include <memory>

using namespace HtmlTest;

namespace {
// Drives an editor's HTML window from the inside: script is evaluated in its loaded page, and the
// tests compare what the script gets back with what reached the owner on the bus. The fixture
// gives the owner a table of answers and sets the owner and sender handles before the page loads.
// A page call then travels from script through the window to the owner, whose answer becomes the
// script's return value. The owner's list of calls grows through a test, so its size also shows
// which calls stayed in the window.
constexpr BusHandle kSender = 0x0000000700000009ull;

class PageHost : public BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        // Answers are keyed by the function name inside the call's text, not by the bus command,
        // which is ExecuteCommand for the calls checked here.
        owner.answers = {{QStringLiteral("OpenDocument"), QStringLiteral("ok")},
                         {QStringLiteral("GetHost"), QStringLiteral("server.example")},
                         {QStringLiteral("Action"), QStringLiteral("ok")},
                         {QStringLiteral("SelectFile"), QStringLiteral("picked-1")},
                         {QStringLiteral("UploadFile"), QStringLiteral("/files/1/a.png")}};
        // "OpenDocumentModal" and the others have no answer: the owner leaves the reply empty.
        html = std::make_unique<CEditorHTML>();
        html->SetOwner(ownerHandle);
        html->SetSender(kSender);
        html->resize(400, 300);
        // A fatal failure here makes the test framework skip the test body, so no test evaluates
        // script in a page that did not load.
        ASSERT_TRUE(LoadBy(html->Page(), [&] { html->ShowHTML(QStringLiteral("<html><body>page</body></html>")); }));
    }
    void TearDown() override
    {
        // The window goes first, while the bus state set up by the base fixture still exists.
        html.reset();
        BusTest::TearDown();
    }
    // typeof and String() of what a page expression gives, "type:text".
    QString PageGets(const QString& expression)
    {
        // The expression is stored in r and so runs once; written out twice it would send its call
        // twice. The type prefix keeps an empty answer, "string:", apart from a missing member,
        // "undefined:undefined".
        return MainEval(
                   html->Page(),
                   QStringLiteral("(function () { var r = %1; return typeof r + ':' + String(r); })()").arg(expression))
            .toString();
    }
    std::unique_ptr<CEditorHTML> html;
};

struct CallCase {
    // Also becomes the test's name once other characters are replaced, so it must stay unique
    // after that.
    const char* what;
    const char* call;      // a page expression
    const char* sent;      // the call's text at the owner; "" for nothing sent
    const char* pageGets;  // "type:text"
};
// The test framework finds this by the argument's type, so it has to stay in the namespace of
// CallCase.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.what; }

class PageHostCalls : public PageHost, public ::testing::WithParamInterface<CallCase> {};

TEST_P(PageHostCalls, ReachTheOwnerWithTheSenderHandle)
{
    const CallCase& c = GetParam();
    EXPECT_EQ(PageGets(QString::fromUtf8(c.call)), QString::fromUtf8(c.pageGets));
    if (!*c.sent) {
        // The message is built only when the check fails, so front() is not reached on an empty
        // list.
        EXPECT_TRUE(owner.calls.empty()) << owner.calls.front().text.toStdString();
        return;
    }
    // Fatal, because front() below needs a call to be there.
    ASSERT_EQ(owner.calls.size(), 1u);
    const CallOwner::Call& call = owner.calls.front();
    EXPECT_EQ(call.text, QString::fromUtf8(c.sent));
    EXPECT_EQ(call.command, QStringLiteral("ExecuteCommand"));
    EXPECT_EQ(call.payloadCommand, QStringLiteral("ExecuteCommand"));
    // The owner sees the handle given to SetSender, not its own, and can tell by it which window
    // called.
    EXPECT_EQ(call.handle, kSender);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Editor, PageHostCalls,
    ::testing::Values(
        CallCase{"number and text", "quor.OpenDocument(123, 'x')",
                 "<root><function>OpenDocument</function><data><param>123</param><param>x</param></data></root>",
                 "string:ok"},
        CallCase{"no arguments, no data", "quor.GetHost()", "<root><function>GetHost</function></root>",
                 "string:server.example"},
        CallCase{"the editor's own action", "window.external.Action('Save')",
                 "<root><function>Action</function><data><param>Save</param></data></root>", "string:ok"},
        CallCase{"unanswered call gives empty text", "quor.OpenDocumentModal(7)",
                 "<root><function>OpenDocumentModal</function><data><param>7</param></data></root>", "string:"},
        CallCase{"text escaped", "quor.ExecuteScript('<a & b>')",
                 "<root><function>ExecuteScript</function><data><param>&lt;a &amp; b&gt;</param></data></root>",
                 "string:"},
        CallCase{"refresh stays here", "quor.Refresh()", "", "string:"},
        CallCase{"refresh with arguments stays here", "quor.Refresh(1, 2)", "", "string:"},
        CallCase{"name in other case is no method", "typeof quor.opendocument", "", "string:undefined"},
        CallCase{"main's own method is none here", "typeof quor.RefreshGrid", "", "string:undefined"},
        CallCase{"no properties", "(quor.Width = 5, quor.Width)", "", "undefined:undefined"},
        CallCase{"upload of a file never picked", "quor.UploadFile(3, '/etc/passwd', '*')", "", "string:"}),
    [](const auto& test) {
        // Test names may hold only letters, digits and underscores. A run of other characters
        // becomes one underscore: "no arguments, no data" gives "no_arguments_no_data".
        QString name = QString::fromUtf8(test.param.what);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });
// clang-format on

TEST_F(PageHost, WithoutOwnerEveryMethodAnswersEmptyTextAndSendsNothing)
{
    // Handle 0 stands for no owner. The names come from the window itself, so a method added later
    // is covered too, whatever arguments it expects.
    html->SetOwner(0);
    for (const QString& method : html->MethodNames()) {
        SCOPED_TRACE(method.toStdString());
        EXPECT_EQ(PageGets(QStringLiteral("quor.%1('a', 1)").arg(method)), QStringLiteral("string:"));
    }
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(PageHost, OffersElevenMethodsInOrder)
{
    EXPECT_EQ(html->MethodNames(),
              QStringList({"OpenDocument", "OpenDocumentModal", "ChangeFolder", "ExecuteScript", "UploadFile",
                           "SelectFile", "GetHost", "Refresh", "Resize", "HttpRequest", "Action"}));
    // Positions count from 1, leaving 0 for a name that is not found; "Action" is last of the
    // eleven. Case matters, as the lookup of "action" shows.
    EXPECT_EQ(html->FindMethod(QStringLiteral("Action")), 11);
    EXPECT_EQ(html->FindMethod(QStringLiteral("action")), 0);
}

// A picked file is uploaded once, and only by the document it was picked for.
TEST_F(PageHost, UploadsOnlyAFilePickedForThisDocumentOnce)
{
    EXPECT_EQ(PageGets(QStringLiteral("quor.SelectFile('*.png')")), QStringLiteral("string:picked-1"));
    EXPECT_EQ(PageGets(QStringLiteral("quor.UploadFile(3, 'picked-1', '*')")), QStringLiteral("string:/files/1/a.png"));
    // The first upload used up the token, so the same call now gets empty text.
    EXPECT_EQ(PageGets(QStringLiteral("quor.UploadFile(3, 'picked-1', '*')")), QStringLiteral("string:"));
    // One SelectFile and one UploadFile; the repeated upload never left the window.
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.calls[1].text, QStringLiteral("<root><function>UploadFile</function><data><param>3</param>"
                                                  "<param>picked-1</param><param>*</param></data></root>"));

    // Picking again makes the token valid once more, so the refusal below can only come from the
    // change of document.
    EXPECT_EQ(PageGets(QStringLiteral("quor.SelectFile('*.png')")), QStringLiteral("string:picked-1"));
    ASSERT_TRUE(LoadBy(html->Page(), [&] { html->ShowHTML(QStringLiteral("<html><body>next</body></html>")); }));
    EXPECT_EQ(PageGets(QStringLiteral("quor.UploadFile(3, 'picked-1', '*')")), QStringLiteral("string:"));
    // The two calls from before plus the second SelectFile.
    EXPECT_EQ(owner.calls.size(), 3u) << "the token died with its document";
}

}  // namespace
