#pragma once
// The user and group sheet of servers from version 100 on: a main page (a
// user's login, name, password, global rights and groups, or a group's name
// and rights) and the folder access page, read with "ReadUser" and written
// as one record with "CreateUser" or "WriteUser".
//
// Passwords are write-only: the server never sends one, the password edits
// start empty, and a record saved with both empty carries no "_password"
// (the stored one stays). A typed password must match its repetition and
// goes as typed: the session sends only its digest. A sheet whose record
// could not be read offers only Cancel, so an empty form never overwrites
// the record.
#include "Main/model/admin/AdminRecords.h"
#include "Main/admin/UserFields.h"
#include "Main/admin/UserPropertiesAcl.h"
#include "Main/dialogs/PropertiesTabCtrl.h"
#include "Main/model/RecordCompare.h"
#include "Main/model/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include "xml/XmlElement.h"
#include <memory>

// The main page of a user.
class CUserPropertiesMain : public XDialog, public UserFieldIds {
    Q_OBJECT
public:
    explicit CUserPropertiesMain(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    BusHandle frameHandle = 0;
    IdNameList groups;  // the server's groups, in the order the list shows them

    // The record's fields into the controls; the password edits stay empty.
    void Load(const XmlElement& record);
    // Adds "_login", "_name", "_password" (only when one was typed),
    // "_groups" and "_rights"; 0 after a refusal shown to the user.
    // A new user needs a password.
    int Save(XmlElement& record, bool newRecord);
    // The same fields as they stand, unchecked.
    void Collect(XmlElement& record) const;
    // Empties both password edits.
    void ClearPasswords();

protected:
    bool OnInitDialog() override;
};

// The main page of a group.
class CGroupPropertiesMain : public XDialog {
    Q_OBJECT
public:
    static constexpr int kNameId = 1022;
    explicit CGroupPropertiesMain(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    BusHandle frameHandle = 0;

    void Load(const XmlElement& record);
    // Adds "_name", "_login" (the name again) and "_rights"; 0 after a refusal.
    int Save(XmlElement& record);
    // The same fields as they stand, unchecked.
    void Collect(XmlElement& record) const;

protected:
    bool OnInitDialog() override;
};

class CUserProperties : public XDialog {
    Q_OBJECT
public:
    explicit CUserProperties(QWidget* parent = nullptr, EmbeddedViewBus bus = EmbeddedThisModule());
    ~CUserProperties() override;
    static XDialogTemplate Description();

    BusHandle frameHandle = 0;
    BusHandle sessionHandle = 0;
    int isGroup = 0;
    IdNameList groups;
    // 0 for a new record; after OK the id of the record written.
    int recordId = 0;

    CPropertiesTabCtrl tabs;

    CUserPropertiesMain* UserPage() const { return userPage.get(); }
    CGroupPropertiesMain* GroupPage() const { return groupPage.get(); }
    CUserPropertiesAcl* AclPage() const { return aclPage.get(); }
    // The record could not be read: only Cancel is left.
    bool ReadFailed() const { return readFailed; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Load();
    // The differences as the conflict box names them: the sheet's own
    // labels, a password's values never shown.
    Main::FieldDifferences Labelled(Main::FieldDifferences fields) const;
    // The record OK writes, from the pages as they stand, unchecked.
    XmlElement Collect() const;

    EmbeddedViewBus bus;
    std::unique_ptr<CGroupPropertiesMain> groupPage;
    std::unique_ptr<CUserPropertiesMain> userPage;
    std::unique_ptr<CUserPropertiesAcl> aclPage;
    TabPageList pages;
    XButton okButton, cancelButton;
    bool readFailed = false;
    QString m_shown;   // the stored record as the sheet would write it untouched
    QString m_read;    // the stored record as it was read
    int m_logins = 0;  // the session's logins when it was read
};
