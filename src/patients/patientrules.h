#pragma once

#include <QDate>
#include <QString>

namespace pv {

namespace fb {
class DataSet;
}

// A patient's names as they are stored: the given name and surnames trimmed, and the two
// derived names every list shows and sorts by.
struct PatientNames {
    QString nombre, app1, app2;
    QString apellidos; // both surnames
    QString appnom;    // "surnames, name"
};
PatientNames derivePatientNames(const QString& nombre, const QString& app1, const QString& app2);

// Applies the derivation to the record in edit; every patient data set runs it before posting.
void derivePatientRow(fb::DataSet& patients);

// "3 años 1 mes", "11 meses", "5 dias": the age at `reference` of someone born on `birth`;
// empty when either date is missing or the birth comes after the reference.
QString ageText(const QDate& reference, const QDate& birth);

// What the lists show instead of a patient who asked for the cancellation of their data.
inline const QString kCancelledName = QStringLiteral("Cancelación LOPD");

// Whether the current user must not see this patient's data: only a non-administrator, and only
// for a patient whose LOPDNO is "S".
bool patientHiddenFromUser(const QVariant& lopdno);

// What is wrong with an e-mail address, as a sentence for the user ("El correo electrónico no es
// válido: …"); empty when it is one, or when there is none. The one rule for every address the
// program keeps: the patient file's and the appointments'.
QString emailAddressProblem(const QString& address);
// Whether the text (trimmed) is an e-mail address by that rule.
bool isEmailAddress(const QString& address);

// The columns of PACIENTES that say who a patient is or how to reach them. All of them are hidden
// from users other than the administrator when the patient asked for the cancellation of their
// data, in lists, searches, exports and prints alike.
bool isPersonalPatientColumn(const QString& column);

} // namespace pv
