#include "communicator/CommLogin.h"
#include "bus/BusGlue.h"
#include "bus/CommGui.h"
#include "communicator/CommProgress.h"
#include "communicator/CommSession.h"
#include "communicator/CommText.h"
#include "bus/MD5Checksum.h"
#include "xml/XmlElement.h"
#include <QLineEdit>
#include <algorithm>

std::optional<QString> Comm::LoginDigest(const QString& first, const QString& second)
{
    const qsizetype n = std::max(first.size(), second.size());
    QString mixed;
    mixed.reserve(2 * n);
    for (qsizetype i = 0; i < n; ++i) {
        mixed.append(i < first.size() ? first.at(i) : QLatin1Char(' '));
        mixed.append(i < second.size() ? second.at(i) : QLatin1Char(' '));
    }
    std::optional<QString> digest = Comm::MD5HexOfText(mixed);
    mixed.fill(QLatin1Char(' '));
    return digest;
}

// ---------------------------------------------------------------- the dialog

XDialogTemplate CLoginDialog::Template()
{
    XDialogTemplate t;
    t.name = QStringLiteral("IDD_COMMUNICATOR_LOGIN_WINDOW");
    t.caption = QStringLiteral("login_title");
    t.rect = QRect(0, 0, 221, 126);
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.controls = {
        XT::LText(QStringLiteral("login"), -1, 7, 10, 40, 8),
        XT::EditText(IDC_LOGIN, 50, 7, 104, 14, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("password"), -1, 7, 28, 40, 8),
        XT::EditText(IDC_PASSWORD, 50, 25, 104, 14, ES_PASSWORD | ES_AUTOHSCROLL),
        XT::DefPushButton(QStringLiteral("ok"), IDOK, 164, 7, 50, 14),
        XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 164, 25, 50, 14),
        XT::EditText(IDC_MESSAGE, 7, 48, 207, 71, ES_MULTILINE | ES_READONLY),
    };
    return t;
}

CLoginDialog::CLoginDialog(QWidget* parent, XTranslation translation) : XDialog(Template(), parent, translation) {}

void CLoginDialog::DoDataExchange(XDataExchange& dx)
{
    DDX_Text(dx, IDC_LOGIN, m_login);
    DDX_Text(dx, IDC_PASSWORD, m_password);
    DDX_Text(dx, IDC_MESSAGE, m_message);
}

bool CLoginDialog::OnInitDialog()
{
    XDialog::OnInitDialog();
    // The field to type into: the password when one is there (to retype it),
    // else the login.
    auto* edit = Item<QLineEdit>(m_password.isEmpty() ? IDC_LOGIN : IDC_PASSWORD);
    if (edit) {
        edit->selectAll();
        edit->setFocus();
    }
    return true;
}

void CLoginDialog::OnCancel()
{
    m_login.clear();
    m_password.clear();
    EndDialog(IDCANCEL);
}

// ---------------------------------------------------------------- the login

namespace {
// A message for the dialog: a translation key (translated when shown) or the
// server's own text.
struct Message {
    QString key;
    QString text;
    static Message Key(const char* k) { return {QString::fromLatin1(k), QString()}; }
    static Message Text(const QString& t) { return {QString(), t}; }
};

struct DialogTexts {
    QString login;
    QString password;
    Message message;
};

// Runs the login dialog on the GUI thread and waits for it; false when the
// user cancelled (or there is no GUI to ask on).
bool AskUser(DialogTexts& texts)
{
    bool confirmed = false;
    const bool ran = CommGui::RunOnGui([&] {
        CLoginDialog dialog;
        dialog.m_login = texts.login;
        dialog.m_password = texts.password;
        dialog.m_message = texts.message.key.isEmpty() ? texts.message.text : dialog.Translate(texts.message.key);
        confirmed = dialog.DoModal() == IDOK;
        // What the fields hold when the dialog was confirmed.
        if (confirmed) dialog.UpdateData(true);
        texts.login = dialog.m_login;
        texts.password = dialog.m_password;
    });
    return ran && confirmed;
}

void NotifyLoginTyped(BusHandle parent, const QString& login, const QString& password, const QString& id)
{
    if (!parent) return;
    XmlElement root;
    root.Add(QStringLiteral("login"), login);
    root.Add(QStringLiteral("password"), password);
    root.Add(QStringLiteral("id"), id);
    DataStruct d = MakeCommand(u"ChangeLoginConfig");
    d.payload = &root;
    Bus::Send(parent, &d, nullptr);
    root.Set(QStringLiteral("password"), QString(password.size(), QLatin1Char(' ')));
}

bool UsableInCodePage(const QString& text) { return CommText::ToAnsi(text).has_value(); }
}  // namespace

int Comm::RunLogin(CommSession& session, ConnectionProgress* progress, int clientVersion, const QString& id,
                   const QString& login, const QString& password, QString* statusText)
{
    const bool progressWasShowing = progress && progress->Showing();
    session.SetClientVersion(clientVersion);
    session.SetCredentials(login, password, id);
    DialogTexts dialog;
    dialog.login = login;
    Message message = Message::Key("enter_login_and_password");
    int result = 0;

    for (int counter = 5;; --counter) {
        dialog.message = message;
        CommSession::LoginState state = session.Login();

        // A password the code page cannot hold cannot be digested: the user
        // is asked for another one, with that reason.
        const bool unusable = !state.password.isEmpty() && !UsableInCodePage(state.password);
        const bool ask =
            state.login.isEmpty() || state.password.isEmpty() || (result < 0 && counter % 2 == 1) || unusable;
        bool passEnded = false;
        if (ask) {
            if (unusable) dialog.message = Message::Key("error_password_codepage");
            if (progress) progress->Hide();
            if (!AskUser(dialog)) {
                session.SetSessionKey(QString());
                result = CommStatus::LoginCancelled;
                break;
            }
            session.SetCredentials(dialog.login, dialog.password, state.id);
            NotifyLoginTyped(session.Parent(), dialog.login, dialog.password, state.id);
            state = session.Login();
            if (!UsableInCodePage(state.password)) {
                message = Message::Key("error_password_codepage");
                result = -1;
                passEnded = true;
            }
        }

        if (!passEnded) {
            const CommRequest challenge = session.ExecuteRequest(
                RequestText(QStringLiteral("challenge")).Add(QStringLiteral("version"), clientVersion), QByteArray(),
                nullptr, false);
            const QString challengeMessage = challenge.GetValue(QStringLiteral("status-verbose"));
            // The reply text stands in for a missing message only when the
            // challenge failed: an accepted challenge's text may be its head,
            // which holds the key.
            if (statusText)
                *statusText = challengeMessage.isEmpty() && challenge.GetStatus() < 1 ? challenge.GetReplyText()
                                                                                      : challengeMessage;

            if (challenge.GetStatus() < 1) {
                if (progress) progress->Hide();
                if (challengeMessage.isEmpty()) {
                    result = -1;
                    break;
                }
                // The pass ends; the next one asks again.
            } else {
                const QString key = challenge.GetValue(QStringLiteral("userkey"));
                session.SetSessionKey(key);
                const int udpPort = challenge.GetInt(QStringLiteral("udpport"), 0);
                session.SetChallengeValues(challenge.GetInt(QStringLiteral("version"), 0),
                                           challenge.GetInt(QStringLiteral("build"), 0), udpPort,
                                           challenge.GetValue(QStringLiteral("capabilities")));
                const std::optional<QString> md5 = Comm::MD5HexOfText(state.password);
                const std::optional<QString> d1 = Comm::LoginDigest(state.password, key);
                const std::optional<QString> d2 = md5 ? Comm::LoginDigest(*md5, key) : std::nullopt;
                if (!d1 || !d2) {
                    message = Message::Key("error_login_key");
                    result = -1;
                } else {
                    RequestText text(QStringLiteral("login"));
                    text.Add(QStringLiteral("login"), state.login)
                        .Add(QStringLiteral("password"), counter % 2 == 1 ? *d2 : *d1)
                        .Add(QStringLiteral("bindfeedbackport"), udpPort);
                    FeedbackChannel& feedback = session.Feedback();
                    if (udpPort != 0) {
                        // The feedback thread sends the digest while the login
                        // runs, so that the server knows the client's address.
                        feedback.Open(session.Host(), udpPort);
                        feedback.SetDatagram(CommText::ToAnsi(*d1).value_or(QByteArray()));
                        feedback.SetSending(true);
                        // Once from here too: on a busy machine the feedback
                        // thread may not run before the login has ended. (Off
                        // the GUI thread: the first one looks up the server's
                        // name.)
                        CommGui::RunAway([&] { feedback.SendDatagram(true); });
                        // The server needs the datagram before the login; the
                        // window goes on painting meanwhile.
                        CommGui::Pause(CommSession::DatagramInterval());
                    }
                    const CommRequest reply = session.ExecuteRequest(text, QByteArray(), nullptr, false);
                    if (udpPort != 0) {
                        feedback.SetSending(false);
                        feedback.ClearDatagram();
                    }
                    if (reply.Failed()) {
                        // No answer (cut, refused as malformed, cancelled,
                        // timed out): asking again would only repeat it.
                        session.SetSessionKey(QString());
                        if (statusText) *statusText = reply.Error();
                        if (progress) progress->Hide();
                        result = -1;
                        break;
                    }
                    result = reply.GetStatus();
                    message = Message::Text(reply.GetValue(QStringLiteral("status-verbose")));
                    session.SetSessionKey(reply.GetValue(QStringLiteral("userkey")));
                }
            }
        }
        if (counter == 0 || result == CommStatus::Success) break;
    }

    if (result > 0 && progressWasShowing && progress) progress->RequestShow();
    return result;
}
