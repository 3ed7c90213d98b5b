#include "Main/admin/LogView.h"
#include "bus/HelpPages.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include "bus/CommRecords.h"
#include "bus/CommGui.h"
#include "bus/WholeReply.h"
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QStringList>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

namespace {
constexpr int kGroupId = 1141;
constexpr QRect kGridPlace(10, 108, 736, 366);

struct ColumnShape {
    const char* caption;
    int width;
};
// clang-format off
// The time column holds a whole date and time ("15/12/26 14:08:05").
constexpr ColumnShape kColumns[] = {
    {"logs_time", 150}, {"logs_user", 60}, {"logs_event", 130}, {"logs_object", 130}, {"logs_properties", 345},
};
// clang-format on

constexpr size_t kTimeColumn = 0, kEventColumn = 2;

QDateTimeEdit* Picker(const XDialog* dialog, int id) { return dialog->Item<QDateTimeEdit>(id); }

// What a read of the log brings back.
struct LogRead {
    bool ok = false;
    QString error;  // the server's text, or why its reply was refused
    std::unique_ptr<Main::LogEntries> entries = std::make_unique<Main::LogEntries>();
};

// The read itself, away from the GUI thread: the reply's bytes become the
// entries in place. A reply that is not one whole element, or that the
// reader refuses, is a failure, never the entries it got as far as.
LogRead ReadLog(BusHandle session, const QString& query, const std::map<QString, QString>& labels)
{
    LogRead read;
    Utf8Reply bytes;
    Main::DialogRequest r;
    r.session = session;
    r.command = QStringLiteral("ReadLogs");
    r.context = reinterpret_cast<std::intptr_t>(&bytes);
    r.text = query;
    const Main::DialogReply reply = r.Run(nullptr);  // no errorKey: the box is the GUI thread's
    if (!reply.ok) {
        read.error = reply.text;
        return read;
    }
    // The reader takes what it can of a broken text: a reply that is not one
    // whole element would show the entries it got as far as as the log.
    if (!Bus::IsWholeElement(bytes.bytes)) {
        read.error = QStringLiteral("The server's reply was cut short.");
        return read;
    }
    QString why;
    if (!read.entries->Read(std::exchange(bytes.bytes, QByteArray()), labels, &why)) {
        read.error = QStringLiteral("The server's reply was refused. ") + why;
        return read;
    }
    read.ok = true;
    return read;
}

}  // namespace

XDialogTemplate CLogView::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_LOG_WINDOW"), QStringLiteral("logs_view_events"), 504, 300,
                                   XT::kCentered | WS_THICKFRAME);
    d.controls = {
        XT::GroupBox(QStringLiteral("logs_properties"), kGroupId, 7, 3, 490, 50),
        XT::LText(QStringLiteral("logs_date_from"), -1, 14, 14, 90, 8),
        XT::Control(QString(), kFromId, QStringLiteral("SysDateTimePick32"), WS_TABSTOP | DTS_UPDOWN, 14, 24, 90, 13),
        XT::LText(QStringLiteral("logs_date_to"), -1, 110, 14, 90, 8),
        XT::Control(QString(), kToId, QStringLiteral("SysDateTimePick32"), WS_TABSTOP | DTS_UPDOWN, 110, 24, 90, 13),
        XT::LText(QStringLiteral("user"), -1, 206, 14, 90, 8),
        XT::ComboBox(kUserId, 206, 24, 90, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
        XT::LText(QStringLiteral("logs_event"), -1, 302, 14, 100, 8),
        XT::ComboBox(kEventId, 302, 24, 100, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
        XT::PushButton(QStringLiteral("logs_retrieve"), kRetrieveId, 410, 23, 80, 14),
        XT::DefPushButton(QStringLiteral("cancel"), IDOK, 410, 38, 80, 12),
    };
    return d;
}

CLogView::CLogView(QWidget* frame) : XDialog(Description(), frame), m_entries(std::make_unique<Main::LogEntries>())
{
    for (const auto& [name, key] : Main::LogEventKeys()) eventTexts.emplace(name, Main::GetTranslation(key));
}

CLogView::~CLogView() { m_grid.Destroy(); }

void CLogView::SetUsers(const UserListMap& all, QWidget* window)
{
    users.clear();
    for (const auto& [id, entry] : all)
        if (entry.type != QStringLiteral("group")) users.emplace(id, entry);
    usersWindow = window;
}

void CLogView::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, kRetrieveId, m_retrieve);
}

int CLogView::GridCommand(const char16_t* command, int value, int value2, void* payload)
{
    return m_grid.Send(command, value, value2, payload);
}

bool CLogView::OnInitDialog()
{
    Main::SetHelpPage(HelpPages::Page(HelpPages::kAuditLog));
    XDialog::OnInitDialog();
    for (int id : {kFromId, kToId})
        if (QDateTimeEdit* p = Picker(this, id)) {
            p->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
            p->setTimeSpec(Qt::LocalTime);
        }

    if (m_grid.Create(QStringLiteral("Grid"), u"GetRuntimeClassView", this, kGridPlace, this)) {
        // The keyboard starts in the grid itself, not in the frame around it,
        // which takes no focus (the dialog would hand it to its first stop).
        (m_grid.View() ? m_grid.View() : m_grid.Frame())->setFocus();
        std::vector<ColumnDef> columns;
        for (const ColumnShape& c : kColumns) {
            ColumnDef def;
            def.width = c.width;
            def.caption = Translate(QString::fromLatin1(c.caption));
            def.readOnly = 1;
            columns.push_back(def);
        }
        GridCommand(u"InitGrid", 0, 100, &columns);
        // The widths suit one language's captions and event names; another's
        // may need more: the event column shows the longest label whole, and
        // what it takes from the others leaves a whole date and time.
        std::vector<QStringList> texts(std::size(kColumns));
        texts[kTimeColumn] << QStringLiteral("00/00/00 00:00:00");
        for (const auto& [name, label] : eventTexts) texts[kEventColumn] << label;
        GridCommand(u"FitCaptions", 0, 0, &texts);
        std::vector<GridRow> none;
        GridCommand(u"SetGridData", 0, 0, &none);
        GridCommand(u"SelectRow", 1);
    }

    if (auto* userCombo = Item<QComboBox>(kUserId)) {
        userCombo->clear();
        userCombo->addItem(Translate(QStringLiteral("logs_users_all")), 0);
        // Inserted at 1 in ascending id: the users end up by descending id.
        for (const auto& [id, entry] : users) {
            if (entry.type == QStringLiteral("group")) continue;
            userCombo->insertItem(1, entry.login.isEmpty() ? entry.name : entry.login, entry.id);
        }
        userCombo->setCurrentIndex(0);
    }
    if (auto* eventCombo = Item<QComboBox>(kEventId)) {
        eventCombo->clear();
        eventKeys.assign(1, QString());
        eventCombo->addItem(Translate(QStringLiteral("logs_events_all")));
        for (const auto& [name, label] : eventTexts) {
            eventCombo->addItem(label);
            eventKeys.push_back(name);
        }
        eventCombo->setCurrentIndex(0);
    }

    const QDateTime now = QDateTime::currentDateTime();
    if (QDateTimeEdit* to = Picker(this, kToId)) to->setDateTime(now);
    const int document = DocumentId();
    if (document != 0) setWindowTitle(Translate(QStringLiteral("logs_view_document")) + QString::number(document));
    if (QDateTimeEdit* from = Picker(this, kFromId)) from->setDateTime(now.addSecs(document != 0 ? -2592000 : -3600));

    ReadLogs();
    return false;
}

void CLogView::ReadLogs()
{
    Main::LogQuery query;
    if (const auto* userCombo = Item<QComboBox>(kUserId); userCombo && userCombo->currentIndex() > 0)
        query.userId = userCombo->currentData().toInt();
    if (const auto* eventCombo = Item<QComboBox>(kEventId)) {
        const int i = eventCombo->currentIndex();
        if (i > 0 && i < int(eventKeys.size())) query.event = eventKeys[size_t(i)];
    }
    query.documentId = DocumentId();
    if (const QDateTimeEdit* from = Picker(this, kFromId)) query.fromTime = from->dateTime().toSecsSinceEpoch();
    if (const QDateTimeEdit* to = Picker(this, kToId)) query.toTime = to->dateTime().toSecsSinceEpoch();

    // A log may hold millions of entries, and an entry megabytes: the reply
    // is never held as text, and its bytes become the entries in place.
    const std::map<QString, QString> labels = eventTexts;
    LogRead read;
    const QString text = Main::LogQueryText(query);
    // Beside the GUI thread: the reply can be many megabytes to check and read; the
    // window paints meanwhile and takes no command until the read has ended.
    CommGui::RunAway([&] { read = ReadLog(sessionHandle, text, labels); });
    if (!read.ok) {
        Main::ShowErrorBox(this, QStringLiteral("error_logs_get"), read.error);
        return;  // the grid keeps its rows
    }
    // The grid lets go of the entries before they go; it sorts many beside
    // the GUI thread too.
    GridCommand(u"SetGridSource", 0, 0, read.entries.get());
    m_entries = std::move(read.entries);
    GridCommand(u"Resort");
}

bool CLogView::OnCommand(int id, int code, QWidget* control)
{
    if (id == kRetrieveId && code == BN_CLICKED) ReadLogs();
    return XDialog::OnCommand(id, code, control);
}

int CLogView::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    // Only the view's own grid is answered; its edits are always refused.
    if (!in || !m_grid.IsFrom(*in)) return 0;
    if (in->Is(u"UpdateItem")) {
        DataStruct reply = Bus::FreshReply();
        reply.value = 0;
        Bus::CopyReply(reply, out);
    }
    return 1;
}

void CLogView::resizeEvent(QResizeEvent* event)
{
    XDialog::resizeEvent(event);
    if (QWidget* frame = m_grid.Frame()) frame->setGeometry(10, 108, width() - 20, height() - 118);
}
