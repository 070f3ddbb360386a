/*
 * Extends the billing fixture with the rows that invoicing needs, and with helpers that write
 * entities, visits and pending lines straight into the database. SetUp runs the base setup first
 * and then adds the insurer, the rate tables, the services, the per-insurer prices of CONS and the
 * patient. The helpers depend on those rows and on the base fixture's sql and committed calls.
 * Visits and lines take their ids from the IDVISITAS and IDFRALIN generators, so each call returns
 * a fresh id that tests then hand to the screens.
 */
#pragma once

#include "billingfixture.h"

#include "billing/tdmf.h"
#include "billing/visitservices.h"

namespace pvtest {

// Billing data for invoicing visits: the patient ANA (history 1) with visits of the patient's
// insurer and of insurer 7 (rate table 2, "B2"), the services CONS and ECO, prices of CONS in
// (1,0) 40, (1,3) 45, (7,0) 25 and (7,2) 30, and the entity 1 "CLINICA SOL" with series A and a
// 15 % withholding on invoices to insurers.
class InvoicingTest : public BillingTest {
protected:
    // History number of the patient ANA; addVisit and visitOf use it as their default.
    static constexpr int kAna = 1;
    // Insurer 7 and its rate table 2, and rate table 3 of insurer 1, match the rows that SetUp
    // inserts.
    static constexpr int kSiete = 7, kB2 = 2, kVip = 3;
    static constexpr int kSol = 1;

    // The base SetUp must run first, because every row below goes into the database it prepares.
    void SetUp() override {
        BillingTest::SetUp();
        sql(QStringLiteral("insert into seguros (id, nombre, formap) values (7, 'SEGURO SIETE', 2)"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (2, 7, 'B2')"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (3, 1, 'VIP')"));
        sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (1, 'CONS', 'CONSULTA')"));
        sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (2, 'ECO', 'ECOGRAFIA')"));
        // Each row is insurer, rate table and price in cents, so 4000 becomes 40.00. Visits of
        // insurer 7 on table 2 price CONS at 30.00.
        const int prices[][3] = {{1, 0, 4000}, {1, 3, 4500}, {7, 0, 2500}, {7, 2, 3000}};
        // The serviciocia ids count up from 1 in the order of the table.
        int id = 0;
        for (const auto& p : prices)
            sql(QStringLiteral("insert into serviciocia (id, cia, tarifa, codigo, nombre, precio) values "
                               "(?, ?, ?, 'CONS', 'CONSULTA CIA', ?)"),
                {++id, p[0], p[1], QVariant::fromValue(pv::Money::fromCents(p[2]))});
        // The patient belongs to insurer 1 on rate table 0, which is not the insurer of most
        // visits the tests create.
        sql(QStringLiteral(
            "insert into pacientes (historia, nombre, app1, apellidos, appnom, fnaci, lopd, lopdno, "
            "desactivado, "
            "seguro, tarifa, poliza) values (1, 'ANA', 'GARCIA', 'GARCIA', 'GARCIA, ANA', '1980-05-01', 'S', "
            "'N', 'N', 1, 0, '')"));
    }

    // The withholding rate is always written as 15, but it counts only when withholds stores "S".
    void addEntity(int id, const QString& name, const QString& serie = QString(), bool predeterminada = false,
                   bool withholds = false) {
        sql(QStringLiteral("insert into empresas (id, nombre, serie, predeterminada, irpfsw, irpfpor) values "
                           "(?, ?, ?, ?, ?, 15)"),
            {id, name, serie, predeterminada ? QStringLiteral("S") : QStringLiteral("N"),
             withholds ? QStringLiteral("S") : QStringLiteral("N")});
        // An entity without a series gets no numbering sequence. The name is FRA, then the id
        // padded to six digits, then the series, so id 1 with series A gives FRA000001A.
        if (!serie.isEmpty())
            sql(QStringLiteral("create sequence FRA%1%2").arg(id, 6, 10, QLatin1Char('0')).arg(serie));
    }
    // This is the entity named in the class comment: series A, with withholding on invoices to
    // insurers.
    void addSol() { addEntity(kSol, QStringLiteral("CLINICA SOL"), QStringLiteral("A"), false, true); }

    // copayer is stored as copagocia. The new visit's id is returned.
    int addVisit(int insurer, int tariff, int copayer = 0, int historia = kAna) {
        // Each call advances the generator, so two visits never share an id.
        const int id = committed(QStringLiteral("select gen_id(IDVISITAS, 1) from rdb$database")).toInt();
        sql(QStringLiteral("insert into visitas (id, historia, fecha, medico, seguro, tarifa, poliza, visto, "
                           "copagocia) values (?, ?, ?, 1, ?, ?, '', 'S', ?)"),
            {id, historia, QDateTime(QDate(2026, 12, 1 + id % 10), QTime(9, 0)), insurer, tariff, copayer});
        return id;
    }
    // A pending line (or one of an invoice) written by another workstation; its id.
    int addLine(int visit, const QString& facturara, int units, qint64 cents, int entity = kSol,
                int idfra = 0, int baremo = 0, int tarifa = 0) {
        // The id comes from the same generator that the shared line ids use, so these lines never
        // collide with lines that the screens write.
        const int id = committed(QStringLiteral("select gen_id(IDFRALIN, 1) from rdb$database")).toInt();
        sql(QStringLiteral(
                "insert into fralin (id, idfra, idvisita, codser, cant, pvp, idmedico, idempresa, "
                "facturara, fecha, formap, baremo, tarifa) values (?, ?, ?, 'CONS', ?, ?, 1, ?, ?, "
                "'2026-12-01', 1, ?, ?)"),
            {id, idfra, visit, units, QVariant::fromValue(pv::Money::fromCents(cents)), entity, facturara,
             baremo, tarifa});
        // Tests use the returned id to locate or edit the line.
        return id;
    }
    // Dates the visit exactly as addVisit dates the same id, so the screen's visit agrees with the
    // stored row.
    static pv::ServicesVisit visitOf(int id, int insurer, int tariff, int copayer = 0) {
        return {id, kAna, insurer, tariff, kPerez, QDate(2026, 12, 1 + id % 10), copayer};
    }
};

} // namespace pvtest
