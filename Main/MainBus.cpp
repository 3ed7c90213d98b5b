// The module side of the bus as Main's code uses it (MainBus.h): requests
// to other modules and to the host, which all go through the bus glue.
#include "Main/MainBus.h"
#include <QApplication>
#include <QMainWindow>
#include <QThread>
#include <QWidget>

DocumentKey Main::AskKey(BusHandle target, const char16_t* command)
{
    DataStruct ask = MakeCommand(command);
    DataStruct reply = MakeCommand(command);
    reply.key = DocumentKey();
    Bus::Send(target, &ask, &reply);
    return reply.key;
}

BusHandle Main::HandleOfModuleWindow(BusHandle module, QWidget* window)
{
    DataStruct find = MakeCommand(u"GetHObjectByCWnd");
    find.payload = window;
    Bus::Send(module, &find, &find);
    return find.handle;
}

namespace {
void SendToSystem(const char16_t* name, void* payload, bool withContext)
{
    DataStruct d = MakeCommand(name);
    if (withContext) d.context = reinterpret_cast<std::intptr_t>(&ModuleName);
    d.payload = payload;
    Bus::Send(Bus::Find(QStringLiteral("System")), &d, nullptr);
}
}  // namespace

QString Main::GetTranslation(const QString& key)
{
    QString text = key;
    SendToSystem(u"Translate", &text, true);
    return text;
}

void Main::TranslateDialogTexts(QWidget* dialog)
{
    if (dialog) SendToSystem(u"TranslateDialog", dialog, true);
}

void Main::SetHelpPage(const QString& page)
{
    QString text = page;
    SendToSystem(u"HelpSetPage", &text, false);
}

void Main::SwitchLanguage(const QString& code)
{
    QString text = code;
    SendToSystem(u"SetLanguage", &text, false);
}

QWidget* Main::GetMainWindow()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}
