#include "tests/Vellamor/EditorFixture.h"
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/controls/TControl.h"
#include "Vellamor/view/Container.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include <QCoreApplication>

// The editor's code runs here as module code: its name and real listener.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;
}
ListenCom* BusModuleListener() { return &g_app; }

int EditorOwner::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    commands.push_back(in->Command());
    senders.push_back(in->handle);
    values.push_back(in->value);
    if (in->Is(u"GetCapabilities")) {
        Bus::SetPayloadText(*in, capabilities);
        return 1;
    }
    if (in->Is(u"VellamorExit")) return Bus::ReplyValue(*in, out, exitAnswer);
    if (in->Is(u"TranslateAccelerators")) return acceleratorAnswer;
    return 1;
}

void EditorTest::SetUp()
{
    HostBus::BusClearTables();
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    owner.handle = HostBus::BusRegister(u"EditorOwner", &owner);
}

void EditorTest::TearDown()
{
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

void EditorTest::SetLayoutWidth(CContentView& view, int W)
{
    // The container's client is the view's width less fixed margins, the
    // frame and the scroll bar: move by the difference once.
    view.resize(view.width() + W - (view.container->ClientWidth() - 2), view.height());
    view.OnSize(view.width(), view.height());
}

int EditorTest::Load(CContentView& view, const XmlElement& tmpl)
{
    DataStruct d = MakeCommand(u"LoadContentTemplate");
    d.handle = owner.handle;
    d.payload = const_cast<XmlElement*>(&tmpl);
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
        XmlElement r = record;
        r.SetName(name);
        t.AddChild(r);
    }
    return t;
}

CTControl* ControlOf(const CContentView& view, const QString& code)
{
    for (CTControl* c : view.controls)
        if (c->code == code) return c;
    return nullptr;
}
