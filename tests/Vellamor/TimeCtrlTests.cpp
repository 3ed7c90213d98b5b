// The date and time control in a real editor view: its zone from the
// server's capabilities, its value and layout from the record, the change
// script two seconds after the user's last change (on a clock the test
// runs), loading that runs nothing, and the property-dialog road.
#include "Vellamor/controls/ControlTimer.h"
#include "Vellamor/controls/PropertyDialogs.h"
#include "Vellamor/controls/TTimeCtrl.h"
#include "Vellamor/widgets/JStatic.h"
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include "Vellamor/widgets/RuvelDateWnd.h"
#include "tests/Vellamor/DateFixture.h"
#include "tests/Vellamor/EditorFixture.h"
#include "xcontrols/ModalSeam.h"
#include <QKeyEvent>
#include <QCoreApplication>
#include <algorithm>

namespace {
// One-shot timers that fire only when the test moves the clock on.
class ManualTimers {
public:
    // Replaces the factory the controls get their timers from, so a control made while this object
    // lives waits on its clock. The factory captures this object, which is why the destructor puts
    // the previous one back.
    ManualTimers()
    {
        m_previous = ControlTimers::SetFactory([this](QObject*, std::function<void()> action) {
            return std::unique_ptr<CControlTimer>(new Timer(this, std::move(action)));
        });
    }
    ~ManualTimers() { ControlTimers::SetFactory(m_previous); }

    // Moves the clock on, firing every timer that comes due on the way.
    void Advance(int milliseconds)
    {
        // The end is fixed on entry. Each pass scans the list again, because an action may start,
        // stop, make or destroy timers. The earliest due timer goes first; on a tie, the one made
        // first.
        const qint64 end = m_now + milliseconds;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : m_timers)
                if (t->due >= 0 && t->due <= end && (!next || t->due < next->due)) next = t;
            if (!next) break;
            // The clock stands at the timer's own due time while its action runs, so a timer
            // started there counts from that moment and may still come due before the end.
            // Clearing due first makes the timer one-shot, yet lets the action start it again.
            m_now = next->due;
            next->due = -1;
            next->action();
        }
        m_now = end;
    }
    int Active() const
    {
        return int(std::count_if(m_timers.begin(), m_timers.end(), [](const Timer* t) { return t->due >= 0; }));
    }

private:
    // The caller owns the timer; the clock's list holds a bare pointer, entered by the constructor
    // and removed by the destructor. A timer must therefore be destroyed before its ManualTimers.
    struct Timer : CControlTimer {
        Timer(ManualTimers* c, std::function<void()> a) : clock(c), action(std::move(a))
        {
            clock->m_timers.push_back(this);
        }
        ~Timer() override { std::erase(clock->m_timers, this); }
        // Starting a running timer overwrites its due time, so the wait begins anew: started at 0
        // and again at 1900 with 2000 ms, it fires at 3900.
        void Start(int ms) override { due = clock->m_now + ms; }
        void Stop() override { due = -1; }
        bool IsActive() const override { return due >= 0; }
        ManualTimers* clock;
        std::function<void()> action;
        // -1 means not running; a due time on the clock is 0 or more.
        qint64 due = -1;
    };
    qint64 m_now = 0;
    std::vector<Timer*> m_timers;
    ControlTimers::Factory m_previous;
};

// The date and time dialog as a test scripts it.
struct TimeDialogScript {
    // The answer and the texts are what the dialog gives back; the "seen" fields keep what it was
    // given. Their starting values, 0 and -1, differ from what a filled dialog is expected to
    // show.
    int answer = IDOK;
    QString code = QStringLiteral("when"), description = QStringLiteral("When"), data = QStringLiteral("on");
    QString acl = QStringLiteral("5:3");
    int runs = 0;
    QString dataSeen;
    BusHandle ownerSeen = 0;
    int indexSeen = -1;
};

class FakeTimeDialog : public CPropertiesCTimeCtrl {
public:
    explicit FakeTimeDialog(TimeDialogScript* s) : m_script(s) {}
    int DoModal() override
    {
        ++m_script->runs;
        // What the dialog was filled with has to be noted before the script's texts overwrite it.
        // Those texts are written even when the answer is IDCANCEL, so a control that took them
        // after a cancel would be caught.
        m_script->dataSeen = data;
        m_script->ownerSeen = ownerHandle;
        m_script->indexSeen = index;
        code = m_script->code;
        description = m_script->description;
        data = m_script->data;
        acl = m_script->acl;
        return m_script->answer;
    }

private:
    // Not owned: the test keeps the script and may change it between two runs of the dialog.
    TimeDialogScript* m_script;
};

class TimeCtrl : public EditorTest {
protected:
    // A view holding one date control "d" (data "on": with the time) whose
    // change script needs the server.
    std::unique_ptr<CContentView> Open(const QString& value, const QString& data = QStringLiteral("on"))
    {
        auto view = MakeView();
        Load(*view, Template({{"0", ControlRecord({{"type", "6"},
                                                   {"code", "d"},
                                                   {"description", "Deadline"},
                                                   {"data", data},
                                                   {"value", value},
                                                   {"width", "100"},
                                                   {"height", "36"}},
                                                  {{"script_onchange", "<if 1>changed</if>"}})}}));
        return view;
    }
    // Null when control "d" is of another class, so the cast also checks which class the view
    // made.
    static CTTimeCtrl* Time(const CContentView& view) { return dynamic_cast<CTTimeCtrl*>(ControlOf(view, "d")); }
    int Scripts() const { return owner.Count("VellamorExecuteScript"); }

    FixedDateClock dates;
    // As a fixture member it outlives the views, which are locals of the test bodies, so their
    // timers can still leave its list when they are destroyed.
    ManualTimers timers;
};

TEST_F(TimeCtrl, TheViewMakesKindSixWithTheServersZone)
{
    struct Case {
        const char* capabilities;
        const char* zone;
    };
    // clang-format off
    const Case cases[] = {
        {"<root><time_zone>GMT</time_zone></root>", "GMT"},
        {"<root><time_zone></time_zone></root>",    ""},
        {"",                                        ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capabilities);
        // Set before Open, so that the view made for this case finds these capabilities.
        owner.capabilities = QString::fromLatin1(c.capabilities);
        auto view = Open(QStringLiteral("1700000000"));
        CTTimeCtrl* t = Time(*view);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->type, CT_TIME);
        EXPECT_EQ(t->dateField->zone, QString::fromLatin1(c.zone));
        EXPECT_EQ(t->dateField->Calendar()->zone, QString::fromLatin1(c.zone));
        // The value is shown in that zone.
        EXPECT_EQ(t->dateField->hour, *c.zone ? 22 : 1);
        EXPECT_EQ(XWin::Id(t->dateField), 99);
        // Both child windows lead back to control 0. The default of -1 keeps a missing entry from
        // passing as index 0.
        EXPECT_EQ(view->windowIndex.value(t->dateField, -1), 0);
        EXPECT_EQ(view->windowIndex.value(t->Label(), -1), 0);
    }
}

TEST_F(TimeCtrl, DataDecidesTheTimePartsAndTheValueComesBack)
{
    struct Case {
        const char* data;
        const char* value;
        int showTime;
        const char* counter;
    };
    // clang-format off
    const Case cases[] = {
        {"on", "1700000000",        1, "1/1"},
        {"",   "1700000000",        0, "1/1"},
        {"x",  "1700000000,86400",  1, "1/2"},
        {"",   "",                  0, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "data '" << c.data << "' value " << c.value);
        auto view = Open(QString::fromLatin1(c.value), QString::fromLatin1(c.data));
        CTTimeCtrl* t = Time(*view);
        // Any non-empty data turns the time on, "x" as well as "on". The fourth part's rectangle
        // is empty when the time is off.
        EXPECT_EQ(t->dateField->showTime, c.showTime);
        EXPECT_EQ(t->dateField->partRects[3].isEmpty(), !c.showTime);
        EXPECT_EQ(t->dateField->CounterText(), QString::fromLatin1(c.counter));
        QString value;
        t->GetValue(value);
        // Loading without the time parts does not cut the value: 1700000000 comes back with its
        // 22:13:20 intact.
        EXPECT_EQ(value, QString::fromLatin1(c.value));
        EXPECT_EQ(t->Label()->text(), "Deadline");
        EXPECT_EQ(t->IsModified(), 0);
    }
}

TEST_F(TimeCtrl, OneHeightWhateverTheLines)
{
    auto view = Open(QString());
    CTTimeCtrl* t = Time(*view);
    EXPECT_EQ(view->fonts[4].pixelSize(), 14);
    EXPECT_EQ(t->lineHeight, 15);
    EXPECT_EQ(t->HeightForLines(1), 36);
    EXPECT_EQ(t->HeightForLines(5), 36);
    EXPECT_EQ(t->LinesForHeight(300), 1);
    // Both sizes are passed by reference. The height snaps from 90 to the single height, and the
    // width must stay as it was.
    int w = 70, h = 90;
    t->SnapHeight(w, h);
    EXPECT_EQ(h, 36);
    EXPECT_EQ(w, 70);
    // The label above, the field below it.
    EXPECT_EQ(t->Label()->geometry().top(), 2);
    EXPECT_EQ(t->dateField->geometry().top(), 17);
    // QWidget:: is needed because the control has a height member of its own that hides the
    // function. A widget 36 high leaves 36 - 4 - 15 = 17 for the field.
    EXPECT_EQ(t->dateField->height(), t->QWidget::height() - 4 - 15);
}

TEST_F(TimeCtrl, ThreeDigitsWithinTwoSecondsRunTheScriptOnceTwoSecondsAfterTheLast)
{
    auto view = Open(QStringLiteral("1700000000"));
    CRuvelDateCtrl* field = Time(*view)->dateField;
    // The part is chosen directly, so the digits go to the day without any focus or mouse events.
    field->currentPart = CRuvelDateCtrl::kDay;
    field->fresh = 1;
    DateTest::Type(field, "0");
    timers.Advance(1900);
    DateTest::Type(field, "1");
    timers.Advance(1900);
    DateTest::Type(field, "7");
    EXPECT_EQ(Time(*view)->changeTimer, CTTimeCtrl::kChangeTimerId);
    // The digits came at 0, 1900 and 3800 ms, so the script is due at 5800. This step stops at
    // 5799 and the next reaches 5800; a wait not begun anew would have ended at 2000.
    timers.Advance(1999);
    EXPECT_EQ(Scripts(), 0);
    timers.Advance(1);
    EXPECT_EQ(Scripts(), 1);
    EXPECT_EQ(Time(*view)->changeTimer, 0);
    timers.Advance(60000);
    EXPECT_EQ(Scripts(), 1);
    // The script saw the value as stored.
    const QString sent = owner.payloads[size_t(
        std::find(owner.commands.begin(), owner.commands.end(), QStringLiteral("VellamorExecuteScript")) -
        owner.commands.begin())];
    EXPECT_TRUE(sent.endsWith(QStringLiteral("<if 1>changed</if>"))) << sent.toStdString();
    // The loaded value falls on the 15th in the empty zone; after 0, 1 and 7 the day is 17.
    EXPECT_EQ(ZonedDateTime(field->Values().front(), QString()).GetParts().day, 17);
    // Running the script does not clear the modified mark.
    EXPECT_EQ(Time(*view)->IsModified(), 1);
}

TEST_F(TimeCtrl, SetModifiedRunsTheScriptTwoSecondsLaterAndLoadingRunsNothing)
{
    auto view = Open(QStringLiteral("1700000000"));
    CTTimeCtrl* t = Time(*view);
    // A loaded value is no change: no timer, no request.
    EXPECT_EQ(t->changeTimer, 0);
    timers.Advance(10000);
    EXPECT_EQ(Scripts(), 0);
    EXPECT_EQ(t->IsModified(), 0);
    // Loading again (a script's answer, the owner's "SetValues") neither.
    t->SetValue(QStringLiteral("86400"));
    timers.Advance(10000);
    EXPECT_EQ(Scripts(), 0);

    // Clearing the mark is no change either; the wait starts with the 1 below.
    t->SetModified(0);
    timers.Advance(10000);
    EXPECT_EQ(Scripts(), 0);
    t->SetModified(1);
    EXPECT_EQ(t->IsModified(), 1);
    timers.Advance(1999);
    EXPECT_EQ(Scripts(), 0);
    timers.Advance(1);
    EXPECT_EQ(Scripts(), 1);
    timers.Advance(10000);
    EXPECT_EQ(Scripts(), 1);
}

TEST_F(TimeCtrl, ATypedDateIsCollectedAndTheFocusIsNoted)
{
    owner.capabilities = QStringLiteral("<root><time_zone>GMT</time_zone></root>");
    auto view = Open(QStringLiteral("1700000000"), QString());
    view->documentKey = DocumentKey{42, -1, 0, 0, -1, 0};
    CTTimeCtrl* t = Time(*view);
    // Reports of other windows are not the field's.
    t->OnDateNotify(t, DateNotifyChanged, kDateChangedParam);
    EXPECT_EQ(t->changeTimer, 0);
    t->dateField->currentPart = CRuvelDateCtrl::kDay;
    t->dateField->fresh = 1;
    DateTest::Type(t->dateField, "02");
    XmlElement values;
    ASSERT_EQ(view->GetValues(&values, 1), 1);
    const XmlElement* d = values.Find(QStringLiteral("d"));
    ASSERT_NE(d, nullptr);
    // The loaded value was 14.11. at 22:13:20. Going back 12 days and dropping those 80000 seconds
    // gives 1700000000 - 1036800 - 80000 = 1698883200: with the time off, a typed date is stored
    // as midnight.
    EXPECT_EQ(d->text, "1698883200");  // 02.11.2023 00:00 UTC

    // Cleared first, so that the 0 found afterwards can come only from the focus report.
    view->currentControl = -1;
    t->OnDateNotify(t->dateField, DateNotifyFocus, 0);
    EXPECT_EQ(view->currentControl, 0);
}

TEST_F(TimeCtrl, ThePropertyDialogRoad)
{
    auto view = MakeView();
    Load(*view, Template({}));
    // Without a dialog no control is made.
    view->AddControl(CT_TIME, nullptr);
    EXPECT_TRUE(view->controls.empty());

    TimeDialogScript script;
    const TPropertyDialogs::Factory<CPropertiesCTimeCtrl> previous = TPropertyDialogs::SetFactory<CPropertiesCTimeCtrl>(
        [&script](QWidget*) { return std::unique_ptr<CPropertiesCTimeCtrl>(new FakeTimeDialog(&script)); });
    // Set before the control is added, since the dialog is expected to receive this handle.
    view->ownerHandle = owner.handle;
    view->AddControl(CT_TIME, nullptr);
    ASSERT_EQ(view->controls.size(), 1u);
    auto* t = dynamic_cast<CTTimeCtrl*>(view->controls.front());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(script.ownerSeen, owner.handle);
    EXPECT_EQ(t->code, "when");
    EXPECT_EQ(t->data, "on");
    EXPECT_EQ(t->acl, "5:3");
    // The scripted dialog sets no size, so these are the sizes a new control gets by itself.
    EXPECT_EQ(t->height, 36);
    EXPECT_EQ(t->width, 100.0);
    EXPECT_EQ(t->dateField->showTime, 1);

    // Editing: the dialog starts from the control; OK takes its answers.
    script.data.clear();
    script.description = QStringLiteral("Day");
    EXPECT_EQ(t->EditProperties(), 1);
    EXPECT_EQ(script.dataSeen, "on");
    EXPECT_EQ(script.indexSeen, 0);
    EXPECT_EQ(t->dateField->showTime, 0);
    EXPECT_EQ(t->Label()->text(), "Day");
    // Cancel keeps everything.
    script.answer = IDCANCEL;
    // The dialog writes "on" into its own fields in spite of the cancel; the control's data must
    // stay empty.
    script.data = QStringLiteral("on");
    EXPECT_EQ(t->EditProperties(), 0);
    EXPECT_EQ(t->data, "");
    EXPECT_EQ(t->dateField->showTime, 0);
    // The factory holds a reference to the local script, so it must be replaced before the script
    // goes out of scope.
    TPropertyDialogs::SetFactory<CPropertiesCTimeCtrl>(previous);

    // The written template gives the control back as it is.
    XmlElement written;
    view->BuildTemplate(written);
    ASSERT_EQ(written.ChildCount(), 1);
    const XmlElement& record = *written.children.begin();
    EXPECT_EQ(record.Find(QStringLiteral("type"))->text, "6");
    // The record carries the description from the accepted edit, not the "When" the control was
    // made with.
    EXPECT_EQ(record.Find(QStringLiteral("description"))->text, "Day");
}
}  // namespace
