#pragma once
// The tables a connection window answers from, and what each of its parts
// may know of the window. A part registers its commands as rows; the window
// only looks them up.
#include "bus/BusReply.h"
#include "bus/DataStruct.h"
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class FrameHost;
class QAction;
class QWidget;

// Numbers of the host's commands (menu, toolbar, keys) the window handles.
enum FrameHostCommand : int {
    CmdConnectionClose = 57602,
    CmdRefreshTree = 32781,
    CmdRefreshList = 32782,
    CmdPreview = 169,
    CmdPreviewCurrent = 32806,
    CmdDocumentInsert = 32779,
    CmdFolderInsert = 32780,
    CmdDocumentInsertType = 32783,
    CmdDocumentDelete = 32784,
    CmdPublish = 32785,
    CmdOpenDocument = 32790,
    CmdNew = 57600,
    CmdDocumentMove = 178,
    CmdCopy = 32796,
    CmdPaste = 32797,
    CmdPasteSpecial = 32801,
    // The toolbar's and the host's edit keys: the same as the menu's copy and paste.
    CmdEditCopy = 57634,
    CmdEditPaste = 57637,
    CmdProperties = 32794,
    CmdChangePassword = 32836,
    CmdEncryptData = 32854,
    // The window's smaller commands and options (FrameWindowCommands).
    CmdSettings = 150,
    CmdSystemLog = 32778,
    CmdViewPublished = 32787,
    CmdCheckTree = 183,
    CmdRepairTree = 184,
    CmdLanguageEnglish = 32830,
    CmdLanguageRussian = 32829,
    CmdManual = 57670,
    CmdEditContentTemplate = 32837,
    CmdEditDesignTemplate = 32838,
    CmdMinimizeToTray = 32890,
    CmdNextPane = 57680,
    CmdPreviousPane = 57681,
};

// What a part knows of its window: set once the window exists; ownHandle
// once the window has its sub-handle (before any command can arrive).
struct FrameContext {
    QWidget* window = nullptr;  // parent of boxes and dialogs, target of queued calls; may be null
    BusHandle ownHandle = 0;
    FrameHost* host = nullptr;  // may be null: nobody hears about the login
};

class FrameCommandTable {
public:
    // A bus command's handler: its result (0 = not handled).
    using BusHandler = std::function<int(const DataStruct& in, void* out)>;
    // Where a bus command is looked up: the window's own receiver, or its
    // list in Main's dispatcher after the receiver (see FrameHost.h).
    enum class Stage { Receiver, FrameList };

    // Rows are added while the window is built, before it has a handle;
    // afterwards the table is only read (also from worker threads).
    void AddBus(Stage stage, std::u16string_view name, BusHandler handler);
    void AddHost(int id, std::function<void()> run, std::function<void(QAction*)> update = {});
    // Commands that act on what the focus names (documents, a folder): run
    // with nothing there, from the menu, the toolbar or a key alike, they do
    // not run and sayWhy tells the user instead of doing nothing unseen.
    void SetTargetRule(std::initializer_list<int> ids, std::function<bool()> hasTarget, std::function<void()> sayWhy);
    bool NeedsTarget(int id) const;
    // Runs as every host command starts (one its update handler drops does
    // not start): what the previous command told the user goes.
    void SetCommandStart(std::function<void()> start);

    // The row of command in that stage: true with result set, false when
    // the stage has no such row.
    bool RunBus(Stage stage, const DataStruct& command, void* out, int& result) const;
    bool HasBus(Stage stage, std::u16string_view name) const;
    // A host command; one whose update handler disables it is dropped (true).
    bool RunHost(int id) const;
    // A host command run past its update handler, as the window's keys run
    // the operation itself; false when there is no such row.
    bool RunHostDirect(int id) const;
    // Sets ui from the command's update handler (enabled when it has none).
    bool UpdateHost(int id, QAction* ui) const;
    bool HasHost(int id) const;
    std::vector<std::u16string> BusNames(Stage stage) const;

private:
    struct BusRow {
        Stage stage;
        std::u16string name;
        BusHandler handler;
    };
    struct HostRow {
        int id;
        std::function<void()> run;
        std::function<void(QAction*)> update;  // empty: always enabled
    };
    const BusRow* FindBus(Stage stage, QStringView name) const;
    const HostRow* FindHost(int id) const;

    // False when the command needs a target and there is none (said already).
    bool TargetReady(int id) const;
    void Start(const HostRow& row, int id) const;

    std::vector<BusRow> m_bus;
    std::vector<HostRow> m_host;
    std::vector<int> m_needTarget;
    std::function<bool()> m_hasTarget;
    std::function<void()> m_sayWhy;
    std::function<void()> m_commandStart;
    mutable int m_running = 0;  // host commands under way, nested ones included
};
