// Shows the HTML field with its context menu open over a table cell (the
// cell submenu open too), the menu's texts in English from the module's own
// language file and two style classes of the page's sheet offered.
//   vellamor-htmlmenu-shot <ready file> <quit file>
// Touches the ready file once the menu is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/HtmlShotSupport.h"
#include "tests/Vellamor/ShotSupport.h"
#include "QUOR/HostBus.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/HtmlCtrl.h"
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTimer>

int main(int argc, char** argv)
{
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    Shot::PrepareWebEngine();
    QApplication app(argc, argv);
    Shot::JoinHostBus();
    Shot::TextSystem system;
    if (!system.LoadLanguageFile(QStringLiteral(VELLAMOR_SOURCE_DIR "/Vellamor/Vellamor.lang"))) return 1;
    HostBus::BusRegister(u"System", &system);

    Shot::FieldView window(QStringLiteral("HTML field"), QRect(10, 10, 620, 480));

    const XmlElement record = Shot::HtmlRecord(
        QStringLiteral("Report"), QStringLiteral("<p>Sales by quarter:</p>"
                                                 "<table border=\"0\" cellpadding=\"4\" style=\"width: 420px\"><tbody>"
                                                 "<tr><td>Quarter</td><td>North</td><td>South</td></tr>"
                                                 "<tr><td>Q1</td><td id=\"clicked\">120</td><td>80</td></tr>"
                                                 "<tr><td>Q2</td><td>135</td><td>95</td></tr></tbody></table>"
                                                 "<p>The end.</p>"));
    CTHTML* field = Shot::MakeHtmlField(window, record, QRect(10, 10, 600, 460));
    if (!field) return 1;
    // The page's sheet: a cell is offered the general classes only.
    field->Formats().menuStyleClasses = {{QStringLiteral(".wide"), QStringLiteral("Wide")},
                                         {QStringLiteral("#total"), QStringLiteral("Total")},
                                         {QStringLiteral("P.lead"), QStringLiteral("Lead paragraph")}};
    if (!Shot::ShowLoaded(window, field, true)) return 1;
    Shot::Spin(800);

    // The cell "120" under the pointer, as a right click finds it.
    const QVariantList found =
        field->Browser()
            ->Run(QStringLiteral("(function () { var c = document.getElementById('clicked'), h = %1;"
                                 " h.push(c); var r = c.getBoundingClientRect();"
                                 " return [h.length - 1, r.left + r.width / 2, r.top + r.height / 2]; })()")
                      .arg(EditWorld::HandleTable()))
            .value_or(QVariant())
            .toList();
    if (found.size() != 3) return 1;
    QCursor::setPos(field->Browser()->mapToGlobal(QPoint(found[1].toInt(), found[2].toInt())));

    const QString quit = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer t;
    t.start();
    QTimer poll;
    bool opened = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        // The cell submenu opened, as the user's pointer over it does.
        if (t.elapsed() > 600 && !opened) {
            opened = true;
            for (QAction* a : menu->actions()) {
                if (a->menu()) {
                    menu->setActiveAction(a);
                    a->menu()->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
                    break;
                }
            }
            QTimer::singleShot(900, [&] { Shot::MarkReady(argv[1]); });
        }
        if (QFile::exists(quit) || t.elapsed() > 30000) {
            while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        }
    });
    poll.start(100);
    field->OnDesignerCommand(quintptr(found[0].toInt()), kDesignerRightClick);
    poll.stop();
    HostBus::BusClearTables();
    return 0;
}
