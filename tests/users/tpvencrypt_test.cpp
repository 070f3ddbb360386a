/*
 * Tests the keyed scrambler behind the legacy stored passwords. Each byte of the text is XORed
 * with the key character at the same position, the key repeats, and each result is written as two
 * upper-case hex digits. Reading back stops at the first pair that is not such digits. The tests
 * also cover the 255-byte limit, text outside the single-byte code page, and a key taken from
 * PV_ENCRYPT_KEY or from the default.
 */
#include "platform/crypto/tpvencrypt.h"

#include <gtest/gtest.h>

using pv::TpvEncrypt;

namespace {

TEST(TpvEncrypt, ScramblesAsHexOfTheKeyedBytes) {
    const TpvEncrypt scrambler(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"));
    // 'a' (0x61) ^ 'A' (0x41) = 0x20; 'b' ^ 'B' = 0x20; blank (0x20) ^ 'C' (0x43) = 0x63.
    EXPECT_EQ(scrambler.Encripta(QStringLiteral("ab ")), QStringLiteral("202063"));
    // Empty text gives empty output.
    EXPECT_EQ(scrambler.Encripta(QString()), QString());
    // The key is used cyclically: byte 41 meets key character 1 again.
    const QString text(41, QChar(u'A'));
    EXPECT_TRUE(scrambler.Encripta(text).endsWith(QStringLiteral("00")));
    EXPECT_EQ(scrambler.Encripta(text).size(), 82);
}

TEST(TpvEncrypt, RoundTripsSingleByteText) {
    const TpvEncrypt scrambler;
    for (const QString& text : {QStringLiteral("secreto"), QStringLiteral("Ñandú €uro"),
                                QString(15, QChar(u' ')), QStringLiteral("p@ss w0rd!")}) {
        SCOPED_TRACE(text.toStdString());
        const QString scrambled = scrambler.Encripta(text);
        // Two hex digits per character, so the length doubles, ñ and € included.
        EXPECT_EQ(scrambled.size(), text.size() * 2);
        EXPECT_NE(scrambled, text);
        EXPECT_EQ(scrambler.DesEncripta(scrambled), text);
        EXPECT_TRUE(scrambler.Test(text));
    }
    // Test reports whether the text comes back unchanged; Ș is outside the code page.
    EXPECT_FALSE(scrambler.Test(QStringLiteral("Ștefan"))) << "text outside the code page does not come back";
}

TEST(TpvEncrypt, ReadingStopsAtTheFirstBadPair) {
    const TpvEncrypt scrambler;
    const QString scrambled = scrambler.Encripta(QStringLiteral("abcd"));
    // The third pair is replaced by "zz", so reading keeps only "ab".
    EXPECT_EQ(scrambler.DesEncripta(scrambled.left(4) + QStringLiteral("zz") + scrambled.mid(6)),
              QStringLiteral("ab"));
    const TpvEncrypt keyA(QString(40, QChar(u'A')));
    // 'z' (0x7A) ^ 'A' (0x41) = 0x3B.
    EXPECT_EQ(keyA.Encripta(QStringLiteral("z")), QStringLiteral("3B"));
    EXPECT_EQ(keyA.DesEncripta(QStringLiteral("3B")), QStringLiteral("z"));
    EXPECT_EQ(keyA.DesEncripta(QStringLiteral("3b")), QString()) << "lower-case digits are not read";
    EXPECT_EQ(scrambler.DesEncripta(scrambled.left(5)), QStringLiteral("ab"))
        << "a lone last digit is ignored";
}

TEST(TpvEncrypt, KeepsAtMost255Bytes) {
    const TpvEncrypt scrambler;
    // 300 characters are cut to 255 bytes, which gives 510 hex digits.
    EXPECT_EQ(scrambler.Encripta(QString(300, QChar(u'x'))).size(), 510);
}

TEST(TpvEncrypt, TheKeyIsASettingWithTheInstallationsDefault) {
    // The default key has 40 characters. configured() takes PV_ENCRYPT_KEY when it is set and the
    // default otherwise.
    EXPECT_EQ(TpvEncrypt::defaultKey().size(), 40);
    const TpvEncrypt other(QStringLiteral("otra clave de cuarenta caracteres 123456"));
    EXPECT_NE(other.Encripta(QStringLiteral("x")), TpvEncrypt().Encripta(QStringLiteral("x")));
    qputenv("PV_ENCRYPT_KEY", "otra clave de cuarenta caracteres 123456");
    EXPECT_EQ(TpvEncrypt::configured().Encripta(QStringLiteral("x")), other.Encripta(QStringLiteral("x")));
    qunsetenv("PV_ENCRYPT_KEY");
    EXPECT_EQ(TpvEncrypt::configured().Encripta(QStringLiteral("x")),
              TpvEncrypt().Encripta(QStringLiteral("x")));
}

} // namespace
