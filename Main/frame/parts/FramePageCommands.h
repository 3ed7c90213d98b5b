#pragma once
// What Main's plug-ins and the window's hosted pages ask of the connection
// window: the plug-in commands, and the page functions that arrive as
// "ExecuteCommand". Pages are outside code: what they ask is checked against
// what the window itself handed out (its own server, files the user picked here).
#include "Main/frame/PartInterfaces.h"
#include "bus/DataStruct.h"
#include "Main/model/PageRules.h"
#include <QStringList>
#include <map>
#include <optional>

struct PluginDataStruct;
class FrameCommandTable;
class XmlElement;

class FramePageCommands {
public:
    FramePageCommands(const FrameServices& services, FolderTree& tree, DocumentStore& documents,
                      const FrameCommandTable& table, UserRecordDialog& records);

    // What plug-ins (by number, from 1) and hosted pages ask of the window.
    int ExecuteFrameCommand(int pluginNumber, PluginDataStruct* in, PluginDataStruct* out);
    // The window's one way of running a server template script: a failure is
    // shown and gives an empty text.
    QString ExecuteServerScript(const QString& script);
    // Uploads for an editor ("VellamorUploadFile") and for a page.
    int UploadFile(const DataStruct& request);
    QString UploadLocalFile(const QString& path, const QString& mask, int id);
    // True when host names the window's own server (scheme, name and port).
    bool IsOwnServer(const QString& host, const QString& path) const;
    // "ExecuteCommand", "ExecutePlugin", "GetPlugins" (the window's receiver),
    // "VellamorUploadFile" (its list in Main).
    void Register(FrameCommandTable& table);

private:
    // Page functions ("ExecuteCommand" of a page): 1 for a known function.
    int PageFunction(const XmlElement& call, PluginDataStruct* out);
    QString PageHttpRequest(const QString& host, const QString& path, const QString& body, const QString& header);
    QString SelectFileForPage(const QString& filter);
    // The user's profile as the session holds it; none when it could not be
    // read (such a profile is never built on nor written back).
    std::optional<XmlElement> ReadServerProfile();
    int PluginReadProfile(const QString& plugin, PluginDataStruct* out);
    int PluginWriteProfile(const QString& plugin, const QString& text);

    const FrameContext& m_context;
    ConnectionSession& m_session;
    PluginHost& m_plugins;
    ServerCatalogues& m_catalogues;
    FolderTree& m_tree;
    DocumentStore& m_documents;
    const FrameCommandTable& m_table;
    // Files the user picked for this window's pages, by the token the page got.
    std::map<QString, QString> m_pickedFiles;
    // Reloads a page asked for that have not run yet: more asks merge into them.
    std::map<int, bool> m_reloadQueued;
    // The modal record dialog of "OpenDocumentModal".
    UserRecordDialog& m_records;
};
