// Shows an editor window in design mode for a reviewer: the control palette
// left of the surface, a group frame holding fields of several kinds, and
// the field under the mouse highlighted with its thin edge.
//   vellamor-design-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "tests/support/ShotReport.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/ContentDesign.h"
#include "Vellamor/view/Title.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <cstdio>

// Plays the host for one editor window: main installs the in-process bus functions, registers a
// translator, and only then builds the frame. The template travels to the frame as a bus command,
// the same route a host would use, and a synthetic mouse move afterwards raises the highlight. A
// polling loop then keeps the window painted and handles the two files that synchronise it with
// the calling script.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
// Constructed during static initialisation, before main creates the QApplication, so its
// constructor must not depend on one.
CVellamorApp g_app;

// "System" with the English texts of the editor's keys.
struct System : ListenCom {
    // The answer overwrites the key in the sender's own payload: "save" comes back as "Save",
    // while a key missing from the table comes back unchanged. Commands other than Translate also
    // return 1, with their payload left alone.
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        static const QHash<QString, QString> texts = {{"save", "Save"},
                                                      {"save_and_close", "Save and close"},
                                                      {"save_publish_and_close", "Save, publish and close"},
                                                      {"close", "Close"},
                                                      {"properties", "Properties"},
                                                      {"control_text", "Text field"}};
        if (!in->Is(u"Translate")) return 1;
        const QString key = Bus::PayloadText(*in);
        Bus::SetPayloadText(*in, texts.value(key, key));
        return 1;
    }
};

QPixmap DocumentPicture()
{
    // A page with a folded corner and lines of text, on the magenta key.
    QPixmap p(48, 48);
    p.fill(QColor(255, 0, 255));
    QPainter g(&p);
    // Smoothed edges would blend with the magenta and leave pinkish pixels that no longer equal
    // the key colour.
    g.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon page({QPoint(8, 2), QPoint(32, 2), QPoint(42, 12), QPoint(42, 46), QPoint(8, 46)});
    g.setBrush(Qt::white);
    g.setPen(QColor(40, 70, 140));
    g.drawPolygon(page);
    // The polygon cuts the corner from (32,2) to (42,12); these two lines meet at (32,12) and
    // complete the folded triangle.
    g.drawLine(32, 2, 32, 12);
    g.drawLine(32, 12, 42, 12);
    g.setPen(QPen(QColor(40, 90, 190), 2));
    for (int y = 18; y <= 40; y += 6) g.drawLine(13, y, y == 40 ? 28 : 37, y);
    return p;
}

// The number becomes the element's name, and each value is passed as text, numeric ones included.
XmlElement Record(const QString& number, std::initializer_list<std::pair<const char*, QString>> fields)
{
    XmlElement r;
    r.SetName(number);
    for (const auto& [name, text] : fields) r.Add(QString::fromLatin1(name), text);
    return r;
}
}  // namespace
// Stays outside the unnamed namespace so that other translation units can link to it.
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
    // Declared before the frame and therefore destroyed after it, so the registered listener
    // outlives the window that may send to it.
    System system;
    HostBus::BusRegister(u"System", &system);

    CContentFrame frame;
    frame.setWindowTitle(QStringLiteral("Editor"));
    frame.setGeometry(0, 0, 720, 500);
    frame.show();
    CContentView* view = frame.view;
    view->caption->SetBitmap(DocumentPicture());
    view->caption->SetTitle(QStringLiteral("Press release template"));
    view->SetEditMode(1);

    XmlElement tmpl;
    // clang-format off
    tmpl.AddChild(Record("0", {{"type", "1"},  {"code", "title"},    {"description", "Title"},
                               {"x", "0"},  {"width", "100"}, {"y", "0"},   {"height", "36"}, {"tab", "Main"}}));
    // The frame covers y 44 to 174. The author, category and urgent records start inside that
    // span, the lowest ending at 116 + 24 = 140. x and width are percentages of the layout, y and
    // height are pixels.
    tmpl.AddChild(Record("1", {{"type", "12"}, {"code", "-"},        {"description", "Publication"},
                               {"x", "0"},  {"width", "100"}, {"y", "44"},  {"height", "130"}, {"tab", "Main"}}));
    tmpl.AddChild(Record("2", {{"type", "1"},  {"code", "author"},   {"description", "Author"},
                               {"x", "2"},  {"width", "46"},  {"y", "66"},  {"height", "36"}, {"tab", "Main"}}));
    tmpl.AddChild(Record("3", {{"type", "3"},  {"code", "category"}, {"description", "Category"},
                               {"x", "50"}, {"width", "48"},  {"y", "66"},  {"height", "36"}, {"tab", "Main"}}));
    tmpl.AddChild(Record("4", {{"type", "4"},  {"code", "urgent"},   {"description", "Urgent"},
                               {"x", "2"},  {"width", "46"},  {"y", "116"}, {"height", "24"}, {"tab", "Main"}}));
    tmpl.AddChild(Record("5", {{"type", "13"}, {"code", "-"},        {"description", "Fields below are for the editors"},
                               {"x", "0"},  {"width", "100"}, {"y", "184"}, {"height", "24"}, {"tab", "Main"}}));
    tmpl.AddChild(Record("6", {{"type", "2"},  {"code", "regions"},  {"description", "Regions"},
                               {"x", "0"},  {"width", "50"},  {"y", "214"}, {"height", "84"}, {"tab", "Main"}}));
    // Starts at 51 because the regions field ends at 50, leaving a gap of one percent; 51 + 49
    // fills the row.
    tmpl.AddChild(Record("7", {{"type", "1"},  {"code", "notes"},    {"description", "Notes"},
                               {"x", "51"}, {"width", "49"},  {"y", "214"}, {"height", "84"}, {"tab", "Main"}}));
    // clang-format on
    DataStruct load = MakeCommand(u"LoadContentTemplate");
    // The command only points at the template, so tmpl has to stay alive during the send.
    load.payload = &tmpl;
    HostBus::BusSend(frame.ownHandle, &load, nullptr);
    // Lets pending layout and paint events run before the control's size is read below.
    app.processEvents();

    // The mouse rests over the notes field: it is highlighted.
    CTControl* notes = nullptr;
    for (CTControl* c : view->controls)
        if (c->code == QLatin1String("notes")) notes = c;
    if (notes) {
        const QPoint at(notes->size().width() / 2, notes->size().height() / 2);
        // sendEvent delivers straight to the given widget without hit testing, so the innermost
        // child is looked up here; the control itself serves when no child covers its centre.
        QWidget* under = notes->childAt(at) ? notes->childAt(at) : notes;
        const QPoint local = under->mapFrom(notes, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(under->mapToGlobal(local)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(under, &move);
    }

    QElapsedTimer clock;
    clock.start();
    bool ready = false;
    // A quit file that already exists at the start ends the loop before the ready file is written.
    while (clock.elapsed() < 20000 && !QFile::exists(QString::fromLocal8Bit(argv[2]))) {
        app.processEvents();
        if (!ready && clock.elapsed() > 700) {
            // A false result leaves ready unset, so the write is tried again on the next pass,
            // about 20 ms later.
            ready = ShotReport::Write(QString::fromLocal8Bit(argv[1]));
        }
        QThread::msleep(20);
    }
    // The timeout also ends with 0, so the exit code doesn't tell it from a requested quit.
    return 0;
}
