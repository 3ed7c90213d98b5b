// Shows date fields of a content template for a reviewer: a date alone, and
// a date with its time holding three values with the month calendar
// dropped down from it (today and two Ctrl+chosen days marked).
//   vellamor-datefield-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/ShotSupport.h"
#include "QUOR/HostBus.h"
#include "Vellamor/controls/TTimeCtrl.h"
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include "tests/Vellamor/ControlFixture.h"
#include <QApplication>
#include <QHash>

namespace {
// The English texts of the calendar's keys.
const QHash<QString, QString> kCalendarTexts = {{"today", "Today"},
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
}  // namespace

int main(int argc, char** argv)
{
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    QApplication app(argc, argv);
    Shot::JoinHostBus();
    Shot::TextSystem system(kCalendarTexts);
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

    bool opened = false;
    Shot::ShowUntilQuit(argv, 800, 20000, [&](qint64 ms) {
        if (opened || ms <= 300) return;
        last->dateField->setFocus(Qt::TabFocusReason);
        last->dateField->OnButton(CRuvelDateCtrl::kCalendarButtonId);
        opened = true;
    });
    return 0;
}
