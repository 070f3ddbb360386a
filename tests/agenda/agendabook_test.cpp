// The appointment book without its widgets: the month's look, the searches' rules as tables, and
// a tab's work on a real database (choosing an agenda, its days, the next free slot, the advanced
// search, blocking texts and the web agenda's queue).

#include "agendafixture.h"

#include "agenda/agendabook.h"
#include "platform/runtime/clock.h"

using namespace pv;
using pvtest::hm;

namespace {

// This is the date given to the month view and to the fixed clock of AgendaBookTest. With that
// fixture's schedule, the next consultation days after it are Wednesday the 16th and Monday the
// 21st.
const QDate kToday(2026, 12, 14); // a Monday

TEST(BookMonthViewTest, PaintsEachDaysState) {
    TagCalendario month = emptyMonth(2026, 12);
    month.dia(14).Trabaja = true;
    month.dia(14).NumVisitas = 3;
    month.dia(8).Festivo = true;
    month.dia(9).Trabaja = true;
    month.dia(9).Festivo = false;
    // In the rules tests, Aleatorio 1 is what an S exception gives a day, and it shows here as a
    // green mark; 2, from an N exception, shows as an orange one.
    month.dia(9).Aleatorio = 1;
    month.dia(15).Aleatorio = 2;
    month.dia(25).Festivo = true;
    // The 25th is both selected and a holiday, so the selection takes the background and the
    // holiday keeps only its red font. The 19th, a Saturday, gets the red font without being
    // marked.
    const CalendarMonth view = bookMonthView(month, QDate(2026, 12, 25), kToday, true);
    EXPECT_EQ(view.cell(14).background, calendarcolour::kYellow);
    EXPECT_EQ(view.cell(14).font, calendarcolour::kTodayFont);
    EXPECT_EQ(view.cell(14).count, 3);
    EXPECT_EQ(view.cell(8).background, calendarcolour::kRed);
    EXPECT_EQ(view.cell(8).font, calendarcolour::kWhite);
    EXPECT_TRUE(view.cell(9).marked);
    EXPECT_EQ(view.cell(9).markColour, calendarcolour::kGreen);
    EXPECT_EQ(view.cell(15).markColour, calendarcolour::kOrange);
    // The 15th has a mark but no consultation, so its background stays white.
    EXPECT_EQ(view.cell(15).background, calendarcolour::kWhite);
    EXPECT_EQ(view.cell(25).background, calendarcolour::kSelected);
    EXPECT_EQ(view.cell(25).font, calendarcolour::kRed) << "a selected holiday";
    EXPECT_EQ(view.cell(19).font, calendarcolour::kRed) << "a Saturday";
    // Passing false as the last argument hides the counts: the 14th shows 0 although it has 3
    // visits.
    EXPECT_EQ(bookMonthView(month, {}, kToday, false).cell(14).count, 0) << "counts hidden";
}

TEST(DurationChoicesTest, OffersOneToFourSlotsOfEveryPeriod) {
    FixedSchedule s;
    s.weekday(1) = {true, {hm("09:00"), hm("13:00"), 15}, {hm("16:00"), hm("18:00"), 20}};
    // Tuesday is not ticked as a consultation day, so none of 50's multiples are offered.
    s.weekday(2) = {false, {hm("09:00"), hm("13:00"), 50}, {}};
    ExceptionsByDate exceptions;
    exceptions[kToday] = {1, kToday, true, {hm("10:00"), hm("11:00"), 30}, {}};
    // Each present length gives one to four slots: 15, 30, 45, 60; then 20, 40, 60, 80; then 30
    // from the exception, 60, 90, 120. These are merged and sorted with the repeated 60s dropped,
    // and each is right-aligned to three digits.
    EXPECT_EQ(durationChoices(s, exceptions),
              QStringList({" 15 min", " 20 min", " 30 min", " 40 min", " 45 min", " 60 min", " 80 min",
                           " 90 min", "120 min"}));
    // With neither a schedule nor an exception, the choices are six fixed ones, from 5 to 30 in
    // steps of 5.
    EXPECT_EQ(durationChoices({}, {}),
              QStringList({"  5 min", " 10 min", " 15 min", " 20 min", " 25 min", " 30 min"}));
    EXPECT_EQ(durationMinutes(QStringLiteral("120 min")), 120);
}

// Builds a line of the day's list. A line with text gets id 9 and counts as taken, while an empty
// one gets id 0 and counts as free. tiempo is set only for the out-of-schedule line below.
DayLine slot(const char* hora, int minutes, const char* text = "", QChar period = u'M', int tiempo = 0) {
    DayLine l;
    l.hora = QLatin1String(hora);
    l.intervalo = minutes;
    l.texto = QLatin1String(text);
    l.manTar = period;
    l.tiempo = tiempo;
    l.id = l.texto.isEmpty() ? 0 : 9;
    return l;
}

struct RoomCase {
    const char* what;
    SearchCriteria::Horario horario;
    const char* hora;
    int duracion;
    // The index of the line where the room begins, or nullopt when no line has room.
    std::optional<int> expected;
};

class FindRoomTest : public ::testing::TestWithParam<RoomCase> {};

// 09:00 free, 09:30 booked, 10:00 and 10:30 free, 10:45 out of schedule, 11:00 free, then the
// afternoon from 16:00.
TEST_P(FindRoomTest, FindsTheFirstLineWhereTheDurationFits) {
    DayList day;
    day.lines = {slot("09:00", 30),          slot("09:30", 30, "ANA"),         slot("10:00", 30),
                 slot("10:30", 30),          slot("10:45", 0, "EVA", u'M', 1), slot("11:00", 30),
                 slot("11:30", 0, "", u'X'), slot("16:00", 30, "", u'T'),      slot("16:30", 30, "", u'T')};
    // Index 6 is the separator between morning and afternoon, with period 'X' and id -1.
    day.lines[6].id = -1;
    const RoomCase& c = GetParam();
    SearchCriteria criteria;
    criteria.horario = c.horario;
    criteria.hora = hm(c.hora);
    criteria.duracion = c.duracion;
    EXPECT_EQ(findRoomInDay(day, 0, criteria), c.expected) << c.what;
}

// For 90 minutes the run starts at 10:00: 10:00 and 10:30 give 60, the zero-length 10:45 line is
// stepped over, and 11:00 brings the total to 90. A 120-minute search would need the afternoon
// too, so it finds none. 45 is not a whole number of 30-minute slots. Before 10:00 only 09:00 is
// left, and the booked 09:30 cuts it short.
INSTANTIATE_TEST_SUITE_P(
    Days, FindRoomTest,
    ::testing::Values(RoomCase{"one slot", SearchCriteria::Horario::Cualquiera, "00:00", 30, 0},
                      RoomCase{"two slots, over the booked one", SearchCriteria::Horario::Cualquiera, "00:00",
                               60, 2},
                      RoomCase{"three, passing over the out-of-schedule one",
                               SearchCriteria::Horario::Cualquiera, "00:00", 90, 2},
                      RoomCase{"never across the separator", SearchCriteria::Horario::Cualquiera, "00:00",
                               120, std::nullopt},
                      RoomCase{"from an hour on", SearchCriteria::Horario::APartirDe, "11:00", 30, 5},
                      RoomCase{"afternoon", SearchCriteria::Horario::APartirDe, "12:00", 60, 7},
                      RoomCase{"before an hour", SearchCriteria::Horario::AntesDe, "10:00", 60, std::nullopt},
                      RoomCase{"not a whole number of slots", SearchCriteria::Horario::Cualquiera, "00:00",
                               45, std::nullopt}));

TEST(DayQualifiesTest, NeedsConsultationATickedWeekdayAndAUsablePeriod) {
    TDatosDia monday;
    monday.DiaDeLaSemana = 1;
    monday.Trabaja = true;
    // Morning slots are 20 minutes and afternoon ones 30, so 40 fits as two morning slots while 45
    // fits in neither.
    monday.setMorning({hm("09:00"), hm("13:00"), 20});
    monday.setAfternoon({hm("16:00"), hm("18:00"), 30});
    SearchCriteria c;
    c.duracion = 40;
    EXPECT_TRUE(dayQualifies(monday, c));
    c.duracion = 45;
    EXPECT_FALSE(dayQualifies(monday, c)) << "neither 20 nor 30 adds up to 45";
    c.duracion = 60;
    c.horario = SearchCriteria::Horario::AntesDe;
    c.hora = hm("09:00");
    // An AntesDe hour equal to the morning's start leaves no room on the day; one hour later, the
    // day qualifies.
    EXPECT_FALSE(dayQualifies(monday, c));
    c.hora = hm("10:00");
    EXPECT_TRUE(dayQualifies(monday, c));
    c.horario = SearchCriteria::Horario::APartirDe;
    c.hora = hm("18:00");
    EXPECT_TRUE(dayQualifies(monday, c)) << "the afternoon ends at the hour";
    c.hora = hm("18:01");
    EXPECT_FALSE(dayQualifies(monday, c));
    c.horario = SearchCriteria::Horario::Cualquiera;
    // days is indexed from Monday at 0, so days[0] is DiaDeLaSemana 1.
    c.days[0] = false;
    EXPECT_FALSE(dayQualifies(monday, c));
    monday.Trabaja = false;
    c.days[0] = true;
    // Ticking the weekday again does not help a day without consultation.
    EXPECT_FALSE(dayQualifies(monday, c));
}

class AgendaBookTest : public pvtest::AgendaTest {
protected:
    void SetUp() override {
        AgendaTest::SetUp();
        // Every test in this fixture runs at 09:00 on kToday.
        clock = std::make_shared<FixedClock>(QDateTime(kToday, QTime(9, 0)));
        setClock(clock);
        gil = addOwner(QStringLiteral("DR. GIL"));
    }
    void TearDown() override {
        // The fixed clock is taken off again before the base fixture tears down.
        setClock(nullptr);
        AgendaTest::TearDown();
    }
    // Mondays 09:00-10:00 by 30 and Wednesdays 16:00-17:00 by 30.
    void mondaysAndWednesdays() {
        FixedSchedule s = store->fixedSchedule(gil);
        // A period from 00:00 to 00:00 is absent, so Mondays have no afternoon and Wednesdays no
        // morning.
        s.weekday(1) = {true, {hm("09:00"), hm("10:00"), 30}, {hm("00:00"), hm("00:00"), 30}};
        s.weekday(3) = {true, {hm("00:00"), hm("00:00"), 30}, {hm("16:00"), hm("17:00"), 30}};
        store->saveFixedSchedule(gil, s);
    }
    std::unique_ptr<AgendaBook> open(const QString& webUrl = {}) {
        auto book = std::make_unique<AgendaBook>(*dm, webUrl);
        book->loadAgendas(-1);
        return book;
    }
    std::shared_ptr<FixedClock> clock;
    int gil = 0;
};

TEST_F(AgendaBookTest, ChoosingAnAgendaShowsItsNextConsultationDay) {
    mondaysAndWednesdays();
    // Today, a Monday, is made a holiday, so the agenda opens on Wednesday the 16th with its two
    // afternoon slots, 16:00 and 16:30.
    store->setHoliday(kToday, true);
    auto book = open();
    EXPECT_FALSE(book->selectAgenda(9999));
    ASSERT_TRUE(book->selectAgenda(gil));
    EXPECT_TRUE(book->hasConsultationDay());
    EXPECT_EQ(book->FechaPrimeraConsulta(), QDate(2026, 12, 16));
    EXPECT_EQ(book->shownDay(), QDate(2026, 12, 16));
    ASSERT_EQ(book->day().lines.size(), 2u);
    EXPECT_EQ(book->day().lines[0].hora, QStringLiteral("16:00"));
    EXPECT_EQ(book->agendaName(), QStringLiteral("DR. GIL"));

    const int sala = store->createOtherAgenda(QStringLiteral("SALA"));
    // The list is loaded again so that the agenda created after opening can be selected.
    book->loadAgendas(-1);
    ASSERT_TRUE(book->selectAgenda(sala));
    EXPECT_FALSE(book->hasConsultationDay());
    // Without a consultation day, the first-consultation date is today itself.
    EXPECT_EQ(book->FechaPrimeraConsulta(), kToday);
    EXPECT_TRUE(book->day().lines.empty()) << "an agenda with no schedule has no slots";
}

TEST_F(AgendaBookTest, TheNextFreeSlotWalksThroughTheComingDays) {
    mondaysAndWednesdays();
    auto book = open();
    ASSERT_TRUE(book->selectAgenda(gil, kToday));
    // This appointment is written straight to the database after the agenda is selected; refresh
    // is what brings it into the book.
    addAppointment(gil, kToday, QStringLiteral("0930"));
    book->refresh();
    EXPECT_EQ(book->ProximoHueco(-1), 0) << "09:00 is free";
    addAppointment(gil, kToday, QStringLiteral("0900"));
    book->refresh();
    store->setHoliday(QDate(2026, 12, 16), true);
    // With 09:00 and 09:30 taken today and the Wednesday a holiday, the walk ends on Monday the
    // 21st at slot 0. The shown month stays December, with today's two visits counted.
    EXPECT_EQ(book->ProximoHueco(0), 0);
    EXPECT_EQ(book->shownDay(), QDate(2026, 12, 21)) << "the Wednesday is a holiday";
    EXPECT_EQ(book->month().Mes, 12);
    EXPECT_EQ(book->month().dia(14).NumVisitas, 2);
}

TEST_F(AgendaBookTest, TheSearchesStopWhenThereIsNoRoomWithinTwoYears) {
    mondaysAndWednesdays();
    // Every Monday and Wednesday a holiday for three years.
    for (QDate d = kToday; d < kToday.addYears(3); d = d.addDays(1))
        if (d.dayOfWeek() == 1 || d.dayOfWeek() == 3)
            sql(QStringLiteral(
                    "insert into horariosa (id, agenda, fecha) values (gen_id(idhorariosa,1), 0, ?)"),
                {d});
    auto book = open();
    ASSERT_TRUE(book->selectAgenda(gil, kToday));
    // Three years of holidays outlast the searches' two-year limit, so both searches return
    // nullopt instead of a slot.
    EXPECT_EQ(book->ProximoHueco(-1), std::nullopt);
    EXPECT_EQ(book->busquedaAvanzada(SearchCriteria{kToday}, false, -1), std::nullopt);
}

TEST_F(AgendaBookTest, TheAdvancedSearchFindsRoomForItsDuration) {
    mondaysAndWednesdays();
    addAppointment(gil, kToday, QStringLiteral("0930"));
    auto book = open();
    ASSERT_TRUE(book->selectAgenda(gil, kToday));
    SearchCriteria c{kToday};
    c.duracion = 60;
    // Today only 09:00 is left, which is half an hour, so room for an hour is first found at 16:00
    // on Wednesday the 16th.
    EXPECT_EQ(book->busquedaAvanzada(c, false, -1), 0);
    EXPECT_EQ(book->shownDay(), QDate(2026, 12, 16)) << "Monday has only half an hour left";
    // Searching again with true and 0 goes on past that Wednesday to Monday the 21st.
    EXPECT_EQ(book->busquedaAvanzada(c, true, 0), 0);
    EXPECT_EQ(book->shownDay(), QDate(2026, 12, 21));
    c.days = {false, false, true, false, false, false, false};
    c.horario = SearchCriteria::Horario::APartirDe;
    c.hora = hm("16:30");
    c.duracion = 30;
    // This search asks for Wednesdays only, from 16:30, for 30 minutes, and returns index 1, the
    // 16:30 slot, back on the 16th.
    EXPECT_EQ(book->busquedaAvanzada(c, false, -1), 1);
    EXPECT_EQ(book->shownDay(), QDate(2026, 12, 16));
}

TEST_F(AgendaBookTest, BlockingTextsGoOnFreeSlotsAndComeOffByText) {
    mondaysAndWednesdays();
    addAppointment(gil, kToday, QStringLiteral("0900"), 15);
    auto book = open();
    ASSERT_TRUE(book->selectAgenda(gil, kToday));
    // This appointment is written after the book read the day, so the book still sees 09:30 as
    // free.
    addAppointment(gil, kToday, QStringLiteral("0930"), 16); // booked elsewhere meanwhile
    const BlockingTextResult put = book->store().putBlockingText(gil, kToday, {QStringLiteral("09:30")},
                                                                 QStringLiteral("VACACIONES"), false);
    EXPECT_EQ(put.written, 0);
    // The slot taken meanwhile is counted, not overwritten.
    EXPECT_EQ(put.takenMeanwhile, 1);
    book->refresh();
    EXPECT_EQ(book->month().dia(14).NumVisitas, 2);

    // Loads the 21st so that the next refresh shows that day's lines.
    book->CargaApuntes(QDate(2026, 12, 21));
    book->store().putBlockingText(gil, QDate(2026, 12, 21),
                                  {QStringLiteral("09:00"), QStringLiteral("09:30")},
                                  QStringLiteral("VACACIONES"), false);
    book->refresh();
    EXPECT_EQ(book->day().lines[0].texto, QStringLiteral("VACACIONES"));
    // Blocking lines carry historia -1 and no patient.
    EXPECT_EQ(book->day().lines[0].historia, -1);
    EXPECT_EQ(book->month().dia(21).NumVisitas, 0) << "blocking texts are not counted";
    addAppointment(gil, QDate(2026, 12, 21), QStringLiteral("1000"), 15);
    sql(QStringLiteral("update apuntes set nombre='VACACIONES' where historia=15"));
    // Removal matches the text regardless of case. It takes off only the two blocking lines and
    // leaves the patient's appointment, which was renamed above to the same text.
    EXPECT_EQ(book->store().removeBlockingText(gil, QDate(2026, 12, 21), QStringLiteral("vacaciones"), false),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where historia=15 and fecha=?"),
                    {QDateTime(QDate(2026, 12, 21), QTime(0, 0))}),
              1)
        << "a patient's appointment is never taken off";
}

TEST_F(AgendaBookTest, ChangesOfASynchronisedAgendaAreQueued) {
    mondaysAndWednesdays();
    // Gives the agenda web-agenda credentials and switches it on, so below only the service
    // address decides whether changes are queued.
    sql(QStringLiteral("update agendas set usuwagenda='gil', pwdwagenda='x', swwagenda='S' where id=?"),
        {gil});
    auto withoutService = open();
    ASSERT_TRUE(withoutService->selectAgenda(gil));
    EXPECT_FALSE(withoutService->swMedicoWagenda()) << "no service address: nothing is queued";
    auto book = open(QStringLiteral("https://agenda.example"));
    ASSERT_TRUE(book->selectAgenda(gil, kToday));
    EXPECT_TRUE(book->swMedicoWagenda());
    // Passing true as the last argument has each change queued, so the put and the removal each
    // leave one row.
    book->store().putBlockingText(gil, kToday, {QStringLiteral("09:00")}, QStringLiteral("BAJA"), true);
    book->store().removeBlockingText(gil, kToday, QStringLiteral("BAJA"), true);
    // Joins the queued actions in id order: A for the put, then B for the removal.
    EXPECT_EQ(
        committed(QStringLiteral("select list(accion, '') from (select accion from wagenda order by id)"))
            .toString(),
        QStringLiteral("AB"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from wagenda where idagenda=? and usuario=-1 and status=0"),
              {gil}),
        2);
}

} // namespace
