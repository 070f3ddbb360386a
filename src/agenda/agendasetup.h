#pragma once

#include "agenda/agendaschedule.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace pv {

class TpvConfig;

// The month calendars' colours, as the practice's stored colours are kept: Windows BGR integers.
namespace calendarcolour {
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0x0000FF;       // holidays, and the weekend's numbers
constexpr std::uint32_t kYellow = 0x00FFFF;    // a weekday of the fixed schedule
constexpr std::uint32_t kGreen = 0x00FF00;     // an exception with consultation
constexpr std::uint32_t kOrange = 0x0074FF;    // an exception without consultation
constexpr std::uint32_t kTodayFont = 0x008000; // today, in the current month
constexpr std::uint32_t kSelected = 0xF0CAA6;  // the book's selected day (sky blue)
} // namespace calendarcolour

// The tags of the set-up month's cells.
inline const QString kTagFijo = QStringLiteral("FIJO");
inline const QString kTagFestivo = QStringLiteral("FESTIVO");

// One cell of a month calendar: its day (0 empty), its colours, a tag and the HORARIOSA row it
// shows (-1 none); the book's calendar adds the exception's square and the day's appointments.
struct CalendarCell {
    int day = 0;
    std::uint32_t background = calendarcolour::kWhite;
    std::uint32_t font = calendarcolour::kBlack;
    QString tag;
    int rowId = -1;
    bool marked = false; // the square at the bottom left, in `markColour`
    std::uint32_t markColour = 0;
    int count = 0; // shown at the top right when above 0
};

// A month as the calendars show it: 6 weeks of 7 cells, Monday first.
struct CalendarMonth {
    int year = 0;
    int month = 0;
    std::array<std::array<CalendarCell, 7>, 6> cells{};

    CalendarCell& cell(int day);
    const CalendarCell& cell(int day) const;
    int firstWeekday() const;
    int days() const;
};

// The month names and the weekday headers, "Lu" to "Do".
QString monthName(int month);
const QStringList& weekdayHeaders();
// "Diciembre 2026".
QString monthCaption(int year, int month);
// "Horario " and the date written out, "Horario lunes 14 diciembre 2026".
QString dayScheduleCaption(const QDate& date);

// A month reset: days placed, white cells, black numbers (red on Saturday and Sunday), no tags,
// and today's number green when `today` falls in it.
CalendarMonth InitMes(int year, int month, const QDate& today);

// The holiday calendar's month: holidays red with white numbers.
CalendarMonth holidayMonthView(int year, int month, const QDate& today, const Holidays& holidays);

// The set-up's month of an agenda ("Horario aleatorio"): the fixed schedule's weekdays yellow and
// tagged "FIJO", holidays red and "FESTIVO", the agenda's exceptions green ("S") or orange ("N")
// with their row; beside it, the periods each day shows.
struct SetupMonth {
    CalendarMonth view;
    TagCalendario periods;
};
SetupMonth setupMonthView(int year, int month, const QDate& today, const FixedSchedule& schedule,
                          const Holidays& holidays, const ExceptionsByDate& exceptions);

// What the month view's popup offers on a cell, by its tag.
struct DayMenuOptions {
    bool noPasaConsulta = false;
    bool otroHorario = false;
    bool pasaConsulta = false;
    bool eliminar = false;
    bool operator==(const DayMenuOptions&) const = default;
};
DayMenuOptions dayMenuFor(const QString& tag);

// Whether the periods panel shows a day's schedule: the fixed schedule's or an "S" exception's.
bool tagShowsSchedule(const QString& tag);

// The exception editor's check before saving: the message to show, or nullopt when it may save.
enum class ExceptionEditProblem { None, HastaBeforeDesde, NoTimes };
ExceptionEditProblem checkExceptionEdit(const QDate& from, const QDate& to, bool viene, const Period& morning,
                                        const Period& afternoon);
QString exceptionEditMessage(ExceptionEditProblem problem);

// Who may change an agenda's users and schedules: the administrator always, others as the
// practice's settings say.
bool mayChangeAgendaUsers(int user, const TpvConfig& config);
bool mayChangeAgendaSchedules(int user, const TpvConfig& config);

// A blocking text is kept in the appointment's name (30 characters): the message for a longer
// one, nullopt when it fits.
constexpr int kBlockingTextMax = 30;
std::optional<QString> blockingTextProblem(const QString& text);

} // namespace pv
