#pragma once
// The connection list dialog shown before every login: the user picks one of
// the stored server connections, adds, edits and deletes connections, and
// edits the proxy settings. A "quor" link naming a stored host picks that
// connection without asking.
//
// The stored list is read from and written to the section "LocalData" of the
// local store ("connections", "connectionCurrent", "proxy"; formats in
// ConnectionRecords.h). When the list holds passwords sealed under a pass
// phrase, the pass phrase is asked before anything is shown; the passwords
// then stay sealed under it whenever the dialog saves the list. Without a
// pass phrase, passwords are not remembered: the one typed in this run still
// reaches this login.
#include "bus/ConfigRecords.h"
#include "Main/model/connections/ConnectionVault.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include "xml/XmlElement.h"

class QListWidget;

class CConnections : public XDialog {
    Q_OBJECT
public:
    static constexpr int kListId = 1004;
    static constexpr int kAddId = 1056;
    static constexpr int kEditId = 1058;
    static constexpr int kDeleteId = 1059;
    static constexpr int kProxyId = 1006;
    static const QString kHelpPage;

    CConnections();
    ~CConnections() override;

    // The host's parameter tree when it holds a "quor" link; set before DoModal.
    void SetParameters(const XmlElement& parameters) { m_parameters = parameters; }
    // Asks "System" for its parameter tree ("GetParameters"; the host hands a
    // link to its first reader only). The tree when it holds a "quor" link
    // with a host, else an empty element.
    static XmlElement LinkParameters();

    // Asks for the pass phrase when the stored list needs one, then runs the
    // dialog modally through the modal seam. IDOK when a connection was
    // chosen; IDCANCEL when the user cancelled the dialog or the pass-phrase
    // prompt. A link that names a stored connection ends it with IDOK at once.
    int DoModal();

    // The chosen connection as the login needs it: host trimmed and without
    // "http://", the password in the clear. An empty element when none was chosen.
    XmlElement GetSelectedConnection() const;
    // The proxy settings, the password in the clear.
    XmlElement GetProxySettings() const { return m_proxy; }
    // Index of the chosen or last edited connection; -1 when none.
    int Chosen() const { return m_chosen; }

    bool OnCommand(int id, int code, QWidget* control) override;

    static XDialogTemplate Description();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(XDataExchange& dx) override;

private:
    bool UnlockStoredList(const ConfigMap& section);
    // A damaged stored list is reported; false when the user does not go on
    // with the records that could be read.
    bool AcceptDamagedList(const ConfigMap& section);
    // With the first write after a damaged list was read, its stored text is
    // copied to "connectionsDamaged" in the same write.
    void KeepDamagedListAside(ConfigMap& values);
    // A message box of the list (its caption), through the modal seam.
    int Ask(const QString& key, int buttons);
    void LoadConnections();
    void SaveConnections(int current);
    void OnAddConnection();
    void OnEditConnection();
    void OnDeleteConnection();
    void OnProxy();
    // Selects the first line (in list order) whose item data is index; 1 when found.
    int SelectByItemData(int index);
    // Item data of the selected line; -1 when none.
    int SelectedIndex() const;
    QListWidget* List() const;
    void FocusList();
    void WipeSessions();

    XmlElement m_parameters;
    ConfigMap m_section;
    XmlElement m_sessions;
    XmlElement m_proxy;
    int m_chosen = -1;
    int m_linkIndex = -1;
    // False when the stored list could not be read (or its passwords not be
    // opened): then nothing is written over it.
    bool m_writable = true;
    bool m_rewriting = false;
    // The damaged stored list the user went on with, until it is kept aside.
    QString m_damagedList;
    ConnectionVault m_vault;
    XButton m_add;
    XButton m_edit;
    XButton m_delete;
};
