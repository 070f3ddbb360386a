#pragma once

#include "support/datamodulefixture.h"

#include "config/runstate.h"
#include "log/tpvlog.h"
#include "platform/fb/attachment.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/runtime/clock.h"

#include <memory>

namespace pvtest {

// Fresh databases with what the first run writes for billing (the payment methods CONTADO, TARJETA
// SEGURO and TALON, the insurer PRIVADO), a practitioner, the activity log and a fixed clock
// (Monday 14 December 2026, 10:00). The signed-in user is the administrator.
class BillingTest : public DataModuleTest {
protected:
    static constexpr int kPrivado = 1;
    static constexpr int kPerez = 1;
    const QDateTime kNow{QDate(2026, 12, 14), QTime(10, 0)};

    void SetUp() override {
        DataModuleTest::SetUp();
        pv::resetRunState();
        pv::setClock(std::make_shared<pv::FixedClock>(kNow));
        log = std::make_unique<pv::TpvLog>(run.PathDbLog, pv::fb::Credentials::configured());
        sql(QStringLiteral("insert into medicos (id, nombre, activo, tipo, permisos) values "
                           "(1, 'DRA. PEREZ', 'S', 'M', 'SSSSSSSSS')"));
        sql(QStringLiteral("insert into formaspago (id, nombre, tipo) values (1, 'CONTADO', 'P')"));
        sql(QStringLiteral("insert into formaspago (id, nombre, tipo) values (2, 'TARJETA SEGURO', 'S')"));
        sql(QStringLiteral("insert into formaspago (id, nombre, tipo) values (3, 'TALON', 'S')"));
        sql(QStringLiteral("set generator IDFORMASPAGO to 3"));
        sql(QStringLiteral("insert into seguros (id, nombre, formap) values (1, 'PRIVADO', 1)"));
        sql(QStringLiteral("set generator IDSEGUROS to 1"));
    }
    void TearDown() override {
        log.reset();
        pv::setClock(nullptr);
        pv::resetRunState();
        DataModuleTest::TearDown();
    }

    int count(const QString& statement, const std::vector<QVariant>& params = {}) {
        return committed(statement, params).toInt();
    }
    // Whether a sequence of that name exists, as another workstation sees it.
    bool sequenceExists(const QString& name) {
        return count(QStringLiteral("select count(*) from rdb$generators where rdb$generator_name=?"),
                     {name}) > 0;
    }
    // The activity log, "user|action|comment" per entry.
    QStringList logged() {
        pv::fb::Attachment db = pv::fb::Attachment::attach(run.PathDbLog);
        pv::fb::Transaction tr(db);
        pv::fb::Statement s(tr, QStringLiteral("select usuario, accion, comentario from tabla"));
        s.execute();
        QStringList out;
        while (s.next())
            out << QStringLiteral("%1|%2|%3").arg(s.asInt(0)).arg(s.asInt(1)).arg(s.asString(2).trimmed());
        return out;
    }

    std::unique_ptr<pv::TpvLog> log;
};

} // namespace pvtest
