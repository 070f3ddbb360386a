#pragma once

#include "config/runstate.h"
#include "support/datamodulefixture.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace pvtest {

// One patient row as the tests write it; empty texts and invalid dates are stored as NULL.
struct PatientRow {
    int historia = 0;
    QString app1{}, app2{}, nombre{};
    QDate fnaci{};
    QString dni{};
    QString sexo{};
    QString cp{}, poblacion{}, telefono{}, movil{}, email{};
    QVariant seguro{};
    QString lopd{}, lopdno{}, desactivado{};
};

// Fresh databases with the data module, signed in as an ordinary practitioner unless a test
// signs in as the administrator.
class PatientSearchTest : public DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        pv::resetRunState();
        pv::runState().CurrentUserId = 7;
    }
    void TearDown() override {
        pv::resetRunState();
        DataModuleTest::TearDown();
    }
    static void signInAsAdministrator() { pv::runState().CurrentUserId = -1; }

    // A text never given is NULL; an empty text given is stored empty.
    static QVariant orNull(const QString& text) { return text.isNull() ? QVariant() : QVariant(text); }
    static QVariant orNull(const QDate& date) { return date.isValid() ? QVariant(date) : QVariant(); }

    void addPatient(const PatientRow& p) {
        const QString apellidos = (p.app1 + u' ' + p.app2).trimmed();
        sql(QStringLiteral("insert into pacientes (historia, nombre, app1, app2, apellidos, appnom, fnaci, "
                           "dni, sexo, cp, poblacion, telefono, movil, email, seguro, lopd, lopdno, "
                           "desactivado) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {p.historia, p.nombre, p.app1, p.app2, apellidos, apellidos + QStringLiteral(", ") + p.nombre,
             orNull(p.fnaci), orNull(p.dni), orNull(p.sexo), orNull(p.cp), orNull(p.poblacion),
             orNull(p.telefono), orNull(p.movil), orNull(p.email), p.seguro,
             p.lopd.isEmpty() ? QVariant(QStringLiteral("N")) : QVariant(p.lopd),
             p.lopdno.isEmpty() ? QVariant(QStringLiteral("N")) : QVariant(p.lopdno),
             p.desactivado.isEmpty() ? QVariant(QStringLiteral("N")) : QVariant(p.desactivado)});
    }
    void addPractitioner(int id, const QString& name, const QString& kind = QStringLiteral("M")) {
        sql(QStringLiteral("insert into medicos (id, nombre, tipo, activo) values (?,?,?,'S')"),
            {id, name, kind});
    }
    void addInsurer(int id, const QString& name) {
        sql(QStringLiteral("insert into seguros (id, nombre) values (?,?)"), {id, name});
    }
    void addService(const QString& code, const QString& name) {
        sql(QStringLiteral("insert into servicios (id, codigo, nombre) values "
                           "((select coalesce(max(id),0)+1 from servicios),?,?)"),
            {code, name});
    }
    // A visit with the given services on it; returns the visit's id.
    int addVisit(int historia, const QDateTime& when, int medico, const QStringList& services = {}) {
        const int id = ++lastVisit_;
        sql(QStringLiteral("insert into visitas (id, historia, fecha, medico) values (?,?,?,?)"),
            {id, historia, when, medico});
        for (const QString& code : services)
            sql(QStringLiteral("insert into fralin (id, idfra, idvisita, codser, cant, idmedico, idempresa) "
                               "values (?,0,?,?,1,?,1)"),
                {++lastLine_, id, code, medico});
        return id;
    }

private:
    int lastVisit_ = 0;
    int lastLine_ = 0;
};

} // namespace pvtest
