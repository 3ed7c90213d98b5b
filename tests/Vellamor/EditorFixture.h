#pragma once
// What the editor view tests share: the module's name and its real listener
// on the host's bus tables, an owner that answers the editor's reports as a
// test scripts it, views at a known size, and templates written as tables.
#include "Vellamor/view/ContentView.h"
#include "bus/Catcher.h"
#include "xml/XmlElement.h"
#include <QString>
#include <gtest/gtest.h>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The window that embeds an editor: records each report (with what its
// payload held) and answers "GetCapabilities", "VellamorExit" and the
// saving reports as told.
struct EditorOwner : ListenCom {
    EditorOwner() : ListenCom(QStringLiteral("EditorOwner")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override;
    // How often the command was reported.
    int Count(const char* command) const;
    // Forgets every report so far.
    void Clear();

    std::vector<QString> commands;
    std::vector<BusHandle> senders;
    std::vector<int> values;
    std::vector<int> values2;
    // A values record or template as XML text, an upload as "name|mask|byte
    // count", a script as sent, a key as "message key modifiers" in hex;
    // empty for anything else.
    std::vector<QString> payloads;
    QString capabilities;
    int exitAnswer = 1;
    int acceleratorAnswer = 0;
    // The reply value of "VellamorCreateDocument", "VellamorSaveDocument",
    // "VellamorSaveTemplate", "VellamorPublishDocument",
    // "VellamorUploadFile", "VellamorExecuteScript" (1 unless listed).
    std::map<QString, int> answers;
    int serverVersion = 110;
    // The key a created or saved document gets (empty: answered without one).
    DocumentKey createdKey{77, -1, 0, 0, -1, 0};
    // What an accepted upload names the stored file.
    QString storedName = QStringLiteral("/files/77/stored.bin");
    QString uploadRefusal = QStringLiteral("disk full");
    // Runs the text of "VellamorExecuteScript" in place; false: it failed.
    std::function<bool(QString&)> runScript;
    // Called with each report before it is answered.
    std::function<void(const QString& command)> during;
    BusHandle handle = 0;
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A view that has had its initial update, laid out at that size.
    std::unique_ptr<CContentView> MakeView(int cx = 800, int cy = 600);
    // Resizes the view so its layout width is exactly W.
    static void SetLayoutWidth(CContentView& view, int W);
    // Loads the template with the owner as the view's owner.
    int Load(CContentView& view, const XmlElement& tmpl);

    EditorOwner owner;
};

// A control record from name/text pairs; "extra" children are given as
// their own pairs.
XmlElement ControlRecord(std::initializer_list<std::pair<const char*, QString>> fields,
                         std::initializer_list<std::pair<const char*, QString>> extra = {});
// A template from numbered records.
XmlElement Template(std::initializer_list<std::pair<QString, XmlElement>> records);
// The control whose code that is, or null.
CTControl* ControlOf(const CContentView& view, const QString& code);
