/*
 * Gives each users test a reset run state, a fixed clock installed for the whole program, an open
 * activity log and a settings row with id 1 on top of the data module databases. addUser writes
 * committed medicos rows with generator ids and stored passwords; signInAs only sets the run
 * state; logged reads the log table back. TearDown closes the log and clears the clock before the
 * base teardown.
 */
#pragma once

#include "config/runstate.h"
#include "log/tpvlog.h"
#include "platform/crypto/tpvencrypt.h"
#include "platform/fb/statement.h"
#include "platform/runtime/clock.h"
#include "support/datamodulefixture.h"
#include "users/storedpassword.h"

namespace pvtest {

// Fresh databases with the data module and the activity log open, a settings row, the clock at
// a known moment and nobody signed in yet.
class UsersTest : public DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        pv::resetRunState();
        // Shared with the tests so they can compare stored dates with clock->now().
        clock = std::make_shared<pv::FixedClock>(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        pv::setClock(clock);
        log = std::make_unique<pv::TpvLog>(run.PathDbLog, pv::fb::Credentials::configured());
        // The row with id 1 that setConfig updates and the administrator password is kept in.
        sql(QStringLiteral("insert into config (id) values (1)"));
    }
    void TearDown() override {
        log.reset();
        // Clears the clock installed in SetUp so it does not reach the next test.
        pv::setClock(nullptr);
        DataModuleTest::TearDown();
    }

    struct User {
        // The defaults describe an active, unlocked practitioner with an empty password and no
        // change date.
        User(QString name_, QString kind_ = QStringLiteral("M"), QString password_ = {}, bool legacy_ = false,
             QString active_ = QStringLiteral("S"), QString locked_ = QStringLiteral("N"),
             QDateTime changed_ = {})
            : name(std::move(name_)), kind(std::move(kind_)), password(std::move(password_)), legacy(legacy_),
              active(std::move(active_)), locked(std::move(locked_)), changed(std::move(changed_)) {}
        QString name;
        QString kind;
        QString password; // hashed unless `legacy`
        bool legacy;      // scrambled, as an older installation kept it
        QString active;
        QString locked;
        QDateTime changed; // UACPWDFECHA
    };
    // Adds a user, committed, and returns its id.
    int addUser(const User& u) {
        // Ids come from the IDMEDICO generator, as they would for users created through UsersData.
        const int id = static_cast<int>(dm->NextGeneratorValue(QStringLiteral("IDMEDICO")));
        const QString stored = u.legacy ? legacyForm(u.password) : pv::storedpassword::make(u.password);
        sql(QStringLiteral(
                "insert into medicos (id, nombre, tipo, activo, contras, bloqueado, "
                "uacpwdfecha, sinagenda, permisos) values (?, ?, ?, ?, ?, ?, ?, 'N', 'SSSSSSSSS')"),
            {id, u.name, u.kind, u.active, stored, u.locked,
             u.changed.isValid() ? QVariant(u.changed) : QVariant()});
        return id;
    }
    QString legacyForm(const QString& password) const {
        // Pads to kMaxLength with spaces before scrambling; `scrambler` is the same object the
        // tests check passwords with.
        return scrambler.Encripta(password.leftJustified(pv::storedpassword::kMaxLength, u' '));
    }
    void setConfig(const QString& assignments, const std::vector<QVariant>& values = {}) {
        sql(QStringLiteral("update config set ") + assignments + QStringLiteral(" where id=1"), values);
    }
    void signInAs(int id, const QString& name = QStringLiteral("DR. GIL")) {
        // Writes only the run state; no row has to exist for the id, which lets a test sign in as
        // id + 100.
        pv::runState().CurrentUserId = id;
        pv::runState().CurrentUserName = name;
    }
    // The activity log, "user:action" per entry.
    QStringList logged() {
        // Opens its own attachment and transaction on the log database, so it reads what the log
        // has committed.
        pv::fb::Attachment db = pv::fb::Attachment::attach(run.PathDbLog);
        pv::fb::Transaction tr(db);
        pv::fb::Statement s(tr, QStringLiteral("select usuario, accion from tabla"));
        s.execute();
        QStringList out;
        while (s.next())
            out << QStringLiteral("%1:%2").arg(s.asInt(0)).arg(s.asInt(1));
        return out;
    }

    const pv::TpvEncrypt scrambler;
    std::shared_ptr<pv::FixedClock> clock;
    std::unique_ptr<pv::TpvLog> log;
};

} // namespace pvtest
