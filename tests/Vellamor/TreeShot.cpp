// Shows the demo form of the tree field for a reviewer: document 650 of the
// fake server's seed in its content template 160, the fields' data scripts
// evaluated over the seed as the server does, the built Tree module's views
// filled with the folders. A node is then chosen as a user would and the
// document saved; what the editor hands its window to store is printed.
//   vellamor-tree-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/controls/TTree.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/Title.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "testserver/script/TemplateScript.h"
#include "testserver/script/XmlScriptStore.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <dlfcn.h>

QString ModuleName = QStringLiteral("Vellamor");

namespace {
CVellamorApp g_app;

struct System : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (!in->Is(u"Translate")) return 1;
        const QString key = Bus::PayloadText(*in);
        static const QHash<QString, QString> texts = {{"save", "Save"},
                                                      {"save_and_close", "Save and close"},
                                                      {"save_publish_and_close", "Save, publish and close"},
                                                      {"close", "Close"},
                                                      {"tabcontrol_data", "Main"}};
        Bus::SetPayloadText(*in, texts.value(key, key));
        return 1;
    }
};

// The connection window as far as saving goes: prints the values it is given.
struct Window : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (in->Is(u"VellamorSaveDocument") && in->payload) {
            std::printf("stored: %s\n", qPrintable(static_cast<const XmlElement*>(in->payload)->ToString()));
            std::fflush(stdout);
            DataStruct reply = *in;
            reply.value = 1;
            reply.key = DocumentKey{650, -1, 0, 0, -1, 0};
            Bus::CopyReply(reply, out);
        }
        return 1;
    }
};

const XmlElement* ById(const XmlElement* list, const QString& id)
{
    if (!list) return nullptr;
    for (const XmlElement& e : list->children)
        if (const XmlElement* i = e.Find(QStringLiteral("id")); i && i->text == id) return &e;
    return nullptr;
}
}  // namespace

ListenCom* BusModuleListener() { return &g_app; }

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <ready file> <quit file>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    System system;
    HostBus::BusRegister(u"System", &system);
    Window window;
    const BusHandle windowHandle = HostBus::BusRegister(u"Connection", &window);
    void* tree = dlopen(TREE_SHOT_BIN_DIR "/DLL/Tree.so", RTLD_NOW | RTLD_LOCAL);
    if (!tree) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    reinterpret_cast<SetPointersFn>(dlsym(tree, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                HostBus::BusReleaseHandle);

    QFile seedFile(QStringLiteral(TREE_SHOT_SOURCE_DIR "/testserver/seed.xml"));
    if (!seedFile.open(QIODevice::ReadOnly)) return 1;
    XmlElement seed(QString::fromUtf8(seedFile.readAll()));
    const XmlElement* tmplRecord = ById(seed.Find(QStringLiteral("templates")), QStringLiteral("160"));
    const XmlElement* document = ById(seed.Find(QStringLiteral("documents")), QStringLiteral("650"));
    if (!tmplRecord || !document) return 1;
    XmlElement form(tmplRecord->Find(QStringLiteral("text"))->text);
    const XmlElement* fields = document->Find(QStringLiteral("fields"));
    TestServer::Script::XmlScriptStore objects(seed);
    for (XmlElement& control : form.children) {
        const XmlElement* code = control.Find(QStringLiteral("code"));
        if (const XmlElement* v = code && fields ? fields->Find(code->text) : nullptr)
            control.Set(QStringLiteral("value"), v->text);
        const XmlElement* type = control.Find(QStringLiteral("type"));
        const XmlElement* data = control.Find(QStringLiteral("data"));
        if (!type || type->text != QLatin1String("9") || !data) continue;
        TestServer::Script::RunOptions options;
        options.base = 650;
        const auto result = TestServer::Script::RunScript(data->text, objects, options);
        if (result.Ok()) control.Set(QStringLiteral("data_parsed"), result.text);
    }

    CContentFrame frame;
    frame.setWindowTitle(QStringLiteral("Tree field demo"));
    frame.setGeometry(0, 0, 720, 600);
    frame.show();
    CContentView* view = frame.view;
    view->caption->SetTitle(QStringLiteral("Tree demo"));
    view->documentKey.id = 650;
    DataStruct load = MakeCommand(u"LoadContentTemplate");
    load.handle = windowHandle;
    load.payload = &form;
    HostBus::BusSend(frame.ownHandle, &load, nullptr);

    QElapsedTimer clock;
    clock.start();
    bool chosen = false, ready = false;
    while (clock.elapsed() < 20000 && !QFile::exists(QString::fromLocal8Bit(argv[2]))) {
        app.processEvents();
        if (!chosen && clock.elapsed() > 500) {
            chosen = true;
            // The user chooses "News" in the first tree, and saves.
            for (CTControl* c : view->controls)
                if (auto* field = dynamic_cast<CTTree*>(c); field && field->code == QLatin1String("section"))
                    if (auto* t = qobject_cast<QTreeWidget*>(field->TreeWindow())) {
                        const QList<QTreeWidgetItem*> news = t->findItems(QStringLiteral("News"), Qt::MatchRecursive);
                        if (!news.isEmpty())
                            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(news[0]).center());
                    }
            DataStruct save = MakeCommand(u"Save");
            DataStruct saved = save;
            HostBus::BusSend(frame.ownHandle, &save, &saved);
        }
        if (!ready && clock.elapsed() > 1200) {
            QFile marker(QString::fromLocal8Bit(argv[1]));
            ready = marker.open(QIODevice::WriteOnly);
        }
        QThread::msleep(20);
    }
    return 0;
}
