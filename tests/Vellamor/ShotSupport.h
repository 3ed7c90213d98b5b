#pragma once
// What the picture programs share: the ready/quit handshake with
// screenshot.sh, the program's bus joined to the host's tables, a built
// module loaded beside it and a stand-in "System" answering with English
// texts.
#include "bus/Catcher.h"
#include <QHash>
#include <QString>
#include <functional>

class QWidget;

namespace Shot {
// Checks for "<ready file> <quit file>"; false after printing the usage line.
bool ArgumentsGiven(int argc, char** argv);
// Joins this program's bus to the host's tables.
void JoinHostBus();
// A built module of bin/DLL joined to the same tables; nullptr (said on
// stderr) when it does not load.
void* LoadModule(const char* path);
// Runs the event loop for ms milliseconds.
void Spin(int ms);
// Writes the ready file, the report of the windows shown
// (tests/support/ShotReport.h): screenshot.sh takes the picture then and
// checks it against the report.
bool MarkReady(const char* path);
// Keeps painting until the quit file appears or limitMs have passed.
void RunUntilQuit(const char* quitPath, int limitMs);
// For pictures that paint by themselves: keeps painting, touches the ready
// file (argv[1]) after readyMs, and ends when the quit file (argv[2])
// appears or limitMs have passed. tick, when given, runs on every turn with
// the milliseconds gone so far.
void ShowUntilQuit(char** argv, int readyMs, int limitMs = 20000, const std::function<void(qint64)>& tick = {});

// "System": answers "Translate" and "TranslateDialog" with texts; a key
// without one stands for itself.
struct TextSystem : ListenCom {
    TextSystem() : ListenCom(QStringLiteral("System")) {}
    explicit TextSystem(QHash<QString, QString> known) : TextSystem() { texts = std::move(known); }
    // The English texts of a module's UTF-16 language file; false when it
    // cannot be read or holds none.
    bool LoadLanguageFile(const QString& path);
    QString Text(const QString& key) const { return texts.value(key, key); }
    void TranslateTree(QWidget* w) const;
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override;

    QHash<QString, QString> texts;
};
}  // namespace Shot
