/*
 * Test base for the clinical screens. SetUp runs the data-module SetUp, resets the run state,
 * installs a fixed clock that the code under test reads through pv::setClock, and opens the
 * activity log. It then seeds practitioners, insurers, a rate, a paragraph and three patients
 * through sql. The helpers add patients and visits, read committed values and log entries, and
 * build the users a Tdmv store is opened with. TearDown undoes this in reverse order: it releases
 * the store and the log before clearing the clock and the run state, and only then tears down the
 * base fixture.
 */
#pragma once

#include "support/datamodulefixture.h"

#include "clinical/tdmv.h"
#include "config/runstate.h"
#include "log/tpvlog.h"
#include "platform/fb/attachment.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/runtime/clock.h"

#include <memory>

namespace pvtest {

// Practitioners, insurers, a rate table, paragraphs and three patients on fresh databases, with
// the activity log and a fixed clock (Monday 14 December 2026, 10:00).
class ClinicalTest : public DataModuleTest {
protected:
    static constexpr int kAna = 1, kLuis = 2, kEva = 3; // Luis cancelled his data, Eva is inactive
    // Ids of the rows inserted into medicos. The two practitioners have type 'M' and every
    // permission set to 'S', while kOffice has type 'A' and the permission string NSNNNSNNN.
    static constexpr int kPerez = 1, kRuiz = 2, kOffice = 3;
    // Ids of the rows inserted into seguros. PRIVADO has formap 1 and ASISA has formap 4.
    static constexpr int kPrivado = 1, kAsisa = 2;
    // The only rate in tarifas, belonging to insurer 2 (ASISA).
    static constexpr int kRateB2 = 5;
    const QDateTime kNow{QDate(2026, 12, 14), QTime(10, 0)};

    void SetUp() override {
        DataModuleTest::SetUp();
        pv::resetRunState();
        // Kept as a member so a test can hold the same clock object the code under test reads.
        clockNow = std::make_shared<pv::FixedClock>(kNow);
        pv::setClock(clockNow);
        // Writes to the database at run.PathDbLog, which logged() reads back.
        log = std::make_unique<pv::TpvLog>(run.PathDbLog, pv::fb::Credentials::configured());
        sql(QStringLiteral("insert into medicos (id, nombre, activo, tipo, permisos) values "
                           "(1, 'DRA. PEREZ', 'S', 'M', 'SSSSSSSSS')"));
        sql(QStringLiteral("insert into medicos (id, nombre, activo, tipo, permisos) values "
                           "(2, 'DR. RUIZ', 'S', 'M', 'SSSSSSSSS')"));
        sql(QStringLiteral("insert into medicos (id, nombre, activo, tipo, permisos) values "
                           "(3, 'RECEPCION', 'S', 'A', 'NSNNNSNNN')"));
        sql(QStringLiteral("insert into seguros (id, nombre, formap) values (1, 'PRIVADO', 1)"));
        sql(QStringLiteral("insert into seguros (id, nombre, formap) values (2, 'ASISA', 4)"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (5, 2, 'B2')"));
        sql(QStringLiteral(
            "insert into parrafos (id, nombre, recupera, aler) values (1, 'ANAMNESIS', '.', '.')"));
        sql(QStringLiteral("set generator IDPARRAFOS to 9")); // as the first run leaves it
        addPatient(kAna, QStringLiteral("ANA"), QStringLiteral("GARCIA"));
        addPatient(kLuis, QStringLiteral("LUIS"), QStringLiteral("PEÑA"), QStringLiteral("S"));
        addPatient(kEva, QStringLiteral("EVA"), QStringLiteral("SANZ"), QStringLiteral("N"),
                   QStringLiteral("S"));
        // The three patients above are inserted with explicit numbers, so the generator is moved
        // past them and the next generated history is 4.
        sql(QStringLiteral("set generator IDHISTORIA to 3"));
    }
    void TearDown() override {
        // The store was built on dm, so it is released before the base TearDown.
        store.reset();
        log.reset();
        pv::setClock(nullptr);
        pv::resetRunState();
        DataModuleTest::TearDown();
    }

    void addPatient(int historia, const QString& nombre, const QString& app1,
                    const QString& lopdno = QStringLiteral("N"),
                    const QString& inactive = QStringLiteral("N")) {
        // apellidos repeats app1, and appnom is app1, a comma and the name (for example GARCIA,
        // ANA). Every patient gets birth date 1980-05-01, lopd 'S', insurer 1, rate 0 and an empty
        // policy.
        sql(QStringLiteral(
                "insert into pacientes (historia, nombre, app1, apellidos, appnom, fnaci, lopd, lopdno, "
                "desactivado, seguro, tarifa, poliza) values (?, ?, ?, ?, ?, '1980-05-01', 'S', ?, ?, "
                "1, 0, '')"),
            {historia, nombre, app1, app1, app1 + QStringLiteral(", ") + nombre, lopdno, inactive});
    }
    // A visit written by another workstation; its number.
    int addVisit(int historia, const QDateTime& fecha, int medico = kPerez, int seguro = kPrivado) {
        // Draws the next IDVISITAS value first, so the inserted row and the returned number are
        // the same.
        const int id = committed(QStringLiteral("select gen_id(IDVISITAS, 1) from rdb$database")).toInt();
        // Visits are written with rate 0, an empty policy and visto 'S'; tests reset the mark when
        // they need a wait.
        sql(QStringLiteral(
                "insert into visitas (id, historia, fecha, medico, seguro, tarifa, poliza, visto) values "
                "(?, ?, ?, ?, ?, 0, '', 'S')"),
            {id, historia, fecha, medico, seguro});
        return id;
    }
    int count(const QString& statement, const std::vector<QVariant>& params = {}) {
        return committed(statement, params).toInt();
    }
    // The activity log, "user|action|comment" per entry.
    QStringList logged() {
        // Opens its own attachment to the log database instead of going through log, and reads
        // every row of tabla.
        pv::fb::Attachment db = pv::fb::Attachment::attach(run.PathDbLog);
        pv::fb::Transaction tr(db);
        pv::fb::Statement s(tr, QStringLiteral("select usuario, accion, comentario from tabla"));
        s.execute();
        QStringList out;
        while (s.next())
            out << QStringLiteral("%1|%2|%3").arg(s.asInt(0)).arg(s.asInt(1)).arg(s.asString(2).trimmed());
        return out;
    }

    // The administrator has id -1, which matches no row of medicos, and no periods or paragraph.
    static pv::ClinicalUser administrator() { return {-1, QStringLiteral("Administrador"), false, {}, 0}; }
    // Only this user is built with the third field true; periods and parrafo pass through for the
    // tests that need them.
    static pv::ClinicalUser perez(pv::SecurityPeriods periods = {}, int parrafo = 0) {
        return {kPerez, QStringLiteral("DRA. PEREZ"), true, periods, parrafo};
    }
    static pv::ClinicalUser office() { return {kOffice, QStringLiteral("RECEPCION"), false, {}, 0}; }
    // Replaces any earlier store. The returned reference is valid until the next openStore call or
    // TearDown.
    pv::Tdmv& openStore(const pv::ClinicalUser& user) {
        store = std::make_unique<pv::Tdmv>(*dm, user);
        return *store;
    }

    std::shared_ptr<pv::FixedClock> clockNow;
    std::unique_ptr<pv::TpvLog> log;
    std::unique_ptr<pv::Tdmv> store;
};

} // namespace pvtest
