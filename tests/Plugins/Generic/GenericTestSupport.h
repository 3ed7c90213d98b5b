#pragma once
// What the Generic tests share: the built plug-in in bin/Plugins, one
// exchange with a plug-in through a host, and the settings of a folder whose
// list the program "demo-grid" supplies.
#include "Main/plugins/PluginHost.h"
#include "tests/support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace GenericTesting {

inline const QString kSettings =
    QStringLiteral("<_plugin><grid><_name>Generic</_name><script>demo-grid</script></grid></_plugin>");
inline const QString kSettingsAsData = QStringLiteral("<data><_name>Generic</_name><script>demo-grid</script></data>");
inline const QString kSettingsAsGrid = QStringLiteral("<grid><_name>Generic</_name><script>demo-grid</script></grid>");

// The program folder the build fills: bin/Plugins/Generic.so.
inline QString ProgramFolder() { return QStringLiteral(QUOR_BIN_DIR); }
inline QString BuiltGeneric() { return ProgramFolder() + QStringLiteral("/Plugins/Generic.so"); }

struct Exchange {
    int result = 0;
    QString text;
    bool answerUntouched = false;  // text null and 0 after the call
};

inline Exchange Send(const PluginHost& host, int index, const QString& command, const QString& text = QString())
{
    PluginDataStruct in;
    PluginDataStruct out;
    in.Prepare(command);
    out.Prepare(QString());
    in.SetText(text);
    Exchange e;
    e.result = host.Call(index, &in, &out);
    e.answerUntouched = out.text == nullptr && out.textLength == 0;
    e.text = out.GetText();
    in.FreeBuffers();
    out.FreeBuffers();
    return e;
}

}  // namespace GenericTesting
