#pragma once
// The small pieces every receiver uses to read a command and answer it.
#include "bus/DataStruct.h"
#include <QString>
#include <cstring>

namespace Bus {

// The string a command's payload points at; null when it carries none.
inline QString* PayloadString(const DataStruct& in) { return static_cast<QString*>(in.payload); }

inline QString PayloadText(const DataStruct& in)
{
    const QString* s = PayloadString(in);
    return s ? *s : QString();
}

inline void SetPayloadText(const DataStruct& in, const QString& text)
{
    if (QString* s = PayloadString(in)) *s = text;
}

// A reply record with every field cleared.
inline DataStruct FreshReply()
{
    DataStruct r;
    std::memset(r.command, 0, sizeof r.command);
    InitDataStruct(&r);
    return r;
}

// The whole record into the caller's out record; nothing without one.
inline void CopyReply(const DataStruct& reply, void* out)
{
    if (out) std::memcpy(out, &reply, sizeof(DataStruct));
}

// Answers with the command record itself, its value set: 1 (handled).
inline int ReplyValue(const DataStruct& in, void* out, int value)
{
    if (out) {
        DataStruct reply = in;
        reply.value = value;
        *static_cast<DataStruct*>(out) = reply;
    }
    return 1;
}

}  // namespace Bus
