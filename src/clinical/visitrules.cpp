/*
 * Holds the visit screen's rules and texts as free functions that keep no state, so they can be
 * called in any order and work only on their arguments. Ages and security periods are passed on to
 * the patient and security helpers. createdText and modifiedText share one private builder, so
 * both audit labels keep the same date and time format.
 */
#include "clinical/visitrules.h"

#include "patients/patientrules.h"
#include "platform/rtf/rtf.h"
#include "users/securityperiod.h"

#include <QLocale>
#include <QRegularExpression>

namespace pv {

bool tabAllowed(const VisitTabPermissions& rights, VisitTab tab) {
    // The enum's value is used as the index, so the rights must stay in VisitTab's order.
    return rights.at(static_cast<std::size_t>(tab));
}

bool anyTabAllowed(const VisitTabPermissions& rights) {
    for (bool on : rights)
        if (on)
            return true;
    return false;
}

Elapsed elapsedSince(const QDateTime& visit, const QDateTime& now) {
    if (!visit.isValid())
        return {};
    // The full date and time are compared before the dates, so a visit later today gives "?"
    // rather than the empty result an earlier one gives.
    if (visit > now)
        return {QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
    const QDate from = visit.date();
    const QDate to = now.date();
    if (from == to)
        return {};
    int years = to.year() - from.year();
    int months = to.month() - from.month();
    // Each part is subtracted on its own and borrows from the next larger one, and a month always
    // lends 30 days. For example, visit 20/05/2023 and now 10/05/2024 give 1, 0 and -10. Days
    // become 20, and since months is 0 it becomes 11 and years 0, giving "11m" and "20d".
    int days = to.day() - from.day();
    if (months < 0) {
        --years;
        months += 12;
    }
    if (days < 0) {
        days += 30;
        if (months == 0) {
            months = 11;
            --years;
        } else {
            --months;
        }
    }
    Elapsed e;
    if (years != 0)
        e.years = QString::number(years) + QLatin1Char('a');
    if (months != 0)
        e.months = QString::number(months) + QLatin1Char('m');
    // Days are given even when 0: exactly one year later gives "1a", "" and "0d".
    e.days = QString::number(days) + QLatin1Char('d');
    return e;
}

QString entryPlainText(const QByteArray& memo) {
    return rtf::isRtf(memo) ? rtf::toPlainText(memo) : rtf::plainTextValue(memo);
}

bool isBlankText(const QString& plain) {
    // The expression is static so it is built only once. An empty text splits into one empty line
    // and so counts as blank.
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : plain.split(lineBreaks))
        if (!line.trimmed().isEmpty())
            return false;
    return true;
}

QString previewText(const QString& plain) {
    // The text is cut to 100 characters before the line breaks are replaced, so the result can end
    // up shorter after merging and trimming. The merge is a single pass: "a\r\n\r\nb" gives four
    // spaces, which become two.
    QString text = plain.left(100);
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text.trimmed();
}

namespace {

QString auditText(const char* start, const QDateTime& when, const QString& userName) {
    // An unknown moment gives an empty label, never one without a date.
    if (!when.isValid())
        return {};
    return QString::fromUtf8(start) + when.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(" a las ") + when.toString(QStringLiteral("HH:mm")) + QStringLiteral(" por ") +
           userName;
}

} // namespace

QString createdText(const QDateTime& when, const QString& userName) {
    return auditText("Creada el ", when, userName);
}

QString modifiedText(const QDateTime& when, const QString& userName) {
    return auditText("Último cambio el ", when, userName);
}

QString auditUserName(int user, const QString& knownName, bool known) {
    // -1 is tested first, so it wins even when a name is known.
    if (user == -1)
        return QStringLiteral("Administrador");
    if (known)
        return knownName;
    return QStringLiteral("usuario desconocido (%1)").arg(user);
}

QString visitProblems(const VisitEntry& entry) {
    QString problems;
    // Each failed check adds its own line, so every problem shows at once, in the order of the
    // checks.
    auto fail = [&problems](const char* text) { problems += QString::fromUtf8(text) + QLatin1Char('\n'); };
    if (!entry.fecha.isValid())
        fail("Debe introducir la fecha y hora de la visita.");
    if (entry.medico == 0)
        fail("Debe introducir el médico de la visita.");
    if (entry.nombre.trimmed().isEmpty() || entry.app1.trimmed().isEmpty())
        fail("Debe introducir el nombre y por lo menos el primer apellido del paciente.");
    // A birth after the visit is only checked when the birth date is valid and the visit has a
    // date.
    if (!entry.fnaci.isValid())
        fail("Debe introducir la fecha de nacimiento del paciente.");
    else if (entry.visitDate.isValid() && entry.fnaci > entry.visitDate)
        fail("La fecha de nacimiento no puede ser posterior a la fecha de la visita.");
    if (entry.seguro == 0)
        fail("Debe seleccionar el seguro del paciente.");
    return problems;
}

QString incompleteVisitMessage(const QString& problems) {
    // Trimming drops the line break after the last problem.
    return QStringLiteral("Los datos de la visita estan incompletos.\n\n") + problems.trimmed();
}

QStringList VisitLocks::labels() const {
    QStringList out;
    if (noDelete)
        out << QStringLiteral("Esta visita no se puede borrar");
    if (noModify)
        out << QStringLiteral("Esta visita no se puede modificar");
    if (obsReadOnly)
        out << QStringLiteral("Las observaciones de esta visita no se pueden modificar");
    if (docsMayBeLocked)
        out << QStringLiteral("Probablemente algunos documentos de esta visita no se puedan borrar");
    return out;
}

VisitLocks visitLocks(const SecurityPeriods& periods, const QDate& visitDate, const QDate& today,
                      bool administrator) {
    auto locked = [&](int days) {
        // A period of 0 or less locks nothing and skips the security check entirely.
        return days > 0 && lockedBySecurityPeriod(days, visitDate, today, administrator);
    };
    VisitLocks locks;
    locks.noDelete = locked(periods.visitasBorrar);
    locks.noModify = locked(periods.visitasModificar);
    locks.obsReadOnly = locked(periods.obsModificar);
    locks.docsMayBeLocked = locked(periods.docBorrar);
    return locks;
}

QList<int> pushRecent(QList<int> recent, int historia) {
    // removeAll drops every earlier copy, so the id appears once: [5,3,7] with 3 gives [3,5,7].
    recent.removeAll(historia);
    recent.prepend(historia);
    while (recent.size() > kRecentPatients)
        recent.removeLast();
    return recent;
}

QString hiddenVisitsMessage(int hidden) {
    return QStringLiteral("Se ha(n) ocultado %1 visita(s) debido a la LOPD").arg(hidden);
}

QString patientEdgeMessage(bool first, bool onlyMine, const QString& userName) {
    QString text = first ? QStringLiteral("Está en la primera visita de este paciente")
                         : QStringLiteral("Está en la última visita de este paciente");
    return text + (onlyMine ? QStringLiteral(" con ") + userName + QLatin1Char('.') : QStringLiteral("."));
}

QString ageAtVisitText(const QDate& birth, const QDate& visitDate) {
    return QStringLiteral("Edad visita : ") + ageText(visitDate, birth);
}

QString visitPanelText(int id, const QDateTime& fecha) {
    // No visit gives an empty panel even when a date is passed.
    if (id == 0)
        return {};
    QString text = QStringLiteral("Visita nº %1").arg(id);
    if (fecha.isValid())
        text += QStringLiteral("   ") + fecha.toString(QStringLiteral("dd/MM/yyyy"));
    return text;
}

QString insurerPanelText(const QString& insurer, int rate, const QString& rateName) {
    return rate != 0 ? insurer + QLatin1Char(' ') + rateName : insurer;
}

QString notesStamp(bool date, bool time, const QDateTime& now) {
    QString stamp;
    // The locale is fixed to Spanish, so the day and month names don't follow the system's
    // language.
    if (date)
        stamp += QLocale(QLocale::Spanish, QLocale::Spain)
                     .toString(now.date(), QStringLiteral("dddd, d 'de' MMMM 'de' yyyy")) +
                 QLatin1Char(' ');
    if (time)
        stamp += now.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ');
    // With both flags false the stamp is empty.
    return stamp;
}

QString newVisitHint() {
    return QStringLiteral(
        "Para crear una visita clique el botón \"Nueva visita\" situado en la esquina inferior izquierda.");
}

} // namespace pv
