#pragma once

#include "support/datamodulefixture.h"
#include "support/httpstandin.h"

#include "config/tpvconfig.h"
#include "messaging/tfsmsuno.h"
#include "platform/runtime/clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace pvtest {

// The practice's gateway account as the tests configure it. The password holds characters that
// mean something in a form and in XML.
inline const QString kSmsUser = QStringLiteral("ana");
inline const QString kSmsPassword = QStringLiteral("s3cr&t=<x>");
inline const QString kLogin3 = QStringLiteral("pulvana3");

// The [SMS] section that sends every provider to `peer`.
inline QByteArray smsSection(const HttpStandIn& peer) {
    QByteArray ini = "[SMS]\r\n";
    for (int p = 0; p < 4; ++p)
        ini += "Servidor" + QByteArray::number(p) + '=' + peer.url().toUtf8() + "\r\n";
    ini += "Subcuenta0=consulta\r\nUsuario2=prueba2\r\nClave2=clave2\r\nUsuario3=" + kLogin3.toUtf8() +
           "\r\nTiempoEspera=10\r\n";
    return ini;
}

// The SMS log of a database as "TIPO IDTIPO1 IDTIPO2 IDTIPO3 MOVIL REMITENTE|TEXTO|RESULTADO", by id.
inline QStringList smsLogOf(const QString& database, const pv::fb::Credentials& credentials) {
    pv::fb::Attachment db = pv::fb::Attachment::attach(database, credentials);
    pv::fb::Transaction tr(db, pv::fb::TransactionOptions::readOnlyCommitted());
    QStringList out;
    for (const auto& r : pv::fb::queryRows(
             tr,
             QStringLiteral("select tipo, idtipo1, idtipo2, idtipo3, movil, coalesce(remitente, ''), texto, "
                            "resultado from smslog order by id")))
        out << QStringLiteral("%1 %2 %3 %4 %5 %6|%7|%8")
                   .arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(),
                        r.at(4).toString(), r.at(5).toString(), r.at(6).toString(), r.at(7).toString());
    return out;
}

// The practice's account on provider 1 in the run's configuration, and the gateways of the
// program folder's initialisation file on a web peer of the test's own.
struct SmsAccountSetup {
    void install(const ProgramFolder& folder) {
        ASSERT_TRUE(peer.listening());
        folder.writeIni(smsSection(peer));
        config = std::make_unique<pv::TpvConfig>(folder.path());
        config->SmsUsu = kSmsUser;
        config->SmsPwd = kSmsPassword;
        config->SmsProveedor = 1;
    }

    HttpStandIn peer;
    std::unique_ptr<pv::TpvConfig> config;
};

// Fresh databases, a fixed clock and the SMS account.
class SmsTest : public DataModuleTest {
protected:
    const QDateTime kNow{QDate(2026, 12, 14), QTime(10, 30)};

    void SetUp() override {
        DataModuleTest::SetUp();
        clockNow = std::make_shared<pv::FixedClock>(kNow);
        pv::setClock(clockNow);
        sms.install(folder);
    }
    void TearDown() override {
        sms.config.reset();
        pv::setClock(nullptr);
        DataModuleTest::TearDown();
    }
    QStringList smsLog() { return smsLogOf(run.PathDb, pv::fb::Credentials::configured()); }

    std::shared_ptr<pv::FixedClock> clockNow;
    SmsAccountSetup sms;
    HttpStandIn& peer = sms.peer;
    std::unique_ptr<pv::TpvConfig>& config = sms.config;
};

// What a caller's single-message window showed: its number, and whether it was there at all.
struct SmsWindowSeen {
    bool opened = false;
    QString movil;
};

// Types `text` into a single-message window and sends it: the window a caller opens modally is
// reached once it shows (the timer's context keeps a window that never opened from leaving it
// behind), or the window given.
inline void sendFrom(QDialog& window, const QString& text, SmsWindowSeen& seen) {
    seen.opened = true;
    seen.movil = window.findChild<QLineEdit*>(QStringLiteral("EdMovil"))->text();
    window.findChild<QPlainTextEdit*>(QStringLiteral("MemoTexto"))->setPlainText(text);
    window.findChild<QPushButton*>(QStringLiteral("BbEnviar"))->click();
    window.close();
}

inline void sendWhenShown(QObject* context, const QString& text, SmsWindowSeen& seen) {
    QTimer::singleShot(0, context, [text, &seen] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (window && window->objectName() == u"TfSmsUno")
            sendFrom(*window, text, seen);
    });
}

} // namespace pvtest
