// The connection list dialog driven through the modal seam: choosing,
// adding, deleting, the "quor" link, the pass phrase and the old lists.
#include "Main/model/connections/ConnectionSecrets.h"
#include "tests/Main/connections/ConnectionTestSupport.h"
#include "Main/model/connections/ConnectionVault.h"
#include "Main/connections/Connections.h"
#include "Main/connections/ConnectionProperties.h"
#include "Main/connections/EnterPassword.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XResources.h"
#include <sys/stat.h>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {
using namespace ConnectionKeys;

const QString kList = QStringLiteral("IDD_MAIN_CONNECTIONS");
const QString kProperties = QStringLiteral("IDD_MAIN_CONNECTION_PROPERTIES");
const QString kPrompt = QStringLiteral("236");

// Fills the properties dialog as the user would.
std::function<void(QDialog*)> Fill(const QString& host, const QString& login, const QString& password,
                                   const QString& path = QString())
{
    return [=](QDialog* d) {
        ModalSeam::SetControlText(d, CConnectionProperties::kHostId, host);
        if (!path.isEmpty()) ModalSeam::SetControlText(d, CConnectionProperties::kPathId, path);
        ModalSeam::SetControlText(d, CConnectionProperties::kLoginId, login);
        ModalSeam::SetControlText(d, CConnectionProperties::kPasswordId, password);
    };
}

std::function<void(QDialog*)> Type(const QString& passPhrase)
{
    return [=](QDialog* d) { ModalSeam::SetControlText(d, EnterPassword::kPassPhraseId, passPhrase); };
}

QStringList ChildNames(const XmlElement& e)
{
    QStringList names;
    for (const XmlElement& c : e.children) names << c.name;
    return names;
}

unsigned ModeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return ~0u;
    return unsigned(st.st_mode) & 0777u;
}

using ConnectionList = ConnectionsOnBus;

TEST_F(ConnectionList, FromAnEmptyStoreOkAsksForAChoiceThenAnAddedConnectionIsStoredAndChosen)
{
    ModalScript script;
    script.Then(kList, [](ModalRequest& r) {
        EXPECT_EQ(ListOf(r.dialog)->count(), 0);
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, IDOK), -1);  // stays open
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, CConnections::kAddId), -1);
        EXPECT_EQ(ListOf(r.dialog)->count(), 1);
        EXPECT_EQ(SelectedData(r.dialog), 0);  // the new line is selected
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    script.Message(QStringLiteral("connection_select_or_add_new"));
    script.Press(kProperties, IDOK, Fill(QStringLiteral(" http://h1 "), QStringLiteral("user"), QStringLiteral("pw")));

    CConnections dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());

    const XmlElement list = StoredList();
    EXPECT_EQ(list.name, QStringLiteral("sessions"));
    ASSERT_EQ(list.ChildCount(), 1);
    const XmlElement& session = list.children[0];
    EXPECT_EQ(ChildNames(session), QStringList({"host", "path", "login", "password", "rememberpass", "id"}));
    const ConnectionRecord stored = ConnectionRecord::FromElement(session);
    EXPECT_EQ(stored.host, QStringLiteral(" http://h1 "));  // as typed
    EXPECT_EQ(stored.path, kDefaultPath);                   // the proposed path, taken at OK
    EXPECT_EQ(stored.login, QStringLiteral("user"));
    EXPECT_TRUE(stored.password.isEmpty());  // no pass phrase: not remembered
    EXPECT_TRUE(stored.rememberpass.isEmpty());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$")).match(stored.id).hasMatch());
    EXPECT_EQ(Stored(kProxy), QStringLiteral("<settings></settings>"));
    EXPECT_EQ(Stored(kConnectionCurrent), QStringLiteral("0"));

    // The login gets the host without blanks and "http://", and the password typed in this run.
    const ConnectionRecord chosen = ConnectionRecord::FromElement(dialog.GetSelectedConnection());
    EXPECT_EQ(chosen.host, QStringLiteral("h1"));
    EXPECT_EQ(chosen.password, QStringLiteral("pw"));
    EXPECT_EQ(chosen.id, stored.id);
}

TEST_F(ConnectionList, ShowsOneSortedLinePerRecordWithTheStoredOrderAsItemData)
{
    StoreList({{QStringLiteral("zeta"), QStringLiteral("z")},
               {QStringLiteral("alpha"), QStringLiteral("a")},
               {QStringLiteral("https://h2"), QStringLiteral("b")}});
    ModalScript script;
    script.Then(kList, [](ModalRequest& r) {
        QListWidget* list = ListOf(r.dialog);
        QStringList lines;
        QList<int> data;
        for (int i = 0; i < list->count(); ++i) {
            lines << list->item(i)->text();
            data << list->item(i)->data(Qt::UserRole).toInt();
        }
        EXPECT_EQ(lines, QStringList({"alpha - a", "https://h2 - b", "zeta - z"}));
        EXPECT_EQ(data, QList<int>({1, 2, 0}));
        EXPECT_EQ(SelectedData(r.dialog), 0);  // no "connectionCurrent": the first record
        SelectLine(r.dialog, QStringLiteral("https://h2 - b"));
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    CConnections dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Chosen(), 2);
    EXPECT_EQ(Stored(kConnectionCurrent), QStringLiteral("2"));
    EXPECT_EQ(ConnectionRecord::FromElement(dialog.GetSelectedConnection()).host, QStringLiteral("https://h2"));
}

TEST_F(ConnectionList, ADoubleClickOnALineChoosesIt)
{
    StoreList({{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}});
    ModalScript script;
    script.Then(kList, [](ModalRequest& r) {
        QListWidget* list = ListOf(r.dialog);
        SelectLine(r.dialog, QStringLiteral("b - 2"));
        int code = -1;
        QObject::connect(r.dialog, &QDialog::finished, [&code](int c) { code = c; });
        emit list->itemDoubleClicked(list->currentItem());
        return code;
    });
    CConnections dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Chosen(), 1);
}

TEST_F(ConnectionList, CancelLeavesTheStoreAndTheChoiceAlone)
{
    StoreList({{QStringLiteral("a"), QStringLiteral("1")}});
    Store(kConnectionCurrent, QStringLiteral("5"));
    const QString before = LocalDataStore::StoredText();
    ModalScript script;
    script.Then(kList, [](ModalRequest& r) {
        EXPECT_EQ(SelectedData(r.dialog), -1);  // an index no line has selects nothing
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    CConnections dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(LocalDataStore::StoredText(), before);
    EXPECT_TRUE(dialog.GetSelectedConnection().children.empty());
}

TEST_F(ConnectionList, ShowsItsButtonsWithPicturesAndTooltipsAndSetsItsHelpPage)
{
    system->translations[QStringLiteral("connection_add")] = QStringLiteral("Add connection");
    ModalScript script;
    script.Then(kList, [](ModalRequest& r) {
        const struct {
            int id;
            const char* picture;
            const char* tip;
        } buttons[] = {{CConnections::kAddId, "IDB_MAIN_CONN_NEW", "Add connection"},
                       {CConnections::kEditId, "IDB_MAIN_CONN_EDIT", "connection_edit"},
                       {CConnections::kDeleteId, "IDB_MAIN_CONN_DELETE", "connection_delete"}};
        for (const auto& b : buttons) {
            QWidget* w = ModalSeam::Control(r.dialog, b.id);
            auto* button = w ? qobject_cast<XButton*>(XWnd::FromHandlePermanent(w)) : nullptr;
            EXPECT_NE(button, nullptr) << b.picture;
            if (!button) continue;
            QImage image(30, 30, QImage::Format_RGB32);
            QPainter painter(&image);
            button->DrawItem(painter, QRect(0, 0, 30, 30), false, 0);  // takes the picture from the caption
            EXPECT_EQ(button->PictureName(), QString::fromLatin1(b.picture));
            EXPECT_FALSE(XResources::Bitmap(QString::fromLatin1(b.picture)).isNull()) << b.picture;
            EXPECT_EQ(w->toolTip(), QString::fromLatin1(b.tip));
        }
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    CConnections dialog;
    dialog.DoModal();
    EXPECT_TRUE(system->strings.contains(CConnections::kHelpPage));
}

// ---------------------------------------------------------------- deleting

TEST_F(ConnectionList, DeletingARecordAboveTheCurrentOneKeepsTheSameServerPreselected)
{
    StoreList({{QStringLiteral("a"), QStringLiteral("1")},
               {QStringLiteral("b"), QStringLiteral("2")},
               {QStringLiteral("c"), QStringLiteral("3")}});
    Store(kConnectionCurrent, QStringLiteral("2"));
    ModalScript script;
    script.Then(kList, [](ModalRequest& r) {
        EXPECT_EQ(SelectedText(r.dialog), QStringLiteral("c - 3"));
        SelectLine(r.dialog, QStringLiteral("a - 1"));
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, CConnections::kDeleteId), -1);
        EXPECT_EQ(ListOf(r.dialog)->count(), 2);
        EXPECT_EQ(SelectedText(r.dialog), QStringLiteral("c - 3"));
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    script.Then(QStringLiteral("message"), [](ModalRequest& r) {
        EXPECT_EQ(r.text, QStringLiteral("connection_delete_confirm"));
        EXPECT_EQ(r.caption, QStringLiteral("connection_delete"));
        EXPECT_EQ(r.style & MB_TYPEMASK, unsigned(MB_OKCANCEL));
        return IDOK;
    });
    CConnections dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(Stored(kConnectionCurrent), QStringLiteral("1"));
    QStringList hosts;
    for (const ConnectionRecord& r : StoredRecords()) hosts << r.host;
    EXPECT_EQ(hosts, QStringList({"b", "c"}));
}

TEST_F(ConnectionList, DeletingBelowTheCurrentOneOrDecliningTheQuestionKeepsTheCurrentNumber)
{
    StoreList({{QStringLiteral("a"), QStringLiteral("1")},
               {QStringLiteral("b"), QStringLiteral("2")},
               {QStringLiteral("c"), QStringLiteral("3")}});
    Store(kConnectionCurrent, QStringLiteral("1"));
    ModalScript script;
    script.Then(kList, [](ModalRequest& r) {
        SelectLine(r.dialog, QStringLiteral("c - 3"));
        ModalSeam::PressButton(r.dialog, CConnections::kDeleteId);  // declined
        EXPECT_EQ(ListOf(r.dialog)->count(), 3);
        ModalSeam::PressButton(r.dialog, CConnections::kDeleteId);  // confirmed
        EXPECT_EQ(ListOf(r.dialog)->count(), 2);
        EXPECT_EQ(SelectedText(r.dialog), QStringLiteral("b - 2"));
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    script.Message(QStringLiteral("connection_delete_confirm"), IDCANCEL);
    script.Message(QStringLiteral("connection_delete_confirm"), IDOK);
    CConnections dialog;
    dialog.DoModal();
    EXPECT_EQ(Stored(kConnectionCurrent), QStringLiteral("1"));
    EXPECT_EQ(StoredRecords().size(), 2);
}

// ---------------------------------------------------------------- a "quor" link

class LinkChoice : public ConnectionsOnBus {
protected:
    void SetUp() override
    {
        ConnectionsOnBus::SetUp();
        StoreList({{QStringLiteral("h1"), QStringLiteral("a")},
                   {QStringLiteral("h2"), QStringLiteral("b")},
                   {QStringLiteral("h1"), QStringLiteral("c")}});
        Store(kConnectionCurrent, QStringLiteral("1"));
    }
    void Link(const QString& host, const QString& login)
    {
        system->parameters = QStringLiteral(
                                 "<root><param>x</param><quor><host>%1</host><login>%2</login>"
                                 "<value>doc</value></quor></root>")
                                 .arg(host, login);
    }
};

TEST_F(LinkChoice, AMatchingLinkChoosesTheLastMatchingRecordWithoutAsking)
{
    const struct {
        const char* host;
        const char* login;
        int chosen;
    } cases[] = {{"h1", "", 2}, {"h1", "a", 0}, {"h1", "c", 2}, {"h2", "", 1}};
    for (const auto& c : cases) {
        Link(QString::fromLatin1(c.host), QString::fromLatin1(c.login));
        Store(kConnectionCurrent, QStringLiteral("1"));
        ModalScript script;  // nothing may be shown
        CConnections dialog;
        dialog.SetParameters(CConnections::LinkParameters());
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.host << "/" << c.login;
        EXPECT_EQ(dialog.Chosen(), c.chosen) << c.host << "/" << c.login;
        EXPECT_EQ(Stored(kConnectionCurrent), QString::number(c.chosen));
        EXPECT_TRUE(script.Seen().isEmpty());
    }
}

TEST_F(LinkChoice, ALinkThatMatchesNothingPreselectsTheCurrentRecordAndWaits)
{
    // Hosts compare exactly: another letter case, blanks or a login that no
    // record has find nothing.
    const struct {
        const char* host;
        const char* login;
    } cases[] = {{"H1", ""}, {" h1", ""}, {"h1", "x"}, {"h3", ""}};
    for (const auto& c : cases) {
        Link(QString::fromLatin1(c.host), QString::fromLatin1(c.login));
        ModalScript script;
        script.Then(kList, [](ModalRequest& r) {
            EXPECT_EQ(SelectedData(r.dialog), 1);
            return ModalSeam::PressButton(r.dialog, IDCANCEL);
        });
        CConnections dialog;
        dialog.SetParameters(CConnections::LinkParameters());
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.host << "/" << c.login;
        EXPECT_TRUE(script.Done());
    }
}

TEST_F(LinkChoice, ATreeWithoutALinkGivesNoParameters)
{
    system->parameters = QStringLiteral("<root><param>-x</param><quor></quor></root>");
    EXPECT_EQ(CConnections::LinkParameters().ChildCount(), 0);
    EXPECT_EQ(system->parameterReads, 1);
}

// ---------------------------------------------------------------- the pass phrase

class ProtectedList : public ConnectionsOnBus {
protected:
    void SetUp() override
    {
        ConnectionsOnBus::SetUp();
        StoreList({{QStringLiteral("h1"), QStringLiteral("a")}, {QStringLiteral("h2"), QStringLiteral("b")}});
        // A saved password for h1 and one for the proxy, sealed under "phrase".
        ConfigMap section = Main::LocalDataGetSection(LocalDataStore::kLocalData);
        XmlElement list(section[kConnections]);
        list.children[0].Set(kPassword, QStringLiteral("secret-a"));
        section[kConnections] = list.ToString();
        section[kProxy] = QStringLiteral(
            "<settings><url>p:1</url><password>prox-pw</password><useProxy>1</useProxy>"
            "</settings>");
        ASSERT_TRUE(Main::ChangeConnectionListPassPhrase(section, QString(), QStringLiteral("phrase")));
        Main::LocalDataSetSection(LocalDataStore::kLocalData, section);
        storedBefore = LocalDataStore::StoredText();
    }
    // The pass phrase given, the first connection chosen.
    static void ChooseFirst(ModalScript& script)
    {
        script.Press(kPrompt, IDOK, Type(QStringLiteral("phrase")));
        script.Press(kList, IDOK, [](QDialog* d) { SelectLine(d, QStringLiteral("h1 - a")); });
    }
    // The pass phrase given, the second connection edited to the login "b2"
    // and saved; check looks at its properties dialog first.
    static void EditSecondLogin(ModalScript& script, const std::function<void(QDialog*)>& check = {})
    {
        script.Press(kPrompt, IDOK, Type(QStringLiteral("phrase")));
        script.Press(kList, IDOK, [](QDialog* d) {
            SelectLine(d, QStringLiteral("h2 - b"));
            ModalSeam::PressButton(d, CConnections::kEditId);
        });
        script.Press(kProperties, IDOK, [check](QDialog* d) {
            if (check) check(d);
            ModalSeam::SetControlText(d, CConnectionProperties::kLoginId, QStringLiteral("b2"));
        });
    }
    QString storedBefore;
};

TEST_F(ProtectedList, AWrongPassPhraseAsksAgainSayingSoWithAnEmptyFieldAndTheRightOneOpensThePasswords)
{
    ModalScript script;
    script.Then(kPrompt, [](ModalRequest& r) {
        EXPECT_TRUE(r.texts.contains(QStringLiteral("user_password")));
        EXPECT_FALSE(r.texts.contains(QStringLiteral("connection_passphrase_wrong")));
        ModalSeam::SetControlText(r.dialog, EnterPassword::kPassPhraseId, QStringLiteral("wrong"));
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    script.Then(kPrompt, [](ModalRequest& r) {
        EXPECT_TRUE(XWin::Text(ModalSeam::Control(r.dialog, EnterPassword::kPassPhraseId)).isEmpty());
        // The prompt says the last one was wrong.
        EXPECT_TRUE(r.texts.contains(QStringLiteral("connection_passphrase_wrong")));
        EXPECT_FALSE(r.texts.contains(QStringLiteral("user_password")));
        return ModalSeam::PressButton(r.dialog, IDOK);  // empty: wrong as well
    });
    ChooseFirst(script);
    CConnections dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(ConnectionRecord::FromElement(dialog.GetSelectedConnection()).password, QStringLiteral("secret-a"));
    EXPECT_EQ(ProxyRecord::FromElement(dialog.GetProxySettings()).password, QStringLiteral("prox-pw"));

    // Only the current connection changed in the store; nothing was resealed.
    XmlElement before(storedBefore);
    XmlElement after(LocalDataStore::StoredText());
    EXPECT_EQ(after.Find(kConnections)->text, before.Find(kConnections)->text);
    EXPECT_EQ(after.Find(kProxy)->text, before.Find(kProxy)->text);
}

TEST_F(ProtectedList, CancellingThePromptCancelsTheDialogAndTouchesNothing)
{
    ModalScript script;
    script.Press(kPrompt, IDOK, Type(QStringLiteral("wrong")));
    script.Press(kPrompt, IDCANCEL);
    // After a refused pass phrase the list may be damaged: going on is offered.
    script.Message(QStringLiteral("connection_passphrase_not_opening"), IDNO);
    CConnections dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(LocalDataStore::StoredText(), storedBefore);
}

TEST_F(ProtectedList, ChangesInTheDialogKeepTheListSealedAndNothingInTheClear)
{
    ModalScript script;
    script.Press(kPrompt, IDOK, Type(QStringLiteral("phrase")));
    script.Then(kList, [](ModalRequest& r) {
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, CConnections::kAddId), -1);
        SelectLine(r.dialog, QStringLiteral("h2 - b"));
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, CConnections::kDeleteId), -1);
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, CConnections::kProxyId), -1);
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    script.Press(kProperties, IDOK, Fill(QStringLiteral("h3"), QStringLiteral("c"), QStringLiteral("secret-c")));
    script.Message(QStringLiteral("connection_delete_confirm"));
    script.Press(QStringLiteral("IDD_MAIN_PROXY_SETUP"), IDOK,
                 [](QDialog* d) { ModalSeam::SetControlText(d, 1029, QStringLiteral("prox-new")); });
    CConnections dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Done());

    const XmlElement list = StoredList();
    ASSERT_EQ(ChildNames(list), QStringList({"passcheck", "session", "session"}));
    const QString phrase = QStringLiteral("phrase");
    EXPECT_EQ(ConnectionSecrets::Open(phrase, list.children[0].text), QStringLiteral("quor-connections"));
    EXPECT_EQ(ConnectionSecrets::Open(phrase, ConnectionRecord::FromElement(list.children[1]).password),
              QStringLiteral("secret-a"));
    EXPECT_EQ(ConnectionSecrets::Open(phrase, ConnectionRecord::FromElement(list.children[2]).password),
              QStringLiteral("secret-c"));
    EXPECT_EQ(ConnectionSecrets::Open(phrase, ProxyRecord::FromElement(XmlElement(Stored(kProxy))).password),
              QStringLiteral("prox-new"));

    QFile file(LocalDataStore::StoredFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const char* secret : {"secret-a", "secret-c", "prox-pw", "prox-new"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    EXPECT_EQ(ModeOf(LocalDataStore::StoredFilePath()), 0600u);
}

TEST_F(ProtectedList, ASealedValueThatDoesNotOpenSurvivesTheNextSave)
{
    // One password sealed under another pass phrase (written by hand or by
    // another program): it cannot be shown, but it is not destroyed either.
    XmlElement list = StoredList();
    const QString foreign = ConnectionSecrets::Seal(QStringLiteral("other"), QStringLiteral("x"));
    list.children[2].Set(kPassword, foreign);
    Store(kConnections, list.ToString());
    ModalScript script;
    EditSecondLogin(script, [](QDialog* d) {
        EXPECT_TRUE(XWin::Text(ModalSeam::Control(d, CConnectionProperties::kPasswordId)).isEmpty());
    });
    CConnections dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(StoredRecords().value(1).password, foreign);
    EXPECT_EQ(StoredRecords().value(1).login, QStringLiteral("b2"));
}

TEST_F(ProtectedList, ValuesOfTheFirstFormOpenAndAreWrittenAnewOnlyWhenTheUserSaves)
{
    // The same list as the first form wrote it: no round count, the rounds it implied.
    ConfigMap section = Main::LocalDataGetSection(LocalDataStore::kLocalData);
    ConnectionSecrets::SetSealRoundsForTests(ConnectionSecrets::kOldRounds);
    const bool moved =
        Main::ChangeConnectionListPassPhrase(section, QStringLiteral("phrase"), QStringLiteral("phrase"));
    ConnectionSecrets::SetSealRoundsForTests(1000);
    ASSERT_TRUE(moved);
    const QString full = ConnectionSecrets::kPrefix + QString::number(ConnectionSecrets::kOldRounds) + u':';
    for (const QString& key : {kConnections, kProxy}) {
        ASSERT_TRUE(section[key].contains(full));
        section[key].replace(full, ConnectionSecrets::kOldPrefix);
    }
    Main::LocalDataSetSection(LocalDataStore::kLocalData, section);
    const QString old = LocalDataStore::StoredText();

    {
        ModalScript script;
        ChooseFirst(script);
        CConnections dialog;
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(ConnectionRecord::FromElement(dialog.GetSelectedConnection()).password, QStringLiteral("secret-a"));
    }
    EXPECT_TRUE(Stored(kConnections).contains(ConnectionSecrets::kOldPrefix)) << "opening alone rewrites nothing";
    EXPECT_FALSE(Stored(kConnections).contains(ConnectionSecrets::kPrefix));

    // A change the user saves writes every value in the new form.
    ModalScript script;
    EditSecondLogin(script);
    CConnections dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
    const XmlElement list = StoredList();
    ASSERT_EQ(ChildNames(list), QStringList({"passcheck", "session", "session"}));
    const QString sealedA = ConnectionRecord::FromElement(list.children[1]).password;
    const QString sealedProxy = ProxyRecord::FromElement(XmlElement(Stored(kProxy))).password;
    for (const QString& value : {list.children[0].text, sealedA, sealedProxy}) {
        EXPECT_TRUE(value.startsWith(ConnectionSecrets::kPrefix)) << value.toStdString();
        EXPECT_FALSE(ConnectionSecrets::NeedsResealing(value));
    }
    const QString phrase = QStringLiteral("phrase");
    EXPECT_EQ(ConnectionSecrets::Open(phrase, list.children[0].text), QStringLiteral("quor-connections"));
    EXPECT_EQ(ConnectionSecrets::Open(phrase, sealedA), QStringLiteral("secret-a"));
    EXPECT_EQ(ConnectionSecrets::Open(phrase, sealedProxy), QStringLiteral("prox-pw"));
    EXPECT_NE(LocalDataStore::StoredText(), old);
}

// ---------------------------------------------------------------- old lists

TEST_F(ConnectionList, AnOldScrambledListIsReadWithItsPassPhraseAndStoredSealedAtOnce)
{
    const QString plain = QStringLiteral(
        "<sessions><session><host>h</host><path>/p</path><login>u</login><password>old-pw</password>"
        "<rememberpass>on</rememberpass></session></sessions>");
    QString scrambled = plain;
    Main::ScrambleConnectionList(scrambled, QStringLiteral("pw"));
    Store(kConnections, scrambled);
    Store(kProxy, QStringLiteral("<settings><password>prox-old</password></settings>"));

    ModalScript script;
    script.Press(kPrompt, IDOK, Type(QStringLiteral("px")));  // right first letter, wrong pass phrase
    script.Then(kPrompt, [](ModalRequest& r) {
        // Nothing was written with the wrong one.
        EXPECT_FALSE(Stored(kConnections).startsWith(u'<'));
        ModalSeam::SetControlText(r.dialog, EnterPassword::kPassPhraseId, QStringLiteral("pw"));
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    script.Press(kList, IDOK);
    CConnections dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);

    const XmlElement list = StoredList();
    ASSERT_EQ(ChildNames(list), QStringList({"passcheck", "session"}));
    const ConnectionRecord r = ConnectionRecord::FromElement(list.children[1]);
    EXPECT_EQ(r.host, QStringLiteral("h"));
    EXPECT_FALSE(r.id.isEmpty());
    EXPECT_EQ(ConnectionSecrets::Open(QStringLiteral("pw"), r.password), QStringLiteral("old-pw"));
    EXPECT_EQ(
        ConnectionSecrets::Open(QStringLiteral("pw"), ProxyRecord::FromElement(XmlElement(Stored(kProxy))).password),
        QStringLiteral("prox-old"));
    EXPECT_EQ(ConnectionRecord::FromElement(dialog.GetSelectedConnection()).password, QStringLiteral("old-pw"));
}

TEST_F(ConnectionList, PasswordsInTheClearOfAnOldPlainListAreUsedOnceAndDroppedFromTheStore)
{
    Store(kConnections, QStringLiteral("<sessions><session><host>h</host><path>/p</path><login>u</login>"
                                       "<password>clear-pw</password><id>x1</id></session></sessions>"));
    Store(kProxy, QStringLiteral("<settings><password>prox-clear</password></settings>"));
    ModalScript script;
    script.Press(kList, IDOK);
    CConnections dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(ConnectionRecord::FromElement(dialog.GetSelectedConnection()).password, QStringLiteral("clear-pw"));
    EXPECT_EQ(ProxyRecord::FromElement(dialog.GetProxySettings()).password, QStringLiteral("prox-clear"));
    EXPECT_TRUE(StoredRecords().value(0).password.isEmpty());
    EXPECT_EQ(StoredRecords().value(0).id, QStringLiteral("x1"));
    EXPECT_FALSE(LocalDataStore::StoredText().contains(QStringLiteral("clear")));
}

TEST_F(ConnectionList, ARecordWithoutIdGetsOneAtLoadWhichIsStoredOnlyWithTheNextSave)
{
    Store(kConnections, QStringLiteral("<sessions><session><host>h</host><login>u</login></session>"
                                       "<other><host>skipped</host></other></sessions>"));
    const QString before = Stored(kConnections);
    QString shownId;
    ModalScript script;
    script.Then(kList, [](ModalRequest& r) {
        EXPECT_EQ(ListOf(r.dialog)->count(), 1);
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    CConnections dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    shownId = ConnectionRecord::FromElement(dialog.GetSelectedConnection()).id;
    EXPECT_FALSE(shownId.isEmpty());
    EXPECT_EQ(Stored(kConnections), before);
}

// ---------------------------------------------------------------- damaged lists

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stored list whose middle record never closes its "path": read as it
// stands, that record would swallow the one after it.
class DamagedList : public ConnectionsOnBus {
protected:
    void SetUp() override
    {
        ConnectionsOnBus::SetUp();
        Store(kConnections, damaged);
        Store(kConnectionCurrent, QStringLiteral("0"));
        fileBefore = FileBytes(LocalDataStore::StoredFilePath());
        ASSERT_FALSE(fileBefore.isEmpty());
    }
    const QString damaged = QStringLiteral(
        "<sessions><session><host>h1</host><path>/p</path><login>a</login><password></password><id>i1</id></session>"
        "<session><host>h2</host><path>/p<login>b</login><password></password><id>i2</id></session>"
        "<session><host>h3</host><path>/p</path><login>c</login><password></password><id>i3</id></session></sessions>");
    QByteArray fileBefore;
};

TEST_F(DamagedList, IsReportedAndTheReadableRecordsOfferedWhileTheStoreStaysByteIdentical)
{
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "go on" : "do not go on");
        ModalScript script;
        script.Message(QStringLiteral("connection_list_damaged"), answer);
        if (answer == IDYES)
            script.Then(kList, [](ModalRequest& r) {
                QStringList lines;
                for (int row = 0; row < ListOf(r.dialog)->count(); ++row) lines << ListOf(r.dialog)->item(row)->text();
                EXPECT_EQ(lines, QStringList({"h1 - a", "h3 - c"}));
                EXPECT_EQ(SelectedText(r.dialog), QStringLiteral("h1 - a"));
                return ModalSeam::PressButton(r.dialog, IDCANCEL);
            });
        CConnections dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(FileBytes(LocalDataStore::StoredFilePath()), fileBefore);
    }
}

TEST_F(DamagedList, ChoosingARecordKeepsTheStoredListAndPutsItsTextAsideFirst)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ModalScript script;
        script.Message(QStringLiteral("connection_list_damaged"), IDYES);
        script.Press(kList, IDOK, [](QDialog* d) { SelectLine(d, QStringLiteral("h3 - c")); });
        CConnections dialog;
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(Main::LoginHost(ConnectionRecord::FromElement(dialog.GetSelectedConnection()).host),
                  QStringLiteral("h3"));
        EXPECT_EQ(Stored(kConnections), damaged);
        EXPECT_EQ(Stored(kConnectionsDamaged), damaged);
        EXPECT_EQ(Stored(kConnectionCurrent), QStringLiteral("1"));  // its place among the records read
    }
}

TEST_F(DamagedList, AChangeStoresTheReadableRecordsAndTheDamagedTextStaysAside)
{
    ModalScript script;
    script.Message(QStringLiteral("connection_list_damaged"), IDYES);
    script.Then(kList, [](ModalRequest& r) {
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, CConnections::kAddId), -1);
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    script.Press(kProperties, IDOK, Fill(QStringLiteral("h4"), QStringLiteral("d"), QString()));
    CConnections dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Done());
    QStringList hosts;
    for (const ConnectionRecord& r : StoredRecords()) hosts << r.host;
    EXPECT_EQ(hosts, QStringList({"h1", "h3", "h4"}));
    EXPECT_EQ(Stored(kConnectionsDamaged), damaged);

    // The list is whole again: the next run asks nothing.
    ModalScript next;
    next.Press(kList, IDCANCEL);
    CConnections again;
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_TRUE(next.Done());
}

// A pass check changed in the store.
class DamagedPassCheck : public ProtectedList {
protected:
    void SetUp() override
    {
        ProtectedList::SetUp();
        XmlElement list = StoredList();
        ASSERT_EQ(list.children[0].name, QStringLiteral("passcheck"));
        goodCheck = list.children[0].text;
        QString& check = list.children[0].text;
        const qsizetype at = check.lastIndexOf(u':') + 3;
        check[at] = check[at] == u'A' ? u'B' : u'A';
        Store(kConnections, list.ToString());
        tamperedList = Stored(kConnections);
        fileBefore = FileBytes(LocalDataStore::StoredFilePath());
    }
    QString goodCheck;
    QString tamperedList;
    QByteArray fileBefore;
};

TEST_F(DamagedPassCheck, TheRightPassPhraseIsToldApartByASavedPasswordAndTheCheckRenewedOnlyWithAChange)
{
    ModalScript script;
    script.Press(kPrompt, IDOK, Type(QStringLiteral("phrase")));
    script.Message(QStringLiteral("connection_passcheck_renewed"));
    script.Press(kList, IDCANCEL);
    CConnections dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(FileBytes(LocalDataStore::StoredFilePath()), fileBefore);

    ModalScript change;
    change.Press(kPrompt, IDOK, Type(QStringLiteral("phrase")));
    change.Message(QStringLiteral("connection_passcheck_renewed"));
    change.Press(kList, IDOK, [](QDialog* d) {
        SelectLine(d, QStringLiteral("h2 - b"));
        ModalSeam::PressButton(d, CConnections::kDeleteId);
        SelectLine(d, QStringLiteral("h1 - a"));
    });
    change.Message(QStringLiteral("connection_delete_confirm"));
    CConnections changing;
    ASSERT_EQ(changing.DoModal(), IDOK);
    EXPECT_EQ(ConnectionRecord::FromElement(changing.GetSelectedConnection()).password, QStringLiteral("secret-a"));
    const XmlElement list = StoredList();
    EXPECT_EQ(ConnectionSecrets::Open(QStringLiteral("phrase"), list.children[0].text),
              QStringLiteral("quor-connections"));
}

TEST_F(DamagedPassCheck, WithoutAPasswordToProveItTheUserMayGoOnToTheListAfterARefusal)
{
    // Only the check is sealed: a changed check and a wrong pass phrase look alike.
    Store(kProxy, QString());
    XmlElement list = StoredList();
    list.children[1].Set(kPassword, QString());
    Store(kConnections, list.ToString());
    const QString storedList = Stored(kConnections);

    ModalScript script;
    script.Press(kPrompt, IDOK, Type(QStringLiteral("phrase")));
    script.Press(kPrompt, IDCANCEL);
    script.Message(QStringLiteral("connection_passphrase_not_opening"), IDYES);
    script.Then(kList, [](ModalRequest& r) {
        EXPECT_EQ(ListOf(r.dialog)->count(), 2);
        SelectLine(r.dialog, QStringLiteral("h2 - b"));
        ModalSeam::PressButton(r.dialog, CConnections::kEditId);
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    script.Press(kProperties, IDOK, [](QDialog* d) {
        ModalSeam::SetControlText(d, CConnectionProperties::kLoginId, QStringLiteral("b2"));
    });
    CConnections dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
    // The edit was stored; the check is written back as it was stored.
    const XmlElement after = StoredList();
    EXPECT_EQ(after.children[0].text, XmlElement(storedList).children[0].text);
    EXPECT_EQ(StoredRecords().value(1).login, QStringLiteral("b2"));
}

TEST_F(DamagedPassCheck, ACheckThatIsNoSealedValueAtAllIsReportedAndTheListReachable)
{
    XmlElement list = StoredList();
    list.children[0].text = QStringLiteral("enc1:damaged");
    Store(kConnections, list.ToString());
    Store(kProxy, QString());
    list.children[1].Set(kPassword, QString());
    Store(kConnections, list.ToString());
    const QByteArray before = FileBytes(LocalDataStore::StoredFilePath());

    ModalScript script;
    script.Press(kPrompt, IDOK, Type(QStringLiteral("phrase")));
    script.Message(QStringLiteral("connection_passcheck_damaged"), IDYES);
    script.Then(kList, [](ModalRequest& r) {
        EXPECT_EQ(ListOf(r.dialog)->count(), 2);
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    CConnections dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(FileBytes(LocalDataStore::StoredFilePath()), before);
}

}  // namespace
