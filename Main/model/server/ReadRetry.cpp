#include "Main/model/server/ReadRetry.h"
#include "bus/CommRecords.h"

int Main::ReadRetryingExpiredKey(const ReadTry& send, QString& text)
{
    const QString request = text;
    const int status = send(text);
    if (status != CommStatus::KeyExpired) return status;
    text = request;
    return send(text);
}
