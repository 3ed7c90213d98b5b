// The main window on a real X display, started as the program starts: the first web page shown in
// it (an editor's or a connection window's) must not make the window anew - on X a re-made window
// has another window id, vanishes and comes back, and its frame jumps - and the page must be on the
// screen, drawn without OpenGL in a window that stays plainly painted.
#include "tests/QUOR/HostFixture.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QScreen>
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
    // How many pixels of the window's part covered by widget, as the X screen has them, are color.
    int PixelsOnScreen(const QWidget* widget, QRgb color) const
    {
        const QRect area(widget->mapTo(frame, QPoint(0, 0)), widget->size());
        const QImage shot = frame->screen()->grabWindow(frame->winId()).toImage().copy(area);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) count += (shot.pixel(x, y) & 0xffffff) == (color & 0xffffff);
        return count;
    }
    std::unique_ptr<CQUORApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(FrameSurfaceTest, TheFirstWebPageKeepsTheWindowItWasShownInAndIsOnTheScreen)
{
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const WId before = frame->winId();
    EXPECT_EQ(frame->windowHandle()->surfaceType(), QSurface::RasterSurface);

    auto* view = new QWebEngineView;
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    ASSERT_TRUE(frame->AddChildWindow(view));
    view->setHtml(QStringLiteral("<body style='margin:0;background:#3a7f5c'></body>"));
    ASSERT_TRUE(loaded.wait(20000));
    // The page's colour reaches the screen within a few frames of the load.
    const QRgb pageColor = qRgb(0x3a, 0x7f, 0x5c);
    int painted = 0;
    for (int tries = 0; tries < 50 && painted < view->width() * view->height() / 2; ++tries) {
        QTest::qWait(100);
        painted = PixelsOnScreen(view, pageColor);
    }
    EXPECT_TRUE(view->isVisible());
    EXPECT_GE(painted, view->width() * view->height() / 2);
    EXPECT_EQ(frame->winId(), before);
    EXPECT_EQ(frame->windowHandle()->surfaceType(), QSurface::RasterSurface);
    // Nothing of OpenGL was made for the window or its page: no share context (the place it
    // would take holds one never made), so no driver was loaded.
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    EXPECT_TRUE(!shared || !shared->isValid());
}
}  // namespace
