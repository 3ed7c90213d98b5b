// Sealing saved passwords under the pass phrase, the old XOR form of the
// list, and the vault that decides what is written back.
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/connections/ConnectionSecrets.h"
#include "Main/model/connections/ConnectionVault.h"
#include "xml/XmlElement.h"
#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
using namespace ConnectionSecrets;

// Part i of a sealed value after its round count: 0 salt, 1 nonce, 2 ciphertext and tag.
QByteArray Part(const QString& sealed, int i)
{
    return QByteArray::fromBase64(sealed.mid(kPrefix.size()).split(u':').value(i + 1).toLatin1());
}

// The rounds the test programs seal with; restored by the destructor.
struct SealRoundsForThisTest {
    explicit SealRoundsForThisTest(int rounds) { SetSealRoundsForTests(rounds); }
    ~SealRoundsForThisTest() { SetSealRoundsForTests(kTestRounds); }
    static constexpr int kTestRounds = 1000;  // as tests/Main/FastSealing.cpp sets them
};

// A value in the first form: sealed at its implied rounds, written without a count.
QString FirstForm(const QString& passPhrase, const QString& plain)
{
    SealRoundsForThisTest rounds(kOldRounds);
    const QString sealed = Seal(passPhrase, plain);
    const QString count = QString::number(kOldRounds) + u':';
    EXPECT_TRUE(sealed.startsWith(kPrefix + count)) << sealed.toStdString();
    return kOldPrefix + sealed.mid(kPrefix.size() + count.size());
}

TEST(Sealing, OpensWithThePassPhraseOnlyAndUsesFreshSaltAndNonce)
{
    const QString plain = QStringLiteral("пароль-1");
    const QString a = Seal(QStringLiteral("phrase"), plain);
    const QString b = Seal(QStringLiteral("phrase"), plain);
    ASSERT_TRUE(IsSealed(a));
    EXPECT_FALSE(a.contains(plain));
    EXPECT_EQ(Part(a, 0).size(), kSaltBytes);
    EXPECT_EQ(Part(a, 1).size(), kNonceBytes);
    EXPECT_EQ(Part(a, 2).size(), plain.toUtf8().size() + kTagBytes);
    EXPECT_NE(Part(a, 0), Part(b, 0));
    EXPECT_NE(Part(a, 1), Part(b, 1));

    EXPECT_EQ(Open(QStringLiteral("phrase"), a), plain);
    EXPECT_EQ(Open(QStringLiteral("phrase"), b), plain);
    EXPECT_EQ(Open(QStringLiteral("Phrase"), a), std::nullopt);
    EXPECT_EQ(Open(QString(), a), std::nullopt);
}

TEST(Sealing, NothingToSealGivesNothing)
{
    EXPECT_TRUE(Seal(QStringLiteral("phrase"), QString()).isEmpty());
    EXPECT_TRUE(Seal(QString(), QStringLiteral("secret")).isEmpty());
}

TEST(Sealing, AChangedOrMalformedValueDoesNotOpen)
{
    const QString good = Seal(QStringLiteral("k"), QStringLiteral("secret"));
    ASSERT_FALSE(good.isEmpty());
    QByteArray body = Part(good, 2);
    body[0] = char(body[0] ^ 1);
    const QString flipped = good.section(u':', 0, 3) + u':' + QString::fromLatin1(body.toBase64());
    QByteArray salt = Part(good, 0);
    salt[3] = char(salt[3] ^ 0x80);
    const QString otherSalt =
        good.section(u':', 0, 1) + u':' + QString::fromLatin1(salt.toBase64()) + u':' + good.section(u':', 3);
    const QString body3 = good.section(u':', 2);  // salt, nonce and ciphertext
    const QString otherRounds = kPrefix + QString::number(SealRounds() + 1) + u':' + body3;

    const QString bad[] = {
        flipped,
        otherSalt,
        QStringLiteral("secret"),
        QStringLiteral("enc1:"),
        QStringLiteral("enc1:a:b"),
        QStringLiteral("enc1:!!!:###:$$$"),
        good.section(u':', 0, 3) + QStringLiteral(":AAAA"),  // shorter than a tag
        good + QStringLiteral(":extra"),
        QStringLiteral("enc1:") + QString(70000, u'A'),  // far too long to be ours
        otherRounds,                                     // the key of another round count
        QStringLiteral("enc1:") + body3,                 // a count where the first form has none
        QStringLiteral("enc2:") + body3,                 // no count
    };
    for (const QString& s : bad) EXPECT_EQ(Open(QStringLiteral("k"), s), std::nullopt) << s.left(60).toStdString();

    // Round counts that are no plain positive number within bounds are
    // refused before any key is derived (a huge one would hold the program).
    const char* counts[] = {"0",   "-1000", "+1000", "01000",    " 1000",      "1000 ",
                            "1e3", "0x3e8", "",      "10000001", "4294968296", "99999999999999999999"};
    for (const char* count : counts) {
        const QString value = kPrefix + QString::fromLatin1(count) + u':' + body3;
        EXPECT_FALSE(IsWellFormed(value)) << count;
        EXPECT_EQ(RoundsOf(value), 0) << count;
        EXPECT_EQ(Open(QStringLiteral("k"), value), std::nullopt) << count;
    }
}

TEST(Sealing, ValuesNameTheirRoundsAndProductionSealsAtFullStrength)
{
    EXPECT_GE(kRounds, 200000);
    {
        SealRoundsForThisTest production(0);
        EXPECT_EQ(SealRounds(), kRounds);
        const QString strong = Seal(QStringLiteral("k"), QStringLiteral("secret"));
        EXPECT_TRUE(strong.startsWith(kPrefix + QString::number(kRounds) + u':')) << strong.toStdString();
        EXPECT_EQ(RoundsOf(strong), kRounds);
        EXPECT_EQ(Open(QStringLiteral("k"), strong), QStringLiteral("secret"));
        EXPECT_FALSE(NeedsResealing(strong));
    }
    // A value keeps opening with its own count whatever Seal uses now.
    const QString light = Seal(QStringLiteral("k"), QStringLiteral("secret"));
    EXPECT_EQ(RoundsOf(light), SealRoundsForThisTest::kTestRounds);
    {
        SealRoundsForThisTest more(SealRoundsForThisTest::kTestRounds * 2);
        EXPECT_EQ(Open(QStringLiteral("k"), light), QStringLiteral("secret"));
        EXPECT_TRUE(NeedsResealing(light)) << "fewer rounds than Seal uses now";
    }
    EXPECT_FALSE(NeedsResealing(light));
    EXPECT_FALSE(NeedsResealing(QStringLiteral("enc2:1000:broken")));
    EXPECT_FALSE(NeedsResealing(QString()));
}

TEST(Sealing, TheFirstFormStillOpensAndIsMarkedForResealing)
{
    const QString old = FirstForm(QStringLiteral("k"), QStringLiteral("пароль"));
    ASSERT_TRUE(old.startsWith(kOldPrefix));
    EXPECT_TRUE(IsSealed(old));
    EXPECT_TRUE(IsWellFormed(old));
    EXPECT_EQ(RoundsOf(old), kOldRounds);
    EXPECT_TRUE(NeedsResealing(old));
    EXPECT_EQ(Open(QStringLiteral("k"), old), QStringLiteral("пароль"));
    EXPECT_EQ(Open(QStringLiteral("K"), old), std::nullopt);
}

TEST(OldScrambling, IsItsOwnInverseAndKeepsUnitsEqualToThePassPhrase)
{
    QString text = QStringLiteral("<sessions><session><host>h</host></session></sessions>");
    const QString original = text;
    Main::ScrambleConnectionList(text, QStringLiteral("key"));
    EXPECT_NE(text, original);
    Main::ScrambleConnectionList(text, QStringLiteral("key"));
    EXPECT_EQ(text, original);

    // One unit: every unit is XOR-ed with it; a unit equal to it stays.
    QString one = QStringLiteral("aXa");
    Main::ScrambleConnectionList(one, QStringLiteral("a"));
    EXPECT_EQ(one, QString(QChar(u'a')) + QChar(u'X' ^ u'a') + QChar(u'a'));

    QString unchanged = QStringLiteral("abc");
    Main::ScrambleConnectionList(unchanged, QString());
    EXPECT_EQ(unchanged, QStringLiteral("abc"));
}

// ---------------------------------------------------------------- the vault

QString List(const QStringList& sessions, const QString& passCheck = QString())
{
    QString s = QStringLiteral("<sessions>");
    if (!passCheck.isEmpty()) s += QStringLiteral("<passcheck>") + passCheck + QStringLiteral("</passcheck>");
    for (const QString& password : sessions)
        s += QStringLiteral("<session><host>h</host><password>") + password + QStringLiteral("</password></session>");
    return s + QStringLiteral("</sessions>");
}

TEST(Vault, TellsHowAStoredListIsProtected)
{
    const QString sealed = Seal(QStringLiteral("p"), QStringLiteral("x"));
    QString scrambled = List({QStringLiteral("x")});
    Main::ScrambleConnectionList(scrambled, QStringLiteral("p"));
    const struct {
        QString connections;
        QString proxy;
        ListProtection protection;
        // clang-format off
    } cases[] = {
        {QString(), QString(), ListProtection::None},
        {List({QStringLiteral("clear")}), QString(), ListProtection::None},
        {List({QString()}, sealed), QString(), ListProtection::PassPhrase},
        {List({sealed}), QString(), ListProtection::PassPhrase},
        {QString(), QStringLiteral("<settings><password>") + sealed + QStringLiteral("</password></settings>"),
         ListProtection::PassPhrase},
        {scrambled, QString(), ListProtection::Scrambled},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionVault::ProtectionOf(c.connections, c.proxy), c.protection) << c.connections.toStdString();
}

TEST(Vault, AWrongOrEmptyPassPhraseNeverUnlocks)
{
    const QString check = Seal(QStringLiteral("right"), QStringLiteral("anything"));
    const QString list = List({QString()}, check);
    ConnectionVault vault;
    EXPECT_FALSE(vault.Unlock(list, QString(), QString()));
    EXPECT_FALSE(vault.Unlock(list, QString(), QStringLiteral("wrong")));
    EXPECT_FALSE(vault.HasPassPhrase());
    EXPECT_TRUE(vault.Unlock(list, QString(), QStringLiteral("right")));
    EXPECT_TRUE(vault.HasPassPhrase());
}

TEST(Vault, AnOldScrambledListNeedsAWholeListNotJustAFirstAngleBracket)
{
    QString stored = List({QStringLiteral("old")});
    Main::ScrambleConnectionList(stored, QStringLiteral("pw"));
    // Same first unit as the right pass phrase: the old check (first character
    // "<") would have taken it and stored garbage.
    ConnectionVault vault;
    EXPECT_FALSE(vault.Unlock(stored, QString(), QStringLiteral("px")));
    EXPECT_EQ(vault.PlainListText(stored), std::nullopt);
    ASSERT_TRUE(vault.Unlock(stored, QString(), QStringLiteral("pw")));
    EXPECT_EQ(vault.PlainListText(stored), List({QStringLiteral("old")}));
}

TEST(Vault, UnchangedPasswordsAreWrittenBackAsStoredAndChangedOnesSealedAnew)
{
    ConnectionVault vault;
    vault.SetPassPhrase(QStringLiteral("p"));
    const QString stored = Seal(QStringLiteral("p"), QStringLiteral("one"));
    EXPECT_EQ(vault.Open(QStringLiteral("k"), stored), QStringLiteral("one"));
    EXPECT_EQ(vault.Seal(QStringLiteral("k"), QStringLiteral("one")), stored);

    const QString changed = vault.Seal(QStringLiteral("k"), QStringLiteral("two"));
    EXPECT_NE(changed, stored);
    EXPECT_EQ(Open(QStringLiteral("p"), changed), QStringLiteral("two"));
    EXPECT_TRUE(vault.Seal(QStringLiteral("k"), QString()).isEmpty());  // cleared on purpose
}

TEST(Vault, ValuesOfTheFirstFormAreSealedAnewWhenTheListIsSaved)
{
    const QString p = QStringLiteral("p");
    const QString old = FirstForm(p, QStringLiteral("one"));
    const QString oldCheck = FirstForm(p, QStringLiteral("quor-connections"));
    const QString list = QStringLiteral("<sessions><passcheck>") + oldCheck +
                         QStringLiteral("</passcheck><session><password>") + old +
                         QStringLiteral("</password></session></sessions>");
    ConnectionVault vault;
    ASSERT_EQ(vault.TryUnlock(list, QString(), p), UnlockResult::Opened);
    EXPECT_EQ(vault.Open(QStringLiteral("k"), old), QStringLiteral("one"));

    // Saving: the unchanged password and the pass check come out in the new form.
    const QString resealed = vault.Seal(QStringLiteral("k"), QStringLiteral("one"));
    ASSERT_TRUE(resealed.startsWith(kPrefix)) << resealed.toStdString();
    EXPECT_EQ(Open(p, resealed), QStringLiteral("one"));
    EXPECT_EQ(vault.Seal(QStringLiteral("k"), QStringLiteral("one")), resealed) << "sealed once, then kept";
    const QString check = vault.PassCheck();
    ASSERT_TRUE(check.startsWith(kPrefix)) << check.toStdString();
    EXPECT_EQ(Open(p, check), QStringLiteral("quor-connections"));
    EXPECT_EQ(vault.PassCheck(), check);

    // Without the pass phrase (kept sealed) nothing can be sealed anew: kept as stored.
    ConnectionVault sealed;
    sealed.KeepSealed(list);
    EXPECT_TRUE(sealed.Open(QStringLiteral("k"), old).isEmpty());
    EXPECT_EQ(sealed.Seal(QStringLiteral("k"), QString()), old);
    EXPECT_EQ(sealed.PassCheck(), oldCheck);
}

TEST(Vault, AValueThatDoesNotOpenIsKeptUntilANewPasswordReplacesIt)
{
    ConnectionVault vault;
    vault.SetPassPhrase(QStringLiteral("p"));
    const QString foreign = Seal(QStringLiteral("other"), QStringLiteral("x"));
    EXPECT_TRUE(vault.Open(QStringLiteral("k"), foreign).isEmpty());
    EXPECT_EQ(vault.Seal(QStringLiteral("k"), QString()), foreign);
    const QString replaced = vault.Seal(QStringLiteral("k"), QStringLiteral("new"));
    EXPECT_EQ(Open(QStringLiteral("p"), replaced), QStringLiteral("new"));
}

TEST(Vault, WithoutAPassPhraseAPasswordIsNotRememberedButKeptForThisRun)
{
    ConnectionVault vault;
    EXPECT_TRUE(vault.Seal(QStringLiteral("k"), QStringLiteral("typed")).isEmpty());
    EXPECT_EQ(vault.Open(QStringLiteral("k"), QString()), QStringLiteral("typed"));
    EXPECT_TRUE(vault.Open(QStringLiteral("other"), QString()).isEmpty());
    vault.Forget(QStringLiteral("k"));
    EXPECT_TRUE(vault.Open(QStringLiteral("k"), QString()).isEmpty());
}

TEST(Vault, APasswordInTheClearIsReportedAndNeverWrittenBackSo)
{
    ConnectionVault vault;
    EXPECT_EQ(vault.Open(QStringLiteral("k"), QStringLiteral("clear")), QStringLiteral("clear"));
    EXPECT_TRUE(vault.SawClearSecret());
    EXPECT_TRUE(vault.Seal(QStringLiteral("k"), QStringLiteral("clear")).isEmpty());
    vault.SetPassPhrase(QStringLiteral("p"));
    EXPECT_EQ(Open(QStringLiteral("p"), vault.Seal(QStringLiteral("k"), QStringLiteral("clear"))),
              QStringLiteral("clear"));
}

// The sealed value with one character of its ciphertext changed: still a
// well-formed value, it no longer opens under any pass phrase.
QString Tampered(const QString& sealed)
{
    QString t = sealed;
    const qsizetype at = t.lastIndexOf(u':') + 3;
    t[at] = t[at] == u'A' ? u'B' : u'A';
    return t;
}

TEST(Vault, ADamagedPassCheckIsToldApartFromAWrongPassPhraseWhereASavedPasswordCanProveIt)
{
    const QString p = QStringLiteral("p");
    const QString check = Seal(p, QStringLiteral("quor-connections"));
    const QString password = Seal(p, QStringLiteral("pw"));
    const struct {
        const char* what;
        QString list;
        QString phrase;
        UnlockResult result;
        // clang-format off
    } cases[] = {
        {"intact, right", List({password}, check), p, UnlockResult::Opened},
        {"intact, wrong", List({password}, check), QStringLiteral("q"), UnlockResult::Refused},
        {"changed check, right", List({password}, Tampered(check)), p, UnlockResult::CheckRenewed},
        {"changed check, wrong", List({password}, Tampered(check)), QStringLiteral("q"), UnlockResult::Refused},
        {"broken check, right", List({password}, QStringLiteral("enc1:broken")), p, UnlockResult::CheckRenewed},
        {"broken check alone", List({}, QStringLiteral("enc1:broken")), p, UnlockResult::CheckDamaged},
        {"check not sealed at all", List({}, QStringLiteral("garbage")), p, UnlockResult::CheckDamaged},
        {"broken check, wrong", List({password}, QStringLiteral("enc1:x")), QStringLiteral("q"),
         UnlockResult::CheckDamaged},
        // Nothing else sealed: a changed check and a wrong pass phrase look alike.
        {"changed check alone", List({}, Tampered(check)), p, UnlockResult::Refused},
        {"no check, a later password opens", List({Tampered(password), password}), p, UnlockResult::Opened},
        // One value sealed under another pass phrase proves nothing.
        {"changed check, the pass phrase of one stray value",
         List({password, password, Seal(QStringLiteral("q"), QStringLiteral("x"))}, Tampered(check)),
         QStringLiteral("q"), UnlockResult::Refused},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConnectionVault::ProtectionOf(c.list, QString()), ListProtection::PassPhrase);
        ConnectionVault vault;
        EXPECT_EQ(vault.TryUnlock(c.list, QString(), c.phrase), c.result);
        const bool unlocked = c.result == UnlockResult::Opened || c.result == UnlockResult::CheckRenewed;
        EXPECT_EQ(vault.HasPassPhrase(), unlocked);
        // A renewed check is a fresh one that opens; an intact one is kept as stored.
        if (c.result == UnlockResult::CheckRenewed) {
            EXPECT_EQ(Open(p, vault.PassCheck()), QStringLiteral("quor-connections"));
        }
        if (std::string(c.what) == "intact, right") {
            EXPECT_EQ(vault.PassCheck(), check);
        }
    }
}

TEST(Vault, KeptSealedItWritesBackTheStoredCheckAndPasswordsAndRemembersNoNewOne)
{
    const QString check = Tampered(Seal(QStringLiteral("p"), QStringLiteral("quor-connections")));
    const QString password = Seal(QStringLiteral("p"), QStringLiteral("pw"));
    ConnectionVault vault;
    vault.KeepSealed(List({password}, check));
    EXPECT_TRUE(vault.KeepsSealed());
    EXPECT_FALSE(vault.HasPassPhrase());
    EXPECT_EQ(vault.PassCheck(), check);
    EXPECT_TRUE(vault.Open(QStringLiteral("k"), password).isEmpty());
    EXPECT_EQ(vault.Seal(QStringLiteral("k"), QString()), password);
    EXPECT_TRUE(vault.Seal(QStringLiteral("n"), QStringLiteral("typed")).isEmpty());
    vault.SetPassPhrase(QStringLiteral("p"));
    EXPECT_FALSE(vault.KeepsSealed());
}

// ---------------------------------------------------------------- changing the pass phrase

QStringList StoredPasswords(const QString& connections)
{
    QStringList passwords;
    for (const XmlElement& e : XmlElement(connections).children)
        if (e.name == u"session") passwords << e.ChildText(u"password");
    return passwords;
}

TEST(PassPhraseChange, SealsAPlainListMovesItToANewPassPhraseAndRefusesAWrongOldOne)
{
    ConfigMap section{{QStringLiteral("connections"), List({QStringLiteral("clear"), QString()})},
                      {QStringLiteral("proxy"), QStringLiteral("<settings><password>prox</password></settings>")}};
    ASSERT_TRUE(Main::ChangeConnectionListPassPhrase(section, QString(), QStringLiteral("first")));
    const QString sealedList = section[QStringLiteral("connections")];
    EXPECT_FALSE(sealedList.contains(QStringLiteral("clear")));
    EXPECT_FALSE(section[QStringLiteral("proxy")].contains(QStringLiteral("prox<")));
    EXPECT_EQ(ConnectionVault::ProtectionOf(sealedList, section[QStringLiteral("proxy")]), ListProtection::PassPhrase);
    QStringList passwords = StoredPasswords(sealedList);
    ASSERT_EQ(passwords.size(), 2);
    EXPECT_EQ(Open(QStringLiteral("first"), passwords[0]), QStringLiteral("clear"));
    EXPECT_TRUE(passwords[1].isEmpty());

    const ConfigMap before = section;
    EXPECT_FALSE(Main::ChangeConnectionListPassPhrase(section, QStringLiteral("wrong"), QStringLiteral("second")));
    EXPECT_EQ(section, before);

    ASSERT_TRUE(Main::ChangeConnectionListPassPhrase(section, QStringLiteral("first"), QStringLiteral("second")));
    passwords = StoredPasswords(section[QStringLiteral("connections")]);
    EXPECT_EQ(Open(QStringLiteral("second"), passwords[0]), QStringLiteral("clear"));
    XmlElement proxy(section[QStringLiteral("proxy")]);
    EXPECT_EQ(Open(QStringLiteral("second"), proxy.Find(QStringLiteral("password"))->text), QStringLiteral("prox"));
}

TEST(PassPhraseChange, AnEmptyNewPassPhraseLeavesNoSavedPasswordAndNoProtection)
{
    ConfigMap section{{QStringLiteral("connections"), List({QStringLiteral("clear")})}};
    ASSERT_TRUE(Main::ChangeConnectionListPassPhrase(section, QString(), QStringLiteral("p")));
    ASSERT_TRUE(Main::ChangeConnectionListPassPhrase(section, QStringLiteral("p"), QString()));
    EXPECT_EQ(StoredPasswords(section[QStringLiteral("connections")]), QStringList({QString()}));
    EXPECT_EQ(ConnectionVault::ProtectionOf(section[QStringLiteral("connections")], section[QStringLiteral("proxy")]),
              ListProtection::None);
}

TEST(PassPhraseChange, AnEmptyListWithAPassPhraseStillAsksForIt)
{
    ConfigMap section;
    ASSERT_TRUE(Main::ChangeConnectionListPassPhrase(section, QString(), QStringLiteral("p")));
    EXPECT_EQ(ConnectionVault::ProtectionOf(section[QStringLiteral("connections")], QString()),
              ListProtection::PassPhrase);
    ConnectionVault vault;
    EXPECT_FALSE(vault.Unlock(section[QStringLiteral("connections")], QString(), QStringLiteral("q")));
    EXPECT_TRUE(vault.Unlock(section[QStringLiteral("connections")], QString(), QStringLiteral("p")));
}

TEST(PassPhraseChange, AnOldScrambledListIsReadOnceAndSealed)
{
    QString scrambled = List({QStringLiteral("old")});
    Main::ScrambleConnectionList(scrambled, QStringLiteral("pw"));
    ConfigMap section{{QStringLiteral("connections"), scrambled}};
    EXPECT_FALSE(Main::ChangeConnectionListPassPhrase(section, QStringLiteral("px"), QStringLiteral("new")));
    EXPECT_EQ(section[QStringLiteral("connections")], scrambled);
    ASSERT_TRUE(Main::ChangeConnectionListPassPhrase(section, QStringLiteral("pw"), QStringLiteral("new")));
    EXPECT_TRUE(section[QStringLiteral("connections")].startsWith(QStringLiteral("<sessions><passcheck>")));
    EXPECT_EQ(Open(QStringLiteral("new"), StoredPasswords(section[QStringLiteral("connections")]).value(0)),
              QStringLiteral("old"));
}

TEST(PassPhraseChange, ADamagedListIsNotRewritten)
{
    const QString damaged = QStringLiteral(
        "<sessions><session><host>a</host><password>x</password></session>"
        "<session><host>b</host><path>/p</session></sessions>");
    ConfigMap section{{QStringLiteral("connections"), damaged}};
    EXPECT_FALSE(Main::ChangeConnectionListPassPhrase(section, QString(), QStringLiteral("p")));
    EXPECT_EQ(section[QStringLiteral("connections")], damaged);
}

}  // namespace
