#pragma once
// The workstation's own settings (saved connections, proxy, last chosen
// connection, expanded tree folders, preview height, declined client build):
// sections of string pairs in memory; the section "LocalData" is kept as the
// XML text of an element "config" in the value "settings" of the profile
// QSettings("QUOR Solutions", "QUOR"). Every read reloads the stored text,
// every write saves at once, so several running instances see each other's
// changes at their next read. When nothing is stored yet, the file named like
// the program with the extension "data" beside it seeds the store; that file
// is only ever read, and only when it is a regular file (links followed) of
// at most kMaxSeedBytes; any other is reported once in a message box and the
// store starts empty.
//
// The stored profile file holds the saved connections: it is kept readable
// by the user only (0600).
#include "bus/ConfigRecords.h"
#include <QString>
#include <map>
#include <mutex>

class LocalDataStore {
public:
    // The only section that is loaded and saved.
    static const QString kLocalData;
    // The largest seed file that is read.
    static constexpr qint64 kMaxSeedBytes = 4 * 1024 * 1024;

    // seedPath: the seed file; by default the program's path with the
    // extension "data".
    explicit LocalDataStore(QString seedPath = DefaultSeedPath());

    // The value after reloading the stored text; a missing key is entered
    // with an empty value.
    QString GetValue(const QString& section, const QString& key);
    // A copy of the section after reloading (an empty section is entered).
    ConfigMap GetSection(const QString& section);
    // Sets one value and saves "LocalData".
    void SetValue(const QString& section, const QString& key, const QString& value);
    // Sets every key of values (others keep theirs) and saves "LocalData".
    void SetSection(const QString& section, const ConfigMap& values);

    // Loads "LocalData" when it is asked for and not yet in memory.
    void EnsureLoaded(const QString& section);
    // Merges the stored text (or the seed) into "LocalData"; nothing is removed.
    void Load();
    // Writes "LocalData" to the profile.
    void Save();
    // Saves once more when "LocalData" changed since its last load.
    void FlushIfDirty();

    bool IsDirty(const QString& section) const;
    QString SeedPath() const { return m_seedPath; }

    // <program folder>/<program name>.data; empty without an application object.
    static QString DefaultSeedPath();
    // The profile file the store writes (follows QSettings::setPath).
    static QString StoredFilePath();
    // The stored "config" text as it is now; empty when none.
    static QString StoredText();

private:
    void EnsureLoadedLocked(const QString& section);
    void LoadLocked();
    void LoadSeedLocked();
    // Shows a seed problem found by a load, once, with the lock released (a
    // message box from a worker waits for the GUI thread).
    void ReportSeedProblem();
    void SaveLocked();
    void MergeText(const QString& text);

    mutable std::recursive_mutex m_lock;
    std::map<QString, ConfigMap> m_sections;
    std::map<QString, bool> m_dirty;
    QString m_seedPath;
    bool m_seedRefused = false;  // the seed is not read again
    QString m_seedProblem;       // the message not shown yet
};

namespace Main {
// The module-wide store. When the library is unloaded it is saved once more
// if it changed since its last load.
LocalDataStore& TheLocalDataStore();

// The store's functions as the rest of Main calls them.
QString LocalDataGetValue(const QString& section, const QString& key);
ConfigMap LocalDataGetSection(const QString& section);
void LocalDataSetValue(const QString& section, const QString& key, const QString& value);
void LocalDataSetSection(const QString& section, const ConfigMap& values);
void EnsureLocalDataLoaded(const QString& section);
void LoadLocalData();
void SaveLocalData();
}  // namespace Main
