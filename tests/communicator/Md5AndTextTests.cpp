// MD5 digests against RFC 1321 and the text conversions of the Communicator.
#include "communicator/CommText.h"
#include "bus/MD5Checksum.h"
#include <gtest/gtest.h>

namespace {

TEST(MD5Checksum, MatchesTheReferenceDigests)
{
    // clang-format off
    const std::pair<QByteArray, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {QByteArray("1234567890").repeated(8), "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding around the block boundary.
        {QByteArray(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {QByteArray(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {QByteArray(63, 'a'), "b06521f39153d618550606be297466d5"},
        {QByteArray(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {QByteArray(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    };
    // clang-format on
    for (const auto& [input, digest] : cases) {
        SCOPED_TRACE(input.size());
        EXPECT_EQ(CMD5Checksum::DigestHex(input), QString::fromLatin1(digest));
    }
}

TEST(MD5Checksum, PiecesGiveTheSameDigestAndFinalStartsAfresh)
{
    QByteArray all;
    for (int i = 0; i < 1024; ++i) all.append(char(i));
    CMD5Checksum sum;
    int at = 0;
    for (int cut : {1, 62, 3, 200, 758}) {  // pieces across block boundaries
        sum.Update(all.constData() + at, size_t(cut));
        at += cut;
    }
    EXPECT_EQ(sum.Final(), QStringLiteral("b2ea9f7fcea831a4a63b213f41a8855b"));
    sum.Update("abc", 3);
    EXPECT_EQ(sum.Final(), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    const QString empty = CMD5Checksum::DigestHex(nullptr, 0);
    EXPECT_EQ(empty.size(), 32);
    EXPECT_EQ(empty, empty.toLower());
}

TEST(CommText, Utf8BothWays)
{
    const QString text = QStringLiteral("Привет, ü, 漢字, \U0001F600");
    EXPECT_EQ(CommText::FromUtf8(CommText::ToUtf8(text)), text);
    EXPECT_TRUE(CommText::ToUtf8(QString()).isEmpty());
    EXPECT_EQ(CommText::ToUtf8(QStringLiteral("é")), QByteArray("\xC3\xA9"));
}

TEST(CommText, AnsiCodePageRefusesWhatItCannotHold)
{
    ASSERT_EQ(CommText::AnsiCodePage(), QByteArray("WINDOWS-1251"));
    const auto cyrillic = CommText::ToAnsi(QStringLiteral("Пароль"));
    ASSERT_TRUE(cyrillic.has_value());
    EXPECT_EQ(*cyrillic, QByteArray("\xCF\xE0\xF0\xEE\xEB\xFC"));
    EXPECT_EQ(CommText::ToAnsi(QString()).value_or("x"), QByteArray());

    QString error;
    EXPECT_FALSE(CommText::ToAnsi(QStringLiteral("ab漢c"), &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("漢"))) << error.toStdString();

    CommText::SetAnsiCodePage("WINDOWS-1252");
    EXPECT_EQ(CommText::ToAnsi(QStringLiteral("é")).value_or("x"), QByteArray("\xE9"));
    EXPECT_FALSE(CommText::ToAnsi(QStringLiteral("Пароль")).has_value());
    CommText::SetAnsiCodePage("NO-SUCH-CODEPAGE");
    EXPECT_FALSE(CommText::ToAnsi(QStringLiteral("a"), &error).has_value());
    CommText::SetAnsiCodePage("WINDOWS-1251");
}

}  // namespace
