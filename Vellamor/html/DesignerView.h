#pragma once
// The browser view of the editor's pages. It never shows the browser's own
// context menu; a right click (or the menu key) is reported instead, for a
// designer (CHTMLDesigner) to handle.
#include <QPoint>
#include <QWebEngineView>

class CDesignerView : public QWebEngineView {
    Q_OBJECT
public:
    explicit CDesignerView(QWidget* parent = nullptr);

signals:
    // The user asked for a context menu at pos (this view's coordinates).
    // The page answers no script until the event has returned: a receiver
    // that asks the page something connects queued.
    void contextMenuAsked(QPoint pos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
