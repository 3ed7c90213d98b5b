/*
 * Plays the window that embeds an editor, so that tests can drive a CContentView without a real
 * host. SetUp gives the module the host's bus functions and registers the owner; Load then hands
 * the view a template in the owner's name, and reports that reach the owner are recorded and
 * answered in OnBusCommand. The record vectors run in parallel: one index means one report in each
 * of them. The free functions build templates in memory and find a loaded control by its code.
 */
#include "tests/Vellamor/EditorFixture.h"
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/controls/TControl.h"
#include "Vellamor/view/Container.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/CommRecords.h"
#include "bus/KeyRecords.h"
#include <QCoreApplication>
#include <algorithm>

// The editor's code runs here as module code: its name and real listener.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;
}
ListenCom* BusModuleListener() { return &g_app; }

// Records first, then calls during, then answers. The answer is looked up after during has run, so
// that callback can still change the reply to the very report it was called with, and reports
// nested inside it land behind a complete entry.
int EditorOwner::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    const QString command = in->Command();
    commands.push_back(command);
    senders.push_back(in->handle);
    values.push_back(in->value);
    values2.push_back(in->value2);
    QString payload;
    // The payload becomes text before an answer is written through the same pointers, so the
    // record shows what was sent and not what the reply left there.
    if (in->payload &&
        (in->Is(u"VellamorCreateDocument") || in->Is(u"VellamorSaveDocument") || in->Is(u"VellamorSaveTemplate")))
        payload = static_cast<const XmlElement*>(in->payload)->ToString();
    else if (in->payload && in->Is(u"VellamorUploadFile")) {
        const auto* p = static_cast<const UploadFileParams*>(in->payload);
        payload = *p->name + u'|' + *p->mask + u'|' + QString::number(p->size);
    } else if (in->payload && in->Is(u"VellamorExecuteScript"))
        payload = Bus::PayloadText(*in);
    else if (in->payload && in->Is(u"TranslateAccelerators")) {
        const auto* k = static_cast<const KeyMessage*>(in->payload);
        // Base 16 without a prefix: message 0x100, key 0x41 and modifiers 2 give "100 41 2".
        payload = QStringLiteral("%1 %2 %3").arg(k->message, 0, 16).arg(k->key, 0, 16).arg(k->modifiers, 0, 16);
    }
    payloads.push_back(payload);

    if (during) during(command);
    const auto listed = answers.find(command);
    const int answer = listed == answers.end() ? 1 : listed->second;
    if (in->Is(u"GetCapabilities")) {
        Bus::SetPayloadText(*in, capabilities);
        return 1;
    }
    if (in->Is(u"GetServerVersion")) return Bus::ReplyValue(*in, out, serverVersion);
    if (in->Is(u"VellamorExit")) return Bus::ReplyValue(*in, out, exitAnswer);
    if (in->Is(u"TranslateAccelerators")) return acceleratorAnswer;
    if (in->Is(u"VellamorCreateDocument") || in->Is(u"VellamorSaveDocument")) {
        // The reply starts as a copy of the request, so fields other than value and key come back
        // as they were sent.
        DataStruct reply = *in;
        reply.value = answer;
        reply.key = answer == 1 ? createdKey : DocumentKey{};
        Bus::CopyReply(reply, out);
        return 1;
    }
    if (in->Is(u"VellamorUploadFile")) {
        auto* p = static_cast<UploadFileParams*>(in->payload);
        if (answer == 1)
            *p->name = storedName;
        else
            *p->reply = uploadRefusal;
        return Bus::ReplyValue(*in, out, answer);
    }
    if (in->Is(u"VellamorExecuteScript")) {
        QString* script = Bus::PayloadString(*in);
        // A missing text or an unset runScript counts as a run that worked. A failed run answers
        // 0, whatever the answers map lists.
        const bool ran = script && runScript ? runScript(*script) : true;
        return Bus::ReplyValue(*in, out, ran ? answer : 0);
    }
    if (in->Is(u"VellamorSaveTemplate") || in->Is(u"VellamorPublishDocument")) return Bus::ReplyValue(*in, out, answer);
    return 1;
}

// Empties the five record vectors together, which keeps their indexes in step. Scripted answers
// and callbacks stay as the test set them.
void EditorOwner::Clear()
{
    commands.clear();
    senders.clear();
    values.clear();
    values2.clear();
    payloads.clear();
}

int EditorOwner::Count(const char* command) const
{
    return int(std::count(commands.begin(), commands.end(), QString::fromLatin1(command)));
}

void EditorTest::SetUp()
{
    // The bus tables outlive a single test, so entries left by an earlier one go before the owner
    // registers.
    HostBus::BusClearTables();
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    owner.handle = HostBus::BusRegister(u"EditorOwner", &owner);
}

void EditorTest::TearDown()
{
    // Events still queued may post others or report on the bus, so a few rounds run while the
    // tables are still filled.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    HostBus::BusClearTables();
}

std::unique_ptr<CContentView> EditorTest::MakeView(int cx, int cy)
{
    auto view = std::make_unique<CContentView>();
    view->resize(cx, cy);
    view->OnInitialUpdate();
    return view;
}

// Widens or narrows the view by the missing amount: a layout width of 864 that should be 1000
// makes the view 136 pixels wider.
void EditorTest::SetLayoutWidth(CContentView& view, int W)
{
    // The container's client is the view's width less fixed margins, the
    // frame and the scroll bar: move by the difference once.
    view.resize(view.width() + W - (view.container->ClientWidth() - 2), view.height());
    // A widget that is not shown gets its resize event only once it is shown, so the new layout is
    // asked for directly.
    view.OnSize(view.width(), view.height());
}

int EditorTest::Load(CContentView& view, const XmlElement& tmpl)
{
    DataStruct d = MakeCommand(u"LoadContentTemplate");
    d.handle = owner.handle;
    d.payload = const_cast<XmlElement*>(&tmpl);
    // Calls the view's handler straight away, not through the bus, and passes on its result: 1 for
    // a loaded template, 0 for a refused one.
    return view.OnLoadContentTemplate(d);
}

XmlElement ControlRecord(std::initializer_list<std::pair<const char*, QString>> fields,
                         std::initializer_list<std::pair<const char*, QString>> extra)
{
    XmlElement r;
    for (const auto& [name, text] : fields) r.Add(QString::fromLatin1(name), text);
    if (extra.size()) {
        XmlElement e;
        e.SetName(QStringLiteral("extra"));
        for (const auto& [name, text] : extra) e.Add(QString::fromLatin1(name), text);
        r.AddChild(e);
    }
    return r;
}

XmlElement Template(std::initializer_list<std::pair<QString, XmlElement>> records)
{
    XmlElement t;
    for (const auto& [name, record] : records) {
        // Elements of an initializer list are const, so the name is set on a copy. Records given
        // the same name stay separate children.
        XmlElement r = record;
        r.SetName(name);
        t.AddChild(r);
    }
    return t;
}

// Returns the first match when a code occurs twice. The view keeps ownership of the control, and
// another load may replace it.
CTControl* ControlOf(const CContentView& view, const QString& code)
{
    for (CTControl* c : view.controls)
        if (c->code == code) return c;
    return nullptr;
}
