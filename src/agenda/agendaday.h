#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <vector>

namespace pv {

// One period of consultation (morning or afternoon): its start, its end and the length of its
// slots in minutes. A period whose start and end are both 00:00 is absent, and so is one whose
// slot length is not positive (it would never end).
struct Period {
    QTime start{0, 0};
    QTime end{0, 0};
    int length = 0;

    bool present() const;
    // Start and end both 00:00 (whatever the slot length).
    bool atMidnight() const;
    bool operator==(const Period&) const = default;
};

// The slot lengths every interval list offers, in their order.
const QStringList& slotLengthChoices();

// The slot times of a period: from its start, one every `length` minutes, while the time
// (as a fraction of a day rounded to five decimals) is before the end rounded the same way; so
// 09:00-10:00 by 20 gives 09:00, 09:20 and 09:40, and 09:00-09:50 by 20 the same three.
std::vector<QTime> slotTimes(const Period& period);
// "HH:MM".
QString slotLabel(const QTime& time);

// One day cell of an agenda's month: the day (0 for an empty cell), its weekday (1 Monday to 7
// Sunday), whether the agenda consults that day and whether it is a holiday, the two periods,
// the number of appointments (blocking texts left out) and how an exception row decides the day
// (0 none, 1 consults, 2 does not).
struct TDatosDia {
    int DiaDelMes = 0;
    int DiaDeLaSemana = 0;
    bool Trabaja = false;
    bool Festivo = false;
    QTime Mini{0, 0}, Mfin{0, 0};
    int Mint = 0;
    QTime Tini{0, 0}, Tfin{0, 0};
    int Tint = 0;
    int NumVisitas = 0;
    int Aleatorio = 0;

    Period morning() const { return {Mini, Mfin, Mint}; }
    Period afternoon() const { return {Tini, Tfin, Tint}; }
    void setMorning(const Period& p);
    void setAfternoon(const Period& p);
};

// Where a day of a month sits in the 6 x 7 grid: week 1..6 from the top and column 1..7 from
// Monday, given the weekday of the month's 1st (1 Monday .. 7 Sunday).
struct GridPlace {
    int week = 0;
    int column = 0;
    bool operator==(const GridPlace&) const = default;
};
GridPlace CalculaPosicion(int day, int firstWeekday);

// A month of an agenda: 6 weeks of 7 day cells, the empty ones with day 0.
struct TagCalendario {
    int Ano = 0;
    int Mes = 0;
    std::array<std::array<TDatosDia, 7>, 6> Casilla{};

    TDatosDia& dia(int day);
    const TDatosDia& dia(int day) const;
    int firstWeekday() const;
    int days() const;
};
// A month with its days placed and every other field at its start value.
TagCalendario emptyMonth(int year, int month);

// An appointment's name as lists show it: surnames first, then ", " and the first name.
QString appointmentDisplayName(const QString& nombre, const QString& app1, const QString& app2);

} // namespace pv
