#include "bus/DataStruct.h"
#include "bus/Catcher.h"
#include <cstring>

void InitDataStruct(DataStruct* d)
{
    if (!d) return;
    d->handle = 0;
    d->key = DocumentKey();
    d->secondKey = DocumentKey();
    d->value = 0;
    d->value2 = 0;
    d->context = 0;
    d->payload = nullptr;
}

void DataStruct::SetCommand(QStringView name)
{
    const qsizetype n = std::min<qsizetype>(name.size(), 63);
    for (qsizetype i = 0; i < n; ++i) command[i] = name[i].unicode();
    for (qsizetype i = n; i < 64; ++i) command[i] = 0;
}

QString DataStruct::Command() const
{
    qsizetype n = 0;
    while (n < 64 && command[n]) ++n;
    return QString(reinterpret_cast<const QChar*>(command), n);
}

bool DataStruct::Is(QStringView name) const
{
    const qsizetype n = name.size();
    if (n >= 64) return false;
    for (qsizetype i = 0; i < n; ++i)
        if (command[i] != name[i].unicode()) return false;
    return command[n] == 0;
}

int CCatcher::OnBusCommand(BusHandle, const DataStruct*, void*) { return 0; }

int ListenCom::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    // Without a dispatcher of its own a module routes sub-handle commands to
    // the receiver registered for them.
    const CatcherRegistry::Hold entry = registry.Acquire(handle);
    CCatcher* receiver = entry.Catcher();
    return receiver ? receiver->OnBusCommand(handle, in, out) : 0;
}
