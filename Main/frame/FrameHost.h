#pragma once
// What the connection window and Main's module object know of each other.
// Main routes the window's commands through CFrameCommands and makes the
// window through its factory (ConnectionWindow.h); the window reaches Main
// only through the FrameHost it is handed. Neither includes the other.
#include "bus/DataStruct.h"

// The connection window's second command list. The connection window
// implements it beside its Qt base; commands for its handle that its own
// receiver did not take are offered here before Main's module commands.
class CFrameCommands {
public:
    virtual ~CFrameCommands() = default;
    // True when command is one of the list; result is then the answer.
    // False lets the command fall through to the module commands.
    virtual bool OnFrameCommand(BusHandle handle, const DataStruct& command, const DataStruct* in, void* out,
                                int& result) = 0;
};

// What a connection window asks of the module that made it.
class FrameHost {
public:
    // The login typed in the Communicator's dialog for the window (handle)
    // is stored with the saved connection once the server accepted it, and
    // forgotten when the server refused it.
    virtual void CommitLoginConfig(BusHandle window) = 0;
    virtual void DropLoginConfig(BusHandle window) = 0;

protected:
    ~FrameHost() = default;
};
