/*
 * Sets up a test fixture for the agenda tests on top of the data-module fixture. SetUp resets the
 * run state with CurrentUserId -1, opens the activity log on the run's log database and builds an
 * AgendaStore on the data module. TearDown drops the store and the log before the base fixture
 * goes. The helpers write owners, access rows and appointments straight into the database, and
 * read counts and the activity log back.
 */
#pragma once

#include "agenda/agendastore.h"
#include "agendatestdata.h"
#include "config/runstate.h"
#include "db/agendarows.h"
#include "log/tpvlog.h"
#include "platform/fb/statement.h"
#include "support/datamodulefixture.h"

namespace pvtest {

// Fresh databases with the data module, the activity log and the agenda store, the administrator
// signed in.
class AgendaTest : public DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        pv::resetRunState();
        pv::runState().CurrentUserId = -1;
        log = std::make_unique<pv::TpvLog>(run.PathDbLog, pv::fb::Credentials::configured());
        store = std::make_unique<pv::AgendaStore>(*dm);
    }
    void TearDown() override {
        // These are released in reverse order of creation and before the base TearDown, since the
        // store was built on the base fixture's data module.
        store.reset();
        log.reset();
        DataModuleTest::TearDown();
    }

    // A user of the practice, with its agenda when it has one (practitioners and other agendas),
    // committed; its number.
    int addOwner(const QString& name, const QString& kind = QStringLiteral("M"),
                 const QString& sinagenda = QStringLiteral("N"),
                 const QString& active = QStringLiteral("S")) {
        pv::fb::UnitOfWork unit(dm->mainDatabase());
        // A null sinagenda string is written as NULL rather than as a value. The unit commits at
        // once, so readers in other transactions see the owner.
        const int id = addAgendaOwner(unit.main(), name, kind,
                                      sinagenda.isNull() ? QVariant() : QVariant(sinagenda), active);
        unit.commit();
        return id;
    }
    void giveAccess(int agenda, int user) {
        sql(QStringLiteral("insert into accesos (idagenda, idusuario) values (?, ?)"), {agenda, user});
    }
    void addAppointment(int agenda, const QDate& date, const QString& time, int historia = 0) {
        // time is given as HHMM: '0930' gives HORAINI '09' and MININI '30'. The date is stored at
        // midnight, and the name is always ANA.
        sql(QStringLiteral(
                "insert into apuntes (id, idagenda, fecha, horaini, minini, historia, nombre) values "
                "(gen_id(idapuntes,1), ?, ?, ?, ?, ?, 'ANA')"),
            {agenda, QDateTime(date, QTime(0, 0)), time.left(2), time.right(2), historia});
    }
    int count(const QString& sqlText, const std::vector<QVariant>& params = {}) {
        return committed(sqlText, params).toInt();
    }
    // The activity log, "action:comment" per entry.
    QStringList logged() {
        // Attaches to the log database anew on each call and reads every entry, trimming the
        // comments.
        pv::fb::Attachment db = pv::fb::Attachment::attach(run.PathDbLog);
        pv::fb::Transaction tr(db);
        pv::fb::Statement s(tr, QStringLiteral("select accion, comentario from tabla"));
        s.execute();
        QStringList out;
        while (s.next())
            out << QStringLiteral("%1:%2").arg(s.asInt(0)).arg(s.asString(1).trimmed());
        return out;
    }

    std::unique_ptr<pv::TpvLog> log;
    std::unique_ptr<pv::AgendaStore> store;
};

} // namespace pvtest
