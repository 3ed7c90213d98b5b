#pragma once
// The designer of an editor page: what a right click does in the page, and
// telling the owner window when the selection changes.
//
// A right click is either the owner's (it is told which element was
// clicked and shows its own menu) or the designer's: a Cut / Copy / Paste
// menu, Cut and Paste offered only on an INPUT or TEXTAREA. Either way the
// owner is then told that the page changed state, as it is on every change
// of the selection. Without an owner window nothing is told and no menu shows.
#include "Vellamor/html/DesignerView.h"
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// What the owner is told; the high word 0xDEAD marks a designer's notice.
enum : quint32 {
    kDesignerRightClick = 0xDEAD0010,  // the clicked element's handle comes with it
    kDesignerNotify = 0xDEAD0020,      // context menu or selection change; 0 comes with it
};

// The owner window implements this beside its widget class.
class HtmlDesignerOwner {
public:
    virtual ~HtmlDesignerOwner() = default;
    // element: the handle (EditWorld) of the right-clicked element, 0 when
    // none was found; 0 with kDesignerNotify.
    virtual void OnDesignerCommand(quintptr element, quint32 notice) = 0;
};

class CHTMLDesigner : public QObject {
    Q_OBJECT
public:
    // The items of the designer's own menu.
    enum MenuCommand { kCut = 1, kCopy = 2, kPaste = 3 };

    explicit CHTMLDesigner(QObject* parent = nullptr);

    // The window told about right clicks and selection changes; it must be
    // an HtmlDesignerOwner to be told. Null: nobody (the default).
    void SetOwner(QWidget* owner) { m_owner = owner; }
    // true (the default): the owner handles right clicks; false: the
    // designer shows its own menu.
    void SetOwnerHandlesRightClick(bool owner) { m_ownerHandles = owner; }
    bool OwnerHandlesRightClick() const { return m_ownerHandles; }

    // Follows view (in place of the one before); false for none.
    bool Attach(CDesignerView* view);
    void Detach();
    CDesignerView* View() const { return m_view; }

private:
    void OnContextMenu(QPoint pos);
    void Tell(quintptr element, quint32 notice);
    // The designer's own menu for an element of tag at pos of the view.
    void OwnMenu(const QString& tag, QPoint pos);

    QPointer<QWidget> m_owner;
    QPointer<CDesignerView> m_view;
    bool m_ownerHandles = true;
    QList<QMetaObject::Connection> m_links;
};
