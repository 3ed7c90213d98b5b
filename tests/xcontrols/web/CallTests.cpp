// A page's calls of window.external / quor: what reaches the owner and what the page gets back.
#include "tests/xcontrols/web/WebTestSupport.h"
#include <QRegularExpression>

namespace {
const QString kHost = QStringLiteral("server.example");

struct CallCase {
    const char* what;
    const char* call;      // a page expression
    const char* sent;      // the call's text at the owner; "" for nothing sent
    const char* pageGets;  // typeof and String() of the result, "type:text"
};
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.what; }

class PageCalls : public PageTest, public ::testing::WithParamInterface<CallCase> {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        owner.answers = {{QStringLiteral("OpenDocument"), QStringLiteral("ok")},
                         {QStringLiteral("ChangeFolder"), QStringLiteral("ok")},
                         {QStringLiteral("Refresh"), QStringLiteral("ok")},
                         {QStringLiteral("GetHost"), kHost},
                         {QStringLiteral("ExecuteScript"), QStringLiteral("<root><row a=\"1\"/></root>")},
                         {QStringLiteral("HttpRequest"), QStringLiteral("body")},
                         {QStringLiteral("Resize"), QString()},
                         {QStringLiteral("UploadFile"), QStringLiteral("uploaded")}};
        // "SelectFile" has no answer: the owner refuses it.
        ASSERT_TRUE(Show(QStringLiteral("<html><body>list</body></html>")));
    }
};

TEST_P(PageCalls, ReachTheOwnerAsExecuteCommandAndAnswerThePage)
{
    const CallCase& c = GetParam();
    const QVariant got = Eval(QStringLiteral("(function () { var r = %1; return typeof r + ':' + String(r); })()")
                                  .arg(QString::fromUtf8(c.call)));
    EXPECT_EQ(got.toString(), QString::fromUtf8(c.pageGets));
    if (!*c.sent) {
        EXPECT_TRUE(owner.texts.isEmpty()) << owner.texts.value(0).toStdString();
        return;
    }
    ASSERT_EQ(owner.texts.size(), 1);
    EXPECT_EQ(owner.texts[0], QString::fromUtf8(c.sent));
    EXPECT_EQ(owner.commands[0], QStringLiteral("ExecuteCommand"));
    EXPECT_EQ(owner.values[0], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, PageCalls,
    ::testing::Values(
        CallCase{"integer argument", "quor.OpenDocument(5)",
                 "<root><function>OpenDocument</function><data><param>5</param></data></root>", "string:ok"},
        CallCase{"through window.external", "window.external.ChangeFolder(17)",
                 "<root><function>ChangeFolder</function><data><param>17</param></data></root>", "string:ok"},
        CallCase{"no arguments, no data", "quor.Refresh()", "<root><function>Refresh</function></root>", "string:ok"},
        CallCase{"text escaped both ways", "quor.ExecuteScript('<foreach name=x>a & b</foreach>')",
                 "<root><function>ExecuteScript</function><data><param>&lt;foreach name=x&gt;a &amp; b"
                 "&lt;/foreach&gt;</param></data></root>",
                 "string:<root><row a=\"1\"/></root>"},
        CallCase{"other values as text, positions kept", "quor.HttpRequest(1.5, true, null, undefined, 'x')",
                 "<root><function>HttpRequest</function><data><param>1.5</param><param>true</param>"
                 "<param></param><param></param><param>x</param></data></root>",
                 "string:body"},
        CallCase{"owner refuses", "quor.SelectFile('*.txt')",
                 "<root><function>SelectFile</function><data><param>*.txt</param></data></root>",
                 "undefined:undefined"},
        CallCase{"owner answers no text", "quor.Resize(3, 4)",
                 "<root><function>Resize</function><data><param>3</param><param>4</param></data></root>",
                 "undefined:undefined"},
        // Only a token the owner gave for a picked file goes out (see GuardTests).
        CallCase{"upload of a file never picked", "quor.UploadFile(3, '/tmp/a.txt', '*')", "", "undefined:undefined"}),
    [](const auto& test) {
        QString name = QString::fromUtf8(test.param.what);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(PageTest, GetHostAnswersInsideThePageScriptThatAsks)
{
    owner.answers[QStringLiteral("GetHost")] = kHost;
    // The page's inline script uses the answer at once, while the document is still being parsed.
    ASSERT_TRUE(
        Show(QStringLiteral("<html><head><script>document.title = 'host:' + quor.GetHost() + ':' + "
                            "(window.external === quor);</script></head><body></body></html>")));
    EXPECT_EQ(html->Page()->title(), QStringLiteral("host:server.example:true"));
    EXPECT_EQ(owner.texts, QStringList{QStringLiteral("<root><function>GetHost</function></root>")});
}

TEST_F(PageTest, WithoutOwnerACallAnswersNothingAndSendsNothing)
{
    owner.answers[QStringLiteral("GetHost")] = kHost;
    html->SetOwner(0);
    ASSERT_TRUE(Show(QStringLiteral("<html><body></body></html>")));
    EXPECT_EQ(Eval(QStringLiteral("typeof quor.GetHost()")).toString(), QStringLiteral("undefined"));
    EXPECT_TRUE(owner.texts.isEmpty());
}

// Only the ten methods are ever sent. Any other name is a text property: calling it
// fails in the page like calling any string, and never reaches the owner as some
// method, not even when the property's id equals a method's number.
TEST_F(PageTest, AnUnknownFunctionIsNotSent)
{
    owner.answers[QStringLiteral("OpenDocument")] = QStringLiteral("ok");
    ASSERT_TRUE(Show(QStringLiteral("<html><body></body></html>")));
    const QVariant got =
        Eval(QStringLiteral("(function () {"
                            "  var out = [typeof quor.DeleteEverything];"
                            "  quor.first = 'a'; quor.second = 'b';"  // ids 1 and 2
                            "  ['DeleteEverything', 'second', 'opendocument'].forEach(function (n) {"
                            "    try { quor[n](); out.push('called'); } catch (e) { out.push(e instanceof TypeError); }"
                            "  });"
                            "  return out.join(',');"
                            "})()"));
    EXPECT_EQ(got.toString(), QStringLiteral("string,true,true,true"));
    EXPECT_TRUE(owner.texts.isEmpty());
    EXPECT_EQ(html->FindMethod(QStringLiteral("opendocument")), 0);
    EXPECT_EQ(html->FindMethod(QStringLiteral("HttpRequest")), 10);
    EXPECT_EQ(html->CallMethod(0, {}), std::nullopt);
    EXPECT_EQ(html->CallMethod(11, {}), std::nullopt);
    EXPECT_TRUE(owner.texts.isEmpty());
}

// The page's own message boxes are shown through the modal seam, like every other box.
TEST_F(PageTest, PageDialogsGoThroughTheModalSeam)
{
    ASSERT_TRUE(Show(QStringLiteral("<html><head><title>Panel</title></head><body></body></html>")));
    const QVariant got = Eval(QStringLiteral(
        "alert('saved'); var c = confirm('sure?'); var p = prompt('name?', 'x'); String(c) + ',' + String(p)"));
    EXPECT_EQ(got.toString(), QStringLiteral("false,null"));
    const auto shown = ModalSeam::Shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].text, QStringLiteral("saved"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("Panel"));
    EXPECT_EQ(shown[1].text, QStringLiteral("sure?"));
    EXPECT_EQ(shown[1].buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_NE(shown[2].kind, QStringLiteral("message"));
    EXPECT_TRUE(owner.texts.isEmpty());
}
}  // namespace
