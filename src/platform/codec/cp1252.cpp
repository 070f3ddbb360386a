/*
 * Converts between Windows-1252 bytes and Unicode. Bytes below 0x80 and from 0xA0 up are the code
 * point of the same value, and only the 32 bytes 0x80-0x9F go through the table. encode looks each
 * character up with byteOf, then tries the first character of its compatibility decomposition, and
 * only then uses the replacement. canEncode uses the strict lookup alone, so text that encode
 * would best-fit still counts as not encodable. decodeUtf8OrCp1252 tries UTF-8 first and falls
 * back to the table decode.
 */
#include "platform/codec/cp1252.h"

#include <QStringDecoder>
#include <array>

namespace pv::cp1252 {

namespace {

// Bytes 0x80-0x9F; the five undefined positions map to the C1 controls of the same value,
// as Windows' MultiByteToWideChar does.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char32_t codePointOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

int byteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // A character found at index i of the table gives byte 0x80 + i; any other character is not in
    // the code page.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

QString decode(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const char32_t cp = codePointOf(static_cast<unsigned char>(c));
        // Every value codePointOf returns fits in 16 bits, so the narrowing keeps it whole and the
        // output has exactly one character per input byte.
        out.append(QChar(static_cast<char16_t>(cp)));
    }
    return out;
}

namespace {

int bestFit(char32_t cp) {
    // NFKD splits a character into its base and its marks, so "Ș" becomes "S" plus a mark and the
    // byte of "S" is used. When normalisation leaves the first character unchanged there is no
    // base to fall back to.
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_KD);
    if (decomposed.isEmpty() || decomposed.at(0).unicode() == cp)
        return -1;
    return byteOf(decomposed.at(0).unicode());
}

} // namespace

QByteArray encode(const QString& text, char replacement) {
    QByteArray out;
    out.reserve(text.size());
    // Working on UCS-4 makes a surrogate pair one character, so it gets a single replacement byte
    // rather than two.
    const QList<uint> codePoints = text.toUcs4();
    for (uint cp : codePoints) {
        int b = byteOf(cp);
        if (b < 0)
            b = bestFit(cp);
        out.append(b < 0 ? replacement : static_cast<char>(b));
    }
    return out;
}

bool canEncode(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    for (uint cp : codePoints) {
        if (byteOf(cp) < 0)
            return false;
    }
    return true;
}

QString decodeUtf8OrCp1252(QByteArrayView bytes, bool* wasUtf8) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The decoder is stateless, so a truncated sequence at the end also counts as an error; then
    // the whole input is re-read as Windows-1252.
    const bool valid = !utf8.hasError();
    if (wasUtf8)
        *wasUtf8 = valid;
    return valid ? text : decode(bytes.toByteArray());
}

} // namespace pv::cp1252
