// Shows the HTML field for a reviewer with its style sheet's classes: a
// heading, a paragraph with a red span and a note paragraph styled by the
// sheet of a local fake server, the caret in the note, the format box on
// "paragraph" and the style box open with the sheet's described classes.
//   vellamor-htmlformats-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "tests/Vellamor/HtmlShotSupport.h"
#include "tests/Vellamor/ShotSupport.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "bus/Catcher.h"
#include "testserver/FakeServer.h"
#include "testserver/ServerStore.h"
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/web/PageGuard.h"
#include "xml/XmlElement.h"
#include <QApplication>
#include <QComboBox>
#include <QWebEngineScript>

namespace {
const QByteArray kSheet =
    "/* the demo's classes */\n"
    ".red { color: #c00000; description: Red }\n"
    "P.note { color: #205080; font-style: italic; description: \"Note\" }\n"
    "#x { color: green; }\n"
    ".plain { color: gray; }\n";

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
}  // namespace

int main(int argc, char** argv)
{
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    Shot::PrepareWebEngine();
    QApplication app(argc, argv);
    Shot::JoinHostBus();

    TestServer::FakeServer server;
    if (!server.Start()) return 1;
    server.WithStore([](TestServer::ServerStore& s) {
        TestServer::ServerStore::PlainFile file;
        file.bytes = kSheet;
        s.SetFile(QStringLiteral("/css/formats.css"), file);
    });
    SheetOwner owner;

    Shot::FieldView window(QStringLiteral("HTML field"), QRect(10, 10, 700, 470));
    window.host = server.Host();
    window.ownerHandle = HostBus::BusRegister(u"EditorOwner", &owner);

    XmlElement record =
        Shot::HtmlRecord(QStringLiteral("Article with the style sheet's classes"),
                         QStringLiteral("<h2>Formats and styles</h2>"
                                        "<p>A paragraph with <span class=\"red\">red words</span> and plain ones.</p>"
                                        "<p class=\"note\">A note of the style sheet: the caret stands here.</p>"
                                        "<h4>A smaller heading</h4>"));
    record.Set(QStringLiteral("data"), QStringLiteral("/css/formats.css?v=<#rndstr()#>"));
    CTHTML* field = Shot::MakeHtmlField(window, record, QRect(10, 10, 680, 450));
    if (!field) return 1;
    if (!Shot::ShowLoaded(window, field, false)) return 1;
    Shot::Spin(1000);

    // The caret in the note; the boxes follow it.
    BridgePage::Evaluate(
        field->Browser()->Page(),
        QStringLiteral("(function () { var t = document.querySelector('p.note').firstChild;"
                       " var r = document.createRange(); r.setStart(t, 8); r.collapse(true);"
                       " getSelection().removeAllRanges(); getSelection().addRange(r); return 1; })()"),
        QWebEngineScript::ApplicationWorld, 5000);
    field->FocusEditor();
    Shot::Spin(500);
    field->Formats().UpdateFormatBox();
    field->Formats().UpdateStyleBox();
    field->styleBox->showPopup();
    Shot::Spin(1500);

    if (!Shot::MarkReady(argv[1])) return 1;
    Shot::RunUntilQuit(argv[2], 30000);
    field->styleBox->hidePopup();
    delete field;
    HostBus::BusClearTables();
    return 0;
}
