#pragma once
// The administration sheet: the server's users and groups in two lists, with
// Add, Delete and Properties for the list the user last picked in (a click
// on it or a key typed in it; Tab passing through changes nothing). Editing
// opens the user and group sheet on servers from version 100 on, the
// single-window dialogs below it. The lists the logged-in user has no right to change
// (rights bit 1 for users, 2 for groups) are disabled.
#include "Main/model/admin/AdminRecords.h"
#include "Main/dialogs/PropertiesTabCtrl.h"
#include "Main/model/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include <memory>
#include <optional>

class CPropertiesUsers : public XDialog {
    Q_OBJECT
public:
    static constexpr int kUsersId = 1000, kGroupsId = 1001, kAddId = 1006, kDeleteId = 1017, kPropertiesId = 1018;
    // Servers below this version get the single-window dialogs.
    static constexpr int kSheetVersion = 100;

    explicit CPropertiesUsers(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;
    int activeList = kUsersId;
    IdNameList groups;  // in the order of the last groups reply
    int serverVersion = 0;
    Main::UserRights userRights = 0;

    // Refill a list, selecting the entry of that id (-1: none).
    void ReadUsers(int selectId);
    void ReadGroups(int selectId);
    // As a press of the mouse on that list does.
    void SetActiveList(int id);

    void OnAdd();
    void OnDelete();
    void OnProperties();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the dialog of the server's generation for a user or group (id 0:
    // a new one); the id it holds after OK, or nullopt.
    std::optional<int> RunRecordDialog(bool group, int id);
    int SelectedId(int listId) const;
    void ReadList(int listId, int selectId);

    XButton closeButton, addButton, deleteButton, propertiesButton;
};

class CPropertiesDlg : public XDialog {
    Q_OBJECT
public:
    explicit CPropertiesDlg(QWidget* frame = nullptr);
    ~CPropertiesDlg() override;
    static XDialogTemplate Description();

    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;

    CPropertiesTabCtrl tabs;
    CPropertiesUsers* UsersPage() const { return usersPage.get(); }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;

private:
    std::unique_ptr<CPropertiesUsers> usersPage;
    TabPageList pages;
};
