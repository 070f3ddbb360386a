/*
 * Holds the patient rules the lists and forms share. It derives the stored names, which
 * derivePatientRow writes back into the record in edit. It also writes the age as text and lists
 * the personal columns that are hidden for cancelled patients. Finally, it validates e-mail
 * addresses and decides whether the current user may see a patient.
 */
#include "patients/patientrules.h"

#include "config/runstate.h"
#include "platform/fb/dataset.h"

#include <algorithm>

namespace pv {

PatientNames derivePatientNames(const QString& nombre, const QString& app1, const QString& app2) {
    PatientNames n;
    n.nombre = nombre.trimmed();
    n.app1 = app1.trimmed();
    n.app2 = app2.trimmed();
    // Trimming after the join drops the space when a surname is missing. App1 "X" with an empty
    // app2 gives apellidos "X" and appnom "X, Y" for the name "Y". An empty given name leaves
    // appnom ending in ", ".
    n.apellidos = (n.app1 + u' ' + n.app2).trimmed();
    n.appnom = n.apellidos + QStringLiteral(", ") + n.nombre;
    return n;
}

void derivePatientRow(fb::DataSet& patients) {
    const PatientNames n =
        derivePatientNames(patients.asString("NOMBRE"), patients.asString("APP1"), patients.asString("APP2"));
    patients.setValue(QStringLiteral("NOMBRE"), n.nombre);
    patients.setValue(QStringLiteral("APP1"), n.app1);
    patients.setValue(QStringLiteral("APP2"), n.app2);
    patients.setValue(QStringLiteral("APELLIDOS"), n.apellidos);
    patients.setValue(QStringLiteral("APPNOM"), n.appnom);
}

QString ageText(const QDate& reference, const QDate& birth) {
    if (!reference.isValid() || !birth.isValid() || birth > reference)
        return {};
    int years = reference.year() - birth.year();
    int months = reference.month() - birth.month();
    int days = reference.day() - birth.day();
    // A borrowed month always counts as 30 days, whatever the calendar month. For example, a birth
    // on day 20 and a reference on day 5 give 15 days and one month fewer.
    if (days < 0) {
        days += 30;
        --months;
    }
    if (months < 0) {
        months += 12;
        --years;
    }
    auto count = [](int n, const char* one, const char* many) {
        return n == 1 ? QStringLiteral("1 ") + QString::fromUtf8(one)
                      : QString::number(n) + u' ' + QString::fromUtf8(many);
    };
    // From seven years on only the years are shown; below that the months are added, as in "3 años
    // 1 mes".
    if (years >= 7)
        return QString::number(years) + QStringLiteral(" años");
    if (years >= 1) {
        QString text = count(years, "año", "años");
        if (months >= 1)
            text += u' ' + count(months, "mes", "meses");
        return text;
    }
    if (months >= 1)
        return count(months, "mes", "meses");
    // Under one month the days are shown, so the same day gives "0 dias".
    return count(days, "dia", "dias");
}

bool isPersonalPatientColumn(const QString& column) {
    // The list is built once; the comparison below uppercases the column, so "appnom" matches.
    static const QStringList personal = {
        QStringLiteral("NOMBRE"),     QStringLiteral("APP1"),      QStringLiteral("APP2"),
        QStringLiteral("APELLIDOS"),  QStringLiteral("APPNOM"),    QStringLiteral("FNACI"),
        QStringLiteral("SEXO"),       QStringLiteral("GS1"),       QStringLiteral("GS2"),
        QStringLiteral("DNI"),        QStringLiteral("PROFESION"), QStringLiteral("DIRECCION"),
        QStringLiteral("DIRECCION2"), QStringLiteral("POBLACION"), QStringLiteral("CP"),
        QStringLiteral("PROVINCIA"),  QStringLiteral("TELEFONO"),  QStringLiteral("MOVIL"),
        QStringLiteral("EMAIL"),      QStringLiteral("POLIZA"),    QStringLiteral("OBS"),
        QStringLiteral("FOTO")};
    return personal.contains(column.toUpper());
}

QString emailAddressProblem(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    const auto invalid = [](const QString& why) {
        return QStringLiteral("El correo electrónico no es válido: ") + why + u'.';
    };
    // The checks run in order: spaces, then the number of @, then the local part, then the domain.
    // Only the first failure is reported.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
        return invalid(QStringLiteral("no puede tener espacios"));
    const qsizetype ats = text.count(u'@');
    if (ats == 0)
        return invalid(QStringLiteral("le falta la @ (por ejemplo, nombre@correo.es)"));
    if (ats > 1)
        return invalid(QStringLiteral("tiene más de una @"));
    const QString local = text.section(u'@', 0, 0);
    const QString domain = text.section(u'@', 1);
    if (local.isEmpty())
        return invalid(QStringLiteral("falta el nombre antes de la @ (por ejemplo, nombre@correo.es)"));
    if (domain.isEmpty())
        return invalid(QStringLiteral("falta el dominio después de la @ (por ejemplo, nombre@correo.es)"));
    // "a@b", "a@.b", "a@b." and "a@b..c" are all refused here.
    if (!domain.contains(u'.') || domain.startsWith(u'.') || domain.endsWith(u'.') ||
        domain.contains(QStringLiteral("..")))
        return invalid(QStringLiteral("el dominio después de la @ no es válido (por ejemplo, correo.es)"));
    return {};
}

bool isEmailAddress(const QString& address) {
    // The blank check is needed because emailAddressProblem reports no problem for a blank text.
    return !address.trimmed().isEmpty() && emailAddressProblem(address).isEmpty();
}

bool patientHiddenFromUser(const QVariant& lopdno) {
    // A null LOPDNO converts to an empty string, so such a patient stays visible.
    return !runState().isAdministrator() && lopdno.toString() == u"S";
}

} // namespace pv
