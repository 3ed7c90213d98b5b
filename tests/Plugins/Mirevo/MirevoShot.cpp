// Shows a logged-in connection window on the fake server with the seed's
// Mirevo folder chosen, its panel holding the page the folder's script
// made, for a reviewer:
//   mirevo-shot <ready file> <quit file>
// Touches the ready file once the page is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server
// (tests/Vellamor/screenshot.sh <build> mirevo-shot mirevo-panel.png).
#include "tests/Plugins/Mirevo/MirevoTestSupport.h"
#include "tests/support/ShotReport.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/lists/PluginLists.h"
#include "Main/model/tree/FolderNode.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QFile>
#include <QWebEngineView>
#include <cstdio>
#include <sanitizer/asan_interface.h>

extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:detect_leaks=0"; }

namespace {
QString g_ready;
QString g_quit;

class MirevoShot : public FrameTest::FrameOnBus {};

TEST_F(MirevoShot, ThePanelInTheWindow)
{
    AnswerDialogs();
    std::unique_ptr<CChildFrame> frame = Open();
    ASSERT_TRUE(frame);
    frame->setWindowTitle(QStringLiteral("QUOR — Mirevo"));
    frame->setGeometry(10, 10, 700, 480);
    frame->show();
    frame->Plugins().LoadAll(QStringLiteral(QUOR_BIN_DIR));

    DataStruct select = MakeCommand(u"SelectItem");
    select.handle = frame->Tree().Handle();
    select.key = ServerKey(12);
    HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
    auto* view = qobject_cast<CMainPluginView*>(frame->Panes().CurrentList());
    ASSERT_TRUE(view && view->PluginWindow());
    QWebEnginePage* page = view->PluginWindow()->findChild<QWebEngineView*>()->page();
    ASSERT_TRUE(MirevoTesting::PageHolds(page, QStringLiteral("Price list")));
    // The second document's button, so the window's answer shows too.
    MirevoTesting::Eval(page, QStringLiteral("document.getElementById('open691').click(), 1"));
    WaitFor([] { return false; }, 1500);  // painted

    ASSERT_TRUE(ShotReport::Write(g_ready));
    WaitFor([] { return QFile::exists(g_quit); }, 20000);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <ready file> <quit file>\n", argv[0]);
        return 2;
    }
    g_ready = QString::fromLocal8Bit(argv[1]);
    g_quit = QString::fromLocal8Bit(argv[2]);
    if (qEnvironmentVariableIsEmpty("QUOR_BIN_DIR")) qputenv("QUOR_BIN_DIR", QUOR_BIN_DIR);
    if (qEnvironmentVariableIsEmpty("QUOR_SOURCE_DIR")) qputenv("QUOR_SOURCE_DIR", QUOR_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    int gtestArgc = 1;
    ::testing::InitGoogleTest(&gtestArgc, argv);
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
