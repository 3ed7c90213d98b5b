#pragma once
// Reply record of "GetRuntimeClass" (and of "GetRuntimeClassView"): what the
// asking module needs to make a window that another module owns. The asker
// creates the window itself through the factory and shows it where it wants.
//
// Sender side: DataStruct "GetRuntimeClass", payload = QString* naming the
// class ("ChildFrame" for the connection window), out = ChildFrameInfo*.
//
// A connection window made this way takes part in these host requests:
//  - link hand-over: the host calls its invokable  bool TakeLink(const QString& text)
//    (the parameter tree's XML text); true = taken;
//  - closing: the host closes its MDI sub-window (the window may refuse in closeEvent);
//  - commands of the main window's menus, toolbar and keys (numbers: HostCommand
//    in QUOR/MainFrame.h) go to the active connection window first, through its
//    optional invokables
//        bool OnCommand(int id)                      true = handled
//        bool OnUpdateCommand(int id, QAction* ui)   true = it set enabled/checked;
//  - the window's own menus: the host calls its optional invokable
//        QList<QMenu*> WindowMenus()
//    (menus the window owns, the same ones each time) whenever the window becomes
//    the active one, shows them between its "system" and "help" menus while it
//    stays active, and takes them away afterwards. Each item carries its command
//    number in the property "commandId": choosing it is the host command of that
//    number, and its state comes from OnUpdateCommand as any command's (an item
//    the window does not handle yet is off).
#include <cstddef>

class QWidget;

struct ChildFrameInfo {
    void* instance = nullptr;  // the owning module: any address inside it
    void* unused = nullptr;    // kept for the word order of the record; never set
    // Makes the window as a child of parent; null when it is not made (say,
    // the login before it was cancelled).
    QWidget* (*create)(QWidget* parent) = nullptr;
    const char16_t* menuName = nullptr;         // menu of the module shown while the window is active
    const char16_t* acceleratorName = nullptr;  // its key table
};
static_assert(offsetof(ChildFrameInfo, create) == 2 * sizeof(void*));
static_assert(sizeof(ChildFrameInfo) == 5 * sizeof(void*), "ChildFrameInfo layout");
