#pragma once
// The connection window as Main's module object makes it: the factory behind
// the "GetRuntimeClass" ("ChildFrame") reply, without the window's class.
class FrameHost;
class QWidget;

namespace Main {
// Loads the plug-ins, logs in and builds the window as a child of parent;
// null when the login did not complete or the window could not be made
// (nothing is left behind then). host hears whether the server took the login.
QWidget* CreateConnectionWindow(QWidget* parent, FrameHost* host);
}  // namespace Main
