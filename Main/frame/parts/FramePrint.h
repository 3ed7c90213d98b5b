#pragma once
// Printing the focused list's current document in the form the server
// composes: a server script evaluates the print template of the settings
// object "settings.scripts.request_print" for the document, and the HTML it
// answers is printed through a hidden renderer (Main/HTMLRenderer.h) on the
// printer the user picks. Offered only while the document list has the
// keyboard focus, on servers above version 665. GUI thread only.
#include "Main/frame/PartInterfaces.h"
#include "Main/model/PrintRules.h"
#include <QString>
#include <functional>

class FrameCommandTable;
class QPrinter;

namespace Main {
// The host's print command.
constexpr int CmdPrint = 57607;
}  // namespace Main

class FramePrint {
public:
    FramePrint(const FrameServices& services, const FrameSelection& selection);

    // host: print (57607) with its update handler.
    void Register(FrameCommandTable& table);

    bool CanPrint() const;
    // Runs the print script for the current document and prints its reply;
    // a refused script shows its error box and prints an empty page. True
    // when something was printed.
    bool OnPrint();

private:
    const FrameContext& m_context;
    const SessionInfo& m_session;
    const FrameSelection& m_selection;
};
