#include "Vellamor/html/HtmlEditUrl.h"
#include "Vellamor/widgets/DialogFrame.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/ProfileWrite.h"
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <algorithm>

namespace {
const QString kMailto = QStringLiteral("mailto:");
const QString kOwnScheme = QStringLiteral("quor://");

// The integer a text begins with (sign and digits, leading blanks skipped);
// 0 when it begins with none, as the C library reads numbers.
int LeadingInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    qsizetype end = i;
    while (end < text.size() && end - i < 10 && text[end].isDigit()) ++end;
    const qint64 n = text.mid(start, end - start).toLongLong();
    return int(std::clamp<qint64>(n, INT_MIN, INT_MAX));
}
}  // namespace

const std::vector<HtmlChoice>& CHTMLEditUrl::Targets()
{
    static const std::vector<HtmlChoice> targets = {{"", "link_target_current"},
                                                    {"_blank", "link_target_new"},
                                                    {"_parent", "link_target_parent"},
                                                    {"_top", "link_target_top"}};
    return targets;
}

const std::vector<CHTMLEditUrl::TypeEntry>& CHTMLEditUrl::Types()
{
    static const std::vector<TypeEntry> types = {{"link_type_document", kDocument},
                                                 {"link_type_anchor", kAnchor},
                                                 {"link_type_url", kWebAddress},
                                                 {"link_type_file", kFile},
                                                 {"link_type_email", kEmail}};
    return types;
}

XDialogTemplate CHTMLEditUrl::Description()
{
    XDialogTemplate d = DialogFrame::Make("IDD_VELLAMOR_HTML_URL", "link_properties", 230, 104, DS_CENTER);
    d.controls = {
        XT::LText(QStringLiteral("link_type"), -1, 7, 9, 60, 8),
        XT::ComboBox(kTypeCombo, 70, 7, 153, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        XT::LText(QStringLiteral("link_content"), kLabel, 7, 27, 216, 8),
        XT::EditText(kLinkEdit, 7, 38, 216, 12, ES_AUTOHSCROLL | WS_TABSTOP),
        XT::ComboBox(kAnchorCombo, 7, 38, 216, 100, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        XT::PushButton(QStringLiteral("select"), kSelectButton, 173, 37, 50, 14, WS_TABSTOP),
        XT::LText(QStringLiteral("link_target"), -1, 7, 60, 60, 8),
        XT::ComboBox(kTargetCombo, 70, 58, 153, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    };
    DialogFrame::AddOkCancel(d, 83);
    return d;
}

CHTMLEditUrl::CHTMLEditUrl(QWidget* owner) : XDialog(Description(), owner) {}

int CHTMLEditUrl::SelectedType() const
{
    const auto* types = Item<QComboBox>(kTypeCombo);
    if (!types || types->currentIndex() < 0) return kNone;
    return types->currentData().toInt();
}

bool CHTMLEditUrl::OnInitDialog()
{
    auto* edit = Item<QLineEdit>(kLinkEdit);
    auto* targets = Item<QComboBox>(kTargetCombo);
    auto* types = Item<QComboBox>(kTypeCombo);
    auto* anchors = Item<QComboBox>(kAnchorCombo);
    chosenFile.clear();
    if (edit && !link.isEmpty()) edit->setText(link);

    // The combo boxes hold keys until the dialog is translated below.
    // A target the list lacks shows as the current window.
    if (targets) targets->setCurrentIndex(std::max(HtmlChoices::Fill(targets, Targets(), target), 0));
    int type = QSettings().value(QLatin1String(kProfileKey), int(kWebAddress)).toInt();
    QString shown = link;
    if (link.startsWith(kMailto)) {
        type = kEmail;
        shown = link.mid(kMailto.size());
    } else if (link.startsWith(kOwnScheme)) {
        type = kDocument;
        shown = QString::number(LeadingInt(link.mid(kOwnScheme.size())));
    } else if (link.startsWith(u'#')) {
        type = kAnchor;
    }
    if (types) {
        types->clear();
        for (const TypeEntry& t : Types()) types->addItem(QString::fromLatin1(t.key), int(t.type));
        // A profile value that names no type (written by hand) offers a web address.
        const int at = types->findData(type);
        types->setCurrentIndex(at >= 0 ? at : types->findData(int(kWebAddress)));
    }

    XDialog::OnInitDialog();

    if (edit && !link.isEmpty()) edit->setText(shown);
    if (anchors) {
        QStringList names = anchorNames;
        std::sort(names.begin(), names.end());
        anchors->clear();
        anchors->addItems(names);
        const qsizetype at = names.indexOf(link.startsWith(u'#') ? link.mid(1) : link);
        anchors->setCurrentIndex(at >= 0 ? int(at) : (names.isEmpty() ? -1 : 0));
    }
    if (SelectedType() == kAnchor) {
        link.clear();
        if (edit) edit->clear();
    }
    LayOut(SelectedType());
    if (edit) {
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

void CHTMLEditUrl::LayOut(int type)
{
    struct Look {
        int type;
        const char* label;
        bool select;
    };
    // clang-format off
    static constexpr Look kLooks[] = {
        {kWebAddress, "link_type_url_desc",      false},
        {kFile,       "link_type_file_desc",     true},
        {kDocument,   "link_type_document_desc", true},
        {kEmail,      "link_type_email_desc",    false},
        {kAnchor,     "link_type_anchor",        false},
    };
    // clang-format on
    const Look* look = nullptr;
    for (const Look& l : kLooks)
        if (l.type == type) look = &l;
    if (!look) return;
    SetDlgItemText(kLabel, Translate(QString::fromLatin1(look->label)));
    QWidget* edit = GetDlgItem(kLinkEdit);
    QWidget* anchors = GetDlgItem(kAnchorCombo);
    QWidget* select = GetDlgItem(kSelectButton);
    const bool anchor = type == kAnchor;
    if (edit) edit->setVisible(!anchor);
    if (anchors) anchors->setVisible(anchor);
    if (select) select->setVisible(look->select);
    if (edit && !anchor) {
        edit->resize(look->select ? kNarrowEdit : kWideEdit, edit->height());
        // The button stands right of the narrow edit, on its line.
        if (select) select->move(edit->x() + kNarrowEdit + 6, edit->y() + (edit->height() - select->height()) / 2);
    }
}

bool CHTMLEditUrl::OnCommand(int id, int code, QWidget* control)
{
    if (id == kTypeCombo && code == CBN_SELCHANGE) {
        LayOut(SelectedType());
        return true;
    }
    if (id == kSelectButton && code == BN_CLICKED) {
        Select();
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

void CHTMLEditUrl::Select()
{
    auto* edit = Item<QLineEdit>(kLinkEdit);
    if (!edit) return;
    const int type = SelectedType();
    if (type == kFile) {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (ModalSeam::ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        chosenFile = dialog.selectedFiles().front();
        edit->setText(chosenFile);
        edit->setModified(true);
    } else if (type == kDocument && ownerHandle) {
        DataStruct ask = MakeCommand(u"GetMiniGrid");
        ask.key.id = LeadingInt(edit->text());
        DataStruct reply = Bus::FreshReply();
        Bus::Send(ownerHandle, &ask, &reply);
        // Only a document of the server: a plug-in's key names nothing a
        // link of this kind could reach.
        if (reply.key.source != -1 || reply.key.id == 0) return;
        edit->setText(QString::number(reply.key.id));
        edit->setModified(true);
    }
}

void CHTMLEditUrl::OnOK()
{
    const auto* edit = Item<QLineEdit>(kLinkEdit);
    const auto* targets = Item<QComboBox>(kTargetCombo);
    const auto* anchors = Item<QComboBox>(kAnchorCombo);
    link = edit ? edit->text() : QString();
    if (targets && targets->currentIndex() >= 0) target = targets->currentData().toString();
    linkType = SelectedType();
    {
        QSettings profile;
        profile.setValue(QLatin1String(kProfileKey), linkType);
        ProfileWrite::Sync(profile);
    }
    ProfileWrite::SayFailure();
    anchorText = anchors ? anchors->currentText() : QString();
    switch (linkType) {
    case kDocument:
        if (!link.isEmpty()) link.prepend(kOwnScheme);
        break;
    case kEmail:
        if (!link.isEmpty()) link.prepend(kMailto);
        break;
    case kAnchor:
        link = anchorText;
        if (!link.startsWith(u'#')) link.prepend(u'#');
        break;
    default: break;
    }
    XDialog::OnOK();
}
