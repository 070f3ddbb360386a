#pragma once

#include <QByteArray>
#include <QString>

namespace pv {

class IniFile;

// The text scrambler of stored credentials: single-byte text combined by exclusive-or with a
// 40-character key, written as upper-case hexadecimal. It keeps credentials that must be sent to
// peers (SMS gateway, archives) readable by the program; it is not encryption. The key is a
// setting ("Seguridad"/"ClaveCifrado" of the initialisation file, or PV_ENCRYPT_KEY), with the
// installations' default.
class TpvEncrypt {
public:
    static const QString& defaultKey();
    // The default, then the initialisation file (when given), then the environment.
    static TpvEncrypt configured(const IniFile* ini = nullptr);

    explicit TpvEncrypt(const QString& key = defaultKey());

    QString Encripta(const QString& text) const;
    QString DesEncripta(const QString& text) const;
    bool Test(const QString& text) const { return DesEncripta(Encripta(text)) == text; }

private:
    QByteArray key_;
};

} // namespace pv
