#include "patients/patientlist.h"

#include "common/tsortcol.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "patients/patientrules.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/textsearch.h"
#include "platform/fb/transaction.h"
#include "platform/runtime/uiservice.h"

#include <QDate>
#include <algorithm>

namespace pv {

PatientListQuery patientListQuery(const fb::Attachment& db, const TSortCol& sort, const QString& searchText) {
    PatientListQuery q;
    q.sql = QStringLiteral("select * from pacientes");
    const QString text = searchText.trimmed();
    const bool aName = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    q.column = sort.ColActiva.toUpper();
    if (q.column == u"HISTORIA" && !text.isEmpty() && aName && sort.EsColOrdenable(QStringLiteral("APPNOM")))
        q.column = QStringLiteral("APPNOM");
    const QString& column = q.column;
    const QString onColumn =
        QStringLiteral("La búsqueda se realiza sobre la columna activa.") + blankLine() + text;
    if (!text.isEmpty() && sort.EsColOrdenable(column)) {
        if (column == u"HISTORIA") {
            bool ok = false;
            const int historia = text.toInt(&ok);
            if (!ok) {
                q.problem = onColumn + QStringLiteral(" no es un nº de historia válido.");
                return q;
            }
            q.sql += QStringLiteral(" where historia=:HISTORIA");
            q.params[QStringLiteral("HISTORIA")] = historia;
        } else if (column == u"FNACI") {
            const QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!date.isValid()) {
                q.problem = onColumn + QStringLiteral(" no es una fecha válida.") + lineBreak() +
                            QStringLiteral("Introduzca una fecha en formato dd/mm/aaaa");
                return q;
            }
            q.sql += QStringLiteral(" where fnaci=:FNACI");
            q.params[QStringLiteral("FNACI")] = date;
        } else {
            // The column is one of the sortable ones, never typed text.
            q.sql += QStringLiteral(" where ") + fb::accentFreeText(db, column) +
                     QStringLiteral(" containing :TEXTO");
            q.params[QStringLiteral("TEXTO")] = text;
        }
        // A search on what a user may not see of a patient never finds that patient.
        if (!runState().isAdministrator() && isPersonalPatientColumn(column))
            q.sql += QStringLiteral(" and (lopdno is null or lopdno<>'S')");
    }
    // Names sort as they are searched: NÚÑEZ beside NUNEZ, not after Z.
    TSortCol order = sort;
    if (order.ColActiva.compare(column, Qt::CaseInsensitive) != 0) {
        order.ColActiva = column;
        order.Desc = false;
    }
    const QString by = order.SortSql();
    const bool textColumn = column != u"HISTORIA" && column != u"FNACI";
    q.sql += by.isEmpty() || !textColumn ? by
                                         : QStringLiteral(" order by ") + fb::accentFreeText(db, column) +
                                               (order.Desc ? QStringLiteral(" desc") : QString());
    return q;
}

bool deletePatient(Tdm& dm, int historia, const QString& appnom) {
    dm.ExecSql(QStringLiteral("select count(*) from visitas where historia=?"), {historia});
    const int visits = dm.IbSql1().value(0).toInt();
    if (visits > 0) {
        ui().warning(QStringLiteral("Este paciente tiene ") + QString::number(visits) +
                     QStringLiteral(" visita(s)") + blankLine() +
                     QStringLiteral("y por lo tanto no se puede borrar"));
        return false;
    }
    const QString question =
        QStringLiteral("Si borra un paciente también se borrarán TODOS sus documentos.") + blankLine() +
        QStringLiteral("¡¡¡ Este proceso es IRREVERSIBLE !!!") + blankLine() +
        QStringLiteral("¿ Desea borrar este paciente ?");
    if (ui().ask(MessageKind::Warning, QStringLiteral("¡ Atención !"), question, {Answer::Yes, Answer::No},
                 Answer::No) != Answer::Yes)
        return false;
    try {
        dm.CommitMain();
        dm.CommitDoc();
        dm.ExecSqlDoc(QStringLiteral("delete from documentos where tipo='PAX' and idtipo1=?"), {historia});
        dm.ExecSql(QStringLiteral("delete from cpdatos where tabla='HIST' and id1=?"), {historia});
        if (TpvLog::exists())
            TpvLog::instance().post(runState().CurrentUserId, LogPacientesBorrar,
                                    QStringLiteral("HIST=") + QString::number(historia) +
                                        QStringLiteral(" - ") + appnom);
        dm.ExecSql(QStringLiteral("delete from pacientes where historia=?"), {historia});
        dm.CommitDoc();
        dm.CommitMain();
        return true;
    } catch (const fb::Error& e) {
        if (dm.IbtDoc().isActive())
            dm.IbtDoc().rollback();
        if (dm.Ibt().isActive())
            dm.Ibt().rollback();
        ui().error(QStringLiteral("Ha ocurrido el siguiente error al borrar el paciente:") + blankLine() +
                   e.userText());
        return false;
    }
}

} // namespace pv
