#include "Main/frame/parts/FrameNavigation.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/Feedback.h"
#include "Main/server/ServerScripts.h"
#include "Main/MainBus.h"
#include "Main/model/tree/FolderNode.h"
#include "xml/XmlElement.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

// ---------------------------------------------------------------- the window's part

FrameNavigation::FrameNavigation(const FrameServices& services, DocumentOpener& opener)
    : m_context(services.context), m_session(services.session), m_opener(opener)
{}

void FrameNavigation::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::Receiver, u"DoCloseDocument", [this](const DataStruct& in, void*) {
        m_history.Push(in.key);
        return 1;
    });
    table.AddBus(Stage::FrameList, u"ClickTrayBalloon", [this](const DataStruct& in, void*) {
        if (const auto* action = static_cast<const QString*>(in.payload); action && !action->isEmpty())
            OnTrayBalloonClick(*action);
        return 1;
    });
}

bool FrameNavigation::TakeLink(const QString& text)
{
    const int id = Main::LinkDocumentFor(text, m_session.Host(), m_session.LoginName());
    if (id < 1) return false;
    // Back from the notification area or the task bar: the main window
    // restores itself when it leaves the minimised state.
    if (QWidget* main = Main::GetMainWindow()) {
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
        main->show();
        main->raise();
        main->activateWindow();
    }
    if (QWidget* window = m_context.window) {
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        if (sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        else
            window->activateWindow();
    }
    // Opened once the host has answered: the other instance waits for that
    // answer, and opening may have to ask the user (a document gone meanwhile).
    if (m_context.window)
        QMetaObject::invokeMethod(
            m_context.window, [this, id] { Open(0, id); }, Qt::QueuedConnection);
    else
        Open(0, id);
    return true;
}

void FrameNavigation::OnTrayBalloonClick(const QString& action)
{
    if (const int id = Main::TrayActionDocument(action)) Open(0, id);
}

void FrameNavigation::Back()
{
    if (const std::optional<DocumentKey> key = m_history.Back())
        m_opener.OpenDocument(m_context.ownHandle, nullptr, DocumentOpener::InsertDocument, *key, DocumentKey());
    else
        Main::ShowStatus(m_context.window, Main::GetTranslation(QStringLiteral("status_nothing_to_reopen")));
}

void FrameNavigation::Open(BusHandle requester, int id)
{
    m_opener.OpenDocument(requester, nullptr, DocumentOpener::InsertDocument, ServerKey(id), DocumentKey());
}
