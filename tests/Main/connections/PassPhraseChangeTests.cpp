// The command that sets, changes and removes the pass phrase of the stored
// connection list, over each form a stored list can have, and the connection
// list dialog afterwards: it opens with the new pass phrase only.
#include "Main/admin/PasswordChange.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include "Main/model/connections/ConnectionVault.h"
#include "Main/connections/Connections.h"
#include "Main/connections/EnterPassword.h"
#include "Main/connections/PassPhraseChange.h"
#include "tests/Main/connections/ConnectionTestSupport.h"
#include <QFile>

namespace {
using namespace ConnectionKeys;

const QString kList = QStringLiteral("IDD_MAIN_CONNECTIONS");
const QString kPrompt = QStringLiteral("236");
const QString kNewPhrase = QStringLiteral("IDD_MAIN_PASSWORD_CHANGE");
const QString kOld = QStringLiteral("p1");
const QString kNew = QStringLiteral("p2");
const QString kSecretA = QStringLiteral("secret-a");
const QString kProxySecret = QStringLiteral("prox-pw");

std::function<void(QDialog*)> Type(const QString& passPhrase)
{
    return [=](QDialog* d) { ModalSeam::SetControlText(d, EnterPassword::kPassPhraseId, passPhrase); };
}
std::function<void(QDialog*)> TypeTwice(const QString& first, const QString& repeat)
{
    return [=](QDialog* d) {
        ModalSeam::SetControlText(d, CPasswordChange::kFirstId, first);
        ModalSeam::SetControlText(d, CPasswordChange::kRepeatId, repeat);
    };
}

// How the list is stored before the command runs.
enum class Form {
    Empty,        // nothing stored yet
    ClearPlain,   // an older program's plain list: passwords in the clear
    Sealed,       // passwords sealed under kOld, with the pass check
    OldScrambled  // an older program's list XOR-ed whole with kOld
};
struct Row {
    const char* name;
    Form form;
    bool asks;          // the command asks for the old pass phrase
    bool hasPasswords;  // there are saved passwords to lose
};
// clang-format off
const Row kRows[] = {
    {"empty",                 Form::Empty,        false, false},
    {"plain, clear passwords", Form::ClearPlain,  false, true},
    {"sealed under p1",       Form::Sealed,       true,  true},
    {"old list XOR-ed by p1", Form::OldScrambled, true,  true},
};
// clang-format on

class ListPassPhrase : public ConnectionsOnBus {
protected:
    void StoreForm(Form form)
    {
        const QString proxy =
            QStringLiteral("<settings><url>p:1</url><password>%1</password><useProxy>1</useProxy></settings>")
                .arg(kProxySecret);
        StoreList({{QStringLiteral("h1"), QStringLiteral("a")}, {QStringLiteral("h2"), QStringLiteral("b")}});
        XmlElement list = StoredList();
        list.children[0].Set(kPassword, kSecretA);
        ConfigMap section = Main::LocalDataGetSection(LocalDataStore::kLocalData);
        section[kConnections] = list.ToString();
        section[kProxy] = proxy;
        switch (form) {
        case Form::Empty:
            section[kConnections].clear();
            section[kProxy].clear();
            break;
        case Form::ClearPlain: break;
        case Form::Sealed: ASSERT_TRUE(Main::ChangeConnectionListPassPhrase(section, QString(), kOld)); break;
        case Form::OldScrambled: Main::ScrambleConnectionList(section[kConnections], kOld); break;
        }
        Main::LocalDataSetSection(LocalDataStore::kLocalData, section);
        Main::SaveLocalData();
    }
    static QByteArray FileBytes()
    {
        QFile file(LocalDataStore::StoredFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every stored password and the pass check, as stored.
    static QStringList StoredSecrets()
    {
        QStringList secrets;
        for (const XmlElement& child : StoredList().children)
            if (child.name == ConnectionVault::kPassCheck)
                secrets << child.text;
            else if (child.name == kSession)
                secrets << ConnectionRecord::FromElement(child).password;
        secrets << ProxyRecord::FromElement(XmlElement(Stored(kProxy))).password;
        return secrets;
    }
    // Opens the connection list with script's prompts; h1's password and the
    // proxy's as the login would get them ("-" when h1 is not listed).
    static std::pair<QString, QString> OpenList(ModalScript& script, bool hasRecords)
    {
        script.Then(kList, [hasRecords](ModalRequest& r) {
            if (!hasRecords) return ModalSeam::PressButton(r.dialog, IDCANCEL);
            SelectLine(r.dialog, QStringLiteral("h1 - a"));
            return ModalSeam::PressButton(r.dialog, IDOK);
        });
        CConnections dialog;
        if (dialog.DoModal() != IDOK) return {QStringLiteral("-"), QStringLiteral("-")};
        return {ConnectionRecord::FromElement(dialog.GetSelectedConnection()).password,
                ProxyRecord::FromElement(dialog.GetProxySettings()).password};
    }
};

TEST_F(ListPassPhrase, AfterTwoWrongTriesTheRightOneOpensAndANewOneSealsEveryPasswordAnew)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        StoreForm(row.form);
        {
            ModalScript script;
            if (row.asks) {
                // Wrong, though under it an old list's text begins with "<".
                script.Press(kPrompt, IDOK, Type(QStringLiteral("px")));
                script.Press(kPrompt, IDOK, Type(QString()));  // empty: wrong as well
                script.Then(kPrompt, [](ModalRequest& r) {
                    EXPECT_TRUE(XWin::Text(ModalSeam::Control(r.dialog, EnterPassword::kPassPhraseId)).isEmpty())
                        << "every attempt starts empty";
                    EXPECT_TRUE(r.texts.contains(QStringLiteral("connection_passphrase_wrong")))
                        << r.texts.join(u'|').toStdString();
                    ModalSeam::SetControlText(r.dialog, EnterPassword::kPassPhraseId, kOld);
                    return ModalSeam::PressButton(r.dialog, IDOK);
                });
            }
            script.Press(kNewPhrase, IDOK, TypeTwice(kNew, kNew));
            EXPECT_EQ(Main::ChangeStoredListPassPhrase(nullptr), Main::PassPhraseChange::Changed);
            EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
        }

        const QByteArray bytes = FileBytes();
        ASSERT_FALSE(bytes.isEmpty());
        for (const QString& secret : {kSecretA, kProxySecret})
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << "in the clear: " << secret.toStdString();
        EXPECT_EQ(ConnectionVault::ProtectionOf(Stored(kConnections), Stored(kProxy)), ListProtection::PassPhrase);
        for (const QString& stored : StoredSecrets())
            if (!stored.isEmpty()) {
                EXPECT_TRUE(ConnectionSecrets::IsSealed(stored));
                EXPECT_FALSE(ConnectionSecrets::Open(kOld, stored)) << "still sealed under the old pass phrase";
                EXPECT_TRUE(ConnectionSecrets::Open(kNew, stored));
            }

        // The connection list now refuses the old pass phrase and opens with the new one.
        ModalScript script;
        script.Press(kPrompt, IDOK, Type(kOld));
        script.Press(kPrompt, IDOK, Type(kNew));
        const bool hasRecords = row.form != Form::Empty;
        const auto [password, proxyPassword] = OpenList(script, hasRecords);
        EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
        if (hasRecords) {
            EXPECT_EQ(password, kSecretA);
            EXPECT_EQ(proxyPassword, kProxySecret);
        }
    }
}

TEST_F(ListPassPhrase, AnEmptyNewPassPhraseLeavesNoSavedPasswordAndTheListNoLongerAsks)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        StoreForm(row.form);
        {
            ModalScript script;
            if (row.asks) script.Press(kPrompt, IDOK, Type(kOld));
            script.Press(kNewPhrase, IDOK, TypeTwice(QString(), QString()));
            if (row.hasPasswords) script.Message(QStringLiteral("passphrase_change_empty_drops"), IDYES);
            EXPECT_EQ(Main::ChangeStoredListPassPhrase(nullptr), Main::PassPhraseChange::Changed);
            EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
        }
        for (const QString& stored : StoredSecrets()) EXPECT_TRUE(stored.isEmpty()) << stored.toStdString();
        EXPECT_EQ(ConnectionVault::ProtectionOf(Stored(kConnections), Stored(kProxy)), ListProtection::None);
        if (row.form != Form::Empty) {
            EXPECT_EQ(StoredRecords().size(), 2) << "the records stay, without their passwords";
        }

        ModalScript script;  // no prompt: straight to the list
        const auto [password, proxyPassword] = OpenList(script, row.form != Form::Empty);
        EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
        if (row.form != Form::Empty) {
            EXPECT_TRUE(password.isEmpty());
        }
    }
}

TEST_F(ListPassPhrase, ACancelAtAnyStepLeavesTheSettingsFileByteIdentical)
{
    enum class At { OldPrompt, NewPhrase, EmptyQuestion };
    struct Case {
        const char* name;
        Form form;
        At at;
    };
    // clang-format off
    const Case cases[] = {
        {"sealed: the old pass phrase",         Form::Sealed,       At::OldPrompt},
        {"old list: the old pass phrase",       Form::OldScrambled, At::OldPrompt},
        {"sealed: the new pass phrase",         Form::Sealed,       At::NewPhrase},
        {"empty: the new pass phrase",          Form::Empty,        At::NewPhrase},
        {"clear plain: the new pass phrase",    Form::ClearPlain,   At::NewPhrase},
        {"sealed: dropping the passwords",      Form::Sealed,       At::EmptyQuestion},
        {"clear plain: dropping the passwords", Form::ClearPlain,   At::EmptyQuestion},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreForm(c.form);
        const QByteArray before = FileBytes();
        ASSERT_FALSE(before.isEmpty());
        const bool asks = c.form == Form::Sealed || c.form == Form::OldScrambled;
        ModalScript script;
        if (asks) script.Press(kPrompt, IDOK, Type(QStringLiteral("wrong")));
        if (c.at == At::OldPrompt) {
            script.Press(kPrompt, IDCANCEL);
        } else {
            if (asks) script.Press(kPrompt, IDOK, Type(kOld));
            if (c.at == At::NewPhrase) {
                script.Press(kNewPhrase, IDCANCEL, TypeTwice(kNew, kNew));
            } else {
                script.Press(kNewPhrase, IDOK, TypeTwice(QString(), QString()));
                script.Message(QStringLiteral("passphrase_change_empty_drops"), IDNO);
            }
        }
        EXPECT_EQ(Main::ChangeStoredListPassPhrase(nullptr), Main::PassPhraseChange::Cancelled);
        EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
        EXPECT_EQ(FileBytes(), before);
    }
}

TEST_F(ListPassPhrase, ADamagedListOrPassCheckIsToldAndNothingIsWritten)
{
    struct Case {
        const char* name;
        QString connections;
        bool asks;
        QString message;
    };
    // clang-format off
    const Case cases[] = {
        {"a record that never closes",
         "<sessions><session><host>a</host></session><session><host>b</host><path>/p</session></sessions>",
         false, "passphrase_change_list_damaged"},
        {"a pass check that is no sealed value, no password to prove the pass phrase",
         "<sessions><passcheck>enc1:broken</passcheck><session><host>a</host></session></sessions>",
         true, "passphrase_change_check_damaged"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(kConnections, c.connections);
        Store(kProxy, QString());
        Main::SaveLocalData();
        const QByteArray before = FileBytes();
        ModalScript script;
        if (c.asks) script.Press(kPrompt, IDOK, Type(kOld));
        script.Message(c.message);
        EXPECT_EQ(Main::ChangeStoredListPassPhrase(nullptr), Main::PassPhraseChange::Refused);
        EXPECT_TRUE(script.Done()) << script.Seen().join(u',').toStdString();
        EXPECT_EQ(FileBytes(), before);
    }
}

TEST_F(ListPassPhrase, WithoutMainOnTheBusNothingIsAsked)
{
    HostBus::BusClearTables();
    ModalScript script;
    EXPECT_EQ(Main::ChangeStoredListPassPhrase(nullptr), Main::PassPhraseChange::NoStore);
    EXPECT_TRUE(script.Seen().isEmpty());
}

}  // namespace
