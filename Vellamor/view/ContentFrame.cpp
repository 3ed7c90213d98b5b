#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/ContentView.h"
#include "bus/BusGlue.h"
#include "xcontrols/PopupKeys.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>

CContentFrame::CContentFrame(QWidget* parent) : QWidget(parent)
{
    ownHandle = Bus::RegisterWindow(this, nullptr);
    view = new CContentView(this);
    // The owner addresses the editor through the frame, and the view reports
    // under the frame's handle.
    view->ownHandle = ownHandle;
    XWin::SetId(view, 0xE900);
    view->setGeometry(rect());
    view->show();
    view->OnInitialUpdate();
    // Keys typed anywhere in the editor reach the frame first; a key that
    // closes one of its drop-downs, its calendar or a menu is not among them.
    PopupKeys::Install();
    qApp->installEventFilter(this);
}

CContentFrame::~CContentFrame()
{
    qApp->removeEventFilter(this);
    delete view;
    view = nullptr;
    Bus::UnregisterWindowOf(this);
}

bool CContentFrame::OnCommand(int id)
{
    if (view && (view->PageEditCommand(id) || view->OnEditCommand(id))) return true;
    if (id != kCloseCommand && unsigned(id) != kSaveAndCloseWord) return false;
    if (id == kCloseCommand)
        PostClose();
    else
        SaveAndClose();
    return true;
}

bool CContentFrame::OnUpdateCommand(int id, QAction* action)
{
    const int enabled = view ? view->EditCommandEnabled(id) : -1;
    if (enabled < 0 || !action) return false;
    action->setEnabled(enabled != 0);
    return true;
}

void CContentFrame::PostClose()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                sub->close();
            else
                close();
        },
        Qt::QueuedConnection);
}

void CContentFrame::SaveAndClose()
{
    if (mayClose) {
        PostClose();
        return;
    }
    if (!view) return;
    view->Save();
    if (view->saveResult == 0) view->Exit(1);
}

bool CContentFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || (target != this && !isAncestorOf(target))) return false;
    // A key nobody takes travels up the parents, through this filter again
    // each time: it is handled once, at its first receiver.
    if (event == m_seenKey && m_seenTarget && m_seenTarget != target && target->isAncestorOf(m_seenTarget))
        return false;
    m_seenKey = event;
    m_seenTarget = target;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        PostClose();
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
        SaveAndClose();
        return true;
    }
    return view && view->TranslateKey(key) != 0;
}

void CContentFrame::closeEvent(QCloseEvent* event)
{
    // Until the owner has accepted the exit, a close only asks the view to
    // exit; the owner's yes sets the flag and closes again.
    if (!mayClose && view) view->Exit(0);
    if (!mayClose) {
        event->ignore();
        return;
    }
    event->accept();
}

void CContentFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (view) view->setGeometry(rect());
}
