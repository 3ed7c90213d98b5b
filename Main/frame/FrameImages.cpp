// Pictures of grid cells: answered from the window's downloaded pictures, or
// queued for the fetch workers, which bring them back as "AsyncLoadImage".
#include "ChildFrame.h"
#include "ModuleLock.h"

void CChildFrame::PictureAddress(const QString& cellText, const QString& connectionHost, QString& host, QString& path)
{
    host = connectionHost;
    path = cellText;
    if (cellText.contains(QLatin1String("http://"))) {
        path = path.mid(7);
        const qsizetype slash = path.indexOf(u'/');
        if (slash >= 1) {
            host = path.left(slash);
            path = path.mid(slash);
        }
    }
}

const QImage* CChildFrame::RequestImage(const QString& cellText, COLORREF background)
{
    QString host;
    QString path;
    PictureAddress(cellText, m_host, host, path);
    const QString key = QStringLiteral("http://") + host + path;
    if (!m_shared->images.Contains(key)) {
        {
            ModuleLockGuard lock(MainModuleLock());
            if (!m_shared->fetching.insert(key).second) return nullptr;  // on its way already
        }
        StartWorkers();
        const DataStruct reply = MakeCommand(u"AsyncLoadImage");
        // The downloads are dealt over the queues in turn.
        int& counter = DealingCounter();
        m_shared->queues[size_t(counter)].Add(m_ownHandle, reply, host, path);
        counter = (counter + 1) % kQueueCount;
        return nullptr;
    }
    // Null as well when the bytes were no picture: the cell stays empty.
    return m_shared->images.GetImage(key, background, 0);
}

int CChildFrame::AsyncLoadImage(const DataStruct* in)
{
    const FetchRequest* request = FetchedRequest(in);
    if (!request) return 1;
    const QByteArray* bytes = FetchedBytes(in);
    const QString key = QStringLiteral("http://") + request->session.host + request->session.path;
    // Decoded off the GUI thread; the store takes the module lock itself.
    if (bytes && !bytes->isEmpty()) m_shared->images.Store(key, *bytes);
    {
        // A download that brought nothing may be asked for again.
        ModuleLockGuard lock(MainModuleLock());
        m_shared->fetching.erase(key);
    }
    if (!bytes || bytes->isEmpty()) return 1;
    // The grids showing pictures repaint on the GUI thread and ask again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (QWidget* w : findChildren<QWidget*>()) w->update();
        },
        Qt::QueuedConnection);
    return 1;
}
