#pragma once
// What the Mirevo tests share: one exchange with a plug-in entry, waiting
// for a page, and running script in it.
#include "tests/support/TestSupport.h"
#include "bus/PluginApi.h"
#include "xcontrols/web/BridgePage.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace MirevoTesting {

struct Exchange {
    int result = 0;
    QString text;
    bool answerUntouched = false;  // text null and 0 after the call
    void* window = nullptr;
};

// One command through entry (Mirevo::HandleCommand, or a host's Call).
inline Exchange Send(const std::function<int(PluginDataStruct*, PluginDataStruct*)>& entry, const QString& command,
                     const QString& text = QString(), void* window = nullptr)
{
    PluginDataStruct in;
    PluginDataStruct out;
    in.Prepare(command);
    out.Prepare(QString());
    in.SetText(text);
    in.hwnd = window;
    Exchange e;
    e.result = entry(&in, &out);
    e.answerUntouched = out.text == nullptr && out.textLength == 0;
    e.text = out.GetText();
    e.window = out.hwnd;
    in.FreeBuffers();
    out.FreeBuffers();
    return e;
}

inline bool WaitFor(const std::function<bool()>& done, int ms = 10000) { return TestSupport::WaitUntil(done, ms); }

// The value of code run in the page's own world; invalid when none came.
inline QVariant Eval(QWebEnginePage* page, const QString& code)
{
    const std::optional<QVariant> result = BridgePage::Evaluate(page, code, 10000);
    EXPECT_TRUE(result.has_value()) << "no answer to: " << code.toStdString();
    return result.value_or(QVariant());
}

// Waits until the body of the page that page() names holds text. A reload
// may replace the page while the wait runs events: page() is asked again
// each time, and a page gone is no answer.
inline bool PageHolds(const std::function<QWebEnginePage*()>& page, const QString& text)
{
    return WaitFor([&] {
        QWebEnginePage* now = page();
        if (!now) return false;
        const std::optional<QVariant> body =
            BridgePage::Evaluate(now, QStringLiteral("document.body ? document.body.innerHTML : ''"), 2000);
        return body && body->toString().contains(text);
    });
}

// Waits until the page's body holds text; false once the page is gone.
inline bool PageHolds(QWebEnginePage* page, const QString& text)
{
    const QPointer<QWebEnginePage> held(page);
    return PageHolds([&]() -> QWebEnginePage* { return held.data(); }, text);
}

}  // namespace MirevoTesting
