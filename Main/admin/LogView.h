#pragma once
// The audit log view: the entries of a time range, narrowed to a user, an
// event and a document, listed in an embedded grid view of the "Grid" module.
#include "Main/model/admin/LogRecords.h"
#include "Main/model/server/ServerRecords.h"
#include "bus/Catcher.h"
#include "bus/DataStruct.h"
#include "bus/GridRecords.h"
#include "xcontrols/EmbeddedView.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CLogView : public XDialog, public CCatcher {
    Q_OBJECT
public:
    static constexpr int kFromId = 1036, kToId = 1037, kUserId = 1029, kEventId = 1030, kRetrieveId = 1006;
    explicit CLogView(QWidget* frame);
    ~CLogView() override;
    static XDialogTemplate Description();

    BusHandle sessionHandle = 0;
    std::optional<int> documentId;  // none (or 0): the whole system's log

    // A copy of the window's users; group entries are skipped.
    void SetUsers(const UserListMap& all, QWidget* window = nullptr);
    const UserListMap& Users() const { return users; }

    // Every entry of the last read, which the grid shows (its source), and
    // the grid view's handle.
    const Main::LogEntries& Entries() const { return *m_entries; }
    BusHandle GridHandle() const { return m_grid.Handle(); }
    QWidget* GridFrame() const { return m_grid.Frame(); }

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;
    bool OnCommand(int id, int code, QWidget* control) override;

    // Runs the query of the current filters and fills the grid with every
    // entry. The reply is read and made into entries on a thread of its own
    // while the window goes on painting; user input waits until it ends.
    void ReadLogs();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void resizeEvent(QResizeEvent* event) override;

    UserListMap users;
    QPointer<QWidget> usersWindow;

private:
    int DocumentId() const { return documentId.value_or(0); }
    int GridCommand(const char16_t* command, int value = 0, int value2 = 0, void* payload = nullptr);

    EmbeddedView m_grid;
    std::map<QString, QString> eventTexts;  // server event name → translated label
    std::vector<QString> eventKeys;         // per entry of the event filter; entry 0 empty
    std::unique_ptr<Main::LogEntries> m_entries;
    XButton m_ok, m_retrieve;
};
