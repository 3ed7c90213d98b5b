#include "Plugins/Mirevo/MirevoPlugin.h"
#include "bus/PluginSide.h"
#include "Plugins/Mirevo/MirevoHTML.h"
#include "Plugins/Mirevo/MirevoProperties.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/BridgePage.h"
#include <QApplication>
#include <QPointer>

using PluginSide::CommandIs;

namespace {
// The one panel of the process.
QPointer<CMirevoHTML> g_panel;
Mirevo::CtrlStateReader g_ctrlReader;

bool CtrlHeld()
{
    if (g_ctrlReader) return g_ctrlReader();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// The widget the pointer names, when it is one of this process's widgets:
// the pointer is compared, never followed, before it is known to be one.
QWidget* LiveWidget(void* candidate)
{
    if (!candidate) return nullptr;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* w : widgets)
        if (static_cast<void*>(w) == candidate) return w;
    return nullptr;
}

int Configure(const XmlElement& settings, PluginDataStruct* answer)
{
    CMirevoProperties dialog;
    const XmlElement* data = settings.Find(QStringLiteral("data"));
    dialog.code = data ? data->ChildText("code") : QString();
    if (dialog.DoModal() != IDOK) return 0;
    XmlElement edited = settings;
    if (edited.name.isEmpty()) edited.SetName(QStringLiteral("root"));  // no settings came: a fresh element
    edited.Child(QStringLiteral("data")).Set(QStringLiteral("code"), dialog.code);
    PluginSide::Answer(answer, edited.ToString());
    return 1;
}

// Closes the panel; its page, when next is a panel of the same window and
// server, goes on in it (see CMirevoHTML::TakePage): its page process is
// started already. Pages of different servers never share a process.
BridgePage* ClosePanel(const PluginSide::MasterValues* next = nullptr, const QUrl& nextServer = QUrl())
{
    if (!g_panel) return nullptr;
    CMirevoHTML* old = g_panel;
    g_panel = nullptr;
    BridgePage* page = nullptr;
    const PluginSide::MasterValues& was = old->Master();
    if (next && was.master == next->master && was.hostId == next->hostId && was.pluginNumber == next->pluginNumber &&
        old->Page() && !old->Page()->Server().isEmpty() && old->Page()->Server() == nextServer)
        page = old->TakePage();
    old->close();
    old->deleteLater();
    return page;
}

int CreateView(const PluginDataStruct& request, PluginDataStruct* answer)
{
    QWidget* parent = LiveWidget(request.hwnd);
    if (!parent) {
        // A new panel always replaces the one before, whichever window showed it.
        ClosePanel();
        return 1;
    }
    // The panel's pages reach the window that asks now (the master values
    // Main's host announced before this call), and that window's server only.
    const PluginSide::MasterValues master = PluginSide::Master();
    const QString host = PluginSide::MasterCommand(QStringLiteral("ExecuteCommand"),
                                                   QStringLiteral("<root><function>GetHost</function></root>"));
    BridgePage* page = ClosePanel(&master, PageGuard::ServerOrigin(host));
    // Main may have closed the window while it answered.
    parent = LiveWidget(request.hwnd);
    if (!parent) {
        delete page;
        return 1;
    }
    auto* panel = new CMirevoHTML(parent, master, page);
    g_panel = panel;
    panel->setGeometry(QRect());  // Main sizes it
    panel->show();
    panel->SetServer(host);
    if (answer) answer->hwnd = static_cast<QWidget*>(panel);
    return 1;
}

int ShowData(const PluginDataStruct& request)
{
    if (!g_panel) return 0;
    QString page;
    if (const std::optional<QString> script = Mirevo::PanelScript(PluginSide::RequestElement(request)))
        page = PluginSide::MasterCommand(QStringLiteral("ExecuteScript"), *script);
    // Main may have closed the panel while the script ran.
    if (!g_panel) return 0;
    g_panel->ShowHTML(page);
    return 1;
}
}  // namespace

Mirevo::CtrlStateReader Mirevo::SetCtrlStateReader(CtrlStateReader reader)
{
    CtrlStateReader before = std::move(g_ctrlReader);
    g_ctrlReader = std::move(reader);
    return before;
}

bool Mirevo::IsFindShortcut(const QString& text)
{
    const XmlElement r(text);
    return r.ChildText("type") == u"keyboard" && PluginSide::LeadingInt(r.ChildText("key")) == 70 && CtrlHeld();
}

std::optional<QString> Mirevo::PanelScript(const XmlElement& request)
{
    // The ids go in as numbers only: the script is put together as text, so
    // whatever else they held would become part of it.
    const int id = PluginSide::LeadingInt(request.ChildText("id"));
    if (id == 0) return std::nullopt;
    const QString folderText = request.ChildText("folderId").trimmed();
    const QString folder = folderText.isEmpty() ? QString() : QString::number(PluginSide::LeadingInt(folderText));
    return QStringLiteral("<set \"plugin:_id\"=") + QString::number(id) + QStringLiteral("><base[") + folder +
           QStringLiteral("]>") + request.ChildText("code");
}

CMirevoHTML* Mirevo::Panel() { return g_panel.data(); }

int Mirevo::HandleCommand(const PluginDataStruct* request, PluginDataStruct* answer)
{
    if (!request) return 0;
    const PluginDataStruct& in = *request;
    if (CommandIs(in, u"TranslateMessage")) return IsFindShortcut(in.GetText()) ? 1 : 0;
    if (CommandIs(in, u"GetName")) {
        PluginSide::Answer(answer, QStringLiteral("Mirevo"));
        return 1;
    }
    if (CommandIs(in, u"Configure")) return Configure(PluginSide::RequestElement(in), answer);
    if (CommandIs(in, u"GridView")) {
        PluginSide::Answer(answer, QStringLiteral("<root><result>yes</result></root>"));
        return 1;
    }
    if (CommandIs(in, u"CreateView")) return CreateView(in, answer);
    if (CommandIs(in, u"ShowData")) return ShowData(in);
    return 0;
}
