#pragma once
// Shared pieces of the connection list tests: Main on a bus beside a
// stand-in "System" that also hands out a parameter tree, a fresh profile
// per test, and a script of answers for the modal seam.
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/LocalDataStore.h"
#include "tests/Main/MainTestSupport.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QListWidget>
#include <deque>
#include <functional>

struct SystemWithParameters : SystemStandIn {
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (in->Is(u"GetParameters")) {
            ++parameterReads;
            if (auto* text = static_cast<QString*>(in->payload)) *text = parameters;
            return 1;
        }
        const int answer = SystemStandIn::OnBusCommand(handle, in, out);
        // The static texts as well, as the host translates them.
        if (in->Is(u"TranslateDialog"))
            for (auto* label : static_cast<QWidget*>(in->payload)->findChildren<QLabel*>())
                label->setText(translations.value(label->text(), label->text()));
        return answer;
    }
    QString parameters = QStringLiteral("<root></root>");
    int parameterReads = 0;
};

// Answers for the modal seam, in the order the dialogs and boxes come. Each
// step names the kind it expects ("message" or a dialog's template name).
class ModalScript {
public:
    using Step = std::function<int(ModalRequest&)>;

    ModalScript()
    {
        ModalSeam::SetResponder([this](ModalRequest& r) { return Next(r); });
    }
    ~ModalScript() { ModalSeam::SetResponder({}); }

    ModalScript& Then(const QString& kind, Step step)
    {
        m_steps.push_back({kind, std::move(step)});
        return *this;
    }
    // A message box with that text, answered with id.
    ModalScript& Message(const QString& text, int id = IDOK)
    {
        return Then(QStringLiteral("message"), [text, id](ModalRequest& r) {
            EXPECT_EQ(r.text, text);
            return id;
        });
    }
    // A dialog filled by fill, then its button id pressed.
    ModalScript& Press(const QString& kind, int id, std::function<void(QDialog*)> fill = {})
    {
        return Then(kind, ModalSeam::Pressing(id, std::move(fill)));
    }

    QStringList Seen() const { return m_seen; }
    bool Done() const { return m_steps.empty(); }

private:
    int Next(ModalRequest& r)
    {
        m_seen << (r.kind == u"message" ? QStringLiteral("message:") + r.text : r.kind);
        if (m_steps.empty()) {
            ADD_FAILURE() << "unexpected " << r.kind.toStdString() << " " << r.text.toStdString();
            return r.dialog ? ModalSeam::PressButton(r.dialog, IDCANCEL) : IDCANCEL;
        }
        auto [kind, step] = std::move(m_steps.front());
        m_steps.pop_front();
        EXPECT_EQ(r.kind, kind) << "shown: " << m_seen.join(u',').toStdString();
        return step(r);
    }

    std::deque<std::pair<QString, Step>> m_steps;
    QStringList m_seen;
};

class ConnectionsOnBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        profileDir = UseScratchProfile();
        HostBus::BusClearTables();
        system = std::make_unique<SystemWithParameters>();
        HostBus::BusRegister(u"System", system.get());
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        ASSERT_NE(HostBus::BusFind(u"Main"), 0u);
        // The module's store outlives a test: the keys of the list start empty.
        Main::LocalDataSetSection(LocalDataStore::kLocalData, {{ConnectionKeys::kConnections, QString()},
                                                               {ConnectionKeys::kConnectionCurrent, QString()},
                                                               {ConnectionKeys::kProxy, QString()}});
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
        HostBus::BusClearTables();
    }

    static QString Stored(const QString& key)
    {
        XmlElement config;
        config.Parse(LocalDataStore::StoredText());
        return config.ChildText(key);
    }
    static void Store(const QString& key, const QString& value)
    {
        Main::LocalDataSetValue(LocalDataStore::kLocalData, key, value);
    }
    static XmlElement StoredList()
    {
        XmlElement list;
        list.Parse(Stored(ConnectionKeys::kConnections));
        return list;
    }
    // The "session" children of the stored list.
    static QList<ConnectionRecord> StoredRecords()
    {
        QList<ConnectionRecord> records;
        for (const XmlElement& e : StoredList().children)
            if (e.name == ConnectionKeys::kSession) records << ConnectionRecord::FromElement(e);
        return records;
    }
    // A plain stored list of host/login pairs (ids "id0", "id1", …).
    static void StoreList(const QList<QPair<QString, QString>>& hostsAndLogins)
    {
        XmlElement list;
        list.SetName(ConnectionKeys::kSessions);
        int n = 0;
        for (const auto& [host, login] : hostsAndLogins) {
            ConnectionRecord r;
            r.host = host;
            r.path = ConnectionKeys::kDefaultPath;
            r.login = login;
            r.id = QStringLiteral("id%1").arg(n++);
            list.AddChild(r.ToElement());
        }
        Store(ConnectionKeys::kConnections, list.ToString());
    }

    static QListWidget* ListOf(QDialog* d) { return qobject_cast<QListWidget*>(ModalSeam::Control(d, 1004)); }
    // Item data of the selected line of the connection list; -1 when none.
    static int SelectedData(QDialog* d)
    {
        const auto selected = ListOf(d)->selectedItems();
        return selected.isEmpty() ? -1 : selected.front()->data(Qt::UserRole).toInt();
    }
    // Text of the selected line; empty when none.
    static QString SelectedText(QDialog* d)
    {
        const auto selected = ListOf(d)->selectedItems();
        return selected.isEmpty() ? QString() : selected.front()->text();
    }
    // Selects the line whose text is text.
    static void SelectLine(QDialog* d, const QString& text)
    {
        QListWidget* list = ListOf(d);
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.front());
    }

    QString profileDir;
    std::unique_ptr<SystemWithParameters> system;
};
