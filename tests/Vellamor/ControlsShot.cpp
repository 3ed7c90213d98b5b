// Shows text fields of a content template on the editor's grey for a
// reviewer: one line, several lines, a password and a disabled one.
//   vellamor-controls-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/ShotSupport.h"
#include "QUOR/HostBus.h"
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/widgets/JEdit.h"
#include "tests/Vellamor/ControlFixture.h"
#include <QApplication>

int main(int argc, char** argv)
{
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    QApplication app(argc, argv);
    Shot::JoinHostBus();

    FakeView view;
    view.setWindowTitle(QStringLiteral("Text fields"));
    QPalette pal = view.palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    view.setPalette(pal);
    view.setAutoFillBackground(true);
    view.setGeometry(30, 30, 660, 430);

    struct Field {
        const char* description;
        int lines;
        const char* password;
        const char* value;
        bool disabled;
    };
    const Field fields[] = {
        {"Title (one line)", 1, "0", "A one-line text field", false},
        {"Abstract (three lines)", 3, "0", "A multi-line text field\nwith a second line\nand a third one", false},
        {"Password", 1, "1", "secret", false},
        {"Disabled field", 1, "0", "Read only outside design mode", true},
    };
    int y = 10;
    for (const Field& f : fields) {
        CTEdit probe;
        probe.SetFonts(&view.normal, &view.bold);
        const int height = probe.HeightForLines(f.lines);
        XmlElement r = Record({{"description", QString::fromUtf8(f.description)},
                               {"value", QString::fromUtf8(f.value)},
                               {"y", QString::number(y)},
                               {"height", QString::number(height)},
                               {"width", "100"}});
        XmlElement extra;
        extra.SetName(QStringLiteral("extra"));
        extra.Add(QStringLiteral("isPassword"), QString::fromLatin1(f.password));
        r.AddChild(extra);
        CTControl* c = view.Add(new CTEdit, &r);
        // As the view's layout places it.
        c->setGeometry(10, y, 640, height);
        c->setEnabled(!f.disabled);
        c->show();
        y += height + 10;
    }
    view.show();

    Shot::ShowUntilQuit(argv, 500);
    return 0;
}
