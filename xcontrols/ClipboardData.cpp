#include "xcontrols/ClipboardData.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace ClipboardData {

QMimeData* MakeMimeData(const Content& content)
{
    auto* data = new QMimeData;
    if (!content.text.isEmpty()) data->setText(content.text);
    if (!content.documents.isEmpty()) data->setData(QString::fromLatin1(kDocumentsFormat), content.documents);
    if (!content.files.isEmpty()) {
        QList<QUrl> urls;
        for (const QString& f : content.files) urls << QUrl::fromLocalFile(f);
        data->setUrls(urls);
    }
    return data;
}

bool Put(const Content& content)
{
    if (content.IsEmpty()) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->clear();
    clipboard->setMimeData(MakeMimeData(content));
    return true;
}

Content Read()
{
    Content c;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return c;
    if (data->hasText()) c.text = data->text();
    c.documents = data->data(QString::fromLatin1(kDocumentsFormat));
    // Only files of this machine: a remote address is nothing to attach.
    if (data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile() && !url.toLocalFile().isEmpty()) c.files << url.toLocalFile();
    return c;
}
}  // namespace ClipboardData
