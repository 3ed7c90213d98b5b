// Shows the fake server's choice demo document in an editor window for a
// reviewer: its form as the server hands it out (static text, drop-down list,
// a list whose items follow the drop-down's value, a dual list, a check box
// and a button), read through the server's own action from its seed.
//   vellamor-choice-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/ShotSupport.h"
#include "bus/BusGlue.h"
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/Title.h"
#include "bus/BusReply.h"
#include "testserver/ServerActions.h"
#include "testserver/ServerStore.h"
#include <QApplication>
#include <QPainter>

QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;

QPixmap FormPicture()
{
    // Three colour swatches on the magenta key.
    QPixmap p(48, 48);
    p.fill(QColor(255, 0, 255));
    QPainter g(&p);
    const QColor colours[] = {QColor(200, 40, 40), QColor(60, 150, 60), QColor(40, 80, 190)};
    for (int i = 0; i < 3; ++i) g.fillRect(6 + i * 12, 8 + i * 8, 16, 16, colours[i]);
    return p;
}
}  // namespace
ListenCom* BusModuleListener() { return &g_app; }

int main(int argc, char** argv)
{
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    QApplication app(argc, argv);
    Shot::JoinHostBus();
    Shot::TextSystem system;  // every key stands for itself
    HostBus::BusRegister(u"System", &system);

    TestServer::ServerStore store;
    if (!store.LoadFile(QStringLiteral(VELLAMOR_SOURCE_DIR "/testserver/seed.xml"))) return 1;
    std::map<QString, TestServer::FakeServer::ActionHandler> actions;
    TestServer::AddContentActions(actions);
    TestServer::LoggedRequest read;
    read.request = TestServer::ParseRequestBody("action=readContentTemplateExt\nid=610");
    const TestServer::ReplyPlan plan = actions[QStringLiteral("readContentTemplateExt")](read, store);
    XmlElement form(QString::fromUtf8(plan.payload));

    CContentFrame frame;
    frame.setWindowTitle(QStringLiteral("Choice demo"));
    frame.setGeometry(0, 0, 720, 500);
    frame.show();
    CContentView* view = frame.view;
    view->caption->SetBitmap(FormPicture());
    view->caption->SetTitle(QStringLiteral("Choice demo"));
    view->documentKey.id = 610;
    DataStruct load = MakeCommand(u"LoadContentTemplate");
    load.payload = &form;
    HostBus::BusSend(frame.ownHandle, &load, nullptr);

    Shot::ShowUntilQuit(argv, 700);
    return 0;
}
