#include "xcontrols/web/HTML.h"
#include "xcontrols/web/OwnerCall.h"
#include <QPointer>
#include <QWebEngineView>

HTML::HTML(QWidget* parent, BusSendFn send, const PageTexts& texts) : CWebBrowser2(parent, texts), m_send(send)
{
    m_page = new BridgePage(this, WebControl());
    SetPage(m_page);
    // The tokens of picked files belong to the document they were given to.
    connect(m_page, &GuardedPage::documentStarting, this, [this] { m_pickedTokens.clear(); });
    // The page shows no context menu of the browser.
    WebControl()->setContextMenuPolicy(Qt::NoContextMenu);
}

HTML::~HTML()
{
    // The page lives until the control goes, after this object's members.
    m_page->OwnerGone();
}

void HTML::ShowHTML(const QString& html) { m_page->ShowHtml(html); }

void HTML::Navigate(const QUrl& url) { m_page->Navigate(url); }

QVariant HTML::CallScript(const QString& function, const QStringList& args, int waitMs)
{
    return m_page->CallScript(function, args, waitMs);
}

void HTML::SetProperties(const XmlElement& element)
{
    m_properties = element;
    m_propertyIds.clear();
    m_propertyNames.clear();
    for (int i = 0; i < m_properties.ChildCount(); ++i) {
        const QString& name = m_properties.children[i].name;
        m_propertyNames.insert(i, name);
        // A repeated name keeps its first id: reads and writes reach the first child of that name.
        if (!m_propertyIds.contains(name)) m_propertyIds.insert(name, i);
    }
}

QStringList HTML::MethodNames() const
{
    static const QStringList names = {QStringLiteral("OpenDocument"),  QStringLiteral("ChangeFolder"),
                                      QStringLiteral("ExecuteScript"), QStringLiteral("UploadFile"),
                                      QStringLiteral("SelectFile"),    QStringLiteral("GetHost"),
                                      QStringLiteral("Refresh"),       QStringLiteral("Resize"),
                                      QStringLiteral("RefreshGrid"),   QStringLiteral("HttpRequest")};
    return names;
}

QList<int> HTML::GetPropertyIds(const QStringList& names)
{
    QList<int> ids;
    for (const QString& name : names) {
        auto it = m_propertyIds.constFind(name);
        if (it == m_propertyIds.cend()) {
            // Ids run 0..n-1 over the names seen; the next is n even after repeated names.
            const int id = int(m_propertyNames.size());
            m_propertyNames.insert(id, name);
            it = m_propertyIds.insert(name, id);
        }
        ids << *it;
    }
    return ids;
}

std::optional<QString> HTML::GetProperty(int id)
{
    const auto it = m_propertyNames.constFind(id);
    if (it == m_propertyNames.cend()) return std::nullopt;
    return m_properties.Child(*it).text;
}

void HTML::PutProperty(int id, const QStringList& values)
{
    const auto it = m_propertyNames.constFind(id);
    if (it == m_propertyNames.cend()) return;
    XmlElement& child = m_properties.Child(*it);
    for (const QString& v : values) child.text = v;
}

std::optional<QString> HTML::CallMethod(int id, const QStringList& args)
{
    const QStringList names = MethodNames();
    if (id < 1 || id > names.size()) return std::nullopt;
    if (!m_owner || !m_send) return std::nullopt;
    const QString& function = names[id - 1];
    if (m_page->MergesReload(function)) return std::nullopt;
    if (function == u"UploadFile") {
        // Only a token handed to this document, and only once: it is spent
        // before the owner sees it, whatever the upload's outcome.
        if (args.size() < 2 || !m_pickedTokens.remove(args[1])) return std::nullopt;
    }

    // The owner's answer may raise a box whose event loop closes the owner,
    // and this window with it.
    const QPointer<HTML> self(this);
    const std::optional<QString> text = CallOwner(m_send, m_owner, 0, function, args);
    if (!text || text->isEmpty()) return std::nullopt;
    if (self && function == u"SelectFile") m_pickedTokens.insert(*text);
    return text;
}
