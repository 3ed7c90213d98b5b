#pragma once
// What the tests of the editor's page views share: the module's bus on the
// host's tables with an owner module that records page calls, helpers that
// wait for pages, and an owner window that records the designer's notices.
#include "Vellamor/html/HtmlDesigner.h"
#include "bus/DataStruct.h"
#include "bus/Catcher.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include <QMap>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

class QWebEnginePage;

// The editor's owner on the bus: records each "ExecuteCommand" and answers
// by the call's function name.
struct CallOwner : ListenCom {
    CallOwner() : ListenCom(QStringLiteral("EditorOwner")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override;

    struct Call {
        QString command;  // the record's
        BusHandle handle = 0;
        QString payloadCommand;  // the PluginDataStruct's
        QString text;
    };
    QMap<QString, QString> answers;  // function -> answer text
    std::vector<Call> calls;
};

// A window that takes commands (page ready) and the designer's notices.
class OwnerWindow : public CommandLog, public HtmlDesignerOwner {
public:
    void OnDesignerCommand(quintptr element, quint32 notice) override { notices.push_back({element, notice}); }
    int Count(quint32 notice) const;
    std::vector<std::pair<quintptr, quint32>> notices;
};

namespace HtmlTest {
void Spin(int ms);
// Waits until cond holds or ms pass.
bool WaitFor(const std::function<bool()>& cond, int ms = 30000);
// Runs start, then waits for page's load to finish; its success.
bool LoadBy(QWebEnginePage* page, const std::function<void()>& start);
// Main-world and application-world results, thirty seconds at most: each
// ends as soon as the page answers, and a busy machine can hold a
// sanitized page for longer than ten.
QVariant MainEval(QWebEnginePage* page, const QString& code);
QVariant AppEval(QWebEnginePage* page, const QString& code);
// The rectangle of the first element matching selector, in view pixels.
QRect ElementRect(QWebEnginePage* page, const QString& selector);
}  // namespace HtmlTest

// The module's bus with an owner module registered on it.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CallOwner owner;
    BusHandle ownerHandle = 0;
};
