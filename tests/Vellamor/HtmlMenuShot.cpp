// Shows the HTML field with its context menu open over a table cell (the
// cell submenu open too), the menu's texts in English from the module's own
// language file and two style classes of the page's sheet offered.
//   vellamor-htmlmenu-shot <ready file> <quit file>
// Touches the ready file once the menu is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/XWin.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>
#include <cstdio>
#include <unistd.h>

extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace {
class FieldView : public QWidget, public CTControlHost {
public:
    ~FieldView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    TabBounds GetTabBounds(int) override { return {}; }
    QString GetHost() const override { return QStringLiteral("127.0.0.1:1"); }
};

// "System" with the English texts of the module's language file.
struct System : ListenCom {
    System() : ListenCom(QStringLiteral("System")) {}
    bool Load(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return false;
        QXmlStreamReader xml(QString::fromUtf16(reinterpret_cast<const char16_t*>(file.readAll().constData() + 2),
                                                (file.size() - 2) / 2));
        bool english = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"en")
                english = true;
            else if (xml.isEndElement() && xml.name() == u"en")
                english = false;
            else if (english && xml.isStartElement() && xml.name() != u"Vellamor") {
                const QString key = xml.name().toString();
                texts.insert(key, xml.readElementText());
            }
        }
        return !texts.isEmpty();
    }
    QString Text(const QString& key) const { return texts.value(key, key); }
    void TranslateTree(QWidget* w) const
    {
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i) combo->setItemText(i, Text(combo->itemText(i)));
        else
            XWin::SetText(w, Text(XWin::Text(w)));
        for (QWidget* child : XWin::Children(w)) TranslateTree(child);
    }
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in->Is(u"Translate")) Bus::SetPayloadText(*in, Text(Bus::PayloadText(*in)));
        if (in->Is(u"TranslateDialog")) TranslateTree(static_cast<QWidget*>(in->payload));
        return 1;
    }
    QHash<QString, QString> texts;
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
    System system;
    if (!system.Load(QStringLiteral(VELLAMOR_SOURCE_DIR "/Vellamor/Vellamor.lang"))) return 1;
    HostBus::BusRegister(u"System", &system);

    FieldView window;
    window.setWindowTitle(QStringLiteral("HTML field"));
    window.setGeometry(10, 10, 620, 480);
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, XColorDialog::ToQColor(CTControl::kBackColour));
    window.setPalette(p);

    XmlElement record;
    record.Set(QStringLiteral("type"), QStringLiteral("7"));
    record.Set(QStringLiteral("code"), QStringLiteral("body"));
    record.Set(QStringLiteral("description"), QStringLiteral("Report"));
    record.Set(QStringLiteral("value"),
               QStringLiteral("<p>Sales by quarter:</p>"
                              "<table border=\"0\" cellpadding=\"4\" style=\"width: 420px\"><tbody>"
                              "<tr><td>Quarter</td><td>North</td><td>South</td></tr>"
                              "<tr><td>Q1</td><td id=\"clicked\">120</td><td>80</td></tr>"
                              "<tr><td>Q2</td><td>135</td><td>95</td></tr></tbody></table>"
                              "<p>The end.</p>"));
    record.Set(QStringLiteral("width"), QStringLiteral("100"));
    record.Set(QStringLiteral("height"), QStringLiteral("300"));
    auto* field = new CTHTML;
    QFont normal, bold;
    normal.setPixelSize(13);
    bold.setPixelSize(13);
    bold.setBold(true);
    field->SetFonts(&normal, &bold);
    if (field->Create(&record, 0, &window) != 1) return 1;
    field->setGeometry(10, 10, 600, 460);
    // The page's sheet: a cell is offered the general classes only.
    field->menuStyleClasses = {{QStringLiteral(".wide"), QStringLiteral("Wide")},
                               {QStringLiteral("#total"), QStringLiteral("Total")},
                               {QStringLiteral("P.lead"), QStringLiteral("Lead paragraph")}};
    window.show();
    field->show();
    window.activateWindow();
    if (!field->WaitLoaded()) return 1;
    Spin(app, 800);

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
            QTimer::singleShot(900, [&] {
                QFile ready(QString::fromLocal8Bit(argv[1]));
                if (ready.open(QIODevice::WriteOnly)) ready.close();
            });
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
