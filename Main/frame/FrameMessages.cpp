// Messages the server pushes (and those waiting at login): list refreshes,
// changed documents, and texts for the user shown near the notification area.
#include "BusGlue.h"
#include "ChildFrame.h"
#include "ConnectionRecords.h"
#include "SystemRecords.h"
#include <QThread>


void CChildFrame::OnServerMessage(const QString& message)
{
    if (message.isEmpty()) return;
    // Pushed messages come on a thread of the Communicator; what they change
    // in the window happens on the GUI thread. The tray message goes at once.
    const XmlElement m(message);
    if (ChildText(m, QStringLiteral("type")) == u"refreshGrid") {
        DocumentKey folder;
        folder.id = StoredInt(ChildText(m, QStringLiteral("text")));
        QMetaObject::invokeMethod(
            this,
            [this, folder] {
                if (folder == m_selectedFolder && HasCurrentList())
                    OnCommand(CmdRefreshList);
                else
                    ForgetCachedFolder(folder);
            },
            thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::QueuedConnection);
        return;
    }
    const XmlElement fields(QStringLiteral("<root>") + ChildText(m, QStringLiteral("text")) + QStringLiteral("</root>"));
    if (ChildText(fields, QStringLiteral("event")) == u"UpdateDocument") {
        DocumentKey document;
        document.id = StoredInt(ChildText(fields, QStringLiteral("id")));
        OnDocumentUpdated(document);
    }
    TrayMessageRecord record;
    record.id = StoredInt(ChildText(m, QStringLiteral("id")));
    record.sender = m_ownHandle;
    record.title = ChildText(fields, QStringLiteral("title"));
    record.text = ChildText(fields, QStringLiteral("text"));
    record.action = ChildText(fields, QStringLiteral("action"));
    DataStruct tray = MakeCommand(u"TrayMessage");
    tray.payload = &record;
    Bus::SendTo(QStringLiteral("System"), &tray, nullptr);
}

void CChildFrame::OnDocumentUpdated(const DocumentKey&)
{
    // The caches belong to the GUI thread, like the list that is reloaded.
    QMetaObject::invokeMethod(
        this,
        [this] {
            ForgetSessionCaches(m_session);
            OnCommand(CmdRefreshList);
        },
        thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::QueuedConnection);
}
