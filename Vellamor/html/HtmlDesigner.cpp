#include "Vellamor/html/HtmlDesigner.h"
#include "Vellamor/html/DesignerView.h"
#include "Vellamor/html/EditWorld.h"
#include "xcontrols/MenuSeam.h"
#include "xcontrols/XTranslation.h"
#include <QMenu>

CHTMLDesigner::CHTMLDesigner(QObject* parent) : QObject(parent) {}

bool CHTMLDesigner::Attach(CDesignerView* view)
{
    Detach();
    if (!view) return false;
    m_view = view;
    // Queued: the page answers no script before the view's context menu event returns.
    m_links << connect(view, &CDesignerView::contextMenuAsked, this, &CHTMLDesigner::OnContextMenu,
                       Qt::QueuedConnection);
    m_links << connect(view, &QWebEngineView::selectionChanged, this, [this] { Tell(0, kDesignerNotify); });
    return true;
}

void CHTMLDesigner::Detach()
{
    for (const QMetaObject::Connection& link : m_links) disconnect(link);
    m_links.clear();
    m_view = nullptr;
}

void CHTMLDesigner::Tell(quintptr element, quint32 notice)
{
    if (auto* owner = dynamic_cast<HtmlDesignerOwner*>(m_owner.data())) owner->OnDesignerCommand(element, notice);
}

void CHTMLDesigner::OnContextMenu(QPoint pos)
{
    if (!m_owner || !m_view) return;
    // Widget pixels to the page's CSS pixels.
    const qreal zoom = m_view->zoomFactor() > 0 ? m_view->zoomFactor() : 1.0;
    const EditWorld::Element element = EditWorld::ElementAt(m_view->page(), QPointF(pos) / zoom);
    if (m_ownerHandles || !element.handle)
        Tell(quintptr(element.handle), kDesignerRightClick);
    else
        OwnMenu(element.tag, pos);
    // The page's context menu event reaches the owner like a selection change.
    Tell(0, kDesignerNotify);
}

void CHTMLDesigner::OwnMenu(const QString& tag, QPoint pos)
{
    const bool field =
        tag.compare(u"INPUT", Qt::CaseInsensitive) == 0 || tag.compare(u"TEXTAREA", Qt::CaseInsensitive) == 0;
    const XTranslation texts = XThisModule();
    QMenu menu(m_owner);
    MenuSeam::AddItem(&menu, kCut, texts.Translate(QStringLiteral("cut")), field);
    MenuSeam::AddItem(&menu, kCopy, texts.Translate(QStringLiteral("copy")), true);
    MenuSeam::AddItem(&menu, kPaste, texts.Translate(QStringLiteral("paste")), field);
    const int chosen = MenuSeam::Track(&menu, m_view->mapToGlobal(pos));
    if (!m_view) return;  // the view went while the menu was open
    switch (chosen) {
    case kCut: m_view->page()->triggerAction(QWebEnginePage::Cut); break;
    case kCopy: m_view->page()->triggerAction(QWebEnginePage::Copy); break;
    case kPaste: m_view->page()->triggerAction(QWebEnginePage::Paste); break;
    default: break;
    }
}
