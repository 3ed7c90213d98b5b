// The main window on a real X display: the first web page shown in it (an
// editor's or a connection window's) must not make the window anew. On X a
// re-made window has another window id and its frame jumps.
#include "tests/QUOR/HostFixture.h"
#include "QUOR/GLShareContext.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>
#include <memory>

namespace {
class FrameSurfaceTest : public HostTestBase {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        HostTestBase::SetUp();
        // As the program does before its window first draws (nothing where nothing was held back).
        GLShareContext::Ready();
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->clear();
        app = std::make_unique<CQUORApp>();
        frame = new CMainFrame(app.get());
        app->SetMainFrame(frame);
    }
    void TearDown() override
    {
        app.reset();
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->clear();
        HostTestBase::TearDown();
    }
    std::unique_ptr<CQUORApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(FrameSurfaceTest, TheFirstWebPageKeepsTheWindowItWasShownIn)
{
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const WId before = frame->winId();
    // Made for the views it will hold, before any of them exists.
    EXPECT_EQ(frame->windowHandle()->surfaceType(), QSurface::OpenGLSurface);

    auto* view = new QWebEngineView;
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    ASSERT_TRUE(frame->AddChildWindow(view));
    view->setHtml(QStringLiteral("<p>page</p>"));
    ASSERT_TRUE(loaded.wait(20000));
    QTest::qWait(200);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(frame->winId(), before);
}
}  // namespace
