#include "agenda/daylist.h"

#include <algorithm>

namespace pv {

namespace {

int minutesOf(const QString& hhmm) {
    return hhmm.left(2).toInt() * 60 + hhmm.mid(3, 2).toInt();
}

// The slot lines of a period, and the time its loop stopped at (where the separator goes).
QString addSlots(std::vector<DayLine>& lines, const Period& period, QChar manTar) {
    const std::vector<QTime> times = slotTimes(period);
    for (const QTime& t : times) {
        DayLine line;
        line.hora = slotLabel(t);
        line.manTar = manTar;
        line.intervalo = period.length;
        line.descolocao = QStringLiteral("N");
        lines.push_back(line);
    }
    const QTime stop = times.empty() ? period.start : times.back().addSecs(period.length * 60);
    return slotLabel(stop);
}

void fill(DayLine& line, const Appointment& a) {
    line.id = a.id;
    line.texto = appointmentDisplayName(a.nombre, a.app1, a.app2);
    line.telefono = a.telefono;
    line.movil = a.movil;
    line.obs = a.obs;
    line.primera = a.primera;
    line.seguro = a.seguro;
    line.smsEnviado = a.smsEnviado;
    line.tiempo = a.tiempo;
    line.calcSeguro = a.nomSeguro;
    line.colorSeguro = a.colorSeguro;
    line.historia = a.historia;
    line.emailEnviado = a.emailEnviado;
    line.motivoc = a.motivoc;
}

// An appointment never takes the separator's part: one placed just above it belongs to the
// period before (or, at the top, to the afternoon).
QChar periodFor(const std::vector<DayLine>& lines, std::size_t at) {
    if (at < lines.size() && !lines[at].isSeparator())
        return lines[at].manTar;
    for (std::size_t i = at; i-- > 0;)
        if (!lines[i].isSeparator())
            return lines[i].manTar;
    for (std::size_t i = at; i < lines.size(); ++i)
        if (!lines[i].isSeparator())
            return lines[i].manTar;
    return u'M';
}

// Spreads the appointment on line `at` over the free lines after it while its time lasts, within
// its own period.
void extend(std::vector<DayLine>& lines, std::size_t at) {
    const DayLine& owner = lines[at];
    int covered = owner.intervalo;
    for (std::size_t next = at + 1; covered < owner.tiempo && next < lines.size(); ++next) {
        DayLine& line = lines[next];
        if (line.isSeparator() || line.manTar != owner.manTar || !line.texto.isEmpty())
            break;
        line.id = owner.id;
        line.texto = kContinuationText;
        line.colorSeguro = owner.colorSeguro;
        covered += line.intervalo;
    }
}

// Places an appointment on its line; the lines it is to spread from are returned in `spread`.
void place(DayList& day, const Appointment& a, std::vector<int>& spread) {
    std::vector<DayLine>& lines = day.lines;
    const QString key = a.hora();
    // The slot of that time (the separator carries the time the morning stopped at; it is no
    // slot).
    std::size_t found = lines.size();
    for (std::size_t i = 0; i < lines.size() && found == lines.size(); ++i)
        if (lines[i].hora == key && !lines[i].isSeparator())
            found = i;
    if (found == lines.size())
        for (std::size_t i = 0; i < lines.size() && found == lines.size(); ++i)
            if (lines[i].hora == key)
                found = i;
    if (found < lines.size()) {
        if (lines[found].isFree()) {
            fill(lines[found], a);
            if (a.tiempo == 1) {
                lines[found].descolocao = QStringLiteral("S");
                day.displaced = true;
            }
            spread.push_back(a.id);
            return;
        }
        // A second appointment at a taken time goes above it, marked.
        DayLine line;
        fill(line, a);
        line.hora = key;
        line.manTar = periodFor(lines, found);
        if (a.tiempo == 1) {
            line.descolocao = QStringLiteral("S");
            day.displaced = true;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(found), line);
        return;
    }
    // No line at that time: between the lines, by time.
    std::size_t after = lines.size();
    for (std::size_t i = 0; i < lines.size() && after == lines.size(); ++i)
        if (lines[i].hora > key)
            after = i;
    DayLine line;
    fill(line, a);
    line.hora = key;
    line.descolocao = QStringLiteral("S");
    if (after < lines.size()) {
        line.intervalo = minutesBetween(key, lines[after].hora);
        line.manTar = periodFor(lines, after);
    } else {
        line.intervalo = 9999;
        line.manTar = lines.empty() ? QChar(u'M') : periodFor(lines, 0);
    }
    day.displaced = true;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), line);
    spread.push_back(a.id);
}

} // namespace

int minutesBetween(const QString& from, const QString& to) {
    return minutesOf(to) - minutesOf(from);
}

DayList CargaApuntes(const TDatosDia& day, const std::vector<Appointment>& appointments) {
    DayList out;
    if (day.Trabaja) {
        const bool morning = day.morning().present();
        QString stop;
        if (morning)
            stop = addSlots(out.lines, day.morning(), u'M');
        if (day.afternoon().present()) {
            if (morning) {
                DayLine separator;
                separator.id = -1;
                separator.hora = stop;
                separator.manTar = u'X';
                separator.descolocao = QStringLiteral("N");
                out.lines.push_back(separator);
            }
            addSlots(out.lines, day.afternoon(), u'T');
        }
    }
    // Every appointment is in place before any spreads over the lines after it, so that one
    // booked in a later slot keeps its line whatever the order they are read in.
    std::vector<int> spread;
    for (const Appointment& a : appointments)
        if (a.tiempo != 1)
            place(out, a, spread);
    for (const Appointment& a : appointments)
        if (a.tiempo == 1)
            place(out, a, spread);
    for (std::size_t i = 0; i < out.lines.size(); ++i)
        if (out.lines[i].id > 0 && out.lines[i].texto != kContinuationText &&
            std::find(spread.begin(), spread.end(), out.lines[i].id) != spread.end())
            extend(out.lines, i);
    if (out.displaced) {
        std::vector<DayLine>& lines = out.lines;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].tiempo == 1) {
                lines[i].intervalo = 0;
                continue;
            }
            if (lines[i].isSeparator() || i + 1 >= lines.size() || lines[i + 1].tiempo == 1)
                continue;
            lines[i].intervalo = minutesBetween(lines[i].hora, lines[i + 1].hora);
        }
    }
    return out;
}

} // namespace pv
