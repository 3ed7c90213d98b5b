#pragma once
// The administration windows as the connection window meets them: how each
// is constructed and the members the window sets before the modal run and
// reads back after it. Their controls and requests come with each window's
// own work; until then a window is its members on the common dialog base.
#include "Main/admin/PasswordChange.h"
#include "Main/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "xcontrols/XDialog.h"
#include <QPointer>
#include <QString>
#include <optional>

class CLogView : public XDialog {
public:
    explicit CLogView(QWidget* frame) : XDialog(frame) {}
    BusHandle sessionHandle = 0;
    std::optional<int> documentId;  // none: the whole system's log
    // A copy of the window's users; group entries are skipped.
    void SetUsers(const UserListMap& all, QWidget* window)
    {
        users.clear();
        for (const auto& [id, entry] : all)
            if (entry.type != QStringLiteral("group")) users.emplace(id, entry);
        usersWindow = window;
    }
    const UserListMap& Users() const { return users; }

protected:
    UserListMap users;
    QPointer<QWidget> usersWindow;
};

class CPropertiesDlg : public XDialog {
public:
    explicit CPropertiesDlg(QWidget* frame) : XDialog(frame) {}
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;
};

class CRoleMapEditor : public XDialog {
public:
    explicit CRoleMapEditor(QWidget* frame) : XDialog(frame) {}
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;
    int roleMapId = 0;  // the role map document
};

class CRulesView : public XDialog {
public:
    CRulesView(int version, QWidget* frame) : XDialog(frame), serverVersion(version) {}
    const int serverVersion;
    BusHandle sessionHandle = 0;
    int folderId = 0;
};
