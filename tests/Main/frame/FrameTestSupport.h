#pragma once
// A bus for connection-window tests: Main linked into the test, the built
// Communicator, Tree and Grid modules loaded the way the host loads them, a
// stand-in "System", a stored connection to a fake content server seeded with
// the demo data, and scripted answers for the dialogs.
#include "bus/BusApi.h"
#include "bus/BusReply.h"
#include "Main/frame/ChildFrame.h"
#include "Main/frame/PartInterfaces.h"
#include "bus/ChildFrameInfo.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "tests/Main/connections/ConnectionTestSupport.h"
#include "Main/ErrorBox.h"
#include "Main/dialogs/ConflictBox.h"
#include "Main/MainBus.h"
#include "testserver/FakeServer.h"
#include "Main/LocalDataStore.h"
#include "Main/frame/Splitters.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/GridContainer.h"
#include "bus/SystemRecords.h"
#include "tests/support/TestSupport.h"
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <memory>
#include <span>

namespace FrameTest {
inline const QString kConnections = QStringLiteral("IDD_MAIN_CONNECTIONS");
inline const QString kLoginDialog = QStringLiteral("IDD_COMMUNICATOR_LOGIN_WINDOW");
inline const QString kErrorBox = QStringLiteral("IDD_MAIN_ERROR_EXTENDED");
inline const QString kConnectionId = QStringLiteral("5f0c7d1e-1a2b-4c3d-8e9f-0a1b2c3d4e5f");
constexpr int kLoginPassword = 3003;

// What the host does for the connection window.
struct FrameSystem : SystemWithParameters {
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        // Outside the lock: showing the window asks the bus again.
        if (in->Is(u"AddChildWindow") && addChildWindow) {
            const bool taken = addChildWindow(static_cast<QWidget*>(in->payload));
            if (out) static_cast<DataStruct*>(out)->value = taken ? 1 : 0;
            return 1;
        }
        {
            std::lock_guard lock(frameMutex);
            if (in->Is(u"GetRevision")) {
                if (out) static_cast<DataStruct*>(out)->value = revision;
                return 1;
            }
            if (in->Is(u"ClientUpdate")) handedBuild = in->value;  // and recorded below
            if (in->Is(u"SetServerBuild")) {
                serverBuilds << in->value;
                return 1;
            }
            if (in->Is(u"TrayMessage")) {
                if (const auto* r = static_cast<const TrayMessageRecord*>(in->payload)) trays.push_back(*r);
                return 1;
            }
            if (in->Is(u"LoadLanguages")) return 1;
            if (in->Is(u"Translate") && translate) {
                const auto* context = reinterpret_cast<const QString*>(in->context);
                if (auto* text = static_cast<QString*>(in->payload); text && context) translate(*context, *text);
                return 1;
            }
        }
        return SystemWithParameters::OnBusCommand(handle, in, out);
    }
    std::vector<TrayMessageRecord> Trays()
    {
        std::lock_guard lock(frameMutex);
        return trays;
    }
    std::mutex frameMutex;
    // When set, "Translate" of a context (a module's or plug-in's name) changes the text in place.
    std::function<void(const QString& context, QString& text)> translate;
    // When set (on the GUI thread, before the window opens), "AddChildWindow"
    // hands it the window an editor made, as the host shows one in its
    // window area; whether it took it. Unset, the editor stands on its own.
    std::function<bool(QWidget* window)> addChildWindow;
    int revision = 1760;
    int handedBuild = 0;  // the value of the last "ClientUpdate"
    QList<int> serverBuilds;
    std::vector<TrayMessageRecord> trays;
};

// One built module of bin/DLL, loaded and registered on the test bus while it lives.
class LoadedModule {
public:
    explicit LoadedModule(const QString& file) : m_library(LoadBuiltModule(file)) {}
    ~LoadedModule()
    {
        if (m_library) dlclose(m_library);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

private:
    void* m_library = nullptr;
};

struct Modules {
    bool communicator = true;
    bool tree = true;
    bool grid = true;
};

class FrameOnBus : public ::testing::Test {
protected:
    void SetUp() override { SetUpWith(Modules()); }

    void SetUpWith(Modules modules)
    {
        profileDir = UseScratchProfile();
        HostBus::BusClearTables();
        ModalSeam::ClearShown();
        system = std::make_unique<FrameSystem>();
        HostBus::BusRegister(u"System", system.get());
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        ASSERT_NE(HostBus::BusFind(u"Main"), 0u);
        if (modules.communicator) communicator = std::make_unique<LoadedModule>(QStringLiteral("communicator.so"));
        if (modules.tree) tree = std::make_unique<LoadedModule>(QStringLiteral("Tree.so"));
        if (modules.grid) grid = std::make_unique<LoadedModule>(QStringLiteral("Grid.so"));

        ASSERT_TRUE(server.LoadSeedFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        Main::LocalDataSetSection(LocalDataStore::kLocalData, {{ConnectionKeys::kConnections, QString()},
                                                               {ConnectionKeys::kConnectionCurrent, QString()},
                                                               {ConnectionKeys::kProxy, QString()},
                                                               {QStringLiteral("remoteVersion"), QString()}});
        StoreConnection(QStringLiteral("admin"));
    }

    void TearDown() override
    {
        ConnectionSession::SetClientUpdateCheck({});
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
        if (BusHandle c = HostBus::BusFind(u"Communicator")) {
            DataStruct exit = MakeCommand(u"Exit");
            HostBus::BusSend(c, &exit, nullptr);
        }
        server.ReleaseStalled();
        // No fetch worker may still run inside a module that goes.
        EXPECT_TRUE(PictureDownloads::WaitForRunningWorkers(10000));
        // Nor a document list's request, as Main's "Exit" has it.
        EXPECT_TRUE(Main::WaitForGridWorkers(10000));
        // What the windows left to delete later goes while its modules are
        // still loaded: their code runs in those deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HostBus::BusClearTables();
        grid.reset();
        tree.reset();
        communicator.reset();
        server.Stop();
    }

    // The one stored connection: the fake server, that login, no saved password.
    void StoreConnection(const QString& login)
    {
        ConnectionRecord r;
        r.host = QStringLiteral("127.0.0.1:%1").arg(server.Port());
        r.path = server.ScriptPath();
        r.login = login;
        r.id = kConnectionId;
        XmlElement list;
        list.SetName(ConnectionKeys::kSessions);
        list.AddChild(r.ToElement());
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections, list.ToString());
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnectionCurrent, QStringLiteral("0"));
    }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(server.Port()); }

    // Answers: the connection list with OK, each login dialog with the
    // password, every box with OK; what was shown is in ModalSeam::Shown().
    void AnswerDialogs(const QString& password = QStringLiteral("admin"), bool cancelConnections = false,
                       bool cancelLogin = false)
    {
        ModalSeam::SetResponder([=, this](ModalRequest& r) {
            if (r.kind == kConnections) return ModalSeam::PressButton(r.dialog, cancelConnections ? IDCANCEL : IDOK);
            if (r.kind == kLoginDialog) {
                if (cancelLogin) return ModalSeam::PressButton(r.dialog, IDCANCEL);
                ModalSeam::SetControlText(r.dialog, kLoginPassword, password);
                return ModalSeam::PressButton(r.dialog, IDOK);
            }
            if (int answer = 0; AnsweredConflict(r, answer)) return answer;
            KeptErrorBox(r);
            return int(IDOK);
        });
    }
    // An error box: its message and details kept in errorBoxes (answer it OK).
    bool KeptErrorBox(const ModalRequest& r)
    {
        if (r.kind != kErrorBox) return false;
        if (auto* box = qobject_cast<CErrorBox*>(r.dialog)) errorBoxes << box->Message() + u'|' + box->Details();
        return true;
    }
    // A save's conflict box, answered by pressing conflictAnswer, and the
    // question before a reload, answered reloadAnswer. What the box said is
    // kept in conflictBoxes: its message, then each field as
    // "field=server>typed" ("field=server>-" for one left as it was).
    bool AnsweredConflict(ModalRequest& r, int& answer)
    {
        if (r.kind == u"message" && r.text == Main::GetTranslation(QStringLiteral("conflict_reload_confirm"))) {
            answer = reloadAnswer;
            return true;
        }
        auto* box = qobject_cast<CConflictBox*>(r.dialog);
        if (!box) return false;
        QString said = box->message;
        for (const Main::FieldDifference& f : box->fields)
            said += u'|' + f.field + u'=' + f.server + u'>' + (f.typed ? *f.typed : QStringLiteral("-"));
        conflictBoxes << said;
        answer = ModalSeam::PressButton(r.dialog, conflictAnswer);
        return true;
    }

    // The window the host would get, made by the factory Main hands out;
    // owned by the test.
    std::unique_ptr<CChildFrame> Open()
    {
        QString name = QStringLiteral("ChildFrame");
        DataStruct ask = MakeCommand(u"GetRuntimeClass");
        ask.payload = &name;
        ChildFrameInfo info;
        if (HostBus::BusSend(HostBus::BusFind(u"Main"), &ask, &info) != 1 || !info.create) return nullptr;
        return std::unique_ptr<CChildFrame>(static_cast<CChildFrame*>(info.create(nullptr)));
    }

    // The actions the server received, in order. The Communicator's
    // keep-alive runs on its own schedule and is left out.
    QStringList Actions() const
    {
        QStringList actions;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (!r.Action().isEmpty() && r.Action() != u"keepAlive") actions << r.Action();
        return actions;
    }
    // Every request but the keep-alive.
    int Requests() const
    {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log()) n += r.Action() != u"keepAlive";
        return n;
    }
    QStringList Kinds() const
    {
        QStringList kinds;
        for (const ModalRequest& r : ModalSeam::Shown())
            kinds << (r.kind == u"message" ? QStringLiteral("message:") + r.text : r.kind);
        return kinds;
    }
    // A minute: a machine running many tests at once is slow, not wrong, and
    // a wait that is met returns at once.
    static bool WaitFor(const std::function<bool()>& done, int ms = 60000) { return TestSupport::WaitUntil(done, ms); }
    // No list of the window is loading: neither the folder's list nor the
    // lower pane's, which follow the list's current document (a list taking
    // the focus reports its row, and the lower pane starts reading then).
    static bool ListsIdle(CChildFrame& frame)
    {
        if (frame.Tree().ListTimerPending()) return false;
        for (const CGridContainer* list : frame.findChildren<CGridContainer*>())
            if (list->Loading() || list->HasPendingRequest()) return false;
        return true;
    }

    QString profileDir;
    std::unique_ptr<FrameSystem> system;
    std::unique_ptr<LoadedModule> communicator, tree, grid;
    TestServer::FakeServer server;
    QStringList errorBoxes;
    QStringList conflictBoxes;
    int conflictAnswer = IDCANCEL;  // CConflictBox::kOverwrite, kReload or IDCANCEL
    int reloadAnswer = IDYES;
};
// Adds a test's own place beside the seed: folder and document records as
// the server stores them.
inline void AddPlace(TestServer::ServerStore& s, std::span<const char* const> folders,
                     std::span<const char* const> documents)
{
    for (const char* f : folders) s.Root().Child(QStringLiteral("folders")).AddChild(XmlElement(QString::fromUtf8(f)));
    for (const char* d : documents)
        s.Root().Child(QStringLiteral("documents")).AddChild(XmlElement(QString::fromUtf8(d)));
}

// The user or group record of id as the server stores it now (empty when
// there is none).
inline XmlElement StoredUser(TestServer::FakeServer& server, int id)
{
    XmlElement found;
    server.WithStore([&](TestServer::ServerStore& s) {
        for (const XmlElement& u : s.Root().Child(QStringLiteral("users")).children)
            if (u.ChildText("id") == QString::number(id)) found = u;
    });
    return found;
}

// Takes a folder's list template out of the store (every folder of the seed
// has one): the folder lists without a template, and the server has none of
// its own to offer for it.
inline void DropTemplateOf(TestServer::ServerStore& s, int folder)
{
    const QString id = QString::number(folder);
    for (XmlElement& f : s.Root().Child(QStringLiteral("folders")).children)
        if (f.ChildText("id") == id) f.RemoveChildren(QStringLiteral("grid"));
    XmlElement& grids = s.Root().Child(QStringLiteral("grids"));
    for (int i = grids.ChildCount() - 1; i >= 0; --i)
        if (grids.children[i].ChildText("parent") == id) grids.RemoveChildAt(i);
}

// A document list whose selection the test sets; counts its reloads.
class ChosenDocuments : public CDocumentContainer {
public:
    ChosenDocuments() : CDocumentContainer(Kind::DocumentGrid) { setFocusPolicy(Qt::StrongFocus); }
    void GetSelectedDocuments(std::vector<DocumentKey>& keys) const override { keys = chosen; }
    DocumentKey GetCurrentDocument() const override { return chosen.empty() ? DocumentKey() : chosen.front(); }
    int Reload(int) override
    {
        ++reloads;
        return 1;
    }
    std::vector<DocumentKey> chosen;
    int reloads = 0;
};

// A logged-in window, shown and active, for tests that act on what its
// selection and focus name. Derived fixtures reset their own state first,
// then call WindowOnBus::TearDown().
class WindowOnBus : public FrameOnBus {
protected:
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    // The window against a server of that version, logged in with the
    // dialogs answered; the records of the login cleared.
    void OpenWindow(int serverVersion = 106)
    {
        server.SetServerInfo({serverVersion, 1000, QString()});
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString() << " / " << errorBoxes.join(u',').toStdString();
        frame->resize(1000, 700);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        ClearRecords();
    }
    virtual void ClearRecords()
    {
        ModalSeam::ClearShown();
        server.ClearLog();
        errorBoxes.clear();
        conflictBoxes.clear();
    }
    // "SelectItem" as the tree reports it; the folder's list has loaded.
    void Select(const DocumentKey& folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = folder;
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        ASSERT_TRUE(WaitFor([&] { return ListsIdle(*frame); }));
    }
    // The focus on w: a widget not shown yet, or a window that a busy machine
    // has not activated yet, takes it on a later try, so the wait asks again.
    void Focus(QWidget* w)
    {
        ASSERT_TRUE(w);
        ASSERT_TRUE(WaitFor([&] {
            if (!Main::HoldsFocus(w)) {
                if (!w->window()->isActiveWindow()) QApplication::setActiveWindow(w->window());
                w->setFocus();
            }
            return Main::HoldsFocus(w) && ListsIdle(*frame);
        }));
    }
    // A list of keys the test chooses in place of the folder's, focused.
    ChosenDocuments* Choose(std::vector<DocumentKey> keys)
    {
        auto* list = new ChosenDocuments;
        list->chosen = std::move(keys);
        frame->Panes().ViewTitle()->SetContainer(list);
        Focus(list);
        return list;
    }

    std::unique_ptr<CChildFrame> frame;
};

// Recorders in the place of a window's editors: each opening runs the
// function given for it (one a test does not expect is left empty and throws).
struct EditorCalls {
    std::function<int(BusHandle requester, const DocumentKey& key, const DocumentKey& parent)> openDocument;
    std::function<DocumentKey(BusHandle owner, const XmlElement* values, const DocumentKey& parent)> openNew;
    std::function<bool(const DocumentKey& key)> editTemplate;
    std::function<int(BusHandle requester, const DocumentKey& key, const DocumentKey& parent,
                      const XmlElement& settings, const XmlElement& form, const XmlElement& precreate)>
        openPluginDocument;
    std::function<bool(int documentId, BusHandle owner)> openDesignTemplate;
};

class RecordingEditors : public DocumentEditors {
public:
    explicit RecordingEditors(EditorCalls calls) : m_calls(std::move(calls)) {}
    int OpenDocument(BusHandle requester, const DocumentKey& document, const DocumentKey& parent) override
    {
        return m_calls.openDocument(requester, document, parent);
    }
    DocumentKey OpenNewDocument(BusHandle owner, const XmlElement* values, const DocumentKey& parent) override
    {
        return m_calls.openNew(owner, values, parent);
    }
    bool EditContentTemplate(bool, const DocumentKey& key) override { return m_calls.editTemplate(key); }
    int OpenPluginDocument(BusHandle requester, const DocumentKey& key, const DocumentKey& parent,
                           const XmlElement& settings, const XmlElement& form, const XmlElement& precreate) override
    {
        return m_calls.openPluginDocument(requester, key, parent, settings, form, precreate);
    }
    bool OpenDesignTemplate(int documentId, BusHandle owner) override
    {
        return m_calls.openDesignTemplate(documentId, owner);
    }

private:
    EditorCalls m_calls;
};

// The window's opening part hands what it opens to calls from now on.
inline void UseEditors(FrameOpenInsert& openInsert, EditorCalls calls)
{
    openInsert.SetEditors(std::make_unique<RecordingEditors>(std::move(calls)));
}

// A content editor's frame as the stand-in editor module makes it: asks its
// owner to let it exit when it is closed, as the real one does; "cancel"
// stands for a user who keeps it open.
class StandInEditorFrame : public QWidget {
public:
    BusHandle handle = 0;
    BusHandle owner = 0;
    bool cancel = false;
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        if (cancel || !owner) return event->ignore();
        DataStruct exit = MakeCommand(u"VellamorExit");
        exit.handle = handle;
        DataStruct reply = Bus::FreshReply();
        HostBus::BusSend(owner, &exit, &reply);
        event->setAccepted(reply.value == 1);
    }
};

// "Vellamor" on the bus without the built module: makes StandInEditorFrames
// and answers every editor command (Heard and ReplyValue let a test record
// and answer them its own way). One lives at a time.
class StandInEditors : public ListenCom {
public:
    StandInEditors() : ListenCom(QStringLiteral("Vellamor")) { current = this; }
    ~StandInEditors() override
    {
        for (const QPointer<StandInEditorFrame>& f : made) delete f.data();
        current = nullptr;
    }
    static QWidget* Create(QWidget* parent)
    {
        auto* f = new StandInEditorFrame;
        f->setParent(parent);
        current->made.push_back(f);
        return f;
    }
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (handle == moduleHandle) {
            if (in->Is(u"GetRuntimeClass")) {
                ChildFrameInfo info;
                info.create = &StandInEditors::Create;
                std::memcpy(out, &info, sizeof info);
                return 1;
            }
            if (in->Is(u"GetHObjectByCWnd")) {
                auto* f = static_cast<StandInEditorFrame*>(in->payload);
                f->handle = HostBus::BusAllocateHandle(moduleHandle);
                frames[f->handle] = f;
                DataStruct reply = *in;
                reply.handle = f->handle;
                Bus::CopyReply(reply, out);
                return 1;
            }
            return 0;
        }
        Heard(handle, in);
        if (in->Is(u"LoadContentTemplate"))
            if (StandInEditorFrame* f = frames[handle]) f->owner = in->handle;
        DataStruct reply = *in;
        reply.value = ReplyValue(in);
        Bus::CopyReply(reply, out);
        return 1;
    }
    virtual void Heard(BusHandle, const DataStruct*) {}
    virtual int ReplyValue(const DataStruct*) { return 1; }

    std::vector<QPointer<StandInEditorFrame>> made;
    std::map<BusHandle, QPointer<StandInEditorFrame>> frames;
    inline static StandInEditors* current = nullptr;
};
// ---------------------------------------------------------------- another session meanwhile

// How another session got at an object while the holder's session key was gone.
enum class Way {
    SameUserElsewhere,  // the admin at another machine: the ended login's lock is taken over
    ForcedUnblock,      // the admin at another machine forces the lock off first
    AnotherUser,        // "editor": the lock of the ended login still keeps them out
};
// Which field the other session changed.
enum class Change { Written, NeverWritten, Nothing };
struct MeanwhileCase {
    const char* what;
    Change change;
    Way way;
    bool written;  // the holder's save went through; else refused, its text kept
};
// clang-format off
inline const MeanwhileCase kMeanwhile[] = {
    {"a field the holder wrote, the same user elsewhere",   Change::Written,      Way::SameUserElsewhere, false},
    {"a field the holder wrote, a forced unblock",          Change::Written,      Way::ForcedUnblock,     false},
    {"a field the holder wrote, another user",              Change::Written,      Way::AnotherUser,       true},
    {"a field it never wrote, the same user elsewhere",     Change::NeverWritten, Way::SameUserElsewhere, false},
    {"a field it never wrote, a forced unblock",            Change::NeverWritten, Way::ForcedUnblock,     false},
    {"a field it never wrote, another user",                Change::NeverWritten, Way::AnotherUser,       true},
    {"nothing, the same user elsewhere",                    Change::Nothing,      Way::SameUserElsewhere, true},
    {"nothing, a forced unblock",                           Change::Nothing,      Way::ForcedUnblock,     true},
    {"nothing, another user",                               Change::Nothing,      Way::AnotherUser,       true},
};
// clang-format on

// Another session's visit to object id (a document, or a template with
// takeLines {"block", "yes"}): it takes the object for editing — after
// forcing the old lock off, for ForcedUnblock —, sends write (none when
// payload is empty) and gives it back. Whether the server let it in.
inline bool OtherSession(TestServer::FakeServer& server, Way way, const QString& take,
                         const QList<QPair<QString, QString>>& takeLines, int id, const QString& write,
                         const QString& payload)
{
    const QPair<QString, QString> idLine{QStringLiteral("id"), QString::number(id)};
    const QString key =
        server.OpenSessionFor(way == Way::AnotherUser ? QStringLiteral("editor") : QStringLiteral("admin"));
    if (way == Way::ForcedUnblock) {
        EXPECT_EQ(server.Act(key, QStringLiteral("forceUnblockDocument"), {idLine}).status, 1)
            << "the administrator's unblock";
    }
    const TestServer::ReplyPlan taken = server.Act(key, take, QList{idLine} + takeLines);
    QString lock;
    for (const auto& [name, value] : taken.head)
        if (name == u"blockId") lock = value;
    bool wrote = taken.status == 1;
    if (!payload.isEmpty()) wrote = server.Act(key, write, {idLine}, payload.toUtf8()).status == 1;
    if (taken.status == 1) {
        EXPECT_EQ(server.Act(key, QStringLiteral("unblock"), {idLine, {QStringLiteral("blockId"), lock}}).status, 1);
    }
    return wrote;
}

// ---------------------------------------------------------------- a save's check

// When the holder saves: its session's key still alive, or after it ended
// (the save meets it and logs in again).
enum class When { KeyAlive, AfterRelogin };
// What another session of the same user (as at another machine) did to the
// object while the holder's user typed, the holder's lock forced off first.
enum class Deed {
    WrittenField,        // changed a field the holder wrote before
    OtherField,          // changed a field the holder never wrote
    Nothing,             // took the object and gave it back as it was
    Moved,               // moved it to another folder (3)
    RecycleBin,          // put it into the recycle bin
    RecycleBinRestored,  // put it into the recycle bin and restored it as it was
    DeletedForGood,
};
// What the save came to: written; refused, the box naming what differs,
// the text kept; refused, told the object is gone, the text kept.
enum class Outcome { Written, Box, Gone };
struct SaveCheckCase {
    const char* what;
    When when;
    Deed deed;
    Outcome outcome;
};
// clang-format off
inline const SaveCheckCase kSaveChecks[] = {
    {"key alive: a field the holder wrote changed",       When::KeyAlive,     Deed::WrittenField,       Outcome::Box},
    {"key alive: a field it never wrote changed",         When::KeyAlive,     Deed::OtherField,         Outcome::Box},
    {"key alive: nothing changed",                        When::KeyAlive,     Deed::Nothing,            Outcome::Written},
    {"key alive: moved",                                  When::KeyAlive,     Deed::Moved,              Outcome::Box},
    {"key alive: in the recycle bin",                     When::KeyAlive,     Deed::RecycleBin,         Outcome::Box},
    {"key alive: recycle bin and restored as it was",     When::KeyAlive,     Deed::RecycleBinRestored, Outcome::Written},
    {"key alive: deleted for good",                       When::KeyAlive,     Deed::DeletedForGood,     Outcome::Gone},
    {"after a new login: a field the holder wrote changed", When::AfterRelogin, Deed::WrittenField,     Outcome::Box},
    {"after a new login: a field it never wrote changed", When::AfterRelogin, Deed::OtherField,         Outcome::Box},
    {"after a new login: nothing changed",                When::AfterRelogin, Deed::Nothing,            Outcome::Written},
    {"after a new login: moved",                          When::AfterRelogin, Deed::Moved,              Outcome::Box},
    {"after a new login: in the recycle bin",             When::AfterRelogin, Deed::RecycleBin,         Outcome::Box},
    {"after a new login: recycle bin and restored as it was", When::AfterRelogin, Deed::RecycleBinRestored, Outcome::Written},
    {"after a new login: deleted for good",               When::AfterRelogin, Deed::DeletedForGood,     Outcome::Gone},
};
// clang-format on
// Whether a deed can befall an object that is one text (a template):
// its text changed, or nothing.
inline bool TextDeed(Deed deed)
{
    return deed == Deed::WrittenField || deed == Deed::OtherField || deed == Deed::Nothing;
}

// How another session reaches an object: its take (with any lines it
// needs), its write, and the payloads of its two changes.
struct OtherHandOn {
    int id = 0;
    QString take;
    QList<QPair<QString, QString>> takeLines;
    QString write;
    QString writtenField;  // the payload changing the field the holder wrote
    QString otherField;    // the payload changing one it never wrote
};

// The deed done by a second session of the admin after the holder's key
// ended as when says: the lock forced off, then the deed; nothing is left
// locked.
inline void DoDeed(TestServer::FakeServer& server, When when, Deed deed, const OtherHandOn& on)
{
    if (when == When::AfterRelogin) server.ExpireAllSessions();
    const QPair<QString, QString> idLine{QStringLiteral("id"), QString::number(on.id)};
    const QString key = server.OpenSessionFor(QStringLiteral("admin"));
    EXPECT_EQ(server.Act(key, QStringLiteral("forceUnblockDocument"), {idLine}).status, 1);
    const auto act = [&](const QString& action, const QList<QPair<QString, QString>>& lines,
                         const QString& payload = QString()) {
        EXPECT_EQ(server.Act(key, action, lines, payload.toUtf8()).status, 1) << action.toStdString();
    };
    const QPair<QString, QString> bin{QStringLiteral("target"), QStringLiteral("recyclebin")};
    switch (deed) {
    case Deed::WrittenField:
    case Deed::OtherField:
    case Deed::Nothing: {
        const TestServer::ReplyPlan taken = server.Act(key, on.take, QList{idLine} + on.takeLines);
        EXPECT_EQ(taken.status, 1) << "the other session's take";
        QString lock;
        for (const auto& [name, value] : taken.head)
            if (name == u"blockId") lock = value;
        if (deed != Deed::Nothing)
            act(on.write, {idLine}, deed == Deed::WrittenField ? on.writtenField : on.otherField);
        act(QStringLiteral("unblock"), {idLine, {QStringLiteral("blockId"), lock}});
        break;
    }
    case Deed::Moved:
        act(QStringLiteral("moveDocumentExt"), {}, QStringLiteral("<root><to>3</to><from>%1</from></root>").arg(on.id));
        break;
    case Deed::RecycleBin: act(QStringLiteral("deleteDocument"), {idLine, bin}); break;
    case Deed::RecycleBinRestored:
        act(QStringLiteral("deleteDocument"), {idLine, bin});
        act(QStringLiteral("undeleteDocument"), {idLine});
        break;
    case Deed::DeletedForGood: act(QStringLiteral("deleteDocument"), {idLine}); break;
    }
}

// What a holder's save sends after the deed: the check's read (read: of
// the copy; take: of the object with its lock) and what follows it.
inline QStringList SaveRequests(When when, Outcome outcome, const QString& read, const QString& take,
                                const QString& write)
{
    // After a new login the check's read meets the ended key; the session
    // logs in, the old lock goes back and the object is taken anew and read.
    QStringList sent{read};
    if (when == When::AfterRelogin) {
        sent << QStringLiteral("challenge") << QStringLiteral("login") << QStringLiteral("unblock") << take;
        if (take != read) {
            if (outcome == Outcome::Gone) return sent;  // the take found nothing
            sent << read;
        }
    }
    switch (outcome) {
    case Outcome::Written: sent << write; break;
    case Outcome::Box: sent << QStringLiteral("unblock"); break;  // the lock on the other's version given back
    case Outcome::Gone:
        if (when == When::KeyAlive) sent << QStringLiteral("unblock");
        break;
    }
    return sent;
}

}  // namespace FrameTest
