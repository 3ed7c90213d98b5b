// Shows the HTML field for a reviewer with its style sheet's classes: a
// heading, a paragraph with a red span and a note paragraph styled by the
// sheet of a local fake server, the caret in the note, the format box on
// "paragraph" and the style box open with the sheet's described classes.
//   vellamor-htmlformats-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "bus/BusGlue.h"
#include "bus/Catcher.h"
#include "testserver/FakeServer.h"
#include "testserver/ServerStore.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/web/PageGuard.h"
#include "xcontrols/web/PageScheme.h"
#include "xml/XmlElement.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWebEngineScript>
#include <cstdio>
#include <unistd.h>

extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace {
const QByteArray kSheet =
    "/* the demo's classes */\n"
    ".red { color: #c00000; description: Red }\n"
    "P.note { color: #205080; font-style: italic; description: \"Note\" }\n"
    "#x { color: green; }\n"
    ".plain { color: gray; }\n";

class FieldView : public QWidget, public CTControlHost {
public:
    ~FieldView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    TabBounds GetTabBounds(int) override { return {}; }
    QString GetHost() const override { return host; }
    QString host;
};

// The editor's owner: answers the field's "HttpRequest" with the sheet, as
// the connection window does for its own server.
struct SheetOwner : ListenCom {
    SheetOwner() : ListenCom(QStringLiteral("EditorOwner")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"ExecuteCommand") || !out) return 0;
        const auto* call = static_cast<const PluginDataStruct*>(in->payload);
        const XmlElement request(call->GetText());
        const XmlElement* function = request.Find(QStringLiteral("function"));
        if (!function || function->text != u"HttpRequest") return 0;
        static_cast<PluginDataStruct*>(out)->SetText(QString::fromUtf8(kSheet));
        return 1;
    }
};

void Spin(QApplication& app, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        app.processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <ready file> <quit file>\n", argv[0]);
        return 2;
    }
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);

    TestServer::FakeServer server;
    if (!server.Start()) return 1;
    server.WithStore([](TestServer::ServerStore& s) {
        TestServer::ServerStore::PlainFile file;
        file.bytes = kSheet;
        s.SetFile(QStringLiteral("/css/formats.css"), file);
    });
    SheetOwner owner;

    FieldView window;
    window.host = server.Host();
    window.ownerHandle = HostBus::BusRegister(u"EditorOwner", &owner);
    window.setWindowTitle(QStringLiteral("HTML field"));
    window.setGeometry(10, 10, 700, 470);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, XColorDialog::ToQColor(CTControl::kBackColour));
    window.setPalette(pal);

    XmlElement record;
    record.Set(QStringLiteral("type"), QStringLiteral("7"));
    record.Set(QStringLiteral("code"), QStringLiteral("body"));
    record.Set(QStringLiteral("description"), QStringLiteral("Article with the style sheet's classes"));
    record.Set(QStringLiteral("data"), QStringLiteral("/css/formats.css?v=<#rndstr()#>"));
    record.Set(QStringLiteral("value"),
               QStringLiteral("<h2>Formats and styles</h2>"
                              "<p>A paragraph with <span class=\"red\">red words</span> and plain ones.</p>"
                              "<p class=\"note\">A note of the style sheet: the caret stands here.</p>"
                              "<h4>A smaller heading</h4>"));
    record.Set(QStringLiteral("width"), QStringLiteral("100"));
    record.Set(QStringLiteral("height"), QStringLiteral("300"));
    auto* field = new CTHTML;
    QFont normal, bold;
    normal.setPixelSize(13);
    bold.setPixelSize(13);
    bold.setBold(true);
    field->SetFonts(&normal, &bold);
    if (field->Create(&record, 0, &window) != 1) return 1;
    field->setGeometry(10, 10, 680, 450);
    window.show();
    field->show();
    if (!field->WaitLoaded()) return 1;
    Spin(app, 1000);

    // The caret in the note; the boxes follow it.
    BridgePage::Evaluate(
        field->Browser()->Page(),
        QStringLiteral("(function () { var t = document.querySelector('p.note').firstChild;"
                       " var r = document.createRange(); r.setStart(t, 8); r.collapse(true);"
                       " getSelection().removeAllRanges(); getSelection().addRange(r); return 1; })()"),
        QWebEngineScript::ApplicationWorld, 5000);
    field->FocusEditor();
    Spin(app, 500);
    field->UpdateFormatBox();
    field->UpdateStyleBox();
    field->styleBox->showPopup();
    Spin(app, 1500);

    QFile ready(QString::fromLocal8Bit(argv[1]));
    if (!ready.open(QIODevice::WriteOnly)) return 1;
    ready.close();
    const QString quit = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(quit) && t.elapsed() < 30000) {
        app.processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    field->styleBox->hidePopup();
    delete field;
    HostBus::BusClearTables();
    return 0;
}
