// The visit screen's rules with no database: tab rights, elapsed time, entry previews, audit
// labels, validation, security locks and the recent-patient list.

#include "clinical/visitrules.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

// The eight-letter text is expected to be read as the nine-letter one in the trailing comment. Its
// single N must refuse only Servicios, while the tabs the test checks on either side stay allowed.
TEST(VisitTabRights, TabsFollowTheirPlacesInTheWidenedText) {
    const VisitTabPermissions rights = readPermisos(QStringLiteral("SSSNSSSS")); // "SSSSNSSSS"
    EXPECT_TRUE(tabAllowed(rights, VisitTab::Diagnosticos));
    EXPECT_FALSE(tabAllowed(rights, VisitTab::Servicios));
    EXPECT_TRUE(tabAllowed(rights, VisitTab::HistoriaClinica));
    // A tab whose letter lies past the end of the text counts as refused, so a two-letter text
    // gives Informe no right.
    EXPECT_FALSE(tabAllowed(readPermisos(QStringLiteral("SS")), VisitTab::Informe)); // short text: no right
    EXPECT_FALSE(anyTabAllowed(readPermisos(QStringLiteral("NNNNNNNNN"))));
    // An empty text yields no tab at all. One S in the last place is enough for anyTabAllowed to
    // report a right.
    EXPECT_FALSE(anyTabAllowed(readPermisos(QString())));
    EXPECT_TRUE(anyTabAllowed(readPermisos(QStringLiteral("NNNNNNNNS"))));
}

// Now is 2026-05-10 12:00. Each unit is the field difference, borrowing from the next one up when
// negative. For the first case, 2025-05-20 gives 1 year, 0 months and -10 days. The days borrow
// April's 30 days to make 20 and drop the months to -1. The months then borrow a year to make 11
// and leave 0 years. A zero unit is an empty string, although a whole year still shows 0d.
TEST(VisitElapsed, FieldByFieldDifference) {
    const QDateTime now(QDate(2026, 5, 10), QTime(12, 0));
    // Each case holds the three strings expected for one visit time. An empty string means the
    // unit is not shown, and "?" marks a visit later than now.
    struct Case {
        QDateTime visit;
        const char *years, *months, *days;
    };
    const Case cases[] = {
        {QDateTime(QDate(2025, 5, 20), QTime(9, 0)), "", "11m", "20d"}, // day and month borrow a year
        {QDateTime(QDate(2024, 5, 10), QTime(9, 0)), "2a", "", "0d"},
        {QDateTime(QDate(2025, 8, 3), QTime(9, 0)), "", "9m", "7d"},   // month before the visit's
        {QDateTime(QDate(2025, 8, 15), QTime(9, 0)), "", "8m", "25d"}, // both borrow
        {QDateTime(QDate(2026, 5, 9), QTime(23, 0)), "", "", "1d"},
        {QDateTime(QDate(2026, 5, 10), QTime(8, 0)), "", "", ""},      // earlier today
        {QDateTime(QDate(2026, 5, 10), QTime(12, 30)), "?", "?", "?"}, // later today
        {QDateTime(QDate(2026, 6, 1), QTime(8, 0)), "?", "?", "?"},    // a future visit
    };
    for (const Case& c : cases) {
        const Elapsed e = elapsedSince(c.visit, now);
        // Streaming the visit time names the failing case, since all cases run in one test.
        EXPECT_EQ(e.years, QString::fromLatin1(c.years)) << c.visit.toString().toStdString();
        EXPECT_EQ(e.months, QString::fromLatin1(c.months)) << c.visit.toString().toStdString();
        EXPECT_EQ(e.days, QString::fromLatin1(c.days)) << c.visit.toString().toStdString();
    }
}

TEST(VisitEntries, BlankTextAndPreview) {
    EXPECT_TRUE(isBlankText(QString()));
    // Carriage returns, tabs and line feeds all count as blank. A single visible character
    // anywhere makes the text non-blank.
    EXPECT_TRUE(isBlankText(QStringLiteral("  \r\n\t\n   ")));
    EXPECT_FALSE(isBlankText(QStringLiteral("\n\n x")));

    // The preview trims the ends and turns every run of whitespace, line breaks included, into one
    // space. That is why the double space also collapses.
    EXPECT_EQ(previewText(QStringLiteral("  Dolor\r\nabdominal  agudo\n")),
              QStringLiteral("Dolor abdominal agudo"));
    const QString longText = QString(150, QLatin1Char('a'));
    // A text of 150 characters is cut to 100.
    EXPECT_EQ(previewText(longText).size(), 100);
}

TEST(VisitAudit, LabelsAndUserNames) {
    const QDateTime when(QDate(2026, 3, 4), QTime(9, 5));
    // The date is padded to dd/MM/yyyy and the time to HH:mm, so 9:05 on 4 March reads 04/03/2026
    // a las 09:05.
    EXPECT_EQ(createdText(when, QStringLiteral("ANA")),
              QStringLiteral("Creada el 04/03/2026 a las 09:05 por ANA"));
    EXPECT_EQ(modifiedText(when, QStringLiteral("ANA")),
              QStringLiteral("Último cambio el 04/03/2026 a las 09:05 por ANA"));
    // An invalid modification time gives no label at all.
    EXPECT_EQ(modifiedText(QDateTime(), QStringLiteral("ANA")), QString());
    // User -1 is always named Administrador, even without a name or found flag. An unfound user
    // shows its number in parentheses instead of a name.
    EXPECT_EQ(auditUserName(-1, QString(), false), QStringLiteral("Administrador"));
    EXPECT_EQ(auditUserName(7, QStringLiteral("LUIS"), true), QStringLiteral("LUIS"));
    EXPECT_EQ(auditUserName(9, QString(), false), QStringLiteral("usuario desconocido (9)"));
}

TEST(VisitValidation, EveryFailedRuleInItsOrder) {
    // The baseline passes every rule. Its birth date, 1980, comes before the last date,
    // 2026-01-02, which is the date the birth date is checked against.
    const VisitEntry complete{QDateTime(QDate(2026, 1, 2), QTime(10, 0)),
                              3,
                              QStringLiteral("ANA"),
                              QStringLiteral("GARCIA"),
                              QDate(1980, 1, 1),
                              1,
                              QDate(2026, 1, 2)};
    // A complete visit produces an empty text, not a lone line break.
    EXPECT_EQ(visitProblems(complete), QString());

    struct Case {
        std::function<void(VisitEntry&)> spoil;
        const char* problem;
    };
    // Each case spoils one field of a complete visit and expects exactly that rule's line, ending
    // in a line feed.
    const Case cases[] = {
        {[](VisitEntry& e) { e.fecha = {}; }, "Debe introducir la fecha y hora de la visita.\n"},
        {[](VisitEntry& e) { e.medico = 0; }, "Debe introducir el médico de la visita.\n"},
        {[](VisitEntry& e) { e.nombre = QStringLiteral("  "); },
         "Debe introducir el nombre y por lo menos el primer apellido del paciente.\n"},
        {[](VisitEntry& e) { e.app1.clear(); },
         "Debe introducir el nombre y por lo menos el primer apellido del paciente.\n"},
        {[](VisitEntry& e) { e.fnaci = {}; }, "Debe introducir la fecha de nacimiento del paciente.\n"},
        {[](VisitEntry& e) { e.fnaci = QDate(2026, 1, 3); },
         "La fecha de nacimiento no puede ser posterior a la fecha de la visita.\n"},
        {[](VisitEntry& e) { e.seguro = 0; }, "Debe seleccionar el seguro del paciente.\n"},
    };
    for (const Case& c : cases) {
        VisitEntry e = complete;
        c.spoil(e);
        EXPECT_EQ(visitProblems(e), QString::fromUtf8(c.problem));
    }
    // An empty entry breaks five rules: date, doctor, name, birth date and insurer. The name
    // message appears once although both name fields are empty. The later-birth rule stays silent
    // because there is no birth date.
    const QString all = visitProblems(VisitEntry{});
    EXPECT_EQ(all.count(QLatin1Char('\n')), 5);
    EXPECT_TRUE(all.startsWith(QStringLiteral("Debe introducir la fecha y hora")));
    EXPECT_TRUE(all.endsWith(QStringLiteral("Debe seleccionar el seguro del paciente.\n")));
    // The header is followed by a blank line, and the problems' final line feed is dropped.
    EXPECT_EQ(incompleteVisitMessage(QStringLiteral("A\nB\n")),
              QStringLiteral("Los datos de la visita estan incompletos.\n\nA\nB"));
}

TEST(VisitLocksTest, PeriodsCountWholeDaysAndSpareTheAdministrator) {
    const QDate today(2026, 12, 14);
    // Read against the cases, the periods are 10 days before deletion is locked, 5 before
    // modification, 20 before the observations become read-only, and 0 for documents, which means
    // no restriction.
    const SecurityPeriods periods{10, 5, 20, 0};
    struct Case {
        QDate visit;
        bool administrator;
        bool noDelete, noModify, obs;
    };
    // A lock applies once the visit's age in whole days reaches its period. At 4 days nothing is
    // locked, at 5 modification is, at 10 deletion too, and at 20 also the observations.
    const Case cases[] = {
        {today, false, false, false, false},
        {today.addDays(-4), false, false, false, false},
        {today.addDays(-5), false, false, true, false},
        {today.addDays(-10), false, true, true, false},
        {today.addDays(-20), false, true, true, true},
        {today.addDays(-400), true, false, false, false},
    };
    for (const Case& c : cases) {
        const VisitLocks locks = visitLocks(periods, c.visit, today, c.administrator);
        EXPECT_EQ(locks.noDelete, c.noDelete) << c.visit.toString().toStdString();
        EXPECT_EQ(locks.noModify, c.noModify) << c.visit.toString().toStdString();
        EXPECT_EQ(locks.obsReadOnly, c.obs) << c.visit.toString().toStdString();
        EXPECT_FALSE(locks.docsMayBeLocked); // 0: no restriction
    }
    // Periods of one day on a three-day-old visit set all four locks. The labels come back in the
    // order delete, modify, observations, documents.
    const VisitLocks all = visitLocks({1, 1, 1, 1}, today.addDays(-3), today, false);
    EXPECT_EQ(all.labels(),
              QStringList({QStringLiteral("Esta visita no se puede borrar"),
                           QStringLiteral("Esta visita no se puede modificar"),
                           QStringLiteral("Las observaciones de esta visita no se pueden modificar"),
                           QStringLiteral("Probablemente algunos documentos de esta visita no se "
                                          "puedan borrar")}));
}

TEST(VisitRecentPatients, MostRecentFirstWithoutRepeatsAtMostTen) {
    QList<int> recent;
    // Twelve pushes leave ten entries, newest first. Histories 1 and 2 fall off the end.
    for (int h = 1; h <= 12; ++h)
        recent = pushRecent(recent, h);
    EXPECT_EQ(recent, QList<int>({12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
    // Pushing a history already in the list moves it to the front instead of adding it again, so
    // the list stays at ten.
    recent = pushRecent(recent, 7);
    EXPECT_EQ(recent, QList<int>({7, 12, 11, 10, 9, 8, 6, 5, 4, 3}));
}

TEST(VisitTexts, NavigationStatusAndStamps) {
    EXPECT_EQ(hiddenVisitsMessage(3), QStringLiteral("Se ha(n) ocultado 3 visita(s) debido a la LOPD"));
    // The first-visit message ignores the doctor's name; only the last-visit one appends it.
    EXPECT_EQ(patientEdgeMessage(true, false, QStringLiteral("ANA")),
              QStringLiteral("Está en la primera visita de este paciente."));
    EXPECT_EQ(patientEdgeMessage(false, true, QStringLiteral("ANA")),
              QStringLiteral("Está en la última visita de este paciente con ANA."));
    EXPECT_EQ(visitPanelText(12, QDateTime(QDate(2026, 2, 3), QTime(10, 0))),
              QStringLiteral("Visita nº 12   03/02/2026"));
    // Visit number 0 with no date gives an empty panel text.
    EXPECT_EQ(visitPanelText(0, QDateTime()), QString());
    // With 0 as the second argument the last text is not shown. With 2 it follows the insurer's
    // name after a space.
    EXPECT_EQ(insurerPanelText(QStringLiteral("ASISA"), 0, QStringLiteral("X")), QStringLiteral("ASISA"));
    EXPECT_EQ(insurerPanelText(QStringLiteral("ASISA"), 2, QStringLiteral("B2")), QStringLiteral("ASISA B2"));
    const QDateTime at(QDate(2026, 12, 14), QTime(9, 7));
    // Each stamp ends in a space. With both parts, the long Spanish date comes before the time.
    EXPECT_EQ(notesStamp(true, false, at), QStringLiteral("lunes, 14 de diciembre de 2026 "));
    EXPECT_EQ(notesStamp(false, true, at), QStringLiteral("09:07 "));
    EXPECT_EQ(notesStamp(true, true, at), QStringLiteral("lunes, 14 de diciembre de 2026 09:07 "));
}

} // namespace
