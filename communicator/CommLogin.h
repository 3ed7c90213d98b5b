#pragma once
// Login by challenge: the client asks the server for a one-time key
// ("challenge"), then sends the login name and a digest of the password
// interleaved with that key ("login"); the answer hands out the session key.
// Stored credentials are tried first (the digest of the password's MD5
// digits, then of the password itself); when they are missing or refused the
// user is asked with the login dialog, on the GUI thread.
#include "bus/AnsiText.h"
#include "xcontrols/XDialog.h"
#include <QString>
#include <optional>

class CommSession;
class ConnectionProgress;

namespace Comm {
// MD5 of the text's bytes in the configured code page (nullopt when the code
// page cannot hold one of its characters): the shared code page library's.
using AnsiText::MD5HexOfText;

// The two texts interleaved character by character (the shorter padded with
// blanks at its end), then MD5HexOfText of that.
std::optional<QString> LoginDigest(const QString& first, const QString& second);
}  // namespace Comm

// "IDD_COMMUNICATOR_LOGIN_WINDOW": login and password edits, OK and Cancel,
// and a read-only message field. Texts are translation keys.
class CLoginDialog : public XDialog {
    Q_OBJECT
public:
    enum : int { IDC_LOGIN = 3000, IDC_PASSWORD = 3003, IDC_MESSAGE = 3005 };
    static XDialogTemplate Template();

    explicit CLoginDialog(QWidget* parent = nullptr, XTranslation translation = XThisModule());

    QString m_login;
    QString m_password;
    QString m_message;

protected:
    void DoDataExchange(XDataExchange& dx) override;
    bool OnInitDialog() override;
    void OnCancel() override;
};

namespace Comm {
// The login of a session: up to six passes of challenge and login, with the
// dialog when the credentials are missing, unusable, or refused on the
// third and fifth pass. Returns 1 when logged in, -1000 when the user
// cancelled (the session key is cleared), -1 when the challenge or the
// login got no answer (failed, cut, cancelled, timed out or malformed: such
// a login is not repeated), else the status of the last login reply (0 when
// every pass ended at a challenge refused with a message). statusText (when
// given) gets the server's message of the challenge, or why the exchange
// failed. progress, when given, is closed while
// the dialog shows and asked for again after a login that succeeded.
int RunLogin(CommSession& session, ConnectionProgress* progress, int clientVersion, const QString& id,
             const QString& login, const QString& password, QString* statusText);
}  // namespace Comm
