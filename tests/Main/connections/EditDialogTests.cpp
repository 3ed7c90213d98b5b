// The edit dialog of one connection, the proxy dialog, the pass-phrase
// prompt, and the texts they need.
#include "Main/connections/ConnectionProperties.h"
#include "tests/Main/connections/ConnectionTestSupport.h"
#include "Main/connections/Connections.h"
#include "Main/connections/EnterPassword.h"
#include "Main/connections/ProxySetup.h"
#include "tests/support/TestSupport.h"
#include <QAbstractButton>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QtEndian>

namespace {
using namespace ConnectionKeys;

const QString kProperties = QStringLiteral("IDD_MAIN_CONNECTION_PROPERTIES");
const QString kProxySetup = QStringLiteral("IDD_MAIN_PROXY_SETUP");

QStringList ChildNames(const XmlElement& e)
{
    QStringList names;
    for (const XmlElement& c : e.children) names << c.name;
    return names;
}

QString Field(QDialog* d, int id) { return XWin::Text(ModalSeam::Control(d, id)); }

using EditDialogs = ConnectionsOnBus;

TEST_F(EditDialogs, PropertiesRefuseAnEmptyServerOrPathAndStayOpen)
{
    ModalScript script;
    script.Then(kProperties, [](ModalRequest& r) {
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, IDOK), -1);
        EXPECT_TRUE(ModalSeam::Control(r.dialog, CConnectionProperties::kHostId)->hasFocus() || !r.dialog->isVisible());
        ModalSeam::SetControlText(r.dialog, CConnectionProperties::kHostId, QStringLiteral("h"));
        ModalSeam::SetControlText(r.dialog, CConnectionProperties::kPathId, QString());
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, IDOK), -1);
        ModalSeam::SetControlText(r.dialog, CConnectionProperties::kPathId, QStringLiteral("/x"));
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    script.Message(QStringLiteral("error_connection_not_defined_server"));
    script.Message(QStringLiteral("error_connection_not_defined_path"));
    CConnectionProperties dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetHost(), QStringLiteral("h"));
    EXPECT_EQ(dialog.GetPath(), QStringLiteral("/x"));
    EXPECT_TRUE(dialog.GetRememberPass().isEmpty());
}

TEST_F(EditDialogs, PropertiesShowTheFieldsAndProposeThePathWithoutTakingIt)
{
    CConnectionProperties dialog;
    dialog.SetFields(QStringLiteral(" http://h "), QString(), QStringLiteral("u"), QStringLiteral("pw"),
                     QStringLiteral("on"), QStringLiteral("/ca.pem"));
    ModalScript script;
    script.Then(kProperties, [&dialog](ModalRequest& r) {
        EXPECT_EQ(Field(r.dialog, CConnectionProperties::kHostId), QStringLiteral(" http://h "));
        EXPECT_EQ(Field(r.dialog, CConnectionProperties::kPathId), kDefaultPath);
        EXPECT_TRUE(dialog.GetPath().isEmpty());
        EXPECT_EQ(Field(r.dialog, CConnectionProperties::kLoginId), QStringLiteral("u"));
        auto* password = qobject_cast<QLineEdit*>(ModalSeam::Control(r.dialog, CConnectionProperties::kPasswordId));
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(password->text(), QStringLiteral("pw"));
        EXPECT_EQ(Field(r.dialog, CConnectionProperties::kCertFileId), QStringLiteral("/ca.pem"));
        // Once the window exists, SetFields shows what it is given.
        dialog.SetFields(QStringLiteral("h2"), QStringLiteral("/p2"), QString(), QString(), QString());
        EXPECT_EQ(Field(r.dialog, CConnectionProperties::kHostId), QStringLiteral("h2"));
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPath(), QStringLiteral("/p2"));
    EXPECT_TRUE(dialog.GetCertFile().isEmpty());
}

TEST_F(EditDialogs, EditingARecordKeepsItsIdStoresTheCertificateAndEmptiesRememberPass)
{
    Store(kConnections, QStringLiteral("<sessions><session><host>h</host><path>/p</path><login>u</login>"
                                       "<password></password><rememberpass>on</rememberpass><id>keep-me</id>"
                                       "</session><session><host>g</host><login>v</login><id>g1</id></session>"
                                       "</sessions>"));
    ModalScript script;
    script.Then(QStringLiteral("IDD_MAIN_CONNECTIONS"), [](ModalRequest& r) {
        SelectLine(r.dialog, QStringLiteral("h - u"));
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, CConnections::kEditId), -1);
        EXPECT_TRUE(ListOf(r.dialog)->hasFocus() || !r.dialog->isVisible());
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    script.Press(kProperties, IDOK, [](QDialog* d) {
        EXPECT_EQ(Field(d, CConnectionProperties::kPathId), QStringLiteral("/p"));
        ModalSeam::SetControlText(d, CConnectionProperties::kHostId, QStringLiteral("h-new"));
        ModalSeam::SetControlText(d, CConnectionProperties::kCertFileId, QStringLiteral("/etc/ca.pem"));
    });
    CConnections dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const QList<ConnectionRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].host, QStringLiteral("h-new"));
    EXPECT_EQ(records[0].id, QStringLiteral("keep-me"));
    EXPECT_TRUE(records[0].rememberpass.isEmpty());
    EXPECT_EQ(records[0].certfile, QStringLiteral("/etc/ca.pem"));
    EXPECT_EQ(Stored(kConnectionCurrent), QStringLiteral("0"));  // the edited record
    EXPECT_EQ(records[1].id, QStringLiteral("g1"));
    EXPECT_FALSE(ChildNames(StoredList().children[1]).contains(QStringLiteral("certfile")));
}

TEST_F(EditDialogs, EditWithoutASelectionDoesNothing)
{
    StoreList({{QStringLiteral("h"), QStringLiteral("u")}});
    Store(kConnectionCurrent, QStringLiteral("3"));
    ModalScript script;
    script.Then(QStringLiteral("IDD_MAIN_CONNECTIONS"), [](ModalRequest& r) {
        EXPECT_EQ(SelectedData(r.dialog), -1);
        ModalSeam::PressButton(r.dialog, CConnections::kEditId);
        ModalSeam::PressButton(r.dialog, CConnections::kDeleteId);
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    CConnections dialog;
    dialog.DoModal();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.Seen(), QStringList({"IDD_MAIN_CONNECTIONS"}));
}

// ---------------------------------------------------------------- proxy

TEST_F(EditDialogs, AProxyNotInUseOpensDisabledButFilledAndOkKeepsItsValues)
{
    XmlElement record(
        QStringLiteral("<settings><url>proxy:3128</url><username>pu</username>"
                       "<password>pp</password><socksProxy>1</socksProxy><useProxy>0</useProxy>"
                       "</settings>"));
    CProxySetup dialog;
    dialog.SetRecord(record);
    ModalScript script;
    script.Then(kProxySetup, [](ModalRequest& r) {
        for (int id : {CProxySetup::kUrlId, CProxySetup::kUserNameId, CProxySetup::kPasswordId, CProxySetup::kHttpId,
                       CProxySetup::kSocksId})
            EXPECT_FALSE(ModalSeam::Control(r.dialog, id)->isEnabled()) << id;
        EXPECT_EQ(Field(r.dialog, CProxySetup::kUrlId), QStringLiteral("proxy:3128"));
        EXPECT_EQ(Field(r.dialog, CProxySetup::kUserNameId), QStringLiteral("pu"));
        EXPECT_EQ(Field(r.dialog, CProxySetup::kPasswordId), QStringLiteral("pp"));
        EXPECT_EQ(XWin::Check(ModalSeam::Control(r.dialog, CProxySetup::kSocksId)), BST_CHECKED);
        EXPECT_EQ(XWin::Check(ModalSeam::Control(r.dialog, CProxySetup::kUseProxyId)), BST_UNCHECKED);
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const ProxyRecord out = ProxyRecord::FromElement(dialog.GetRecord());
    EXPECT_EQ(out.url, QStringLiteral("proxy:3128"));
    EXPECT_EQ(out.username, QStringLiteral("pu"));
    EXPECT_EQ(out.password, QStringLiteral("pp"));
    EXPECT_TRUE(out.socksProxy);
    EXPECT_EQ(dialog.GetRecord().Find(kUseProxy)->text, QStringLiteral("0"));
}

TEST_F(EditDialogs, ARecordWithoutChildrenOpensWithHttpAndGainsThemInReadingOrder)
{
    CProxySetup dialog;
    dialog.SetRecord(XmlElement(QStringLiteral("<settings></settings>")));
    ModalScript script;
    script.Then(kProxySetup, [](ModalRequest& r) {
        EXPECT_EQ(XWin::Check(ModalSeam::Control(r.dialog, CProxySetup::kHttpId)), BST_CHECKED);
        // Ticking "use" enables the fields.
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, CProxySetup::kUseProxyId), -1);
        EXPECT_TRUE(ModalSeam::Control(r.dialog, CProxySetup::kUrlId)->isEnabled());
        ModalSeam::SetControlText(r.dialog, CProxySetup::kUrlId, QStringLiteral("p:8080"));
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const XmlElement out = dialog.GetRecord();
    EXPECT_EQ(out.name, QStringLiteral("settings"));
    EXPECT_EQ(ChildNames(out), QStringList({"useProxy", "socksProxy", "url", "username", "password"}));
    EXPECT_EQ(out.Find(kSocksProxy)->text, QStringLiteral("0"));
    EXPECT_EQ(out.Find(kUseProxy)->text, QStringLiteral("1"));
    EXPECT_EQ(out.Find(kUrl)->text, QStringLiteral("p:8080"));
}

TEST_F(EditDialogs, CancelInTheProxyDialogStoresNothing)
{
    Store(kProxy, QStringLiteral("<settings><url>keep</url></settings>"));
    const QString before = LocalDataStore::StoredText();
    ModalScript script;
    script.Then(QStringLiteral("IDD_MAIN_CONNECTIONS"), [](ModalRequest& r) {
        ModalSeam::PressButton(r.dialog, CConnections::kProxyId);
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    script.Press(kProxySetup, IDCANCEL,
                 [](QDialog* d) { ModalSeam::SetControlText(d, CProxySetup::kUrlId, QStringLiteral("changed")); });
    CConnections dialog;
    dialog.DoModal();
    EXPECT_EQ(LocalDataStore::StoredText(), before);
    EXPECT_EQ(ProxyRecord::FromElement(dialog.GetProxySettings()).url, QStringLiteral("keep"));
}

TEST_F(EditDialogs, AProxyPasswordWithoutAPassPhraseReachesThisLoginButIsNotStored)
{
    ModalScript script;
    script.Then(QStringLiteral("IDD_MAIN_CONNECTIONS"), [](ModalRequest& r) {
        ModalSeam::PressButton(r.dialog, CConnections::kProxyId);
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    script.Press(kProxySetup, IDOK, [](QDialog* d) {
        ModalSeam::PressButton(d, CProxySetup::kUseProxyId);
        ModalSeam::SetControlText(d, CProxySetup::kUrlId, QStringLiteral("p:1"));
        ModalSeam::SetControlText(d, CProxySetup::kPasswordId, QStringLiteral("typed-pw"));
    });
    CConnections dialog;
    dialog.DoModal();
    const ProxyRecord stored = ProxyRecord::FromElement(XmlElement(Stored(kProxy)));
    EXPECT_EQ(stored.url, QStringLiteral("p:1"));
    EXPECT_TRUE(stored.useProxy);
    const XmlElement storedProxy(Stored(kProxy));
    const XmlElement* socks = storedProxy.Find(kSocksProxy);
    EXPECT_TRUE(socks && socks->text == u"0");
    EXPECT_TRUE(stored.password.isEmpty());
    EXPECT_EQ(ProxyRecord::FromElement(dialog.GetProxySettings()).password, QStringLiteral("typed-pw"));
}

// ---------------------------------------------------------------- prompt and texts

TEST_F(EditDialogs, ThePromptHidesWhatIsTypedAndMayReturnAnEmptyPassPhrase)
{
    EnterPassword prompt;
    ModalScript script;
    script.Then(QStringLiteral("236"), [](ModalRequest& r) {
        EXPECT_EQ(r.caption, QStringLiteral("enter_password"));
        EXPECT_TRUE(r.texts.contains(QStringLiteral("user_password")));
        auto* field = qobject_cast<QLineEdit*>(ModalSeam::Control(r.dialog, EnterPassword::kPassPhraseId));
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    EXPECT_EQ(prompt.DoModal(), IDOK);
    EXPECT_TRUE(prompt.PassPhrase().isEmpty());
}

// The texts of Main.lang's section "Main" in one language ("en" or "ru").
QMap<QString, QString> MainTexts(const char* language)
{
    QFile file(TestSupport::SourceDir() + QStringLiteral("/Main/Main.lang"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(qFromLittleEndian<quint16>(bytes.constData() + i));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const XmlElement languages(text);
    QMap<QString, QString> texts;
    if (const XmlElement* lang = languages.Find(QString::fromLatin1(language)))
        if (const XmlElement* main = lang->Find(QStringLiteral("Main")))
            for (const XmlElement& e : main->children) texts[e.name] = e.text;
    return texts;
}

// Each label of the edit dialog shows whole on one line, left of its field,
// in both languages ("Доверенный сертификат:" is the longest), and a longer
// translation widens the dialog rather than being cut.
TEST_F(EditDialogs, PropertiesLabelsShowWholeInBothLanguages)
{
    QMap<QString, QString> longer = MainTexts("ru");
    longer[QStringLiteral("connection_edit_certfile")] = QStringLiteral("Файл доверенного сертификата сервера:");
    const struct {
        const char* language;
        QMap<QString, QString> texts;
    } rows[] = {{"en", MainTexts("en")}, {"ru", MainTexts("ru")}, {"a longer translation", longer}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        system->translations = row.texts;
        ASSERT_FALSE(system->translations.isEmpty());
        ModalScript script;
        script.Then(kProperties, [&](ModalRequest& r) {
            const QList<QLabel*> labels = r.dialog->findChildren<QLabel*>();
            EXPECT_EQ(labels.size(), 5);
            const QWidget* fieldOfLastRow = ModalSeam::Control(r.dialog, CConnectionProperties::kCertFileId);
            for (const QLabel* label : labels) {
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_TRUE(system->translations.values().contains(label->text()));
                const QFontMetrics metrics(label->font());
                EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width());
                EXPECT_LE(metrics.height(), label->contentsRect().height());
                EXPECT_LT(label->geometry().right(), fieldOfLastRow->geometry().left());
            }
            EXPECT_LE(fieldOfLastRow->geometry().right(), r.dialog->width());
            return ModalSeam::PressButton(r.dialog, IDCANCEL);
        });
        CConnectionProperties dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(script.Done());
    }
}

// Every key the dialogs show has an English and a Russian text.
TEST(ConnectionTexts, EveryKeyIsInBothLanguagesOfMainLang)
{
    QFile file(TestSupport::SourceDir() + QStringLiteral("/Main/Main.lang"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(qFromLittleEndian<quint16>(bytes.constData() + i));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const XmlElement languages(text);

    QStringList keys;
    for (const XDialogTemplate& description : {CConnections::Description(), CConnectionProperties::Description(),
                                               CProxySetup::Description(), EnterPassword::Description()}) {
        keys << description.caption;
        for (const XControlTemplate& c : description.controls)
            if (!c.text.isEmpty() && !c.text.startsWith(u'[')) keys << c.text;
    }
    keys << QStringLiteral("connection_add") << QStringLiteral("connection_edit") << QStringLiteral("connection_delete")
         << QStringLiteral("connection_delete_confirm") << QStringLiteral("connection_select_or_add_new")
         << QStringLiteral("error_connection_not_defined_server") << QStringLiteral("error_connection_not_defined_path")
         << QStringLiteral("connection_list_damaged") << QStringLiteral("connection_passcheck_renewed")
         << QStringLiteral("connection_passcheck_damaged")
         << QStringLiteral("connection_passphrase_not_opening")
         // the store's messages about a refused seed file
         << QStringLiteral("error_seed_not_regular") << QStringLiteral("error_seed_too_large")
         << QStringLiteral("error_seed_unreadable");
    for (const char* language : {"en", "ru"}) {
        const XmlElement* lang = languages.Find(QString::fromLatin1(language));
        ASSERT_NE(lang, nullptr) << language;
        const XmlElement* main = lang->Find(QStringLiteral("Main"));
        ASSERT_NE(main, nullptr) << language;
        for (const QString& key : keys) {
            const XmlElement* entry = main->Find(key);
            EXPECT_TRUE(entry && !entry->text.isEmpty()) << language << ": " << key.toStdString();
        }
    }
}

}  // namespace
