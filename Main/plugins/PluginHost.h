#pragma once
// A connection window's plug-in host: loads every library of the program's
// "Plugins" folder, asks each for its name, keeps the table through which the
// window calls them, and takes their calls back into Main.
//
// GUI thread: the window builds its host with the answer to the plug-ins'
// calls back, sets itself as owner, and calls LoadAll while it is being
// created; plug-in calls and call-backs come from
// the window's command handlers and the plug-ins' own windows.
#include "bus/PluginApi.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class QObject;

class PluginHost {
public:
    // What answers the plug-ins' calls back (ExecuteMasterCommand):
    // "ExecuteScript", "ReadProfile", "WriteProfile", "ReadDocument",
    // "GetFolderData", "Refresh", "ReloadTree", "RequestServerPlugin",
    // "ExecuteCommand" … pluginNumber is the caller's number (its index + 1).
    using CommandHandler = std::function<int(int pluginNumber, PluginDataStruct* in, PluginDataStruct* out)>;

    // answer takes the plug-ins' calls back; without one they get 0.
    explicit PluginHost(CommandHandler answer = {});
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Unique in the process: 1 for the first host built, then 2, 3, …
    int HostId() const { return m_hostId; }

    // The connection window that owns the host (not owned): the parent of
    // the host's boxes.
    void SetOwner(QObject* window) { m_owner = window; }
    QObject* Owner() const { return m_owner; }

    // Enters the host in the registry, loads every "<folder>/Plugins/*.so"
    // in name order, then sends each "<folder>/Plugins/*.lang" to "System"
    // with "LoadLanguages". The folder is the program's own.
    void LoadAll();
    void LoadAll(const QString& programFolder);
    // One library: "Load Failed!" (caption: the path) when it cannot be
    // loaded. A library that exports ExecutePluginCommand and answers
    // "GetName" with a name becomes the next plug-in; any other library stays
    // loaded but is never called.
    void LoadOne(const QString& path);

    // The index of the plug-in of that name; -1 when none.
    int FindIndex(const QString& name) const;
    // Asks the plug-in for its name again; empty for a bad index or a refusal.
    QString GetName(int index) const;
    // The plug-in's ExecutePluginCommand; 0 for a bad index.
    int Call(int index, PluginDataStruct* in, PluginDataStruct* out) const;
    // What a plug-in answered a command with a text: the call's result (0
    // for a bad index) and the answer's text.
    struct Reply {
        int result = 0;
        QString text;
    };
    // Calls the plug-in with the command (named in both records) and the
    // text, and frees both records' buffers afterwards.
    Reply Ask(int index, const QString& command, const QString& text) const;

    int PluginCount() const { return int(m_commands.size()); }
    int LibraryCount() const { return int(m_libraries.size()); }

    // The host registered under hostId; null when none (its window is gone).
    static PluginHost* Find(int hostId);
    // A plug-in's call back, handed to what answers them: what it answered,
    // 0 without an answer. ExecuteMasterCommand does not pass this on.
    int Answer(int pluginNumber, PluginDataStruct* in, PluginDataStruct* out) const;

private:
    static QString AskName(ExecutePluginCommandFn command);

    // A plug-in keeps one set of master values for the whole process, those
    // of the last SetMasterPointer. Before this host calls a library that
    // another host announced itself to last, it announces itself again, so
    // the plug-in's calls back reach the window it is serving.
    struct Plugin {
        ExecutePluginCommandFn command = nullptr;
        SetMasterPointerFn setMaster = nullptr;  // null: the library takes no master
        void* library = nullptr;
        int number = 0;  // what SetMasterPointer was given: index + 1
    };
    void Announce(const Plugin& plugin) const;
    static void Announce(void* library, SetMasterPointerFn setMaster, int hostId, int number);

    int m_hostId;
    std::vector<Plugin> m_commands;  // by plug-in index
    std::vector<void*> m_libraries;  // every library loaded, in load order
    std::map<QString, int> m_names;  // name -> plug-in index
    QObject* m_owner = nullptr;
    CommandHandler m_answer;
};

// Main's function for the plug-ins. 0 when no host has that id (its window is
// gone); otherwise 1, whatever the window answered: the command's outcome is
// in out's text.
extern "C" __attribute__((visibility("default"))) int ExecuteMasterCommand(int hostId, int pluginNumber,
                                                                           PluginDataStruct* in, PluginDataStruct* out);
