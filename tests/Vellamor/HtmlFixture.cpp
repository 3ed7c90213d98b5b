#include "tests/Vellamor/HtmlFixture.h"
#include "QUOR/HostBus.h"
#include "bus/BusGlue.h"
#include "xcontrols/web/BridgePage.h"
#include "xml/XmlElement.h"
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

int CallOwner::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in->Is(u"ExecuteCommand")) return 0;
    const auto* call = static_cast<const PluginDataStruct*>(in->payload);
    calls.push_back({in->Command(), in->handle, call->Command(), call->GetText()});
    const XmlElement root(call->GetText());
    const XmlElement* function = root.Find(QStringLiteral("function"));
    const auto it = answers.constFind(function ? function->text : QString());
    if (it == answers.cend()) return 0;
    static_cast<PluginDataStruct*>(out)->SetText(*it);
    return 1;
}

int OwnerWindow::Count(quint32 notice) const
{
    int n = 0;
    for (const auto& [element, kind] : notices) n += kind == notice;
    return n;
}

namespace HtmlTest {
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitFor(const std::function<bool()>& cond, int ms)
{
    for (int i = 0; i < ms / 10 && !cond(); ++i) Spin(10);
    return cond();
}

bool LoadBy(QWebEnginePage* page, const std::function<void()>& start)
{
    QSignalSpy spy(page, &QWebEnginePage::loadFinished);
    start();
    if (!spy.wait(60000)) return false;
    return spy.takeFirst().value(0).toBool();
}

QVariant MainEval(QWebEnginePage* page, const QString& code)
{
    const std::optional<QVariant> result = BridgePage::Evaluate(page, code, 30000);
    EXPECT_TRUE(result.has_value()) << "no answer to: " << code.toStdString();
    return result.value_or(QVariant());
}

QVariant AppEval(QWebEnginePage* page, const QString& code)
{
    const std::optional<QVariant> result = BridgePage::Evaluate(page, code, QWebEngineScript::ApplicationWorld, 30000);
    EXPECT_TRUE(result.has_value()) << "no answer to: " << code.toStdString();
    return result.value_or(QVariant());
}

QRect ElementRect(QWebEnginePage* page, const QString& selector)
{
    const QVariantList r =
        AppEval(page,
                QStringLiteral("(function () { var e = document.querySelector('%1'); if (!e) return null;"
                               " var r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
                    .arg(selector))
            .toList();
    if (r.size() != 4) return QRect();
    return QRect(int(r[0].toDouble()), int(r[1].toDouble()), int(r[2].toDouble()), int(r[3].toDouble()));
}
}  // namespace HtmlTest

void BusTest::SetUp()
{
    HostBus::BusClearTables();
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    ownerHandle = HostBus::BusRegister(u"EditorOwner", &owner);
    ASSERT_NE(ownerHandle, 0u);
}

void BusTest::TearDown()
{
    HostBus::BusClearTables();
    if (ListenCom* l = BusModuleListener()) l->moduleHandle = 0;
    Bus::Install(nullptr, nullptr, nullptr, nullptr, nullptr);
    Bus::SetOwnHandle(0);
}
