#include "Main/dialogs/DocumentPropertiesMain.h"
#include "bus/HelpPages.h"
#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/SheetSave.h"
#include "Main/model/RecordValues.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/StripeProperties.h"
#include "Main/server/ServerScripts.h"
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStringList>
#include <set>

namespace {

enum : int {
    kListId = 1001,
    kNameId = 1012,
    kCodeId = 1013,
    kUrlId = 1014,
    kTabsId = 1016,
    kContentTemplateId = 1026,
    kDesignTemplateId = 1027,
    kCodepageId = 1028,
    kPathId = 1040,
    kPublishGroupId = 1081,
};

XDialogTemplate PageDescription()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_DOCUMENT_PROPERTIES_MAIN"), QString(), 300, 232, DS_SETFONT | WS_CHILD);
    using Row = Main::PageRow;
    Main::AddPageTop(d, "document_name", 50);
    // Tab 0.
    const int y = Main::AddPageGroup(d, "document_properties_paths", 1070, 40,
                                     {{"document_path", 1072, Row::ReadOnlyEdit, kPathId},
                                      {"document_properties_code", 1073, Row::Edit, kCodeId},
                                      {"document_properties_url", 1074, Row::Edit, kUrlId}});
    Main::AddPageGroup(d, "document_properties", 1071, y,
                       {{"content_template", 1075, Row::Choice, kContentTemplateId},
                        {"design_template", 1076, Row::Choice, kDesignTemplateId},
                        {"document_charset", 1077, Row::Choice, kCodepageId}});
    // Tab 1, right of tab 0 in the template; moved over it at start.
    Main::AddPublishPointsGroup(d);
    d.controls << XT::OkCancel(189, 243, 210, 50, 14, WS_GROUP);
    return d;
}

}  // namespace

// ---- the page ---------------------------------------------------------------

CDocumentPropertiesMain::CDocumentPropertiesMain(QWidget* parent) : XDialog(PageDescription(), parent)
{
    tabControls = {{1070, 1071, 1072, 1073, 1074, 1075, 1076, 1077, kPathId, kCodeId, kUrlId, kContentTemplateId,
                    kDesignTemplateId, kCodepageId},
                   {kPublishGroupId, 1082, kListId}};
}

void CDocumentPropertiesMain::DoDataExchange(XDataExchange& dx) { DDX_Control(dx, kTabsId, innerTabs); }

XDialog* CDocumentPropertiesMain::Owner() const { return qobject_cast<XDialog*>(parentWidget()); }

bool CDocumentPropertiesMain::OnInitDialog()
{
    XDialog::OnInitDialog();
    if (auto* name = Item<QLineEdit>(kNameId)) {
        name->setText(record.ChildText("_name"));
        name->selectAll();
        name->setFocus();
    }
    SetDlgItemText(kPathId, record.ChildText("_path"));
    if (auto* code = Item<QLineEdit>(kCodeId)) {
        code->setText(record.ChildText("_code"));
        code->setModified(false);
    }
    SetDlgItemText(kUrlId, record.ChildText("_url"));

    const QString own = Translate(QStringLiteral("own_template"));
    const QString type = Translate(QStringLiteral("type_template"));
    FillTemplateCombo(Item<QComboBox>(kContentTemplateId), Main::FrameList(frameHandle, u"GetContentTemplates"),
                      Main::ReplyInt(record.ChildText("_ctpl_id")), own, type);
    FillTemplateCombo(Item<QComboBox>(kDesignTemplateId), Main::FrameList(frameHandle, u"GetDesignTemplates"),
                      Main::ReplyInt(record.ChildText("_dtpl_id")), own, type);

    codepages = Main::FrameList(frameHandle, u"GetCodepages");
    Main::FillCodePages(Item<QComboBox>(kCodepageId), codepages, record.ChildText("_codepage"));

    if (XDialog* owner = Owner())
        owner->setWindowTitle(Translate(QStringLiteral("document_properties")) +
                              QStringLiteral(" #%1").arg(Main::ReplyInt(record.ChildText("_id"))));

    Main::FillPublishPoints(Item<QListWidget>(kListId), Main::FrameList(frameHandle, u"GetPublishPoints"),
                            record.ChildText("_publish_points"));

    innerTabs.InsertItem(0, Translate(QStringLiteral("properties_stripe_main_main_tab")));
    innerTabs.InsertItem(1, Translate(QStringLiteral("properties_stripe_main_pp_tab")));
    innerTabs.SetCurSel(0);
    Main::StackTabGroups(*this, tabControls, {kPublishGroupId});

    if (readFailed) {
        // Nothing was read, so there is nothing to write back: OK would put
        // empty fields over the document.
        for (QWidget* w : findChildren<QWidget*>())
            if (XWin::Id(w) != IDCANCEL && XWin::Id(w) > 0) w->setEnabled(false);
    }
    m_shown = Collect();
    return false;
}

void CDocumentPropertiesMain::FillTemplateCombo(QComboBox* combo, const IdNameList& entries, int selected,
                                                const QString& ownTemplate, const QString& typeTemplate)
{
    if (!combo) return;
    combo->clear();
    combo->addItem(ownTemplate, 0);
    combo->addItem(typeTemplate, 1);
    int position = selected < 2 ? selected : -1;
    for (const IdNamePair& e : entries) {
        combo->addItem(e.name, e.id);
        if (e.id == selected) position = combo->count() - 1;
    }
    if (selected >= 2 && position < 0) {
        combo->addItem(QString::number(selected), selected);
        position = combo->count() - 1;
    }
    combo->setCurrentIndex(position < 0 ? -1 : position);
}

bool CDocumentPropertiesMain::OnCommand(int id, int code, QWidget* control)
{
    if (id == kTabsId && code == int(TCN_SELCHANGE)) {
        Main::ShowTabGroup(*this, tabControls, currentTab, false);
        currentTab = innerTabs.GetCurSel();
        Main::ShowTabGroup(*this, tabControls, currentTab, true);
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

XmlElement CDocumentPropertiesMain::Collect() const
{
    XmlElement out;
    out.SetName(QStringLiteral("root"));
    out.Set(QStringLiteral("_name"), GetDlgItemText(kNameId));
    if (auto* code = Item<QLineEdit>(kCodeId); code && code->isModified())
        out.Set(QStringLiteral("_code"), code->text());
    out.Set(QStringLiteral("_url"), GetDlgItemText(kUrlId));
    out.Set(QStringLiteral("_file"), GetDlgItemText(kUrlId));
    if (auto* c = Item<QComboBox>(kContentTemplateId); c && c->currentIndex() >= 0)
        out.SetInt(QStringLiteral("_ctpl_id"), c->currentData().toInt());
    if (auto* c = Item<QComboBox>(kDesignTemplateId); c && c->currentIndex() >= 0)
        out.SetInt(QStringLiteral("_dtpl_id"), c->currentData().toInt());
    if (auto* c = Item<QComboBox>(kCodepageId);
        c && c->currentIndex() >= 0 && size_t(c->currentIndex()) < codepages.size())
        out.Set(QStringLiteral("_codepage"), codepages[size_t(c->currentIndex())].name);
    out.Set(QStringLiteral("_publish_points"), Main::SelectedPublishPoints(Item<QListWidget>(kListId)));
    return out;
}

void CDocumentPropertiesMain::OnOK()
{
    if (readFailed) return;
    // Only what the user changed goes to the server; an unchanged OK sends nothing.
    const XmlElement changed = Main::ChangedFields(m_shown, Collect());
    if (changed.ChildCount() > 0) {
        // The page held no lock while its user typed: a field another
        // session changed too is not written over unasked.
        XDialog* owner = Owner();
        QWidget* sheet = owner ? static_cast<QWidget*>(owner) : this;
        const std::optional<XmlElement> now = Main::ReadRecordNow(sheet, sessionHandle, documentId);
        if (!now) return;
        const Main::SheetStep step = Main::CheckSheetChanges(sheet, record, *now, changed).step;
        if (step == Main::SheetStep::Reload && owner) owner->EndDialog(Main::kReloadSheet);
        if (step != Main::SheetStep::Write) return;
        Main::DialogRequest write(sessionHandle, QStringLiteral("WriteDocument"),
                                  QStringLiteral("error_document_save"));
        write.value = documentId;
        write.value2 = 0;
        write.context = 1;
        write.text = changed.ToString();
        if (!write.Run(this).ok) return;  // the page stays open with the edits
    }
    if (XDialog* owner = Owner()) owner->EndDialog(IDOK);
}

void CDocumentPropertiesMain::OnCancel()
{
    if (XDialog* owner = Owner()) owner->EndDialog(IDCANCEL);
}

// ---- the dialog -------------------------------------------------------------

CDocumentPropertiesDlg::CDocumentPropertiesDlg(QWidget* parent)
    : XDialog(CPropertiesTabCtrl::SheetDescription(QStringLiteral("IDD_MAIN_DOCUMENT_PROPERTIES")), parent)
{}

CDocumentPropertiesDlg::~CDocumentPropertiesDlg() = default;

void CDocumentPropertiesDlg::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, CPropertiesTabCtrl::kControlId, tabs);
}

bool CDocumentPropertiesDlg::OnInitDialog()
{
    XDialog::OnInitDialog();
    Main::SetHelpPage(HelpPages::Page(HelpPages::kDocumentProperties));

    Main::DialogRequest read(sessionHandle, QStringLiteral("ReadDocument"), QStringLiteral("error_document_get"));
    read.value = documentId;
    const Main::DialogReply reply = read.Run(this);
    record = reply.ok ? XmlElement(reply.text) : XmlElement();

    page = std::make_unique<CDocumentPropertiesMain>(this);
    page->sessionHandle = sessionHandle;
    page->frameHandle = frameHandle;
    page->record = record;
    page->documentId = documentId;
    page->readFailed = !reply.ok;
    page->Create(this);
    pages.clear();
    pages.push_back({Translate(QStringLiteral("document_properties")), page.get()});
    tabs.SetPages(pages);
    return false;
}

void CDocumentPropertiesDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
}
