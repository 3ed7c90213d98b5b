// The window's command table on its own, and the vocabulary the parts of a
// window register into it: every command in the stage it always had.
#include "Main/frame/ChildFrame.h"
#include "tests/Main/MainTestSupport.h"
#include <QAction>

namespace {
using Stage = FrameCommandTable::Stage;

TEST(FrameCommandTable, AStageFindsOnlyItsOwnRowsByTheWholeName)
{
    FrameCommandTable table;
    table.AddBus(Stage::Receiver, u"Alpha", [](const DataStruct&, void*) { return 7; });
    table.AddBus(Stage::FrameList, u"Beta", [](const DataStruct&, void* out) {
        static_cast<DataStruct*>(out)->value = 3;
        return 0;  // a row may answer 0: found, but not handled
    });
    struct Case {
        Stage stage;
        const char16_t* name;
        bool found;
        int result;
    };
    // clang-format off
    const Case cases[] = {
        {Stage::Receiver, u"Alpha", true, 7},
        {Stage::FrameList, u"Alpha", false, -1},  // the other stage
        {Stage::Receiver, u"alpha", false, -1},   // case-sensitive
        {Stage::Receiver, u"Alph", false, -1},
        {Stage::Receiver, u"AlphaBeta", false, -1},
        {Stage::FrameList, u"Beta", true, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        DataStruct in = MakeCommand(c.name);
        DataStruct out = MakeCommand(u"x");
        int result = -1;
        EXPECT_EQ(table.RunBus(c.stage, in, &out, result), c.found);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(table.HasBus(c.stage, c.name), c.found);
    }
}

TEST(FrameCommandTable, AHostCommandRunsUnlessItsUpdateDisablesIt)
{
    FrameCommandTable table;
    int plain = 0, disabled = 0;
    bool checked = false;
    table.AddHost(1, [&] { ++plain; });
    table.AddHost(
        2, [&] { ++disabled; }, [](QAction* ui) { ui->setEnabled(false); });
    table.AddHost(
        3, [] {},
        [&](QAction* ui) {
            ui->setCheckable(true);
            ui->setChecked(checked);
        });

    EXPECT_TRUE(table.RunHost(1));
    EXPECT_EQ(plain, 1);
    EXPECT_TRUE(table.RunHost(2)) << "a disabled command is taken and dropped, as from a menu";
    EXPECT_EQ(disabled, 0);
    EXPECT_FALSE(table.RunHost(99));

    QAction ui;
    ui.setEnabled(false);
    EXPECT_TRUE(table.UpdateHost(1, &ui));
    EXPECT_TRUE(ui.isEnabled()) << "without an update handler a command is enabled";
    EXPECT_TRUE(table.UpdateHost(2, &ui));
    EXPECT_FALSE(ui.isEnabled());
    checked = true;
    EXPECT_TRUE(table.UpdateHost(3, &ui));
    EXPECT_TRUE(ui.isChecked());
    EXPECT_FALSE(table.UpdateHost(99, &ui));
    EXPECT_FALSE(table.UpdateHost(1, nullptr));
}

// What the last command said in the status bar goes as the next one starts:
// before the command runs (and before it says why it cannot), not for one
// its update handler drops.
TEST(FrameCommandTable, EveryCommandThatStartsClearsWhatTheLastOneSaid)
{
    FrameCommandTable table;
    QStringList said;
    table.SetCommandStart([&] { said << QStringLiteral("cleared"); });
    table.AddHost(1, [&] { said << QStringLiteral("ran 1"); });
    table.AddHost(
        2, [&] { said << QStringLiteral("ran 2"); }, [](QAction* ui) { ui->setEnabled(false); });
    table.AddHost(3, [&] { said << QStringLiteral("ran 3"); });
    table.SetTargetRule(
        {3}, [] { return false; }, [&] { said << QStringLiteral("no target"); });

    table.RunHost(1);
    table.RunHost(2);
    table.RunHost(3);
    table.RunHostDirect(2);
    EXPECT_EQ(said, (QStringList{"cleared", "ran 1", "cleared", "no target", "cleared", "ran 2"}));
}

class WindowVocabulary : public MainOnBus {};

// The rows the parts and the window register: the same commands in the same
// stage as the window always answered, none twice, none in both stages.
TEST_F(WindowVocabulary, EveryCommandHasOneRowInItsStage)
{
    const std::vector<const char16_t*> receiver = {u"AsyncLoadImage",
                                                   u"Refresh",
                                                   u"TranslateAccelerators",
                                                   u"DeleteTrayMessage",
                                                   u"GetDocumentTypeIcon",
                                                   u"GetDocumentTypeBitmap",
                                                   u"GetDocumentTypeName",
                                                   u"GetCapabilities",
                                                   u"VellamorExecuteScript",
                                                   u"GetFolderType",
                                                   u"DoCloseDocument",
                                                   u"GetDocument",
                                                   u"GetDocumentLinks",
                                                   u"GridRightClick",
                                                   u"RegetGrid",
                                                   u"ResetCache",
                                                   u"GetCWnd",
                                                   u"GetPlugins",
                                                   u"EditDocument",
                                                   u"EditDocumentProperties",
                                                   u"MoveDocument",
                                                   u"InsertDocument",
                                                   u"OnInsertDocument",
                                                   u"InsertFolder",
                                                   u"InsertLink",
                                                   u"DeleteDocument",
                                                   u"CopyDocument",
                                                   u"PasteDocument",
                                                   u"EditContentTemplate",
                                                   u"EditDesignTemplate",
                                                   u"PublishDocument",
                                                   u"ViewPublishDocument",
                                                   u"ChangeStatus",
                                                   u"LogView",
                                                   u"RulesView",
                                                   u"CVSMarkDocument",
                                                   u"CVSPutDocument",
                                                   u"CVSGetDocument",
                                                   u"UndeleteDocument",
                                                   u"GetGridIdByTreeId",
                                                   u"SetGridIdByTreeId",
                                                   u"DropDocuments",
                                                   u"GetPreviewPath",
                                                   u"ExecuteCommand",
                                                   u"ExecutePlugin",
                                                   u"OnChangeDocument",
                                                   u"VellamorSaveDocument",
                                                   u"VellamorCreateDocument",
                                                   u"VellamorSaveTemplate",
                                                   u"VellamorPublishDocument",
                                                   u"VellamorExit",
                                                   u"VellamorOpenDocument",
                                                   u"TextEditSaveTemplate",
                                                   u"TextEditPublishDocument",
                                                   u"TextEditExit",
                                                   u"SessionLoggedIn"};
    const std::vector<const char16_t*> frameList = {u"GetFocus",           u"SwapDocumentsOrder",
                                                    u"GetCellImage",       u"UpdateItem",
                                                    u"NotifyRClick",       u"NotifyRClickHeader",
                                                    u"NotifyDblClick",     u"CommunicatorMessage",
                                                    u"SelectItem",         u"TreeSplitterSelectItem",
                                                    u"GetUsers",           u"EditVellamor",
                                                    u"SelectMediaBlock",   u"GetMediaBlockInfo",
                                                    u"EditMediaBlock",     u"GetMediaBlocksCount",
                                                    u"VellamorUploadFile", u"ClickTrayBalloon",
                                                    u"GetDesignTemplates", u"GetContentTemplates",
                                                    u"GetStatuses",        u"GetRolemaps",
                                                    u"GetPublishPoints",   u"GetCodepages",
                                                    u"PluginConfigure",    u"GetMiniGrid",
                                                    u"GetMiniGridList",    u"GetTreeData",
                                                    u"GetServerVersion",   u"GetUserRights",
                                                    u"RefreshTreeNode",    u"FillTree",
                                                    u"ExecuteCommand"};
    // A page function the page commands do not know walks on to the editors'
    // "Action": the one name with a row in both stages.
    const std::u16string_view bothStages = u"ExecuteCommand";

    CChildFrame frame;
    const FrameCommandTable& table = frame.Commands();
    for (const auto& [stage, names, other] : {std::tuple{Stage::Receiver, &receiver, Stage::FrameList},
                                              std::tuple{Stage::FrameList, &frameList, Stage::Receiver}}) {
        EXPECT_EQ(table.BusNames(stage).size(), names->size());
        for (const char16_t* name : *names) {
            SCOPED_TRACE(QString::fromUtf16(name).toStdString());
            EXPECT_TRUE(table.HasBus(stage, name));
            EXPECT_EQ(table.HasBus(other, name), name == bothStages);
        }
    }
    for (int id : {int(CChildFrame::CmdConnectionClose), int(CChildFrame::CmdRefreshTree),
                   int(CChildFrame::CmdRefreshList), int(CChildFrame::CmdPreview), int(CChildFrame::CmdPreviewCurrent)})
        EXPECT_TRUE(table.HasHost(id)) << id;
}

}  // namespace
