// Shows an editor window for a reviewer: the caption strip with the document
// type's picture and the title, two tabs, text fields, a drop-down list and
// the command buttons.
//   vellamor-editor-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/ShotSupport.h"
#include "bus/BusGlue.h"
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/Title.h"
#include <QApplication>
#include <QHash>
#include <QPainter>

// Fills one editor frame with a hand-built document and keeps it on screen. The caption's picture
// and title are set directly on the view, while the fields travel as a command over the host bus
// to the frame's own handle. Each field is an XML element made by Record and hung under one
// template element. The setup runs in a fixed order: application object, bus, the "System" texts,
// the frame, then the template.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
// Lives outside main, so the pointer handed out by BusModuleListener stays valid until main has
// returned.
CVellamorApp g_app;

// Call this only once the QApplication exists, because Qt needs the GUI application before a
// QPixmap can be made.
QPixmap DocumentPicture()
{
    // A page with a folded corner and lines of text, on the magenta key.
    QPixmap p(48, 48);
    p.fill(QColor(255, 0, 255));
    QPainter g(&p);
    // Smoothed edges would blend page colours with the background and leave pixels that are no
    // longer exactly 255, 0, 255.
    g.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon page({QPoint(8, 2), QPoint(32, 2), QPoint(42, 12), QPoint(42, 46), QPoint(8, 46)});
    g.setBrush(Qt::white);
    g.setPen(QColor(40, 70, 140));
    g.drawPolygon(page);
    // These two lines and the slanted page edge from (32, 2) to (42, 12) close the triangle of the
    // fold.
    g.drawLine(32, 2, 32, 12);
    g.drawLine(32, 12, 42, 12);
    g.setPen(QPen(QColor(40, 90, 190), 2));
    for (int y = 18; y <= 40; y += 6) g.drawLine(13, y, y == 40 ? 28 : 37, y);
    return p;
}

// The number becomes the element's name and each pair is added in the order given. Numeric
// settings are passed as text too, such as "36" for a height.
XmlElement Record(const QString& number, std::initializer_list<std::pair<const char*, QString>> fields)
{
    XmlElement r;
    r.SetName(number);
    for (const auto& [name, text] : fields) r.Add(QString::fromLatin1(name), text);
    return r;
}
}  // namespace
ListenCom* BusModuleListener() { return &g_app; }

int main(int argc, char** argv)
{
    // Leaves with exit code 2 before Qt or the bus is started.
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    QApplication app(argc, argv);
    Shot::JoinHostBus();
    // "System" with the English texts of the editor's keys.
    Shot::TextSystem system({{"save", "Save"},
                             {"save_and_close", "Save and close"},
                             {"save_publish_and_close", "Save, publish and close"},
                             {"close", "Close"},
                             {"properties", "Properties"}});
    // The bus gets the address of a local object. It is declared before the frame, so it is
    // destroyed after it and can still serve the frame during shutdown.
    HostBus::BusRegister(u"System", &system);

    CContentFrame frame;
    frame.setWindowTitle(QStringLiteral("Editor"));
    frame.setGeometry(0, 0, 720, 500);
    frame.show();
    CContentView* view = frame.view;
    view->caption->SetBitmap(DocumentPicture());
    view->caption->SetTitle(QStringLiteral("Press release"));
    view->documentKey.id = 17;

    XmlElement tmpl;
    tmpl.AddChild(Record("0", {{"type", "1"},
                               {"code", "title"},
                               {"description", "Title"},
                               {"value", "QUOR 1.0 is out"},
                               {"x", "0"},
                               {"width", "100"},
                               {"y", "0"},
                               {"height", "36"},
                               {"tab", "Main"}}));
    // Rows are placed by hand with a gap of 6: the title takes 0 to 36, so this row starts at 42,
    // and the next at 42 + 36 + 6 = 84.
    tmpl.AddChild(Record("1", {{"type", "1"},
                               {"code", "author"},
                               {"description", "Author"},
                               {"value", "Press office"},
                               {"x", "0"},
                               {"width", "50"},
                               {"y", "42"},
                               {"height", "36"},
                               {"tab", "Main"}}));
    // Shares the row with the author: that field has x 0 and width 50, so this one starts at x 50.
    // Type "3" marks the drop-down list, where the text fields use "1".
    tmpl.AddChild(Record("2", {{"type", "3"},
                               {"code", "category"},
                               {"description", "Category (drop-down list)"},
                               {"value", "News"},
                               {"x", "50"},
                               {"width", "50"},
                               {"y", "42"},
                               {"height", "36"},
                               {"tab", "Main"}}));
    // The value holds two line breaks, so it has three lines and gets a height of 84 instead of
    // 36.
    tmpl.AddChild(Record("3", {{"type", "1"},
                               {"code", "abstract"},
                               {"description", "Abstract"},
                               {"value",
                                "The content editor lays out a document's template:\ntabs, text fields "
                                "and the kinds still to come,\nkept as they arrived."},
                               {"x", "0"},
                               {"width", "100"},
                               {"y", "84"},
                               {"height", "84"},
                               {"tab", "Main"}}));
    tmpl.AddChild(Record("4", {{"type", "1"},
                               {"code", "reviewer"},
                               {"description", "Reviewer (read only)"},
                               {"value", "Editor in chief"},
                               {"x", "0"},
                               {"width", "60"},
                               {"y", "174"},
                               {"height", "36"},
                               {"tab", "Main"},
                               {"access", "1"}}));
    // The only record naming the tab "Details", so y starts again at 0. It also leaves out x,
    // unlike the others.
    tmpl.AddChild(Record("5", {{"type", "1"},
                               {"code", "keywords"},
                               {"description", "Keywords"},
                               {"value", "release"},
                               {"y", "0"},
                               {"width", "100"},
                               {"height", "36"},
                               {"tab", "Details"}}));
    DataStruct load = MakeCommand(u"LoadContentTemplate");
    // The command carries just a pointer. The template is a local of main, so it remains alive for
    // as long as the window is shown.
    load.payload = &tmpl;
    HostBus::BusSend(frame.ownHandle, &load, nullptr);

    Shot::ShowUntilQuit(argv, 700);
    return 0;
}
