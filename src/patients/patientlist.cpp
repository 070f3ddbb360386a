/*
 * Builds the patient list's search statement and deletes the list's current patient.
 * patientListQuery turns the trimmed search text and the active sort column into SQL with bound
 * parameters. When the text does not suit the column it returns early with only `problem` set next
 * to the bare select, so callers must check `problem` first. deletePatient reads the current row's
 * number and name, refuses when any visit exists, asks for confirmation, calls Tdmpax::remove, and
 * posts the log entry only after the removal succeeded.
 */
#include "patients/patientlist.h"

#include "common/tsortcol.h"
#include "config/runstate.h"
#include "db/connectionloss.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "patients/patientrules.h"
#include "patients/tdmpax.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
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
    // True when the text holds no digit, and also for an empty text; the redirect below therefore
    // also requires a non-empty text. For example "garcia" counts as a name, while "12" and
    // "garcia2" do not.
    const bool aName = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    q.column = sort.ColActiva.toUpper();
    // The redirect happens only when APPNOM is sortable; otherwise "garcia" stays on HISTORIA and
    // fails the number check below.
    if (q.column == u"HISTORIA" && !text.isEmpty() && aName && sort.EsColOrdenable(QStringLiteral("APPNOM")))
        q.column = QStringLiteral("APPNOM");
    const QString& column = q.column;
    const QString onColumn =
        QStringLiteral("La búsqueda se realiza sobre la columna activa.") + blankLine() + text;
    // An empty text, or a column the sort object does not allow, adds no condition at all, so the
    // whole table is listed and the text is ignored.
    if (!text.isEmpty() && sort.EsColOrdenable(column)) {
        if (column == u"HISTORIA") {
            bool ok = false;
            // Any non-numeric text fails here, for example "12a"; "0042" is accepted as 42.
            const int historia = text.toInt(&ok);
            if (!ok) {
                q.problem = onColumn + QStringLiteral(" no es un nº de historia válido.");
                return q;
            }
            q.sql += QStringLiteral(" where historia=:HISTORIA");
            q.params[QStringLiteral("HISTORIA")] = historia;
        } else if (column == u"FNACI") {
            // A text that does not match the format, or names a day that does not exist, gives an
            // invalid date and the message below.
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
            // The typed text only ever reaches the statement as this bound value.
            q.params[QStringLiteral("TEXTO")] = text;
        }
        // A search on what a user may not see of a patient never finds that patient.
        if (!runState().isAdministrator() && isPersonalPatientColumn(column))
            q.sql += QStringLiteral(" and (lopdno is null or lopdno<>'S')");
    }
    // Names sort as they are searched: NÚÑEZ beside NUNEZ, not after Z.
    TSortCol order = sort;
    // When the searched column differs from the active sort column, for example after the redirect
    // from HISTORIA (descending) to APPNOM, the order switches to that column ascending.
    if (order.ColActiva.compare(column, Qt::CaseInsensitive) != 0) {
        order.ColActiva = column;
        order.Desc = false;
    }
    const QString by = order.SortSql();
    const bool textColumn = column != u"HISTORIA" && column != u"FNACI";
    // The plan is added only for a "containing" search. It is appended before the order clause,
    // which is where the statement takes it.
    if (textColumn && q.params.count(QStringLiteral("TEXTO")))
        q.sql += fb::scanThenSortPlan(QStringLiteral("PACIENTES"));
    // Text columns are ordered through the same accent-free form they are searched by. HISTORIA
    // and FNACI keep SortSql's own clause, and an empty clause adds no order.
    q.sql += by.isEmpty() || !textColumn ? by
                                         : QStringLiteral(" order by ") + fb::accentFreeText(db, column) +
                                               (order.Desc ? QStringLiteral(" desc") : QString());
    return q;
}

bool deletePatient(Tdmpax& pax) {
    // The number and the name are read before the removal, because the log entry below still needs
    // them after the row is gone.
    fb::DataSet& pac = pax.IbdPac();
    const int historia = pac.asInt("HISTORIA");
    const QString appnom = pac.asString("APPNOM");
    const qint64 visits = fb::value::toInt64(fb::queryValue(
        pax.dm().reading(), QStringLiteral("select count(*) from visitas where historia=?"), {historia}));
    // A single visit is enough to refuse.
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
    // No is the default answer, and any answer other than Yes cancels.
    if (ui().ask(MessageKind::Warning, QStringLiteral("¡ Atención !"), question, {Answer::Yes, Answer::No},
                 Answer::No) != Answer::Yes)
        return false;
    try {
        pax.remove();
    } catch (const fb::Error& e) {
        // The error is shown only when recoverLostConnection does not take it; either way nothing
        // is logged.
        if (!recoverLostConnection(e))
            ui().error(QStringLiteral("Ha ocurrido el siguiente error al borrar el paciente:") + blankLine() +
                       e.userText());
        return false;
    }
    // Logged once it happened.
    if (TpvLog::exists())
        TpvLog::instance().post(runState().CurrentUserId, LogPacientesBorrar,
                                QStringLiteral("HIST=") + QString::number(historia) + QStringLiteral(" - ") +
                                    appnom);
    return true;
}

} // namespace pv
