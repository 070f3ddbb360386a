// The rules every patient row follows: derived names, age texts and who may see a patient.

#include "config/runstate.h"
#include "patients/patientrules.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

// The surnames are trimmed, joined with a space and trimmed again, and appnom is always
// "apellidos, nombre", even when either part is empty; case, accents and apostrophes are kept, so
// " PEÑA" and " RUIZ " give "PEÑA RUIZ".
TEST(PatientNames, AreTrimmedAndDerived) {
    const struct {
        const char *nombre, *app1, *app2, *apellidos, *appnom;
    } cases[] = {
        {" ANA", "GARCIA ", "", "GARCIA", "GARCIA, ANA"},
        {"JOSÉ", " PEÑA", " RUIZ ", "PEÑA RUIZ", "PEÑA RUIZ, JOSÉ"},
        {"ANA", "", "", "", ", ANA"},
        {"", "", "LÓPEZ", "LÓPEZ", "LÓPEZ, "},
        {"maría", "d'angelo", "", "d'angelo", "d'angelo, maría"},
    };
    for (const auto& c : cases) {
        const PatientNames n = derivePatientNames(QString::fromUtf8(c.nombre), QString::fromUtf8(c.app1),
                                                  QString::fromUtf8(c.app2));
        EXPECT_EQ(n.apellidos, QString::fromUtf8(c.apellidos)) << c.app1 << "|" << c.app2;
        EXPECT_EQ(n.appnom, QString::fromUtf8(c.appnom)) << c.nombre;
        EXPECT_EQ(n.nombre, QString::fromUtf8(c.nombre).trimmed());
    }
}

// ageText takes the reference date first; a whole month must pass on the calendar, so 15 March to
// 10 March is "11 meses"; days are dropped once there is a month, as "1 año" for 1 year 19 days
// shows, and an invalid birth or a birth after the reference gives an empty text.
TEST(AgeText, CountsCalendarYearsMonthsAndDays) {
    const struct {
        QDate birth, reference;
        const char* text;
    } cases[] = {
        {QDate(2020, 3, 15), QDate(2021, 3, 10), "11 meses"},
        {QDate(2015, 1, 1), QDate(2018, 2, 1), "3 años 1 mes"},
        {QDate(2015, 1, 1), QDate(2018, 5, 1), "3 años 4 meses"},
        {QDate(2015, 1, 1), QDate(2016, 1, 20), "1 año"},
        {QDate(2000, 1, 1), QDate(2026, 11, 30), "26 años"},
        {QDate(2019, 12, 13), QDate(2026, 12, 13), "7 años"},
        {QDate(2026, 11, 13), QDate(2026, 12, 13), "1 mes"},
        {QDate(2026, 12, 12), QDate(2026, 12, 13), "1 dia"},
        {QDate(2026, 11, 20), QDate(2026, 12, 13), "23 dias"},
        {QDate(2026, 12, 13), QDate(2026, 12, 13), "0 dias"},
        {QDate(2026, 12, 14), QDate(2026, 12, 13), ""},
        {QDate(), QDate(2026, 12, 13), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ageText(c.reference, c.birth), QString::fromUtf8(c.text))
            << c.birth.toString(Qt::ISODate).toStdString() << " at "
            << c.reference.toString(Qt::ISODate).toStdString();
}

// One rule for every e-mail address the program keeps: what is wrong with it, or nothing.
TEST(EmailAddresses, SayWhatIsWrongWithThem) {
    const struct {
        const char* typed;
        const char* wrong; // empty: an address (or none)
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"jose.nunez@correo.es", ""},
        {" Ana.Gil@Example.org ", ""},
        {"ana+citas@mail.correo.es", ""},
        {"jose.nunez@", "falta el dominio después de la @ (por ejemplo, nombre@correo.es)"},
        {"@correo.es", "falta el nombre antes de la @ (por ejemplo, nombre@correo.es)"},
        {"jose.nunez.correo.es", "le falta la @ (por ejemplo, nombre@correo.es)"},
        {"jose@nunez@correo.es", "tiene más de una @"},
        {"jose nunez@correo.es", "no puede tener espacios"},
        {"jose@correo", "el dominio después de la @ no es válido (por ejemplo, correo.es)"},
        {"jose@correo.", "el dominio después de la @ no es válido (por ejemplo, correo.es)"},
        {"jose@.correo.es", "el dominio después de la @ no es válido (por ejemplo, correo.es)"},
        {"jose@correo..es", "el dominio después de la @ no es válido (por ejemplo, correo.es)"},
    };
    // A problem is returned as the fixed prefix, the reason and a full stop; isEmailAddress holds
    // only for a text with no problem and not blank, because a blank text is no problem but no
    // address either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString wrong = QString::fromUtf8(c.wrong);
        EXPECT_EQ(emailAddressProblem(QString::fromUtf8(c.typed)),
                  wrong.isEmpty() ? QString()
                                  : QStringLiteral("El correo electrónico no es válido: ") + wrong + u'.');
        EXPECT_EQ(isEmailAddress(QString::fromUtf8(c.typed)),
                  wrong.isEmpty() && !QString::fromUtf8(c.typed).trimmed().isEmpty());
    }
}

TEST(CancelledPatients, AreHiddenFromEveryoneButTheAdministrator) {
    // After a reset the user counts as the administrator, so even "S" is not hidden; the closing
    // reset keeps user 7 from leaking into later tests.
    resetRunState();
    EXPECT_FALSE(patientHiddenFromUser(QStringLiteral("S"))) << "the administrator sees everyone";
    runState().CurrentUserId = 7;
    EXPECT_TRUE(patientHiddenFromUser(QStringLiteral("S")));
    EXPECT_FALSE(patientHiddenFromUser(QStringLiteral("N")));
    // Only "S" hides a patient: "N" and a NULL LOPDNO both leave the patient visible.
    EXPECT_FALSE(patientHiddenFromUser(QVariant()));
    resetRunState();
}

} // namespace
