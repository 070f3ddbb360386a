/*
 * Checks the pv code-page codec and the search folding. Text the code page holds must encode and
 * decode back to itself, and canEncode must say true for it. Text outside the code page must still
 * encode, falling back to a base letter or a replacement byte, and canEncode must say false.
 * searchFold must reduce case and accent variants of a name to one lowercase form.
 */
#include "platform/codec/cp1252.h"
#include "platform/codec/searchfold.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs UTF-8 source text with the exact bytes expected, and the last case requires
// empty text and empty bytes to map to each other.
TEST(Cp1252, EncodesAndDecodesTheCodePage) {
    const struct {
        const char* text; // UTF-8
        QByteArray bytes;
    } cases[] = {
        {"abc", "abc"},
        {"Ñúñez", "\xD1\xFA\xF1"
                  "ez"},
        {"€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ",
         "\x80 \x82 \x83 \x84 \x85 \x86 \x87 \x88 \x89 \x8A \x8B \x8C \x8E \x91 \x92 \x93 \x94 \x95 \x96 "
         "\x97 \x98 "
         "\x99 \x9A \x9B \x9C \x9E \x9F"},
        {"\xC2\xA0¡ÿ", "\xA0\xA1\xFF"},
        {"", ""},
    };
    // Every case is checked in both directions, so a mapping that is right only one way fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pv::cp1252::encode(QString::fromUtf8(c.text)), c.bytes);
        EXPECT_EQ(pv::cp1252::decode(c.bytes), QString::fromUtf8(c.text));
        EXPECT_TRUE(pv::cp1252::canEncode(QString::fromUtf8(c.text)));
    }
}

TEST(Cp1252, UndefinedBytesDecodeToControlsAndBack) {
    // Each of these bytes must decode to the character with the same code point and encode back to
    // the same byte, so a round trip through QString keeps it.
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const QByteArray bytes(1, static_cast<char>(b));
        EXPECT_EQ(pv::cp1252::decode(bytes), QString(QChar(b)));
        EXPECT_EQ(pv::cp1252::encode(pv::cp1252::decode(bytes)), bytes);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageFallBack) {
    const struct {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"Ștefan", "Stefan"}, // best fit: the base letter
        {"Łódź", "?\xF3"
                 "dz"}, // Ł has no decomposition
        {"日本", "??"},
        {"😀", "?"}, // one character, one replacement
    };
    // A letter with a decomposition falls back to its base letter; any other character gives one
    // replacement byte, including the emoji that takes two UTF-16 units in a QString.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pv::cp1252::encode(QString::fromUtf8(c.text)), c.bytes);
        EXPECT_FALSE(pv::cp1252::canEncode(QString::fromUtf8(c.text)));
    }
    // The second argument replaces the default replacement byte.
    EXPECT_EQ(pv::cp1252::encode(QStringLiteral("日"), '_'), QByteArray("_"));
}

} // namespace

namespace {

TEST(SearchFold, CaseAndAccentsDoNotMatter) {
    const std::pair<const char*, const char*> cases[] = {
        {"NÚÑEZ MUÑOZ, JOSÉ", "nunez munoz, jose"},
        {"García", "garcia"},
        {"D'ANGELO", "d'angelo"},
        {"ÇÜÀ", "cua"},
        {"", ""},
        {"Ștefan", "stefan"},
        {"ÆØ", "æø"},
    };
    // Folding lowercases, and it drops accents from letters that decompose; Æ and Ø have no
    // decomposition and are only lowercased.
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(pv::searchFold(QString::fromUtf8(text)), QString::fromUtf8(folded)) << text;
}

} // namespace
