// Shows date fields of a content template for a reviewer: a date alone, and
// a date with its time holding three values with the month calendar
// dropped down from it (today and two Ctrl+chosen days marked).
//   vellamor-datefield-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "Vellamor/controls/TTimeCtrl.h"
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "tests/Vellamor/ControlFixture.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>
#include <cstdio>

namespace {
// "System" with the English texts of the calendar's keys.
struct System : ListenCom {
    System() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        static const QHash<QString, QString> texts = {{"today", "Today"},
                                                      {"mon", "Mo"},
                                                      {"tue", "Tu"},
                                                      {"wed", "We"},
                                                      {"thu", "Th"},
                                                      {"fri", "Fr"},
                                                      {"sat", "Sa"},
                                                      {"sun", "Su"},
                                                      {"january", "January"},
                                                      {"february", "February"},
                                                      {"march", "March"},
                                                      {"april", "April"},
                                                      {"may", "May"},
                                                      {"june", "June"},
                                                      {"july", "July"},
                                                      {"august", "August"},
                                                      {"september", "September"},
                                                      {"october", "October"},
                                                      {"november", "November"},
                                                      {"december", "December"}};
        if (!in->Is(u"Translate")) return 1;
        const QString key = Bus::PayloadText(*in);
        Bus::SetPayloadText(*in, texts.value(key, key));
        return 1;
    }
};
}  // namespace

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

    FakeView view;
    view.setWindowTitle(QStringLiteral("Date fields"));
    QPalette pal = view.palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    view.setPalette(pal);
    view.setAutoFillBackground(true);
    view.setGeometry(30, 30, 660, 330);

    struct Field {
        const char* description;
        const char* data;
        const char* value;
    };
    // 14.11.2023 22:13:20 UTC; then 20 and 24 November.
    const Field fields[] = {
        {"Publication date", "", "1699920000"},
        {"Event start (date and time)", "on", "1700000000,1700470800,1700816400"},
    };
    int y = 10;
    CTTimeCtrl* last = nullptr;
    for (const Field& f : fields) {
        XmlElement r = Record({{"description", QString::fromUtf8(f.description)},
                               {"data", QString::fromUtf8(f.data)},
                               {"value", QString::fromUtf8(f.value)},
                               {"y", QString::number(y)},
                               {"height", "36"},
                               {"width", "100"}});
        auto* c = static_cast<CTTimeCtrl*>(view.Add(new CTTimeCtrl, &r));
        // As the view's layout places it.
        c->setGeometry(10, y, 400, 36);
        c->show();
        y += 36 + 10;
        last = c;
    }
    view.show();

    QElapsedTimer clock;
    clock.start();
    bool opened = false;
    bool ready = false;
    while (clock.elapsed() < 20000 && !QFile::exists(QString::fromLocal8Bit(argv[2]))) {
        app.processEvents();
        if (!opened && clock.elapsed() > 300) {
            last->dateField->setFocus(Qt::TabFocusReason);
            last->dateField->OnButton(CRuvelDateCtrl::kCalendarButtonId);
            opened = true;
        }
        if (!ready && clock.elapsed() > 800) {
            QFile marker(QString::fromLocal8Bit(argv[1]));
            marker.open(QIODevice::WriteOnly);
            ready = true;
        }
        QThread::msleep(20);
    }
    return 0;
}
