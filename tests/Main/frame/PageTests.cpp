// A page shown in Main's page window with a logged-in connection window as
// its owner: what the page's calls of window.external do in that window, over
// the real bridge, bus, Communicator and fake server.
#include "tests/Main/frame/FrameTestSupport.h"
#include "xcontrols/web/HTML.h"
#include <QSignalSpy>

using namespace FrameTest;

namespace {

class PageInWindowTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        html = std::make_unique<HTML>(nullptr, &HostBus::BusSend);
        html->SetOwner(frame->OwnHandle());
        html->resize(400, 300);
        QSignalSpy loaded(html->Page(), &QWebEnginePage::loadFinished);
        html->ShowHTML(QStringLiteral("<html><body>panel</body></html>"));
        ASSERT_TRUE(loaded.wait(20000));
        server.ClearLog();
    }
    void TearDown() override
    {
        html.reset();
        frame.reset();
        FrameOnBus::TearDown();
    }
    // The page's expression, as "type:text" of its result.
    QString Call(const QString& expression)
    {
        const std::optional<QVariant> r = BridgePage::Evaluate(
            html->Page(),
            QStringLiteral("(function () { var r = %1; return typeof r + ':' + String(r); })()").arg(expression),
            20000);
        return r ? r->toString() : QStringLiteral("<no answer>");
    }

    std::unique_ptr<CChildFrame> frame;
    std::unique_ptr<HTML> html;
};

TEST_F(PageInWindowTest, APageAsksTheWindowForItsHostAndRunsServerScripts)
{
    EXPECT_EQ(Call(QStringLiteral("quor.GetHost()")), QStringLiteral("string:") + Host());
    EXPECT_EQ(Call(QStringLiteral("quor.ExecuteScript(\"<root><foreach name=x path='settings.statuses.*'>"
                                  "<n><foreach[x]._name></n></foreach></root>\")")),
              QStringLiteral("string:<root><n>Draft</n><n>Published</n></root>"));
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("quorscript")});
}

TEST_F(PageInWindowTest, APageReachesOnlyTheWindowsServer)
{
    server.WithStore([](TestServer::ServerStore& s) { s.SetFile(QStringLiteral("/files/page.txt"), {"hello"}); });
    EXPECT_EQ(Call(QStringLiteral("quor.HttpRequest('%1', '/files/page.txt', '', '')").arg(Host())),
              QStringLiteral("string:hello"));
    // A refusal answers no text: the page's call gives undefined.
    EXPECT_EQ(Call(QStringLiteral("quor.HttpRequest('example.org', '/files/page.txt', '', '')")),
              QStringLiteral("undefined:undefined"));
    EXPECT_EQ(Requests(), 1);
}

TEST_F(PageInWindowTest, WhatTheWindowCannotDoYetGivesThePageNothing)
{
    EXPECT_EQ(Call(QStringLiteral("quor.UploadFile(100, '/etc/passwd', '/files/%file')")),
              QStringLiteral("undefined:undefined"));
    EXPECT_EQ(Requests(), 0);
    EXPECT_EQ(Call(QStringLiteral("quor.RefreshGrid()")), QStringLiteral("string:ok"));
}

TEST_F(PageInWindowTest, APageOpensADocumentInTheContentEditor)
{
    EXPECT_EQ(Call(QStringLiteral("quor.OpenDocument(100)")), QStringLiteral("string:ok"));
    EXPECT_TRUE(Actions().contains(QStringLiteral("readContentTemplateExt"))) << Actions().join(u',').toStdString();
}

}  // namespace
