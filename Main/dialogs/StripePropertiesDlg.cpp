#include "Main/ErrorBox.h"
#include "bus/HelpPages.h"
#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/SheetSave.h"
#include "Main/dialogs/StripeProperties.h"
#include "Main/model/RecordValues.h"
#include "Main/server/ServerScripts.h"
#include <QPainter>

namespace {

// The starting record of a folder created inside the one read: the
// defaults it gives new folders become the new folder's own fields.
void MakeNewFolderRecord(XmlElement& record)
{
    const QString path = record.ChildText("_path") + u'.';
    const QString mask = record.ChildText("$folder_urlmask");
    // clang-format off
    const std::pair<const char*, QString> fields[] = {
        {"_name", record.ChildText("$folder_namemask")},       {"_path", path},
        {"_url", mask},                                        {"_file", mask},
        {"_code", record.ChildText("$folder_codemask")},       {"_ctpl_id", record.ChildText("$folder_ctpl_id")},
        {"_dtpl_id", record.ChildText("$folder_dtpl_id")},     {"_codepage", record.ChildText("$folder_codepage")},
        {"_rolemap", record.ChildText("$folder_rolemap")},     {"_grid_path", record.ChildText("$folder_grid_path")},
        {"_grid_where", record.ChildText("$folder_grid_where")},
        {"_publish_points", record.ChildText("$folder_publish_points")},
    };
    // clang-format on
    for (const auto& [name, value] : fields) {
        XmlElement& f = record.Child(QString::fromLatin1(name));
        f.children.clear();
        f.text = value;
    }
}

}  // namespace

CStripePropertiesDlg::CStripePropertiesDlg(QWidget* parent)
    : XDialog(CPropertiesTabCtrl::SheetDescription(QStringLiteral("IDD_MAIN_STRIPE_PROPERTIES")), parent),
      mainPage(this),
      newFolderPage(this),
      newDocumentPage(this),
      pluginsPage(this)
{}

CStripePropertiesDlg::~CStripePropertiesDlg() = default;

void CStripePropertiesDlg::DoDataExchange(XDataExchange& dx) { DDX_Control(dx, CPropertiesTabCtrl::kControlId, tabs); }

bool CStripePropertiesDlg::OnInitDialog()
{
    Main::SetHelpPage(HelpPages::Page(HelpPages::kFolderProperties));
    XDialog::OnInitDialog();

    const bool newFolder = IsNewFolder();
    Main::DialogRequest read(session, QStringLiteral("ReadDocument"), QStringLiteral("error_document_get"));
    read.value = newFolder ? parentKey.id : folderKey.id;
    const Main::DialogReply reply = read.Run(this);
    record = reply.ok ? XmlElement(reply.text) : XmlElement();
    // A folder that could not be read must not be written over with empty
    // fields; a new one may still be made, just without inherited values.
    readFailed = !reply.ok && !newFolder;
    if (newFolder) MakeNewFolderRecord(record);

    mainPage.links.links.clear();
    if (const XmlElement* stored = record.Find(QStringLiteral("$links"))) {
        FolderLinks storedLinks;
        storedLinks.Load(*stored, 0);
        mainPage.links.links = storedLinks.links;
    }

    pages.clear();
    CStripePropertiesPage* recordPages[] = {&mainPage, &newFolderPage, &newDocumentPage};
    const char* captions[] = {"properties", "new_folder_properties", "new_document_properties"};
    for (int i = 0; i < 3; ++i) {
        CStripePropertiesPage* page = recordPages[i];
        page->session = session;
        page->frame = frame;
        page->record = record;
        page->folderKey = folderKey;
        page->readOnly = readFailed;
        const QString caption = Translate(QString::fromLatin1(captions[i]));
        page->Create(this);
        page->hide();  // the tab control shows the selected one
        pages.push_back({caption, page});
    }
    pluginsPage.frame = frame;
    pluginsPage.SetRecord(record.Child(QStringLiteral("_plugin")));
    const QString pluginsCaption = Translate(QStringLiteral("plugins"));
    pluginsPage.Create(this);
    pluginsPage.hide();
    pages.push_back({pluginsCaption, &pluginsPage});
    tabs.SetPages(pages);

    if (newFolder)
        setWindowTitle(Translate(QStringLiteral("folder_insert")));
    else
        setWindowTitle(Translate(QStringLiteral("folder_properties")) +
                       QString::asprintf(" (%d)", Main::ReplyInt(record.Find(QStringLiteral("_id"))
                                                                     ? record.Find(QStringLiteral("_id"))->text
                                                                     : QString())));
    mainPage.setFocus();
    m_shown = BuildRecord();
    return false;
}

XmlElement CStripePropertiesDlg::BuildRecord()
{
    XmlElement out;
    out.SetName(QStringLiteral("root"));
    out.Merge(mainPage.GetRecord());
    out.Merge(newFolderPage.GetRecord());
    out.Merge(newDocumentPage.GetRecord());
    if (IsNewFolder()) {
        out.Set(QStringLiteral("_type"), QStringLiteral("0"));
        out.Set(QStringLiteral("_parent_id"), QString::asprintf("%d", parentKey.id));
        if (!mainPage.links.links.empty()) mainPage.links.Save(out.Child(QStringLiteral("$links")));
    } else {
        out.AddChild(pluginsPage.GetRecord());
        // Always present: an empty one clears the folder's links.
        mainPage.links.Save(out.Child(QStringLiteral("$links")));
    }
    return out;
}

bool CStripePropertiesDlg::Save()
{
    if (readFailed) return false;
    XmlElement out = BuildRecord();
    if (!IsNewFolder()) {
        // Only what the user changed goes to the server; an unchanged OK
        // sends nothing.
        out = Main::ChangedFields(m_shown, out);
        if (out.ChildCount() == 0) return true;
        // The sheet held no lock while its user typed: a field another
        // session changed too is not written over unasked.
        const std::optional<XmlElement> now = Main::ReadRecordNow(this, session, folderKey.id);
        if (!now) return false;
        const Main::SheetStep step = Main::CheckSheetChanges(this, record, *now, out).step;
        if (step == Main::SheetStep::Reload) EndDialog(Main::kReloadSheet);
        if (step != Main::SheetStep::Write) return false;
    }
    requestText = out.ToString();
    Main::DialogRequest write;
    write.session = session;
    write.text = requestText;
    if (IsNewFolder()) {
        write.command = QStringLiteral("CreateDocument");
        write.value = 0;
        write.success = [](int status) { return status >= 1; };
        const Main::DialogReply reply = write.Run(this);
        requestText = reply.text;
        // A creation that names no folder made none the caller could show.
        if (!reply.ok || reply.value2 < 1) {
            Main::ShowErrorBox(this, QStringLiteral("error_folder_create"), reply.text);
            return false;
        }
        folderKey = DocumentKey();
        folderKey.id = reply.value2;
        return true;
    }
    write.command = QStringLiteral("WriteDocument");
    write.value = folderKey.id;
    write.value2 = 0;   // keep the lock
    write.context = 1;  // no check
    write.success = Main::SuccessOne;
    write.errorKey = QStringLiteral("error_folder_save");
    const Main::DialogReply reply = write.Run(this);
    requestText = reply.text;
    return reply.ok;
}

void CStripePropertiesDlg::OnOK()
{
    // A refused write keeps the sheet, and every page's edits, open.
    if (Save()) EndDialog(IDOK);
}

void CStripePropertiesDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
}
