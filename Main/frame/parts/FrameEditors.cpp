#include "Main/frame/parts/FrameEditors.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/server/EditLock.h"
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {
// How soon the old locks are looked at again while a take runs.
constexpr int kTakeOverRetryMs = 50;
}  // namespace

FrameEditors::FrameEditors(const FrameContext& context, ConnectionSession& session)
    : m_context(context),
      m_content(context, session, m_registry),
      m_plugins(context, m_registry, m_content),
      m_text(context, session, m_registry)
{}

void FrameEditors::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    // Plug-in documents are edited in the content editor's windows: their
    // reports have the same names, and the editor's kind in the register
    // decides. "VellamorOpenDocument" opens a server document whoever asks.
    for (const char16_t* name : {u"VellamorSaveDocument", u"VellamorCreateDocument", u"VellamorSaveTemplate",
                                 u"VellamorPublishDocument", u"VellamorExit", u"VellamorOpenDocument"})
        table.AddBus(Stage::Receiver, name, [this](const DataStruct& in, void* out) {
            if (!in.Is(u"VellamorOpenDocument") && m_plugins.OnEditorCommand(in, out)) return 1;
            return m_content.OnEditorCommand(in, out);
        });
    // Sent by the session from whichever thread's request logged in.
    table.AddBus(Stage::Receiver, u"SessionLoggedIn", [this](const DataStruct&, void*) {
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            TakeOverOldLocks();
        else if (m_context.window)
            QMetaObject::invokeMethod(
                m_context.window, [this] { TakeOverOldLocks(); }, Qt::QueuedConnection);
        return 1;
    });
    m_content.Register(table);
    m_text.Register(table);
}

void FrameEditors::TakeOverOldLocks()
{
    // A take that runs now (an editor's save, say) met this login itself and
    // takes its own object over; the others wait until it is done.
    if (Main::TakeOverUnderWay()) {
        if (m_context.window) QTimer::singleShot(kTakeOverRetryMs, m_context.window, [this] { TakeOverOldLocks(); });
        return;
    }
    m_registry.TakeOverOldLocks();
}

bool FrameEditors::CloseAll()
{
    m_registry.CloseAll();
    return m_registry.HoldsWindow();
}

// ---------------------------------------------------------------- DocumentEditors

int FrameEditors::OpenDocument(BusHandle requester, const DocumentKey& document, const DocumentKey& parent)
{
    return m_content.OpenDocument(requester, document, parent);
}

DocumentKey FrameEditors::OpenNewDocument(BusHandle owner, const XmlElement* values, const DocumentKey& parent)
{
    return m_content.OpenNewDocumentWithValues(owner, values, parent);
}

bool FrameEditors::EditContentTemplate(bool isTemplate, const DocumentKey& key)
{
    return m_content.EditContentTemplate(isTemplate, key);
}

int FrameEditors::OpenPluginDocument(BusHandle requester, const DocumentKey& key, const DocumentKey& parent,
                                     const XmlElement& settings, const XmlElement& form, const XmlElement& precreate)
{
    return m_plugins.Open(requester, key, parent, settings, form, precreate);
}

bool FrameEditors::OpenDesignTemplate(int documentId, BusHandle owner) { return m_text.Open(documentId, owner); }
