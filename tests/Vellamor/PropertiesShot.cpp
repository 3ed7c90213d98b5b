// Shows a property dialog of a template control for a reviewer, filled as an
// author would fill it, with the module's English texts: the text field's
// dialog, or (built with SHOW_LIST_DIALOG) the list's.
//   vellamor-propedit-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/ShotSupport.h"
#include "bus/BusGlue.h"
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/properties/PropertiesDialogs.h"
#include <QApplication>
#include <cstdio>

QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;
}  // namespace
ListenCom* BusModuleListener() { return &g_app; }

int main(int argc, char** argv)
{
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    QApplication app(argc, argv);
    Shot::JoinHostBus();
    Shot::TextSystem system;
    if (!system.LoadLanguageFile(QStringLiteral(VELLAMOR_SOURCE_DIR "/Vellamor/Vellamor.lang"))) {
        std::fprintf(stderr, "no language file\n");
        return 1;
    }
    HostBus::BusRegister(u"System", &system);

#ifdef SHOW_LIST_DIALOG
    CPropertiesCListBoxDialog dialog;
    dialog.code = QStringLiteral("region");
    dialog.description = QStringLiteral("Region");
    dialog.CPropertiesCListBox::data = QStringLiteral("n:North\ns:South\ne:East\nw:West");
    dialog.defaultValue = QStringLiteral("n");
    dialog.dual = 1;
    dialog.lineChoice = 3;
#else
    CPropertiesCEditDialog dialog;
    dialog.code = QStringLiteral("lead");
    dialog.description = QStringLiteral("Lead paragraph");
    dialog.defaultText = QStringLiteral("A few words about the article.");
    dialog.lineChoice = 2;
#endif
    dialog.move(30, 20);
    dialog.show();
    // Wider and taller than its table: the fields follow the frame.
    dialog.resize(dialog.size() + QSize(120, 40));

    Shot::ShowUntilQuit(argv, 700);
    return 0;
}
