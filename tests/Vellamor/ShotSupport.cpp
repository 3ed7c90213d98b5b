/*
 * Gives the picture programs their frame: check the arguments, join the bus, keep painting, report
 * ready and wait for the quit file or the time limit. ArgumentsGiven has to come first, since
 * ShowUntilQuit reads argv[1] and argv[2] without checking. The waiting loops process events and
 * then sleep briefly, so windows go on painting without taking the whole processor. TextSystem
 * stands apart from this and answers translation requests from a table of texts.
 */
#include "tests/Vellamor/ShotSupport.h"
#include "tests/support/ShotReport.h"
#include "QUOR/HostBus.h"
#include "bus/BusApi.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/XWin.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QXmlStreamReader>
#include <cstdio>
#include <dlfcn.h>

namespace Shot {

bool ArgumentsGiven(int argc, char** argv)
{
    if (argc >= 3) return true;
    std::fprintf(stderr, "usage: %s <ready file> <quit file>\n", argv[0]);
    return false;
}

void JoinHostBus()
{
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
}

void* LoadModule(const char* path)
{
    // RTLD_NOW resolves the functions at once, so a missing one fails here with a message.
    // RTLD_LOCAL keeps the module's symbols to itself, so it needs its own SetPointers call.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return nullptr;
    }
    reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                   HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                   HostBus::BusReleaseHandle);
    return library;
}

void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    // The time is checked once per turn, so the wait can run somewhat past ms.
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

bool MarkReady(const char* path) { return ShotReport::Write(QString::fromLocal8Bit(path)); }

void RunUntilQuit(const char* quitPath, int limitMs)
{
    const QString quit = QString::fromLocal8Bit(quitPath);
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(quit) && t.elapsed() < limitMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

void ShowUntilQuit(char** argv, int readyMs, int limitMs, const std::function<void(qint64)>& tick)
{
    const QString quit = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer clock;
    clock.start();
    bool ready = false;
    while (clock.elapsed() < limitMs && !QFile::exists(quit)) {
        QApplication::processEvents();
        if (tick) tick(clock.elapsed());
        // A failed write leaves ready false and is tried again on the next turn. Once written, the
        // file is left alone.
        if (!ready && clock.elapsed() > readyMs) ready = MarkReady(argv[1]);
        QThread::msleep(20);
    }
}

bool TextSystem::LoadLanguageFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The size is in bytes and UTF-16 units take two, hence the half.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(file.readAll().constData()), file.size() / 2);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QXmlStreamReader xml(text);
    bool english = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"en")
            english = true;
        else if (xml.isEndElement() && xml.name() == u"en")
            english = false;
        else if (english && xml.isStartElement() && xml.name() != u"Vellamor") {
            // Copied before reading on, because name() is only a view into the reader and
            // readElementText moves it to the end element.
            const QString key = xml.name().toString();
            texts.insert(key, xml.readElementText());
        }
    }
    return !texts.isEmpty();
}

void TextSystem::TranslateTree(QWidget* w) const
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < combo->count(); ++i) combo->setItemText(i, Text(combo->itemText(i)));
    else
        XWin::SetText(w, Text(XWin::Text(w)));
    for (QWidget* child : XWin::Children(w)) TranslateTree(child);
}

int TextSystem::OnBusCommand(BusHandle, const DataStruct* in, void*)
{
    // The translation is written back into the request, where the sender reads it.
    if (in->Is(u"Translate")) Bus::SetPayloadText(*in, Text(Bus::PayloadText(*in)));
    if (in->Is(u"TranslateDialog")) TranslateTree(static_cast<QWidget*>(in->payload));
    return 1;
}

}  // namespace Shot
