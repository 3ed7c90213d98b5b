// The program's own start of OpenGL on a real X display: the share context is held back while the
// application is made, made on a thread of its own, and put in place before the main window first
// draws. This program starts the way the program does (its own main) and also runs the main
// window's surface test (FrameSurfaceTests.cpp), so the first web page is drawn through a share
// context made that way.
#include "QUOR/GLShareContext.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>
#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

// As in the other test programs that show web pages (tests/support/TestMain.cpp).
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:intercept_tls_get_addr=0"; }

namespace {
// How the share context stood once the application was made: still the stand-in put there before
// it, never made (no context was made on the GUI thread while the application was made).
const QOpenGLContext* g_heldBack = nullptr;
bool g_standInKept = false;
bool g_standInMade = true;

TEST(StartGL, TheShareContextIsMadeBesideTheStartAndPutInPlaceWhenReady)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    EXPECT_NE(g_heldBack, nullptr);
    EXPECT_TRUE(g_standInKept);
    EXPECT_FALSE(g_standInMade);

    GLShareContext::Ready();
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, g_heldBack);
    EXPECT_EQ(shared->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(shared->shareGroup()->thread(), QCoreApplication::instance()->thread());
    // Made whenever the display can make one here, and usable from the GUI thread.
    QOpenGLContext plain;
    if (plain.create()) {
        ASSERT_TRUE(shared->isValid());
        QOffscreenSurface surface;
        surface.create();
        EXPECT_TRUE(shared->makeCurrent(&surface));
        shared->doneCurrent();
        // A context made now shares with it, as the window's and the pages' do.
        QOpenGLContext sharing;
        sharing.setShareContext(shared);
        ASSERT_TRUE(sharing.create());
        EXPECT_TRUE(QOpenGLContext::areSharing(&sharing, shared));
    }
    // Once in place it stays.
    GLShareContext::Ready();
    EXPECT_EQ(QOpenGLContext::globalShareContext(), shared);
}
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    WebBridgeEarlyInit();
    GLShareContext::HoldBack();
    g_heldBack = QOpenGLContext::globalShareContext();
    QApplication app(argc, argv);
    g_standInKept = g_heldBack && QOpenGLContext::globalShareContext() == g_heldBack;
    g_standInMade = g_standInKept && g_heldBack->isValid();
    GLShareContext::StartMaking();
    return RUN_ALL_TESTS();
}
