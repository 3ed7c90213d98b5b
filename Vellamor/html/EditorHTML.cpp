#include "Vellamor/html/EditorHTML.h"
#include "Vellamor/html/DesignerView.h"
#include "xcontrols/web/OwnerCall.h"
#include "bus/BusGlue.h"
#include "xml/XmlElement.h"
#include <QPointer>

namespace {
int g_callsUnderway = 0;

struct CallUnderway {
    CallUnderway() { ++g_callsUnderway; }
    ~CallUnderway() { --g_callsUnderway; }
    CallUnderway(const CallUnderway&) = delete;
    CallUnderway& operator=(const CallUnderway&) = delete;
};
}  // namespace

int CEditorHTML::CallsUnderway() { return g_callsUnderway; }

CEditorHTML::CEditorHTML(QWidget* parent) : CWebBrowser2(parent, new CDesignerView)
{
    m_page = new BridgePage(this, WebControl());
    SetPage(m_page);
    // The tokens of picked files belong to the document they were given to.
    connect(m_page, &GuardedPage::documentStarting, this, [this] { m_pickedTokens.clear(); });
}

CEditorHTML::~CEditorHTML()
{
    // The page lives until the control goes, after this object's members.
    m_page->OwnerGone();
}

CDesignerView* CEditorHTML::View() const { return static_cast<CDesignerView*>(WebControl()); }

void CEditorHTML::ShowHTML(const QString& html) { m_page->ShowHtml(html); }

void CEditorHTML::Navigate(const QUrl& url) { m_page->Navigate(url); }

QVariant CEditorHTML::CallScript(const QString& function, const QStringList& args, int waitMs)
{
    return m_page->CallScript(function, args, waitMs);
}

QStringList CEditorHTML::MethodNames() const
{
    static const QStringList names = {QStringLiteral("OpenDocument"), QStringLiteral("OpenDocumentModal"),
                                      QStringLiteral("ChangeFolder"), QStringLiteral("ExecuteScript"),
                                      QStringLiteral("UploadFile"),   QStringLiteral("SelectFile"),
                                      QStringLiteral("GetHost"),      QStringLiteral("Refresh"),
                                      QStringLiteral("Resize"),       QStringLiteral("HttpRequest"),
                                      QStringLiteral("Action")};
    return names;
}

std::optional<QString> CEditorHTML::CallMethod(int id, const QStringList& args)
{
    const QStringList names = MethodNames();
    if (id < 1 || id > names.size()) return std::nullopt;
    const QString& function = names[id - 1];
    const CallUnderway underway;
    // Nothing would handle a refresh: the page is told "" and nobody else anything.
    if (function == u"Refresh" || !m_owner) return QString();
    if (function == u"UploadFile") {
        // Only a token handed to this document, and only once: it is spent
        // before the owner sees it, whatever the upload's outcome.
        if (args.size() < 2 || !m_pickedTokens.remove(args[1])) return QString();
    }

    // The owner's answer may raise a box whose event loop closes the editor,
    // and this window with it.
    const QPointer<CEditorHTML> self(this);
    const QString text = CallOwner(&Bus::Send, m_owner, m_sender, function, args).value_or(QString());
    if (self && function == u"SelectFile" && !text.isEmpty()) m_pickedTokens.insert(text);
    return text;
}
