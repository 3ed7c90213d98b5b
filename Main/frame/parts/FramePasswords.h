#pragma once
// The logged-in user's password on the server, and the pass phrase of the
// workstation's stored connection list: the window's two host commands.
// Neither keeps anything: every secret lives only while its command runs and
// is wiped before its memory goes. GUI thread only.
#include "bus/DataStruct.h"
#include "Main/frame/PartInterfaces.h"
#include <QString>

class QWidget;
struct FrameContext;
class FrameCommandTable;

class FramePasswords {
public:
    FramePasswords(const FrameContext& context, const SessionInfo& session);

    // Host commands: change_password (32836), encrypt_data (32854).
    void Register(FrameCommandTable& table);

    // Asks for the new password twice and writes it for the session's own
    // user, from the dialog's OK: an empty one is refused before anything is
    // sent, and a refusal keeps the dialog open with what was typed. Once
    // the server took it, the session's automatic login uses it; the stored
    // connection stays as it is. True when the server took it.
    bool ChangePassword();
    // The stored connection list's pass phrase (Main/connections/PassPhraseChange.h).
    void ChangeListPassPhrase();

private:
    void Tell(const QString& key) const;
    // The typed password written for the session's own user; false (and
    // why said, over parent) when it was empty or refused.
    bool WritePassword(BusHandle session, const QString& typed, QWidget* parent);

    const FrameContext& m_context;
    const SessionInfo& m_session;
};
