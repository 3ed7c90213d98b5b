#include "Plugins/Mirevo/MirevoHTML.h"
#include "xcontrols/MenuSeam.h"
#include "xcontrols/web/BridgePage.h"
#include "xml/XmlElement.h"
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <functional>

namespace {
// The browser control of the panel: its context menu event becomes the
// panel's own menu; the browser's menu is never built.
class PanelView : public QWebEngineView {
public:
    std::function<void(QPoint)> onMenu;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // Where the page saw the click: only the request knows it for the menu key.
        const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
        const QPoint pos = request ? request->position() : event->pos();
        event->accept();
        if (onMenu) onMenu(pos);
    }
};

// How long the panel waits for the page to name the clicked element.
constexpr int kTagWaitMs = 2000;

// One command to Main with the master values of the panel's window: Main's answer text.
QString ToMaster(const PluginSide::MasterValues& master, const QString& command, const QString& text)
{
    if (!master.master) return QString();
    PluginDataStruct request;
    PluginDataStruct answer;
    request.Prepare(command);
    answer.Prepare(QString());
    request.SetText(text);
    // Whether Main knew the window shows only in the text.
    master.master(master.hostId, master.pluginNumber, &request, &answer);
    const QString result = answer.GetText();
    answer.FreeBuffers();
    request.FreeBuffers();
    return result;
}
}  // namespace

// The plug-in has no bus: the panel's texts come through Main, from the
// plug-in's own language file.
CMirevoHTML::CMirevoHTML(QWidget* parent, const PluginSide::MasterValues& master, BridgePage* page)
    : CWebBrowser2(parent, new PanelView,
                   [master](const QString& key) { return ToMaster(master, QStringLiteral("Translate"), key); }),
      m_master(master)
{
    auto* view = static_cast<PanelView*>(WebControl());
    if (page) {
        page->setParent(view);
        page->Renew(this);
        m_page = page;
    } else {
        m_page = new BridgePage(this, view);
    }
    SetPage(m_page);
    // The tokens of picked files belong to the document they were given to.
    connect(m_page, &GuardedPage::documentStarting, this, [this] { m_pickedTokens.clear(); });
    // Queued: the page answers no script before the view's context menu event returns.
    view->onMenu = [this](QPoint pos) {
        QMetaObject::invokeMethod(
            this, [this, pos] { OnContextMenu(pos); }, Qt::QueuedConnection);
    };
}

CMirevoHTML::~CMirevoHTML()
{
    // The page lives until the control goes, after this object's members.
    if (m_page) m_page->OwnerGone();
}

BridgePage* CMirevoHTML::TakePage()
{
    if (!m_page || PageEnded() || m_page->Answering()) return nullptr;
    BridgePage* page = m_page;
    m_page = nullptr;
    // Nothing of this panel hears the page any more, nor answers it.
    page->disconnect(this);
    page->DetachExternal();
    page->setParent(nullptr);
    m_pickedTokens.clear();
    return page;
}

void CMirevoHTML::ShowHTML(const QString& html)
{
    if (m_page) m_page->ShowHtml(html);
}

QStringList CMirevoHTML::MethodNames() const
{
    static const QStringList names = {
        QStringLiteral("OpenDocumentModal"), QStringLiteral("OpenDocument"), QStringLiteral("ChangeFolder"),
        QStringLiteral("ExecuteScript"),     QStringLiteral("UploadFile"),   QStringLiteral("SelectFile"),
        QStringLiteral("GetHost"),           QStringLiteral("Refresh"),      QStringLiteral("Resize"),
        QStringLiteral("RefreshGrid"),       QStringLiteral("HttpRequest")};
    return names;
}

QString CMirevoHTML::SendToMaster(const QString& text) const
{
    return ToMaster(m_master, QStringLiteral("ExecuteCommand"), text);
}

std::optional<QString> CMirevoHTML::CallMethod(int id, const QStringList& args)
{
    const QStringList names = MethodNames();
    if (id < 1 || id > names.size()) return std::nullopt;
    const QString function = names[id - 1];
    // A reload asked while the page loads, or soon after this panel asked for
    // one (which replaces it), merges into that one.
    const bool reload = function == u"Refresh" || function == u"RefreshGrid";
    if (reload) {
        if ((m_page && m_page->MergesReload(function)) ||
            (m_reloadAsked.isValid() && m_reloadAsked.elapsed() < kReloadMergeMs))
            return QStringLiteral("ok");
        m_reloadAsked.start();
    }
    if (function == u"Refresh") {
        // The parent (Main's plug-in view) shows the folder again once this
        // call has returned: the reload replaces this panel.
        if (QWidget* parent = parentWidget())
            QMetaObject::invokeMethod(parent, "OnCommand", Qt::QueuedConnection, Q_ARG(int, kReloadCommand));
        return QStringLiteral("ok");
    }
    if (function == u"UploadFile") {
        // Only a file the user picked for this document, and only once: the
        // token is spent before Main sees it, whatever the upload's outcome.
        if (args.size() < 2 || !m_pickedTokens.remove(args[1])) return QString();
    }
    XmlElement call;  // "root"
    call.Set(QStringLiteral("function"), function);
    for (const QString& arg : args) call.Child(QStringLiteral("data")).Add(QStringLiteral("param"), arg);

    QPointer<CMirevoHTML> self(this);
    const QString answer = SendToMaster(call.ToString());
    if (self && function == u"SelectFile" && !answer.isEmpty()) m_pickedTokens.insert(answer);
    return answer;
}

void CMirevoHTML::OnContextMenu(QPoint pos)
{
    if (!m_page) return;
    // Widget pixels to the page's CSS pixels.
    const qreal zoom = WebControl()->zoomFactor() > 0 ? WebControl()->zoomFactor() : 1.0;
    const QPointF at = QPointF(pos) / zoom;
    const QString code = QStringLiteral(
                             "(function (x, y) { var e = document.elementFromPoint(x, y);"
                             " return e ? String(e.tagName) : ''; })(%1, %2)")
                             .arg(at.x(), 0, 'f', 2)
                             .arg(at.y(), 0, 'f', 2);
    QPointer<CMirevoHTML> self(this);
    const std::optional<QVariant> tag =
        BridgePage::Evaluate(m_page, code, QWebEngineScript::ApplicationWorld, kTagWaitMs);
    if (!self) return;
    RunContextMenu(tag ? tag->toString() : QString(), pos);
}

void CMirevoHTML::RunContextMenu(const QString& tag, const QPoint& pos)
{
    // Cutting and pasting only make sense in an input field.
    const bool field = tag == u"INPUT" || tag == u"TEXTAREA";
    // No parent: the panel may go while the menu is open.
    QMenu menu;
    MenuSeam::AddItem(&menu, kCut, QStringLiteral("Вырезать"), field);
    MenuSeam::AddItem(&menu, kCopy, QStringLiteral("Копировать"), true);
    MenuSeam::AddItem(&menu, kPaste, QStringLiteral("Вставить"), field);
    QPointer<CMirevoHTML> self(this);
    const int chosen = MenuSeam::Track(&menu, WebControl()->mapToGlobal(pos));
    if (!self || !m_page) return;  // the panel, or its page, went while the menu was open
    switch (chosen) {
    case kCut: m_page->triggerAction(QWebEnginePage::Cut); break;
    case kCopy: m_page->triggerAction(QWebEnginePage::Copy); break;
    case kPaste: m_page->triggerAction(QWebEnginePage::Paste); break;
    default: break;
    }
}
