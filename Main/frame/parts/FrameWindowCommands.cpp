#include "Main/frame/parts/FrameWindowCommands.h"
#include "Main/admin/AdminDialogs.h"
#include "Main/admin/LogView.h"
#include "Main/dialogs/DatabaseListDialog.h"
#include "Main/ErrorBox.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/Feedback.h"
#include "Main/frame/WindowMenu.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/MainBus.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/server/ServerScripts.h"
#include "Main/model/tree/FolderKinds.h"
#include "bus/CommRecords.h"
#include "bus/ProfileWrite.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QSettings>

namespace {
// The rights word's bits that let a user into the administration dialog.
constexpr int kRightsCreateUsers = 1;
constexpr int kRightsCreateGroups = 2;

// The document list (a link tab's, or the upper pane's) holding the focus.
CDocumentContainer* FocusedContainer()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<CDocumentContainer*>(w)) return list;
    return nullptr;
}

// The program's profile, the one the host reads the option from.
const QString kOrganisation = QStringLiteral("QUOR Solutions");
const QString kApplication = QStringLiteral("QUOR");
const QString kMinimize = QStringLiteral("local/minimize");
}  // namespace

// ---------------------------------------------------------------- free functions

bool Main::MinimizeToTrayOn()
{
    return QSettings(kOrganisation, kApplication).value(kMinimize).toString() == QLatin1String("on");
}

void Main::SetMinimizeToTray(bool on)
{
    QSettings profile(kOrganisation, kApplication);
    profile.setValue(kMinimize, on ? QStringLiteral("on") : QString());
    ProfileWrite::Sync(profile);
    ProfileWrite::SayFailure();
}

// ---------------------------------------------------------------- the part

FrameWindowCommands::FrameWindowCommands(const FrameServices& services, const FrameView& view, DocumentEditors& editors)
    : FrameDocumentPart(services, view),
      m_catalogues(services.catalogues),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    m_templateEditors.content = [&editors](bool isTemplate, const DocumentKey& key) {
        return editors.EditContentTemplate(isTemplate, key);
    };
    m_templateEditors.design = [&editors](int id) { return editors.OpenDesignTemplate(id, 0); };
}

void FrameWindowCommands::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::Receiver, u"ViewPublishDocument",
                 [this](const DataStruct& in, void* out) { return Bus::ReplyValue(in, out, ViewPublished() ? 1 : 0); });

    table.AddHost(CmdSettings, [this] { OnSettings(); });
    // The log is the toolbar's button: 32775 is the host's Russian, and the
    // active window hears commands first.
    table.AddHost(CmdSystemLog, [this] { ShowSystemLog(); });
    table.AddHost(CmdViewPublished, [this] { ViewPublished(); });
    table.AddHost(CmdCheckTree, [this] { CheckTreeStructure(); });
    table.AddHost(CmdRepairTree, [this] { RepairTreeStructure(); });
    table.AddHost(CmdLanguageEnglish, [] { Main::SwitchLanguage(QStringLiteral("en")); });
    table.AddHost(CmdLanguageRussian, [] { Main::SwitchLanguage(QStringLiteral("ru")); });
    table.AddHost(CmdManual, [] {
        DataStruct show = MakeCommand(u"HelpShow");
        Bus::Send(Bus::Find(QStringLiteral("System")), &show, nullptr);
    });
    table.AddHost(CmdEditContentTemplate, [this] { OnEditContentTemplate(); });
    table.AddHost(CmdEditDesignTemplate, [this] { OnEditDesignTemplate(); });
    table.AddHost(
        CmdMinimizeToTray, [this] { ToggleMinimizeToTray(); },
        [](QAction* ui) {
            ui->setEnabled(true);
            ui->setCheckable(true);
            ui->setChecked(Main::MinimizeToTrayOn());
        });
}

QList<QMenu*> FrameWindowCommands::Menus()
{
    if (!m_menusMade) {
        m_menusMade = true;
        m_menus = Main::BuildWindowMenus(m_context.window, Main::WindowMenuRows(),
                                         [](const QString& key) { return Main::GetTranslation(key); });
    }
    return m_menus;
}

// ---------------------------------------------------------------- settings, log, options

void FrameWindowCommands::OnSettings()
{
    if (m_session.UserRights() & (kRightsCreateUsers | kRightsCreateGroups)) {
        CPropertiesDlg dialog(m_context.window);
        dialog.sessionHandle = m_session.Handle();
        dialog.frameHandle = m_context.ownHandle;
        dialog.DoModal();
        return;
    }
    ModalSeam::MessageBox(m_context.window, Main::GetTranslation(QStringLiteral("user_no_access_create_users")),
                          QStringLiteral("QUOR"), MB_OK);
}

void FrameWindowCommands::ShowSystemLog()
{
    CLogView dialog(m_context.window);
    dialog.sessionHandle = m_session.Handle();
    dialog.SetUsers(m_catalogues.UserList, m_context.window);
    dialog.DoModal();
}

void FrameWindowCommands::ToggleMinimizeToTray() { Main::SetMinimizeToTray(!Main::MinimizeToTrayOn()); }

// ---------------------------------------------------------------- templates

DocumentKey FrameWindowCommands::TemplateTarget(bool& fromList) const
{
    fromList = false;
    if (CDocumentContainer* list = FocusedContainer()) {
        fromList = true;
        return list->GetCurrentDocument();
    }
    if (m_selection.TreeFocused()) return m_selection.SelectedFolder();
    return DocumentKey();
}

void FrameWindowCommands::OnEditContentTemplate()
{
    bool fromList = false;
    const DocumentKey target = TemplateTarget(fromList);
    if (target.IsEmpty() || target.source != -1) return;
    // The records of the media blocks folder are content templates themselves.
    const bool isTemplate = fromList && m_tree.FolderKind(m_selection.SelectedFolder()) == int(FolderKind::MediaBlocks);
    if (m_templateEditors.content) m_templateEditors.content(isTemplate, target);
}

void FrameWindowCommands::OnEditDesignTemplate()
{
    bool fromList = false;
    const DocumentKey target = TemplateTarget(fromList);
    if (target.IsEmpty() || target.source != -1) return;
    if (m_templateEditors.design) m_templateEditors.design(target.id);
}

// ---------------------------------------------------------------- published view

DocumentKey FrameWindowCommands::PublishedTarget() const
{
    if (CDocumentContainer* list = FocusedContainer()) return list->GetCurrentDocument();
    if (m_selection.TreeFocused()) return m_selection.SelectedFolder();
    return DocumentKey();
}

bool FrameWindowCommands::ViewPublished()
{
    const DocumentKey target = PublishedTarget();
    // Only the server publishes; a plug-in's object has no address there.
    if (target.id <= 0 || target.source != -1 || !m_session.Handle()) return false;
    QString text = QStringLiteral("<#[%1]._url#>").arg(target.id);
    ScriptParams params;
    params.script = &text;
    params.reply = &text;
    DataStruct run = MakeCommand(u"ExecuteScript");
    run.value = int(sizeof(ScriptParams));
    run.payload = &params;
    DataStruct reply = run;
    Bus::Send(m_session.Handle(), &run, &reply);
    // The server answers a failed script with its message in place of the
    // address: only a path on the connection's own server is opened.
    if (params.status != 1) return false;
    const QUrl address = Main::PublishedAddress(m_session.Host(), text);
    return !address.isEmpty() && m_openUrl && m_openUrl(address);
}

// ---------------------------------------------------------------- tree check and repair

void FrameWindowCommands::RunTreeCheck(const char16_t* command, const QString& success, const QString& failure)
{
    QString text;
    const int answer = m_session.Handle() ? Main::SessionRequest(m_session.Handle(), command, 0, 0, text).value : 0;
    // The English texts are the server operators' own words, kept as they are.
    if (answer == 1) {
        Main::ShowStatus(m_context.window, Main::GetTranslation(success));
        ModalSeam::MessageBox(m_context.window, Main::GetTranslation(success), QStringLiteral("QUOR"), MB_OK);
        return;
    }
    CErrorBox box(m_context.window);
    box.SetText(Main::GetTranslation(failure), text);
    box.DoModal();
}

void FrameWindowCommands::CheckTreeStructure()
{
    RunTreeCheck(u"CheckTreeStructure", QStringLiteral("tree_structure_ok"), QStringLiteral("tree_structure_error"));
}

void FrameWindowCommands::RepairTreeStructure()
{
    RunTreeCheck(u"RepairTreeStructure", QStringLiteral("tree_structure_restored"),
                 QStringLiteral("tree_structure_restore_error"));
}

// ---------------------------------------------------------------- database settings

bool FrameWindowCommands::OpenDatabaseSettings(int id)
{
    QString text;
    if (!m_session.Handle() ||
        !Main::ReadSucceeded(Main::SessionRequest(m_session.Handle(), u"ReadDocument", id, 0, text).value))
        return false;
    XmlElement record;
    record.Parse(text);
    const QString path = record.ChildText(u"_path");
    auto run = [this](CDatabaseListDlg& dialog) {
        dialog.frameHandle = m_context.ownHandle;
        dialog.sessionHandle = m_session.Handle();
        return dialog.DoModal() == 1;
    };
    if (path == u"settings.database.cached_fields") {
        CCachedFieldsDlg dialog;
        return run(dialog);
    }
    if (path == u"settings.database.taglinks") {
        CTagsTableDlg dialog;
        return run(dialog);
    }
    return false;
}
