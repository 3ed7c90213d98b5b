#pragma once
// A view of another module ("Grid", "Tree", …) inside a dialog of ours. The
// road: the module by name, its run-time class ("GetRuntimeClass" or
// "GetRuntimeClassView"), the view made by that factory as the only pane of a
// child frame of our own at a rectangle, the view's handle from
// "GetHObjectByCWnd", then a sub-handle of the dialog's module for the owner
// handed over with "SetParentHObject". The view's notifications then reach
// the owner's OnBusCommand; IsFrom tells which of them come from this view.
//
// When the module is not there, or makes no view, nothing is left behind and
// the dialog carries on without it. Going, the owner's sub-handle goes before
// the view: a notification still on its way finds no receiver.
#include "bus/BusApi.h"
#include "bus/Catcher.h"
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringView>

class QWidget;

namespace Bus {
int Send(BusHandle handle, const DataStruct* in, void* out) __attribute__((weak));
BusHandle Find(const QString& name) __attribute__((weak));
BusHandle RegisterWindow(QObject* window, CCatcher* receiver) __attribute__((weak));
void UnregisterWindow(BusHandle handle) __attribute__((weak));
}  // namespace Bus

// The bus calls of the module that embeds the view.
struct EmbeddedViewBus {
    int (*send)(BusHandle, const DataStruct*, void*) = nullptr;
    BusHandle (*find)(const QString&) = nullptr;
    BusHandle (*registerWindow)(QObject*, CCatcher*) = nullptr;
    void (*unregisterWindow)(BusHandle) = nullptr;
};

// Evaluated where the view is made, it takes that module's own glue (null
// calls in a program without it: then nothing is embedded).
static inline EmbeddedViewBus EmbeddedThisModule()
{
    return {&Bus::Send, &Bus::Find, &Bus::RegisterWindow, &Bus::UnregisterWindow};
}

class EmbeddedView {
public:
    explicit EmbeddedView(EmbeddedViewBus bus = EmbeddedThisModule());
    ~EmbeddedView();
    EmbeddedView(const EmbeddedView&) = delete;
    EmbeddedView& operator=(const EmbeddedView&) = delete;

    // Makes the view of module in a child frame of parent at rect (parent's
    // coordinates) and makes owner its receiver; with a null owner nobody is
    // registered and no "SetParentHObject" is sent (a view that takes its
    // owner from a command of its own, as the editor's does). runtimeCommand is
    // "GetRuntimeClass" or "GetRuntimeClassView". False, with nothing made,
    // when the module is missing or any step fails. A second Create first
    // destroys the view made before.
    bool Create(const QString& module, QStringView runtimeCommand, QWidget* parent, const QRect& rect, CCatcher* owner);
    // The owner's sub-handle is released first, then the frame and its view go.
    void Destroy();

    bool IsCreated() const { return m_view != 0; }
    BusHandle Handle() const { return m_view; }        // the view's
    BusHandle OwnerHandle() const { return m_owner; }  // the dialog's sub-handle
    QWidget* Frame() const { return m_frame.data(); }
    QWidget* View() const { return m_window.data(); }

    // Whether a notification came from this view (its handle field is the view's).
    bool IsFrom(const DataStruct& record) const { return m_view != 0 && record.handle == m_view; }

    // A command to the view; the view's result (0 without a view).
    int Send(DataStruct& record, void* out = nullptr) const;
    // The command by name with its values and payload, as the lists and trees
    // of dialogs are driven.
    int Send(QStringView command, int value, int value2 = 0, void* payload = nullptr, void* out = nullptr) const;

private:
    EmbeddedViewBus m_bus;
    QPointer<QWidget> m_frame;
    QPointer<QWidget> m_window;
    BusHandle m_view = 0;
    BusHandle m_owner = 0;
};
