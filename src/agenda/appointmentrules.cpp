/*
 * Pure rules over one day's line list: which line owns a continuation line, the free minutes from
 * a line, the durations the form offers and how a cut appointment's length fits the line it is
 * pasted on, plus the Spanish texts of the questions and warnings. A line counts as a continuation
 * when its text equals `kContinuationText`, and a line with `tiempo` 1 is treated as an
 * out-of-schedule appointment. Scans stop at a change of `manTar` or at a separator line, so they
 * never run past the line's own period.
 */
#include "agenda/appointmentrules.h"

#include "agenda/bookprint.h"
#include "config/runstate.h"

#include <QLocale>
#include <algorithm>

namespace pv {

namespace {

bool isContinuation(const DayLine& l) {
    return l.texto == kContinuationText;
}

const DayLine& at(const DayList& day, int line) {
    return day.lines[static_cast<std::size_t>(line)];
}

QString shortDate(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

std::optional<int> appointmentOwnerLine(const DayList& day, int line) {
    if (line < 0 || line >= static_cast<int>(day.lines.size()))
        return std::nullopt;
    if (!isContinuation(at(day, line)))
        return line;
    for (int i = line - 1; i >= 0; --i) {
        const DayLine& l = at(day, i);
        if (!isContinuation(l) && l.tiempo != 1)
            return i;
    }
    return std::nullopt;
}

// Out-of-range lines give 0. Out-of-schedule lines that carry text add nothing but do not stop the
// scan. For example, with 15-minute lines free, free, continuation, booked, the result is 45.
int freeMinutes(const DayList& day, int line) {
    if (line < 0 || line >= static_cast<int>(day.lines.size()))
        return 0;
    const DayLine& first = at(day, line);
    if (first.tiempo == 1)
        return 1;
    int sum = first.intervalo;
    for (int i = line + 1; i < static_cast<int>(day.lines.size()); ++i) {
        const DayLine& l = at(day, i);
        if (l.manTar != first.manTar || l.isSeparator())
            break;
        if (l.tiempo == 1 && !l.texto.isEmpty())
            continue;
        if (!l.texto.isEmpty() && !isContinuation(l))
            break;
        sum += l.intervalo;
    }
    return sum;
}

// For example, `intervalo` 15, 40 free minutes and `tiempo` 50 give {15, 30, 50}: 45 does not fit,
// and 50 is appended unsorted. A zero `intervalo` offers only `tiempo`, and a zero `tiempo` is
// never added.
std::vector<int> durationsFor(int intervalo, int freeMinutes, int tiempo) {
    std::vector<int> out;
    if (intervalo > 0)
        for (int k = 1; k <= 4 && k * intervalo <= freeMinutes; ++k)
            out.push_back(k * intervalo);
    if (tiempo > 0 && std::find(out.begin(), out.end(), tiempo) == out.end())
        out.push_back(tiempo);
    return out;
}

// `line` must be a valid index, since `at` does not check it. A `tiempo` of 1 takes the slot's
// length. When the slot is longer than `tiempo`, the user is asked to lengthen the appointment.
PasteDuration pasteDuration(const DayList& day, int line, int tiempo, int cutId) {
    const DayLine& target = at(day, line);
    const int intervalo = target.intervalo;
    if (tiempo == 1)
        return {PasteDuration::Kind::Exact, intervalo};
    if (tiempo == intervalo)
        return {PasteDuration::Kind::Exact, tiempo};
    if (tiempo < intervalo)
        return {PasteDuration::Kind::AskLonger, intervalo};
    // Longer than the slot: the following lines of the period that are free or the pasted
    // appointment's own.
    int sum = 0;
    // The scan starts at the target line itself, which must be free or the pasted appointment's
    // own; otherwise the result is AskAvailable with 0. For example, 15-minute lines and `tiempo`
    // 40 give sums of 15, 30 and then 45, so the choice is 30 or 45.
    for (int i = line; i < static_cast<int>(day.lines.size()); ++i) {
        const DayLine& l = at(day, i);
        if (l.manTar != target.manTar || l.isSeparator())
            break;
        const bool usable = l.texto.isEmpty() || l.id == cutId;
        if (!usable)
            break;
        const int before = sum;
        sum += l.intervalo;
        if (sum == tiempo)
            return {PasteDuration::Kind::Exact, tiempo};
        if (sum > tiempo)
            return {PasteDuration::Kind::ChooseShorterOrLonger, 0, before, sum};
    }
    return {PasteDuration::Kind::AskAvailable, sum};
}

// The question for Kind::AskLonger.
QString pasteLongerQuestion(int tiempo, int intervalo) {
    return QStringLiteral("La cita que está pegando tiene una duración de %1 minutos.").arg(tiempo) +
           blankLine() +
           QStringLiteral("Sin embargo la cita donde la esta pegando tiene una duración de %1 minutos.")
               .arg(intervalo) +
           blankLine() +
           QStringLiteral("¿ Desea continuar y cambiar la duración de la cita a %1 minutos ?")
               .arg(intervalo) +
           blankLine();
}

// The question for Kind::ChooseShorterOrLonger; the two options below give its answers.
QString pasteChoiceText(int tiempo) {
    return QStringLiteral("La cita que está pegando tiene una duración de %1 minutos.").arg(tiempo) +
           blankLine() +
           QStringLiteral(
               "Sin embargo, debido al intervalo de las citas de este dia, no se pueden reservar esa "
               "cantidad exacta de minutos.") +
           blankLine() + QStringLiteral("¿ Que hacemos ?");
}

QString pasteShorterOption(int minutes) {
    return QStringLiteral("Pegamos y reducimos la duración de la cita a %1 minutos").arg(minutes);
}

QString pasteLongerOption(int minutes) {
    return QStringLiteral("Pegamos y ampliamos la duración de la cita a %1 minutos").arg(minutes);
}

// The question for Kind::AskAvailable, offering the minutes the scan found.
QString pasteAvailableQuestion(int tiempo, int available) {
    return QStringLiteral("La cita que está pegando tiene una duración de %1 minutos.").arg(tiempo) +
           blankLine() +
           QStringLiteral("Sin embargo la cita donde la esta pegando solo dispone de %1 minutos.")
               .arg(available) +
           blankLine() +
           QStringLiteral("¿ Desea continuar y cambiar la duración de la cita a %1 minutos ?")
               .arg(available) +
           blankLine();
}

// The warning applies when the gap is at most `agdias` days, a same-day visit included. For
// example, a last visit on 1 March and an appointment on 10 March is 9 days: with `agdias` 10 it
// warns, with 8 it does not. A last visit after the appointment never warns.
std::optional<QString> secondVisitWarning(const QDate& lastVisit, const QDate& appointment, int agdias) {
    if (agdias <= 0 || !lastVisit.isValid() || lastVisit > appointment)
        return std::nullopt;
    const qint64 days = lastVisit.daysTo(appointment);
    if (agdias < days)
        return std::nullopt;
    return QStringLiteral("Fecha de la última visita de este paciente : ") + shortDate(lastVisit) +
           lineBreak() + QStringLiteral("Fecha de la cita : ") + shortDate(appointment) + lineBreak() +
           QStringLiteral("Hay %1 dias entre las dos fechas.").arg(days) + blankLine() +
           QStringLiteral(
               "Para este seguro el programa debe avisarle si reserva una cita que esté dentro de los %1 "
               "dias posteriores a la fecha de la última visita.")
               .arg(agdias);
}

// Splits only on spaces, so "  gil  martín " gives ["GIL", "MARTÍN"]. Whitespace is trimmed only
// at the ends of each word.
QStringList searchWords(const QString& text) {
    QStringList out;
    for (const QString& word : text.trimmed().split(u' ', Qt::SkipEmptyParts))
        out << word.trimmed().toUpper();
    return out;
}

// `hora` is shown as it is passed in.
QString cutHint(const QString& texto, const QDate& day, const QString& hora, int tiempo) {
    return QStringLiteral("Tiene una cita disponible para pegar.") + lineBreak() +
           QStringLiteral("Paciente : ") + texto + lineBreak() + QStringLiteral("Fecha original : ") +
           longDate(day) + lineBreak() + QStringLiteral("Hora : ") + hora + lineBreak() +
           QStringLiteral("Duración : %1 min.").arg(tiempo);
}

} // namespace pv
