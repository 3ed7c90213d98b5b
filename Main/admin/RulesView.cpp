/*
 * Two modal dialogs work on a list of rules: one shows and filters the list, the other edits a
 * single rule for it. On opening, the list dialog fetches the rules into a working list and keeps
 * a second copy as read. Each visible row carries its index in the working list, and every action
 * goes through that index. Adding, changing, toggling and deleting alter only the working list and
 * its modified marks, after which the rows are rebuilt. OK reads the server's rules again, lays
 * the marked changes over them, asks about conflicts and only then writes.
 */
#include "Main/admin/RulesView.h"
#include "bus/HelpPages.h"
#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/SheetSave.h"
#include "Main/ErrorBox.h"
#include "Main/model/ScriptReplies.h"
#include "xcontrols/ModalSeam.h"
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {
// The two dialogs number their controls independently, so 1139 to 1142 appear in both sets for
// different controls. Each set fits only its own template.
constexpr int kEventLabelId = 1139, kObjectLabelId = 1140, kAllGroupId = 1141, kRuleGroupId = 1142;
constexpr int kNameGroupId = 1139, kConditionGroupId = 1140, kEditEventLabelId = 1141, kEditObjectLabelId = 1142,
              kScriptLabelId = 1143;

// A write succeeds with 1 only: a negative value is the server's refusal.
bool IsWriteSuccess(int status) { return status == 1; }

// An id with no control is passed over, so the layout code does not depend on every control being
// present.
void AddAnchor(AnchorLayout& anchors, XDialog* dialog, int id, unsigned flags)
{
    if (QWidget* w = dialog->GetDlgItem(id)) anchors.Add(dialog, w, flags);
}

// Row i of the combo is choices[i]. The callers use the current row directly as an index into the
// table, so sorting the combo or adding an extra row would pair texts with the wrong keys.
void FillChoices(XDialog* dialog, QComboBox* combo, const Main::RuleChoices& choices)
{
    combo->clear();
    for (const Main::RuleChoice& c : choices) combo->addItem(dialog->Translate(c.text));
}
}  // namespace

// ---------------------------------------------------------------- CRuleEdit

XDialogTemplate CRuleEdit::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_RULE_EDIT"), QStringLiteral("rule"), 300, 232,
                                   XT::kCentered | WS_THICKFRAME);
    d.controls = {
        XT::GroupBox(QStringLiteral("rule_name"), kNameGroupId, 7, 4, 286, 30),
        XT::EditText(kNameId, 14, 16, 272, 12, ES_AUTOHSCROLL),
        XT::GroupBox(QStringLiteral("rule_condition"), kConditionGroupId, 7, 37, 286, 46),
        XT::LText(QStringLiteral("rules_event"), kEditEventLabelId, 14, 50, 60, 8),
        XT::ComboBox(kEventId, 78, 48, 208, 100),
        XT::LText(QStringLiteral("rules_object"), kEditObjectLabelId, 14, 66, 60, 8),
        XT::ComboBox(kObjectId, 78, 64, 208, 100),
        XT::LText(QStringLiteral("rule_script"), kScriptLabelId, 7, 88, 120, 8),
        XT::EditText(kScriptId, 7, 98, 286, 108,
                     ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL),
    };
    d.controls << XT::OkCancel(182, 239, 212, 54, 14);
    return d;
}

CRuleEdit::CRuleEdit(QWidget* parent) : XDialog(Description(), parent) {}

void CRuleEdit::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
}

bool CRuleEdit::OnInitDialog()
{
    // While this is false OnCommand ignores change notices from the script edit, so filling it
    // below does not count as typing.
    m_ready = false;
    Main::SetHelpPage(HelpPages::Page(HelpPages::kRuleEdit));
    XDialog::OnInitDialog();
    SetDlgItemText(kNameId, name);
    SetDlgItemText(kScriptId, Main::ScriptWithLf(Main::ScriptForEditing(script)));
    m_scriptModified = false;
    // An index outside the table selects row 0: with 5 choices, both -1 and 5 give 0. Without a
    // table the combo is left as it is.
    auto fill = [this](int id, const Main::RuleChoices* choices, int index) {
        auto* combo = Item<QComboBox>(id);
        if (!combo || !choices) return;
        FillChoices(this, combo, *choices);
        combo->setCurrentIndex(index >= 0 && index < int(choices->size()) ? index : 0);
    };
    fill(kEventId, events, eventIndex);
    fill(kObjectId, objects, objectIndex);
    if (QWidget* edit = GetDlgItem(kNameId)) edit->setFocus();

    // Starting from an empty layout drops the anchors of an earlier opening. They are taken after
    // the base class has initialised the dialog, since they are looked up through its controls.
    m_anchors = AnchorLayout();
    for (int id : {kNameGroupId, kNameId, kConditionGroupId, kEventId, kObjectId, kScriptLabelId})
        AddAnchor(m_anchors, this, id, 7);
    for (int id : {kEditEventLabelId, kEditObjectLabelId}) AddAnchor(m_anchors, this, id, 5);
    AddAnchor(m_anchors, this, kScriptId, AnchorLayout::kStretch);
    for (int id : {IDOK, IDCANCEL}) AddAnchor(m_anchors, this, id, AnchorLayout::kBottomRight);
    m_ready = true;
    // False follows the Win32 dialog convention: the focus was set here, on the name, and is to
    // stay there.
    return false;
}

bool CRuleEdit::OnCommand(int id, int code, QWidget* control)
{
    // The mark stays set even if the user types the old text back. It decides both whether OnOK
    // takes the script from the edit and whether OnCancel asks first.
    if (m_ready && id == kScriptId && code == EN_CHANGE) m_scriptModified = true;
    return XDialog::OnCommand(id, code, control);
}

// Copies the controls into the public fields, which the owner reads after DoModal gives IDOK.
// Before this point the fields keep what the owner put in, so a cancelled dialog changes nothing.
void CRuleEdit::OnOK()
{
    name = GetDlgItemText(kNameId);
    // A script left as shown goes back as it was stored: what the edit shows
    // of it ("'" for "&apos;", LF line ends) is no change of the user's.
    if (m_scriptModified) script = Main::ScriptWithCrLf(GetDlgItemText(kScriptId));
    // An empty combo reports -1, which becomes 0 here. The owner still checks the index against
    // its table, because 0 is out of range when the table is empty.
    auto index = [this](int id) {
        const auto* combo = Item<QComboBox>(id);
        const int i = combo ? combo->currentIndex() : 0;
        return i < 0 ? 0 : i;
    };
    eventIndex = index(kEventId);
    objectIndex = index(kObjectId);
    XDialog::OnOK();
}

void CRuleEdit::OnCancel()
{
    // Only typing in the script brings up the question. Any answer other than OK keeps the dialog
    // open with the text as typed.
    if (m_scriptModified &&
        ModalSeam::MessageBox(this, Translate(QStringLiteral("rule_edit_cancel")),
                              Translate(QStringLiteral("rule_edit_cancel_title")), MB_OKCANCEL) != IDOK)
        return;
    XDialog::OnCancel();
}

void CRuleEdit::resizeEvent(QResizeEvent* event)
{
    XDialog::resizeEvent(event);
    m_anchors.Resize(this);
}

// ---------------------------------------------------------------- CRulesView

XDialogTemplate CRulesView::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_RULES"), QStringLiteral("rules"), 330, 262, XT::kCentered | WS_THICKFRAME);
    d.controls = {
        XT::LText(QStringLiteral("rules_event"), kEventLabelId, 7, 9, 60, 8),
        XT::ComboBox(kEventId, 70, 7, 253, 100),
        XT::LText(QStringLiteral("rules_object"), kObjectLabelId, 7, 25, 60, 8),
        XT::ComboBox(kObjectId, 70, 23, 253, 100),
        XT::GroupBox(QStringLiteral("rules_all"), kAllGroupId, 7, 40, 316, 92),
        XT::ListBox(kListId, 14, 52, 240, 74, WS_VSCROLL),
        XT::PushButton(QStringLiteral("add"), kAddId, 260, 52, 56, 14),
        XT::PushButton(QStringLiteral("change"), kChangeId, 260, 70, 56, 14),
        XT::PushButton(QStringLiteral("delete"), kDeleteId, 260, 88, 56, 14),
        XT::GroupBox(QStringLiteral("rule_properties"), kRuleGroupId, 7, 136, 316, 100),
        XT::EditText(kShownId, 14, 148, 302, 70, ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL),
        XT::AutoCheckBox(QStringLiteral("rule_active"), kActiveId, 14, 222, 120, 10),
    };
    d.controls << XT::OkCancel(212, 269, 242, 54, 14);
    return d;
}

// Both tables are filled once here and stay unchanged, so combo rows remain valid indices and the
// edit dialog can hold plain pointers to them while it runs. The object table depends on the
// server's version, the event table does not.
CRulesView::CRulesView(int version, QWidget* frame)
    : XDialog(Description(), frame),
      serverVersion(version),
      events(Main::RuleEvents()),
      objects(Main::RuleObjects(version))
{}

void CRulesView::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
    DDX_Control(dx, kAddId, m_add);
    DDX_Control(dx, kChangeId, m_change);
    DDX_Control(dx, kDeleteId, m_delete);
}

bool CRulesView::OnInitDialog()
{
    Main::SetHelpPage(HelpPages::Page(HelpPages::kRules));
    XDialog::OnInitDialog();
    auto* eventCombo = Item<QComboBox>(kEventId);
    auto* objectCombo = Item<QComboBox>(kObjectId);
    if (!eventCombo || !objectCombo) return false;
    // The combos must be filled and set before the rules are read: ReadRules ends in FillList,
    // which gives up when either combo has no current row. Row 0 in both means no filter, so every
    // rule is listed at first.
    FillChoices(this, eventCombo, events);
    FillChoices(this, objectCombo, objects);
    eventCombo->setCurrentIndex(0);
    objectCombo->setCurrentIndex(0);
    // ReadRules appends to this list, so without clearing it a second opening would show the rules
    // twice.
    rules.clear();
    ReadRules();

    m_anchors = AnchorLayout();
    for (int id : {kEventLabelId, kObjectLabelId}) AddAnchor(m_anchors, this, id, 5);
    for (int id : {kEventId, kObjectId, kAllGroupId, kListId}) AddAnchor(m_anchors, this, id, 7);
    for (int id : {kAddId, kChangeId, kDeleteId}) AddAnchor(m_anchors, this, id, 6);
    for (int id : {kRuleGroupId, kShownId}) AddAnchor(m_anchors, this, id, AnchorLayout::kStretch);
    AddAnchor(m_anchors, this, kActiveId, 11);
    for (int id : {IDOK, IDCANCEL}) AddAnchor(m_anchors, this, id, AnchorLayout::kBottomRight);
    // Unlike CRuleEdit, no focus is set here, so true leaves the first focus to the dialog.
    return true;
}

// Serves both the opening and the second read in OnOK. An empty list is a valid answer and differs
// from nullopt: taking a failed read for an empty list would make the server's rules look deleted.
std::optional<Main::RuleList> CRulesView::ReadStoredRules()
{
    Main::DialogRequest r;
    r.session = sessionHandle;
    r.command = QStringLiteral("ReadRules");
    r.value = 0;
    r.value2 = documentId;
    r.errorKey = QStringLiteral("error_rules_get");
    const Main::DialogReply reply = r.Run(this);
    if (!reply.ok) return std::nullopt;
    // Rules cut short would read as rules another session deleted.
    if (!Main::IsWholeReply(reply.text)) {
        // The request itself succeeded, so it raised no error box of its own; the cut reply has to
        // be reported here.
        Main::ShowErrorBox(this, QStringLiteral("error_rules_get"), QString());
        return std::nullopt;
    }
    return Main::ReadRuleList(reply.text);
}

// A failed read still goes through FillList, which then leaves the list empty and disabled.
void CRulesView::ReadRules()
{
    if (const std::optional<Main::RuleList> stored = ReadStoredRules()) {
        rules.insert(rules.end(), stored->begin(), stored->end());
        // This copy must stay untouched by later edits. OnOK compares it with the working list and
        // the fresh read to tell the user's changes from those made elsewhere.
        m_read = *stored;
    }
    FillList();
}

// Rebuilds the rows from the working list. A rule must pass both filters, and row 0 of a combo
// lets everything through: with event row 2 and object row 0, rules with the key events[2].key are
// listed whatever their scope. The selection returns to the first row, not to the rule last worked
// on.
void CRulesView::FillList()
{
    auto* eventCombo = Item<QComboBox>(kEventId);
    auto* objectCombo = Item<QComboBox>(kObjectId);
    auto* list = Item<QListWidget>(kListId);
    if (!eventCombo || !objectCombo || !list) return;
    const int a = eventCombo->currentIndex();
    const int b = objectCombo->currentIndex();
    if (a < 0 || b < 0 || a >= int(events.size()) || b >= int(objects.size())) return;
    {
        // Clearing and filling the list would otherwise send selection notices, each running
        // ShowRule on a half-built list. With them blocked, ShowRule has to be called once by hand
        // at the end.
        const QSignalBlocker quiet(list);
        list->clear();
        for (size_t i = 0; i < rules.size(); ++i) {
            const Main::RuleRecord& r = rules[i];
            // Deleted rules stay in the working list and are only hidden, so the indices held by
            // rows stay right and OnOK still sees the deletion.
            if (r.deleted) continue;
            if (a != 0 && r.eventName != events[size_t(a)].key) continue;
            if (b != 0 && r.scope != objects[size_t(b)].key) continue;
            auto* item = new QListWidgetItem(r.name, list);
            // Rows and indices part as soon as a rule is filtered out: if the middle one of three
            // is hidden, rows 0 and 1 hold 0 and 2.
            item->setData(Qt::UserRole, int(i));
        }
        if (list->count() > 0) list->setCurrentRow(0);
    }
    list->setEnabled(list->count() > 0);
    ShowRule();
}

// Gives the index stored in the current row, not the row number. Callers must test for -1, which
// also covers a missing list and an index outside the working list.
int CRulesView::SelectedRule() const
{
    const auto* list = Item<QListWidget>(kListId);
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item) return -1;
    const int index = item->data(Qt::UserRole).toInt();
    return index >= 0 && index < int(rules.size()) ? index : -1;
}

// Builds a read-only text of an event line, an object line, a blank line and the script. A key
// that is in neither table gives no line, and without both lines the blank one is dropped too. The
// text is cleared first, so nothing of the previous rule remains when none is selected.
void CRulesView::ShowRule()
{
    SetDlgItemText(kShownId, QString());
    const int index = SelectedRule();
    if (index < 0) return;
    const Main::RuleRecord& r = rules[size_t(index)];
    QString text;
    for (const Main::RuleChoice& c : events)
        if (c.key == r.eventName)
            text += Translate(QStringLiteral("rules_event")) + QStringLiteral(": ") + Translate(c.text) +
                    QStringLiteral("\r\n");
    for (const Main::RuleChoice& c : objects)
        if (c.key == r.scope)
            text += Translate(QStringLiteral("rules_object")) + QStringLiteral(": ") + Translate(c.text) +
                    QStringLiteral("\r\n");
    if (!text.isEmpty()) text += QStringLiteral("\r\n");
    text += r.script;
    CheckDlgButton(kActiveId, r.active != 0 ? BST_CHECKED : BST_UNCHECKED);
    // The joined text and the stored script may both hold CRLF, so the conversion is done once
    // over the whole. The rule itself is not altered.
    SetDlgItemText(kShownId, Main::ScriptWithLf(text));
}

bool CRulesView::OnCommand(int id, int code, QWidget* control)
{
    if (code == CBN_SELCHANGE && (id == kEventId || id == kObjectId)) FillList();
    if (code == LBN_SELCHANGE && id == kListId) ShowRule();
    if (code == BN_CLICKED) {
        switch (id) {
        case kActiveId: OnActiveClicked(); break;
        case kAddId: OnAdd(); break;
        case kChangeId: OnChange(); break;
        case kDeleteId: OnDelete(); break;
        default: break;
        }
    }
    // The base class gets every command, including those handled above.
    return XDialog::OnCommand(id, code, control);
}

void CRulesView::OnActiveClicked()
{
    const int index = SelectedRule();
    if (index < 0) return;
    rules[size_t(index)].active = IsDlgButtonChecked(kActiveId) == BST_CHECKED ? 1 : 0;
    // A second click that restores the old state still leaves the rule marked; sorting out real
    // differences is left to OnOK.
    rules[size_t(index)].modified = 1;
}

// The current filters are offered as the new rule's event and object. The record joins the working
// list only after OK.
void CRulesView::OnAdd()
{
    const auto* eventCombo = Item<QComboBox>(kEventId);
    const auto* objectCombo = Item<QComboBox>(kObjectId);
    CRuleEdit edit(this);
    edit.eventIndex = eventCombo ? eventCombo->currentIndex() : 0;
    edit.objectIndex = objectCombo ? objectCombo->currentIndex() : 0;
    edit.events = &events;
    edit.objects = &objects;
    if (edit.DoModal() != IDOK) return;
    Main::RuleRecord r;
    r.documentId = documentId;
    r.active = 1;
    r.order = 55;
    r.modified = 1;
    r.name = edit.name;
    r.script = edit.script;
    r.eventName =
        edit.eventIndex >= 0 && edit.eventIndex < int(events.size()) ? events[size_t(edit.eventIndex)].key : QString();
    r.scope = edit.objectIndex >= 0 && edit.objectIndex < int(objects.size()) ? objects[size_t(edit.objectIndex)].key
                                                                              : QString();
    rules.push_back(std::move(r));
    // The new rule appears only if it passes the current filters. One made for another event is
    // kept but not listed until the filter changes.
    FillList();
}

void CRulesView::OnChange()
{
    const int index = SelectedRule();
    if (index < 0) return;
    Main::RuleRecord& r = rules[size_t(index)];
    CRuleEdit edit(this);
    edit.name = r.name;
    edit.script = r.script;
    edit.eventIndex = Main::ChoiceIndex(events, r.eventName);
    edit.objectIndex = Main::ChoiceIndex(objects, r.scope);
    edit.events = &events;
    edit.objects = &objects;
    if (edit.DoModal() != IDOK) return;
    // The record is fetched again by its index after the modal loop, because a reference into the
    // list would not survive its growth. The index holds, since deleting marks records and does
    // not erase them.
    Main::RuleRecord& changed = rules[size_t(index)];
    changed.name = edit.name;
    changed.script = edit.script;
    // With an index outside the table the rule keeps the key it had.
    if (edit.eventIndex >= 0 && edit.eventIndex < int(events.size()))
        changed.eventName = events[size_t(edit.eventIndex)].key;
    if (edit.objectIndex >= 0 && edit.objectIndex < int(objects.size()))
        changed.scope = objects[size_t(edit.objectIndex)].key;
    changed.modified = 1;
    FillList();
}

void CRulesView::OnDelete()
{
    const int index = SelectedRule();
    if (index < 0) return;
    if (ModalSeam::MessageBox(this, Translate(QStringLiteral("rules_delete_confirm")),
                              Translate(QStringLiteral("rules_delete")), MB_OKCANCEL) != IDOK)
        return;
    // A rule with id 17 ends up deleted and modified, so OK passes the deletion on. One with id 0,
    // marked modified by OnAdd, loses that mark again and by itself causes no write.
    Main::RuleRecord& r = rules[size_t(index)];
    r.deleted = 1;
    // A rule that never reached the server is simply dropped.
    r.modified = r.id != 0 ? 1 : 0;
    FillList();
}

// Every early return except the reload leaves the dialog open with the edits intact. Without
// modified rules it closes and sends no request.
void CRulesView::OnOK()
{
    if (Main::AnyModified(rules)) {
        // The view held no lock while its user worked: the rules are read
        // again, and only what the user changed goes over them.
        const std::optional<Main::RuleList> stored = ReadStoredRules();
        if (!stored) return;
        const Main::RuleChangesOverCopy over = Main::PutRuleChangesOverCopy(m_read, rules, *stored);
        // Write goes on to the request. Reload closes with kReloadSheet instead of IDOK, so the
        // caller can tell it from a finished save.
        switch (Main::AskOverConflicts(this, over.conflicts)) {
        case Main::SheetStep::Write: break;
        case Main::SheetStep::Reload: EndDialog(Main::kReloadSheet); return;
        case Main::SheetStep::Stay: return;
        }
        // The marks can come to no real difference from the server's rules. There is then nothing
        // to send, and the dialog closes as if saved.
        if (over.rules.empty()) {
            XDialog::OnOK();
            return;
        }
        Main::DialogRequest r;
        r.session = sessionHandle;
        r.command = QStringLiteral("WriteRules");
        r.text = Main::WriteRuleList(over.rules);
        r.errorKey = QStringLiteral("error_rules_save");
        r.success = IsWriteSuccess;
        // A refused write keeps the dialog and every edit: the user may try again or cancel.
        if (!r.Run(this).ok) return;
    }
    XDialog::OnOK();
}

void CRulesView::resizeEvent(QResizeEvent* event)
{
    XDialog::resizeEvent(event);
    m_anchors.Resize(this);
}
