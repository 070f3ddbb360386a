/*
 * Scrambles credential text by exclusive-or of its Windows-1252 bytes with a repeating key and
 * writes each resulting byte as two upper-case hex digits; DesEncripta reverses the steps. The key
 * is fixed per object by configured() or the constructor. Text comes back only when both
 * directions use the same key.
 */
#include "platform/crypto/tpvencrypt.h"

#include "platform/codec/cp1252.h"
#include "platform/ini/inifile.h"

namespace pv {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(QChar c) {
    for (int i = 0; i < 16; ++i) {
        if (c == QLatin1Char(kHex[i]))
            return i;
    }
    return -1;
}

} // namespace

const QString& TpvEncrypt::defaultKey() {
    static const QString key = QStringLiteral("Pulvana:clave-de-credenciales-2016-v1.0!");
    return key;
}

TpvEncrypt TpvEncrypt::configured(const IniFile* ini) {
    QString key = defaultKey();
    if (ini)
        key = ini->readString(QStringLiteral("Seguridad"), QStringLiteral("ClaveCifrado"), key);
    if (qEnvironmentVariableIsSet("PV_ENCRYPT_KEY"))
        key = qEnvironmentVariable("PV_ENCRYPT_KEY");
    return TpvEncrypt(key);
}

TpvEncrypt::TpvEncrypt(const QString& key) : key_(cp1252::encode(key)) {
    // An empty key would make the modulo in both directions divide by zero, so it falls back to
    // the default.
    if (key_.isEmpty())
        key_ = cp1252::encode(defaultKey());
}

QString TpvEncrypt::Encripta(const QString& text) const {
    // Only the first 255 bytes are kept, so longer text does not survive a round trip and Test
    // returns false for it.
    const QByteArray bytes = cp1252::encode(text).left(255);
    QString out;
    out.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The key byte follows the byte position: with a 40-byte key, the byte at index 40 uses
        // key byte 0 again.
        const auto b = static_cast<unsigned char>(bytes[i] ^ key_[i % key_.size()]);
        out += QLatin1Char(kHex[b >> 4]);
        out += QLatin1Char(kHex[b & 0x0F]);
    }
    return out;
}

QString TpvEncrypt::DesEncripta(const QString& text) const {
    QByteArray bytes;
    // Pairs are read until the first character that is not an upper-case hex digit, so lower-case
    // input stops decoding there; an odd last digit is dropped.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        const qsizetype n = bytes.size();
        bytes.append(
            static_cast<char>(((high << 4) | low) ^ static_cast<unsigned char>(key_[n % key_.size()])));
    }
    return cp1252::decode(bytes);
}

} // namespace pv
