// Shows the design-mode control menu of an editor window for a reviewer: a
// template on three tabs laid out in design mode, the menu of a field open
// with its "move to tab" submenu beside it.
//   vellamor-designmenu-shot <ready file> <quit file>
// Touches the ready file once the menus are painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "tests/support/ShotReport.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/controls/TControl.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/Title.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QTimer>
#include <cstdio>

QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;

// "System" with the English texts of the editor's keys.
struct System : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        static const QHash<QString, QString> texts = {{"save", "Save"},
                                                      {"save_and_close", "Save and close"},
                                                      {"close", "Close"},
                                                      {"control_item_move_up", "Move up"},
                                                      {"control_item_move_down", "Move down"},
                                                      {"control_item_delete", "Delete"},
                                                      {"control_item_move_tab", "Move to tab"},
                                                      {"control_item_script", "Script"},
                                                      {"multilingual_field", "Multilingual field"},
                                                      {"control_item_properties", "Properties"}};
        if (!in->Is(u"Translate")) return 1;
        const QString key = Bus::PayloadText(*in);
        Bus::SetPayloadText(*in, texts.value(key, key));
        return 1;
    }
};

XmlElement Record(int number, const char* code, const char* description, const char* tab, int x, int width, int y)
{
    XmlElement r;
    r.SetName(QString::number(number));
    r.Add(QStringLiteral("type"), QStringLiteral("1"));
    r.Add(QStringLiteral("code"), QString::fromLatin1(code));
    r.Add(QStringLiteral("description"), QString::fromLatin1(description));
    r.Add(QStringLiteral("x"), QString::number(x));
    r.Add(QStringLiteral("width"), QString::number(width));
    r.Add(QStringLiteral("y"), QString::number(y));
    r.Add(QStringLiteral("height"), QStringLiteral("36"));
    r.Add(QStringLiteral("tab"), QString::fromLatin1(tab));
    return r;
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

    CContentFrame frame;
    frame.setWindowTitle(QStringLiteral("Editor"));
    frame.setGeometry(0, 0, 720, 500);
    frame.show();
    CContentView* view = frame.view;
    view->caption->SetTitle(QStringLiteral("Press release template"));
    view->SetEditMode(1);

    XmlElement tmpl;
    tmpl.AddChild(Record(0, "title", "Title", "Main", 0, 100, 0));
    tmpl.AddChild(Record(1, "author", "Author", "Main", 0, 50, 42));
    tmpl.AddChild(Record(2, "date", "Date", "Main", 50, 50, 42));
    tmpl.AddChild(Record(3, "keywords", "Keywords", "Details", 0, 100, 0));
    tmpl.AddChild(Record(4, "notes", "Notes", "Archive", 0, 100, 0));
    DataStruct load = MakeCommand(u"LoadContentTemplate");
    load.payload = &tmpl;
    HostBus::BusSend(frame.ownHandle, &load, nullptr);
    view->controls[1]->multilanguage = 1;

    const QString ready = QString::fromLocal8Bit(argv[1]);
    const QString quit = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer clock;
    clock.start();
    // The menu runs its own loop: open the submenu once it shows, say ready
    // a little later, and close everything when asked to.
    QTimer tick;
    bool opened = false, said = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && !opened && clock.elapsed() > 600) {
            for (QAction* a : menu->actions())
                if (a->menu()) {
                    menu->setActiveAction(a);
                    a->menu()->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
                }
            opened = true;
        }
        if (opened && !said && clock.elapsed() > 1200) {
            ShotReport::Write(ready);
            said = true;
        }
        if (QFile::exists(quit) || clock.elapsed() > 20000) {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            // Not quit(): that asks the windows to close, and the editor's
            // window stays until its owner lets it go.
            QCoreApplication::exit(0);
        }
    });
    tick.start(50);
    // The right click of the design mode on the author field.
    QWidget* author = view->controls[1];
    QTimer::singleShot(300, [&] { view->Menus().ShowDesignMenu(author, QPoint(40, 20)); });
    app.exec();
    return 0;
}
