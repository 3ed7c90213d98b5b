// Shows the HTML field for a reviewer with two media blocks made from its
// toolbar command: an inline note the fake server's interpreter rendered from
// its settings, and a box block showing its kind's picture.
//   vellamor-htmlmedia-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "tests/support/ShotReport.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/Catcher.h"
#include "testserver/script/TemplateScript.h"
#include "testserver/script/XmlScriptStore.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/web/PageGuard.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <unistd.h>
#include <sanitizer/asan_interface.h>

// AddressSanitizer calls this hook at start-up for its default options. The option turns off its
// check that the size given to delete matches the size that was allocated.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace {
// The owner window: the kind and settings its dialog would give, the kinds'
// rows and the scripts run over the fake server's demo store.
class Owner : public QObject, public CCatcher {
public:
    Owner()
    {
        // The object registers itself as both window and catcher, and the destructor undoes this
        // by the same pointer. The handle is what FieldView needs as its ownerHandle to reach this
        // object.
        handle = Bus::RegisterWindow(this, this);
        QFile seed(QStringLiteral(VELLAMOR_SOURCE_DIR "/testserver/seed.xml"));
        // If the seed cannot be opened, store stays a default-constructed element and nothing is
        // reported here.
        if (seed.open(QIODevice::ReadOnly)) store = XmlElement(QString::fromUtf8(seed.readAll()));
    }
    ~Owner() override { Bus::UnregisterWindowOf(this); }
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        // Points at the request's own string, so text is both the input and the place where a
        // reply is written. It can be null, hence the test before each use.
        QString* text = Bus::PayloadString(*in);
        if (in->Is(u"GetMediaBlocksCount")) return Bus::ReplyValue(*in, out, 2);
        if (in->Is(u"EditMediaBlock")) {
            // The request is const, so the kind travels back in a copy with value2 replaced, while
            // the settings go through the payload string.
            DataStruct answer = *in;
            answer.value2 = kind;
            if (text) *text = settings;
            return Bus::ReplyValue(answer, out, 1);
        }
        const bool info = in->Is(u"GetMediaBlockInfo");
        // The two remaining commands share the interpreter path below and differ in the script
        // they run; anything else gets 0.
        if (!info && !in->Is(u"VellamorExecuteScript")) return 0;
        TestServer::Script::XmlScriptStore objects(store);
        // For a kind's description the script picks the block whose _id equals value2 and prints
        // one row with its fields escaped for XML. For VellamorExecuteScript the payload is itself
        // the script.
        const QString script = info ? QStringLiteral(
                                          "<foreach name=x path='settings.mediablocks.*' where='_id == %1'><row>"
                                          "<css><foreach[x].css.xmlescape></css>"
                                          "<inline_element><foreach[x].inline_element.xmlescape></inline_element>"
                                          "<inline><foreach[x].inline.xmlescape></inline>"
                                          "<image_base64><foreach[x]._image->image48x48.xmlescape></image_base64>"
                                          "</row></foreach>")
                                          .arg(in->value2)
                                    : (text ? *text : QString());
        const auto result = TestServer::Script::RunScript(script, objects);
        // Empty output counts as a refusal. The description script has no text outside its
        // foreach, so an id that matches no block ends here with the payload untouched.
        if (!result.Ok() || result.text.isEmpty()) return Bus::ReplyValue(*in, out, 0);
        if (text) *text = result.text;
        return Bus::ReplyValue(*in, out, 1);
    }
    BusHandle handle = 0;
    XmlElement store;
    int kind = 0;
    QString settings;
};

class FieldView : public QWidget, public CTControlHost {
public:
    // The controls are deleted while this object is still whole. Left to QWidget's destructor they
    // would go after the CTControlHost base had already been destroyed.
    ~FieldView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    QString GetHost() const override { return QStringLiteral("127.0.0.1:1"); }
};

// Handles events for at least ms milliseconds. The clock is read between rounds, so the wait can
// overrun by about one round of event handling and sleep.
void Spin(QApplication& app, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        app.processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

// A caret at the end of the element with the id.
void CaretAtEnd(CTHTML* field, const char* id)
{
    // Selects the element's whole content and collapses the range to its end. The id goes
    // unescaped into a quoted script string, so it must hold no quote or backslash, and the
    // element must exist.
    EditWorld::Run(field->Browser()->Page(),
                   QStringLiteral("(function () { var r = document.createRange();"
                                  " r.selectNodeContents(document.getElementById('%1')); r.collapse(false);"
                                  " var s = getSelection(); s.removeAllRanges(); s.addRange(r); })()")
                       .arg(QLatin1String(id)));
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <ready file> <quit file>\n", argv[0]);
        return 2;
    }
    // Chromium does not start as root with its sandbox on. The variable has to be set before the
    // web engine starts.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    // The bus functions must be in place before Owner is constructed, since its constructor
    // registers a window.
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    {
        // Destruction runs in reverse order: window goes first with its controls while owner is
        // still registered, then owner leaves the bus, and the tables are cleared after this
        // block.
        Owner owner;
        FieldView window;
        window.ownerHandle = owner.handle;
        window.setWindowTitle(QStringLiteral("HTML field"));
        window.setGeometry(10, 10, 700, 470);
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, ToQColor(CTControl::kBackColour));
        window.setPalette(pal);

        XmlElement record;
        record.Set(QStringLiteral("type"), QStringLiteral("7"));
        record.Set(QStringLiteral("code"), QStringLiteral("body"));
        record.Set(QStringLiteral("description"), QStringLiteral("Article"));
        // The ids a and b mark the paragraphs where CaretAtEnd later puts the caret for the two
        // blocks.
        record.Set(QStringLiteral("value"),
                   QStringLiteral("<p id=\"a\">The shop opens on Monday. </p>"
                                  "<p>Blocks are placed by the media-block button (the last one of the toolbar).</p>"
                                  "<p id=\"b\">Our logo: </p><p>The end.</p>"));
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
        // The caret scripts below need the loaded document.
        if (!field->WaitLoaded()) return 1;
        Spin(app, 500);

        // An inline note rendered by the server, then a box with its picture.
        owner.kind = 860;
        // The owner answers the dialog request from kind and settings, so both are set before the
        // command is sent. The quotes and the escaped angle bracket should appear in the note as
        // plain text.
        owner.settings = QStringLiteral(
            "<root><title>Opening hours</title><text>Monday to Friday, 9 to 17 \"sharp\" &lt;no "
            "exceptions&gt;</text></root>");
        CaretAtEnd(field, "a");
        field->OnCommand(CTHTML::kEditMediaBlock, 0, nullptr);
        // The same two fields now serve the second block.
        owner.kind = 861;
        owner.settings = QStringLiteral("<root><caption>Logo</caption></root>");
        CaretAtEnd(field, "b");
        field->OnCommand(CTHTML::kEditMediaBlock, 0, nullptr);
        Spin(app, 1500);

        if (!ShotReport::Write(QString::fromLocal8Bit(argv[1]))) return 1;
        const QString quit = QString::fromLocal8Bit(argv[2]);
        QElapsedTimer t;
        t.start();
        // Events are still handled during the wait, so the window can repaint while the picture is
        // taken.
        while (!QFile::exists(quit) && t.elapsed() < 30000) {
            app.processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
    }
    HostBus::BusClearTables();
    return 0;
}
