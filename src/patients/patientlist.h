#pragma once

#include <QString>
#include <QVariant>
#include <map>

namespace pv {

class TSortCol;
class Tdmpax;
namespace fb {
class Attachment;
}

// The patient list's statement for a search text on the active sort column: the number for
// "Historia", a dd/mm/yyyy date for the birth date, a part of the text for any other column,
// whatever its case and accents ("nunez" finds "NÚÑEZ"); ordered as the sort column says. A text
// without a digit typed while "Historia" is active is a name: the search goes to "Apellidos y
// nombre", which `column` then names. Values are bound. `problem` holds the message when the text
// does not suit the column. A user other than the administrator never finds a patient with
// cancelled data by any personal column.
struct PatientListQuery {
    QString sql;
    std::map<QString, QVariant> params;
    QString problem;
    QString column; // the column searched
};
PatientListQuery patientListQuery(const fb::Attachment& db, const TSortCol& sort, const QString& searchText);

// Deletes the list's current patient when they have no visits, with their own documents and
// custom values, after the user's confirmation (one unit of work over both databases), and logs
// it once done; the refusal, the question and any error are shown. True when deleted.
bool deletePatient(Tdmpax& pax);

} // namespace pv
