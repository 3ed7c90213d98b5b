#include "Main/frame/parts/FramePasswords.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/admin/PasswordChange.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include "Main/connections/PassPhraseChange.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/server/ServerScripts.h"
#include "Main/frame/Feedback.h"
#include "bus/BusGlue.h"
#include "bus/CommRecords.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QAction>

FramePasswords::FramePasswords(const FrameContext& context, const SessionInfo& session)
    : m_context(context), m_session(session)
{}

void FramePasswords::Register(FrameCommandTable& table)
{
    table.AddHost(
        CmdChangePassword, [this] { ChangePassword(); },
        [this](QAction* ui) { ui->setEnabled(m_session.Handle() != 0); });
    table.AddHost(CmdEncryptData, [this] { ChangeListPassPhrase(); });
}

void FramePasswords::Tell(const QString& key) const
{
    ModalSeam::MessageBox(m_context.window, Main::GetTranslation(key),
                          Main::GetTranslation(QStringLiteral("password_change_title")), MB_OK | MB_ICONWARNING);
}

bool FramePasswords::ChangePassword()
{
    const BusHandle session = m_session.Handle();
    if (!session) return false;
    CPasswordChange dialog(m_context.window);
    // Written from OK: a refusal keeps the dialog open with what was typed.
    bool taken = false;
    dialog.SetOkStep([&] {
        taken = WritePassword(session, dialog.newPassword, &dialog);
        return taken;
    });
    dialog.DoModal();
    ConnectionSecrets::Wipe(dialog.newPassword);
    if (taken) Main::ShowStatus(m_context.window, Main::GetTranslation(QStringLiteral("status_password_changed")));
    return taken;
}

bool FramePasswords::WritePassword(BusHandle session, const QString& typed, QWidget* parent)
{
    QString password = typed;
    if (password.isEmpty()) {
        // The server would take it: the account would have no password at all.
        Tell(QStringLiteral("password_change_empty"));
        return false;
    }

    // The record names the session's own user; it holds nothing but the password.
    XmlElement record;
    record.Add(QStringLiteral("_password"), password);
    record.Add(QStringLiteral("_id"), QStringLiteral("0"));
    QString text = record.ToString();
    ConnectionSecrets::Wipe(record.children[0].text);
    // The session replaces the text with its answer: this second holder of
    // the record lets it be cleared then.
    QString sent = text;

    const bool taken = Main::SessionRequest(session, u"WriteUser", 0, 0, text).value == CommStatus::Success;
    if (taken) {
        // The session logs in again on its own when the server ends the
        // key; it must not try the password the server no longer takes.
        DataStruct set = MakeCommand(u"SetLoginPassword");
        set.payload = &password;
        Bus::Send(session, &set, nullptr);
    } else {
        // The session leaves the server's words in the text; a text that
        // still is the record (sent or not) is never shown.
        const QString details = text.contains(QStringLiteral("<_password>")) ? QString() : text;
        Main::ShowErrorBox(parent, QStringLiteral("error_user_save"), details);
    }
    for (QString* secret : {&text, &sent, &password}) ConnectionSecrets::Wipe(*secret);
    return taken;
}

void FramePasswords::ChangeListPassPhrase() { Main::ChangeStoredListPassPhrase(m_context.window); }
