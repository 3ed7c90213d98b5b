// Shows a property dialog of a template control for a reviewer, filled as an
// author would fill it, with the module's English texts: the text field's
// dialog, or (built with SHOW_LIST_DIALOG) the list's.
//   vellamor-propedit-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/properties/PropertiesDialogs.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/XWin.h"
#include "xml/XmlElement.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;

// "System" with the English texts of the module's language file.
struct System : ListenCom {
    QString Text(const QString& key) const
    {
        const XmlElement* found = texts.Find(key);
        return found ? found->text : key;
    }
    void TranslateTree(QWidget* w) const
    {
        XWin::SetText(w, Text(XWin::Text(w)));
        for (QWidget* child : XWin::Children(w)) TranslateTree(child);
    }
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in->Is(u"Translate")) Bus::SetPayloadText(*in, Text(Bus::PayloadText(*in)));
        if (in->Is(u"TranslateDialog")) TranslateTree(static_cast<QWidget*>(in->payload));
        return 1;
    }
    XmlElement texts;
};

bool LoadTexts(System& system)
{
    QFile file(QStringLiteral(VELLAMOR_SOURCE_DIR "/Vellamor/Vellamor.lang"));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const XmlElement all(text);
    const XmlElement* en = all.Find(QStringLiteral("en"));
    const XmlElement* module = en ? en->Find(QStringLiteral("Vellamor")) : nullptr;
    if (!module) return false;
    system.texts = *module;
    return true;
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
    if (!LoadTexts(system)) {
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

    QElapsedTimer clock;
    clock.start();
    bool ready = false;
    while (clock.elapsed() < 20000 && !QFile::exists(QString::fromLocal8Bit(argv[2]))) {
        app.processEvents();
        if (!ready && clock.elapsed() > 700) {
            QFile marker(QString::fromLocal8Bit(argv[1]));
            marker.open(QIODevice::WriteOnly);
            ready = true;
        }
        QThread::msleep(20);
    }
    return 0;
}
