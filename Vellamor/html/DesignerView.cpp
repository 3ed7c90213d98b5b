#include "Vellamor/html/DesignerView.h"
#include <QContextMenuEvent>
#include <QWebEngineContextMenuRequest>

CDesignerView::CDesignerView(QWidget* parent) : QWebEngineView(parent) {}

void CDesignerView::contextMenuEvent(QContextMenuEvent* event)
{
    // Where the page saw the click; the event's own point is the same for a
    // mouse click, but only the request knows it for the menu key.
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    const QPoint pos = request ? request->position() : event->pos();
    event->accept();
    emit contextMenuAsked(pos);
}
