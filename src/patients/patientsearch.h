#pragma once

#include <QString>

class QWidget;

namespace pv {

class Tdm;

// How a patient is looked for from the appointment form and the visit screen.
enum class PatientSearchBy { Surnames = 1, BirthDate = 2, Dni = 3 };

// Opens the patient look-up ("Búsqueda de pacientes por apellidos", "... por fecha de
// nacimiento", "Busqueda de pacientes por DNI") over the patients the filter lets through (a
// condition built from the program's constants; empty: every patient); the history number
// chosen, 0 when none.
int searchPatient(Tdm& dm, PatientSearchBy how, const QString& filter, QWidget* parent);

} // namespace pv
