// Shows a demo form of the fake server's seed for a reviewer, built with
// SHOT_DOCUMENT (the document) and SHOT_TEMPLATE (its content template): the
// data scripts of tree fields evaluated over the seed as the server does, the
// built Tree and Grid modules' views in the fields. The user's part is then
// played (a node chosen in a tree, a colour typed) and the document saved;
// what the editor hands its window to store is printed.
//   vellamor-tree-shot / vellamor-smallfields-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/ShotSupport.h"
#include "bus/BusGlue.h"
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/controls/TColorControl.h"
#include "Vellamor/controls/TTree.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/Title.h"
#include "bus/BusReply.h"
#include "bus/IdNameRecords.h"
#include "testserver/script/TemplateScript.h"
#include "testserver/script/XmlScriptStore.h"
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <functional>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

QString ModuleName = QStringLiteral("Vellamor");

namespace {
CVellamorApp g_app;

// The English texts of the editor's keys.
const QHash<QString, QString> kTexts = {{"save", "Save"},
                                        {"save_and_close", "Save and close"},
                                        {"save_publish_and_close", "Save, publish and close"},
                                        {"close", "Close"},
                                        {"tabcontrol_data", "Main"},
                                        {"to_open", "Choose…"},
                                        {"add_document", "Add"},
                                        {"remove_document", "Remove"}};

// The connection window as far as saving goes: prints the values it is given.
struct Window : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (in->Is(u"GetContentTemplates") && in->payload) {
            *static_cast<IdNameList*>(in->payload) = templates;
            return 1;
        }
        if (in->Is(u"VellamorSaveDocument") && in->payload) {
            std::printf("stored: %s\n", qPrintable(static_cast<const XmlElement*>(in->payload)->ToString()));
            std::fflush(stdout);
            DataStruct reply = *in;
            reply.value = 1;
            reply.key = DocumentKey{QString::fromLatin1(SHOT_DOCUMENT).toInt(), -1, 0, 0, -1, 0};
            Bus::CopyReply(reply, out);
        }
        if (in->Is(u"VellamorExecuteScript") && in->payload && objects) {
            // Scripts a field sends itself (the titles of linked documents)
            // run over the seed as the server runs them.
            QString* script = Bus::PayloadString(*in);
            const auto result = TestServer::Script::RunScript(*script, *objects);
            *script = result.text;
            return Bus::ReplyValue(*in, out, result.Ok() ? 1 : 0);
        }
        return 1;
    }
    IdNameList templates;  // the server's content templates
    TestServer::Script::XmlScriptStore* objects = nullptr;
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
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    QApplication app(argc, argv);
    Shot::JoinHostBus();
    Shot::TextSystem system(kTexts);
    HostBus::BusRegister(u"System", &system);
    Window window;
    const BusHandle windowHandle = HostBus::BusRegister(u"Connection", &window);
    for (const char* module : {SHOT_BIN_DIR "/DLL/Tree.so", SHOT_BIN_DIR "/DLL/Grid.so"})
        if (!Shot::LoadModule(module)) return 1;

    QFile seedFile(QStringLiteral(SHOT_SOURCE_DIR "/testserver/seed.xml"));
    if (!seedFile.open(QIODevice::ReadOnly)) return 1;
    XmlElement seed(QString::fromUtf8(seedFile.readAll()));
    const XmlElement* tmplRecord = ById(seed.Find(QStringLiteral("templates")), QStringLiteral(SHOT_TEMPLATE));
    const XmlElement* document = ById(seed.Find(QStringLiteral("documents")), QStringLiteral(SHOT_DOCUMENT));
    if (!tmplRecord || !document) return 1;
    XmlElement form(tmplRecord->Find(QStringLiteral("text"))->text);
    // The content templates the window would hand out: the seed's settings.contenttemplates.
    std::function<void(const XmlElement&)> collect = [&](const XmlElement& e) {
        const XmlElement* code = e.Find(QStringLiteral("_code"));
        if (code && code->text == QLatin1String("contenttemplates")) {
            for (const XmlElement& d : e.children)
                if (const XmlElement* id = d.Find(QStringLiteral("_id")))
                    window.templates.push_back({id->text.toInt(), d.Find(QStringLiteral("_name"))->text});
            return;
        }
        for (const XmlElement& c : e.children) collect(c);
    };
    collect(seed);
    const XmlElement* fields = document->Find(QStringLiteral("fields"));
    TestServer::Script::XmlScriptStore objects(seed);
    window.objects = &objects;
    for (XmlElement& control : form.children) {
        const XmlElement* code = control.Find(QStringLiteral("code"));
        if (const XmlElement* v = code && fields ? fields->Find(code->text) : nullptr)
            control.Set(QStringLiteral("value"), v->text);
        const XmlElement* type = control.Find(QStringLiteral("type"));
        const XmlElement* data = control.Find(QStringLiteral("data"));
        if (!type || type->text != QLatin1String("9") || !data) continue;
        TestServer::Script::RunOptions options;
        options.base = QString::fromLatin1(SHOT_DOCUMENT).toInt();
        const auto result = TestServer::Script::RunScript(data->text, objects, options);
        if (result.Ok()) control.Set(QStringLiteral("data_parsed"), result.text);
    }

    CContentFrame frame;
    frame.setWindowTitle(QStringLiteral("Demo form"));
    frame.setGeometry(0, 0, 720, 600);
    frame.show();
    CContentView* view = frame.view;
    view->caption->SetTitle(tmplRecord->Find(QStringLiteral("name"))->text);
    view->documentKey.id = QString::fromLatin1(SHOT_DOCUMENT).toInt();
    DataStruct load = MakeCommand(u"LoadContentTemplate");
    load.handle = windowHandle;
    load.payload = &form;
    HostBus::BusSend(frame.ownHandle, &load, nullptr);

    bool chosen = false;
    Shot::ShowUntilQuit(argv, 1200, 20000, [&](qint64 ms) {
        if (!chosen && ms > 500) {
            chosen = true;
            // The user chooses "News" in the first tree, types a colour, and saves.
            for (CTControl* c : view->controls)
                if (auto* colour = dynamic_cast<CTColorControl*>(c))
                    if (QLineEdit* line = colour->Edit()->LineEdit()) {
                        // As the colour dialog writes a chosen colour.
                        colour->SetValue(QStringLiteral("#CC3333"));
                        line->deselect();
                    }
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
    });
    return 0;
}
