#pragma once
// The rules of one document or folder (CRulesView): filtered by event and
// object, shown one at a time, added, changed, switched on or off and
// deleted in memory, and written back in one request on OK. CRuleEdit edits
// one rule's name, event, object and script.
#include "xcontrols/AnchorLayout.h"
#include "Main/model/admin/RuleRecord.h"
#include "bus/DataStruct.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include <optional>

class CRuleEdit : public XDialog {
    Q_OBJECT
public:
    static constexpr int kNameId = 1027, kScriptId = 1028, kEventId = 1029, kObjectId = 1030;
    explicit CRuleEdit(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    QString name;
    QString script;
    int eventIndex = 0;
    int objectIndex = 0;
    const Main::RuleChoices* events = nullptr;  // the owner's tables
    const Main::RuleChoices* objects = nullptr;

    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AnchorLayout m_anchors;
    XButton m_ok, m_cancel;
    bool m_scriptModified = false;
    bool m_ready = false;
};

class CRulesView : public XDialog {
    Q_OBJECT
public:
    static constexpr int kListId = 1000, kActiveId = 1005, kAddId = 1017, kChangeId = 1018, kDeleteId = 1019,
                         kShownId = 1027, kEventId = 1029, kObjectId = 1030;
    CRulesView(int version, QWidget* frame);
    static XDialogTemplate Description();

    const int serverVersion;
    BusHandle sessionHandle = 0;
    int documentId = 0;          // the document or folder whose rules are shown
    int& folderId = documentId;  // the connection window's name for it

    const Main::RuleList& Rules() const { return rules; }
    const Main::RuleChoices& Events() const { return events; }
    const Main::RuleChoices& Objects() const { return objects; }

    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The rules of the object as the server holds them now; nothing, after
    // the error box, when they cannot be read whole.
    std::optional<Main::RuleList> ReadStoredRules();
    void ReadRules();
    void FillList();
    void ShowRule();
    int SelectedRule() const;  // index in rules, -1 for none
    void OnActiveClicked();
    void OnAdd();
    void OnChange();
    void OnDelete();

    AnchorLayout m_anchors;
    Main::RuleChoices events;
    Main::RuleChoices objects;
    Main::RuleList rules;
    Main::RuleList m_read;  // as read when the view opened: what OK's changes are told from
    XButton m_ok, m_cancel, m_add, m_change, m_delete;
};
