/*
 * Lets tests drive list widgets against a fake server, with real bus messages between list,
 * session and owner. ListTest opens a session, registers an Owner and builds lists bound to both;
 * a list then asks the Owner for a folder's template and reports back to it. Loading runs on
 * workers, so a test waits with Loaded after an action that starts a request, before it reads
 * rows. ListToolsTest adds folder templates and helpers that search, sort and look up what was
 * sent.
 */
#pragma once
// The lists' fixture: a session of its own on the fake server with the
// built modules, and an owner that answers what a list asks and records
// what it is told.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/MainTestSupport.h"
#include "Main/lists/GridContainer.h"
#include "Main/MainBus.h"
#include <QLineEdit>
#include "testserver/ServerActions.h"
#include "bus/BusGlue.h"
#include <QTest>
#include <map>
#include <mutex>

namespace ListTesting {
using namespace FrameTest;

const DocumentKey kNews{2, -1, 0, 0, -1, 0};
const DocumentKey kAbout{3, -1, 0, 0, -1, 0};

// What a list's owner would be: answers the folder's grid template, keeps
// what the list tells it.
class Owner : public QObject, public CCatcher {
public:
    Owner() { handle = Bus::RegisterWindow(this, this); }
    ~Owner() override { Bus::UnregisterWindowOf(this); }
    // Returns 1 for a command it records and 0 for one it does not know. The template query
    // answers through ReplyValue instead, with 0 for a folder that has no entry: by the default
    // map folder 2 gives 30 and folder 3 gives 0.
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (in->Is(u"GetGridIdByTreeId")) {
            const auto it = templates.find(in->key.id);
            return Bus::ReplyValue(*in, out, it == templates.end() ? 0 : it->second);
        }
        if (in->Is(u"SetGridIdByTreeId")) {
            told.push_back({in->key.id, in->value});
            return 1;
        }
        if (in->Is(u"SelectItem")) {
            ++selections;
            return 1;
        }
        if (in->Is(u"GridRightClick") || in->Is(u"NotifyRClickHeader") || in->Is(u"InsertDocument") ||
            in->Is(u"ExecuteCommand")) {
            // The payload's content is copied at once, because the pointer in the copied record
            // belongs to the sender and may not outlive the call; read selection and text later,
            // not record.payload. The payload is untyped, so each cast must match the command
            // named beside it.
            Told t{*in, {}, QString()};
            if (in->Is(u"GridRightClick") && in->payload)
                t.selection = *static_cast<const std::vector<DocumentKey>*>(in->payload);
            if (in->Is(u"InsertDocument") && in->payload)
                t.text = static_cast<const XmlElement*>(in->payload)->ToString();
            if (in->Is(u"ExecuteCommand") && in->payload)
                t.text = static_cast<const PluginDataStruct*>(in->payload)->GetText();
            commands.push_back(t);
            return 1;
        }
        return 0;
    }
    // What the list told its owner besides the loading.
    struct Told {
        DataStruct record;
        std::vector<DocumentKey> selection;
        QString text;
    };
    std::vector<Told> commands;
    BusHandle handle = 0;
    std::map<int, int> templates{{2, 30}};
    std::vector<std::pair<int, int>> told;  // folder, template id
    int selections = 0;
};

class ListTest : public FrameOnBus {
protected:
    // A session of its own, no window (the window's test opens one).
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        const AdminSession opened =
            OpenAdminSession(HostBus::BusFind(u"Communicator"), Host(), server.ScriptPath(), kConnectionId);
        session = opened.handle;
        ASSERT_NE(session, 0u);
        ASSERT_EQ(opened.login, 1) << opened.status.toStdString();
        // Made only once the session is open. If a check above fails, owner stays null and
        // GoogleTest skips the test body but still runs TearDown.
        owner = std::make_unique<Owner>();
    }
    // The order matters: the lists go first, then stalled replies are released, as a worker held
    // by one could not end within the 10 seconds, and queued events run while the owner still
    // exists. Only then do the owner, the frame and the base fixture go.
    void TearDown() override
    {
        lists.clear();
        server.ReleaseStalled();
        EXPECT_TRUE(Main::WaitForGridWorkers(10000));
        QCoreApplication::processEvents();
        owner.reset();
        frame.reset();
        FrameOnBus::TearDown();
    }
    // The fixture owns the list. The pointer returned stays good until TearDown, also when more
    // lists are made, since only the unique_ptrs move when the vector grows.
    CGridContainer* MakeList()
    {
        auto list = std::make_unique<CMainDocumentGridContainer>();
        list->ownerHandle = owner->handle;
        list->sessionHandle = session;
        list->resize(800, 500);
        lists.push_back(std::move(list));
        return lists.back().get();
    }
    // The readGridXml requests the server saw, as "id|limit|fields"; with a
    // folder, only those of that folder (a window's preview lists others).
    QStringList GridRequests(int folder = 0) const
    {
        QStringList out;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"readGridXml" && (folder == 0 || r.Value(QStringLiteral("id")).toInt() == folder))
                out << r.Value(QStringLiteral("id")) + u'|' + r.Value(QStringLiteral("limit")) + u'|' +
                           r.Value(QStringLiteral("fields"));
        return out;
    }
    // Gives false when ms milliseconds pass first. Once nothing is loading, running or pending,
    // events are run one more time and Loading is asked again, because a queued event could start
    // another load.
    bool Loaded(CGridContainer* list, int ms = 60000)
    {
        return WaitFor([&] { return !list->Loading() && list->RunningWorkers() == 0 && !list->HasPendingRequest(); },
                       ms) &&
               (QCoreApplication::processEvents(), !list->Loading());
    }
    // The built-in readGridXml with a delay for one folder.
    void DelayFolder(int folder, int ms)
    {
        // Fetches the built-in handler through a map of its own and wraps it, so the reply stays
        // the real one and only the delay changes, for that folder alone. The lambda copies the
        // handler, as this map is gone when requests come.
        std::map<QString, TestServer::FakeServer::ActionHandler> actions;
        TestServer::AddContentActions(actions);
        auto real = actions[QStringLiteral("readGridXml")];
        server.SetAction(QStringLiteral("readGridXml"),
                         [real, folder, ms](const TestServer::LoggedRequest& r, TestServer::ServerStore& s) {
                             TestServer::ReplyPlan p = real(r, s);
                             if (r.Value(QStringLiteral("id")).toInt() == folder) p.delayMs = ms;
                             return p;
                         });
    }
    static QString CellText(const CGridContainer* list, int row, int column)
    {
        return list->LastRows().at(size_t(row)).at(size_t(column)).text;
    }

    std::unique_ptr<CChildFrame> frame;
    BusHandle session = 0;
    std::unique_ptr<Owner> owner;
    std::vector<std::unique_ptr<CGridContainer>> lists;
};

// The list tools' fixture: the seed's templates for News, Archive and
// Filtered, and what the server saw.
const DocumentKey kArchive{5, -1, 0, 0, -1, 0};
const DocumentKey kFiltered{6, -1, 0, 0, -1, 0};

class ListToolsTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        // Has to follow the base SetUp, which makes the owner; it replaces the default map.
        owner->templates = {{2, 30}, {5, 31}, {6, 32}};
    }
    CGridContainer* Open(const DocumentKey& folder, const XmlElement& element = XmlElement())
    {
        CGridContainer* list = MakeList();
        list->SetFolder(folder, element, 0);
        // A fatal check cannot be used in a function that returns a value, so a list that did not
        // load is still returned.
        EXPECT_TRUE(Loaded(list));
        return list;
    }
    // The requests of one action the server saw.
    std::vector<TestServer::LoggedRequest> Sent(const QString& action) const
    {
        std::vector<TestServer::LoggedRequest> out;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == action) out.push_back(r);
        return out;
    }
    QString LastValue(const QString& action, const QString& key) const
    {
        const auto sent = Sent(action);
        // The marker tells no request at all from a request whose value is empty.
        return sent.empty() ? QStringLiteral("<none>") : sent.back().Value(key);
    }
    void Search(CGridContainer* list, const QString& text)
    {
        list->SearchBox()->edit->setText(text);
        list->SearchBox()->OnOK();
        ASSERT_TRUE(Loaded(list));
    }
    int Send(CGridContainer* list, DataStruct& d, void* out = nullptr)
    {
        return HostBus::BusSend(Bus::FindWindowHandle(list), &d, out);
    }
    void SortBy(CGridContainer* list, SortList keys)
    {
        DataStruct d = MakeCommand(u"UpdateColumnSort");
        d.payload = &keys;
        Send(list, d);
        ASSERT_TRUE(Loaded(list));
    }
    XmlElement Profile() const
    {
        QString text;
        DataStruct ask = MakeCommand(u"ReadProfile");
        ask.payload = &text;
        // One record serves as question and reply, while the profile text arrives in the string
        // its payload points to.
        HostBus::BusSend(session, &ask, &ask);
        return XmlElement(text);
    }
    static QString Text(const XmlElement* e) { return e ? e->text : QStringLiteral("<none>"); }
    // A document of News with that name, in the server's store.
    void AddNewsDocument(int id, const QString& name)
    {
        // Writes straight into the server's store, so a list already loaded has to load again to
        // show the document. The parent 2 is the folder News, and sort takes the id.
        server.WithStore([&](TestServer::ServerStore& s) {
            XmlElement d;
            d.SetName(QStringLiteral("document"));
            d.Add(QStringLiteral("id"), QString::number(id));
            d.Add(QStringLiteral("parent"), QStringLiteral("2"));
            d.Add(QStringLiteral("type"), QStringLiteral("article"));
            d.Add(QStringLiteral("status"), QStringLiteral("1"));
            d.Add(QStringLiteral("sort"), QString::number(id));
            d.Add(QStringLiteral("name"), name);
            s.Root().Child(QStringLiteral("documents")).AddChild(d);
        });
    }
};

}  // namespace ListTesting
