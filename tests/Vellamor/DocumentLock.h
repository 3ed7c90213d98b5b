#pragma once
// Whether the fake server holds an edit lock on a document: the lock an
// open editor takes and closing it gives back.
#include "testserver/FakeServer.h"

inline bool DocumentLocked(TestServer::FakeServer& server, int id)
{
    bool held = false;
    server.WithStore([&](TestServer::ServerStore& s) {
        for (const XmlElement& d : s.Root().Child(QStringLiteral("documents")).children)
            if (d.Find(QStringLiteral("id")) && d.Find(QStringLiteral("id"))->text == QString::number(id))
                held = d.Find(QStringLiteral("blockId")) != nullptr;
    });
    return held;
}
