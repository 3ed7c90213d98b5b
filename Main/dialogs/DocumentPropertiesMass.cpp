#include "Main/dialogs/DocumentDialogs.h"
#include "Main/server/ServerScripts.h"
#include <QComboBox>
#include <QStringList>

namespace {

enum : int {
    kRecursiveId = 1005,
    kUrlEditId = 1027,
    kContentTemplateId = 1029,
    kDesignTemplateId = 1030,
    kCodepageId = 1031,
    kUrlModeId = 1032,
};

XDialogTemplate MassDescription()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_DOCUMENT_PROPERTIES_MASS"), QStringLiteral("properties"),
                                   260, 150, XT::kCentered);
    const std::uint32_t list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    d.controls = {
        XT::GroupBox(QStringLiteral("document_properties_group"), -1, 7, 4, 246, 118),
        XT::LText(QStringLiteral("content_template"), -1, 14, 18, 80, 8),
        XT::ComboBox(kContentTemplateId, 98, 16, 148, 100, list),
        XT::LText(QStringLiteral("design_template"), -1, 14, 36, 80, 8),
        XT::ComboBox(kDesignTemplateId, 98, 34, 148, 100, list),
        XT::LText(QStringLiteral("document_charset"), -1, 14, 54, 80, 8),
        XT::ComboBox(kCodepageId, 98, 52, 148, 100, list),
        XT::LText(QStringLiteral("url"), -1, 14, 72, 80, 8),
        XT::ComboBox(kUrlModeId, 98, 70, 148, 60, list),
        XT::EditText(kUrlEditId, 98, 88, 148, 12, ES_AUTOHSCROLL | WS_DISABLED),
        XT::AutoCheckBox(QStringLiteral("change_properties_recursive"), kRecursiveId, 14, 106, 232, 10, WS_TABSTOP),
    };
    d.controls << XT::OkCancel(149, 203, 128, 50, 14, WS_GROUP);
    return d;
}

}  // namespace

CDocumentPropertiesMass::CDocumentPropertiesMass(QWidget* frame) : XDialog(MassDescription(), frame) {}

void CDocumentPropertiesMass::DoDataExchange(XDataExchange& dx)
{
    DDX_Text(dx, kUrlEditId, url);
    DDX_Check(dx, kRecursiveId, recursive);
}

bool CDocumentPropertiesMass::OnInitDialog()
{
    XDialog::OnInitDialog();
    const QString unchanged = Translate(QStringLiteral("document_properties_not_change"));
    auto fill = [&](int id, const std::vector<std::pair<QString, int>>& fixed, const IdNameList& entries,
                    bool positions) {
        auto* combo = Item<QComboBox>(id);
        if (!combo) return;
        combo->clear();
        for (const auto& [text, itemData] : fixed) combo->addItem(text, itemData);
        for (size_t i = 0; i < entries.size(); ++i) combo->addItem(entries[i].name, positions ? int(i) : entries[i].id);
        combo->setCurrentIndex(0);
    };
    const QString own = Translate(QStringLiteral("own_template"));
    fill(kContentTemplateId, {{unchanged, -1}, {own, 0}}, contentTemplates, false);
    fill(kDesignTemplateId, {{unchanged, -1}, {own, 0}}, designTemplates, false);
    fill(kCodepageId, {{unchanged, -1}}, codepages, true);
    fill(kUrlModeId, {{unchanged, -1}, {Translate(QStringLiteral("document_properties_url_change")), 0}}, {}, false);
    return true;
}

bool CDocumentPropertiesMass::OnCommand(int id, int code, QWidget* control)
{
    if (id == kUrlModeId && code == CBN_SELCHANGE) {
        const auto* mode = Item<QComboBox>(kUrlModeId);
        if (QWidget* edit = GetDlgItem(kUrlEditId)) edit->setEnabled(mode && mode->currentIndex() > 0);
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

void CDocumentPropertiesMass::OnOK()
{
    if (!UpdateData(true)) return;
    auto selected = [this](int id) -> const QComboBox* {
        const auto* combo = Item<QComboBox>(id);
        return combo && combo->currentIndex() > 0 ? combo : nullptr;
    };
    if (const QComboBox* c = selected(kContentTemplateId)) contentTemplateId = c->currentData().toInt();
    if (const QComboBox* c = selected(kDesignTemplateId)) designTemplateId = c->currentData().toInt();
    if (const QComboBox* c = selected(kCodepageId)) codepage = c->currentText();
    if (!selected(kUrlModeId)) url.clear();
    EndDialog(IDOK);
}

Main::MassPropertiesChoices CDocumentPropertiesMass::Choices() const
{
    return {contentTemplateId, designTemplateId, codepage, url, recursive};
}

std::optional<QString> Main::MassPropertiesScript(const std::vector<DocumentKey>& ids,
                                                  const MassPropertiesChoices& choices)
{
    for (const QString* text : {&choices.codepage, &choices.url})
        if (text->contains(u'\r') || text->contains(u'\n')) return std::nullopt;
    QStringList list;
    for (const DocumentKey& key : ids)
        if (!key.IsEmpty()) list << QString::number(key.id);

    QString assignments;
    if (choices.contentTemplateId >= 0) assignments += QStringLiteral("<#_ctpl_id=%1#>").arg(choices.contentTemplateId);
    if (choices.designTemplateId >= 0) assignments += QStringLiteral("<#_dtpl_id=%1#>").arg(choices.designTemplateId);
    auto quoted = [](const QString& text) { return u'"' + Main::EscapeScriptString(text) + u'"'; };
    if (!choices.codepage.isEmpty()) assignments += QStringLiteral("<#_codepage=") + quoted(choices.codepage) + "#>";
    if (!choices.url.isEmpty()) {
        assignments += QStringLiteral("<#_url=") + quoted(choices.url) + QStringLiteral("#>");
        assignments += QStringLiteral("<#_file=") + quoted(choices.url) + QStringLiteral("#>");
    }
    // Nothing chosen, nothing to do.
    if (assignments.isEmpty()) return std::nullopt;

    QString script = QStringLiteral("<foreach name=x data=\"") + list.join(u',') + QStringLiteral("\">");
    script += QStringLiteral("<base[<foreach[x]._value>]>") + assignments;
    if (choices.recursive) {
        script += QStringLiteral("<foreach name=i path=<foreach[x]._value>~\".*\">");
        script += QStringLiteral("<base[<foreach[i]._id>]>") + assignments + QStringLiteral("</foreach>");
    }
    return script + QStringLiteral("</foreach>");
}
