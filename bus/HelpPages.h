#pragma once
// The manual's pages the windows and dialogs name when they gain the focus
// ("HelpSetPage"): paths under the program folder's "doc/", one per place a
// user can ask for help. The manual ships a page for each of them in every
// language (doc/<language>/users/…), and its test walks this table.
#include <QString>
#include <QStringView>
#include <array>

namespace HelpPages {
// The manual's contents: what the help command opens when no window named a page.
inline constexpr QStringView kContents = u"/doc/users/index.htm";
// The connection list ("Select connection") and the way to a server.
inline constexpr QStringView kConnectionList = u"/doc/users/start/begin/editconnection/index.htm";
inline constexpr QStringView kConnecting = u"/doc/users/start/begin/setconnection/index.htm";
// The connection window: tree, list, preview, and the document commands.
inline constexpr QStringView kDocuments = u"/doc/users/core/operations/documents/index.htm";
inline constexpr QStringView kNewDocument = u"/doc/users/core/operations/documents/create/index.htm";
inline constexpr QStringView kDeleteDocuments = u"/doc/users/core/operations/documents/delete/index.htm";
inline constexpr QStringView kMoveDocuments = u"/doc/users/core/operations/documents/move/index.htm";
inline constexpr QStringView kDocumentProperties = u"/doc/users/core/operations/documents/properties/index.htm";
inline constexpr QStringView kFolderProperties = u"/doc/users/core/operations/folders/properties/index.htm";
inline constexpr QStringView kDocumentTypes = u"/doc/users/core/types/index.htm";
// Administration.
inline constexpr QStringView kPublishPoint = u"/doc/users/core/publishpoints/index.htm";
inline constexpr QStringView kRepositoryStore = u"/doc/users/core/repository/store/index.htm";
inline constexpr QStringView kRepositoryRestore = u"/doc/users/core/repository/restore/index.htm";
inline constexpr QStringView kRules = u"/doc/users/core/rules/index.htm";
inline constexpr QStringView kRuleEdit = u"/doc/users/core/rules/create/index.htm";
inline constexpr QStringView kAuditLog = u"/doc/users/start/audit/index.htm";
inline constexpr QStringView kUsersAndGroups = u"/doc/users/start/users/admin/index.htm";
// The document editor, and its design mode.
inline constexpr QStringView kEditor = u"/doc/users/vellamor/htmlcontrol/edit/index.htm";
inline constexpr QStringView kDesignMode = u"/doc/users/vellamor/create/index.htm";

inline constexpr std::array kAll = {
    kContents,      kConnectionList,     kConnecting,       kDocuments,      kNewDocument,     kDeleteDocuments,
    kMoveDocuments, kDocumentProperties, kFolderProperties, kPublishPoint,   kRepositoryStore, kRepositoryRestore,
    kRules,         kRuleEdit,           kAuditLog,         kUsersAndGroups, kEditor,          kDesignMode,
    kDocumentTypes};

inline QString Page(QStringView page) { return page.toString(); }
}  // namespace HelpPages
