#pragma once
// The administration windows as the connection window meets them: how each
// is constructed and the members the window sets before the modal run and
// reads back after it. Each window's controls and requests are in its own
// files of this folder.
#include "Main/admin/LogView.h"
#include "Main/admin/PasswordChange.h"
#include "Main/admin/PropertiesDlg.h"
#include "Main/admin/RoleMapEditor.h"
#include "Main/admin/RulesView.h"
#include "Main/model/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "xcontrols/XDialog.h"
#include <QPointer>
#include <QString>
#include <optional>
