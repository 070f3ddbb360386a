/*
 * Opens the patient look-up that matches `how` and returns the chosen history number. A birth-date
 * search uses the date-browse window; any other value builds keyed look-up parameters for
 * TFBrowseb, searching either the full name or the DNI. Both windows are modal, and their returned
 * key is converted to int.
 */
#include "patients/patientsearch.h"

#include "patients/datebrowse.h"
#include "patients/lookupquery.h"
#include "patients/tfbrowseb.h"
#include "patients/tfbrowsef.h"

namespace pv {

int searchPatient(Tdm& dm, PatientSearchBy how, const QString& filter, QWidget* parent) {
    if (how == PatientSearchBy::BirthDate) {
        DateBrowseParams p;
        p.table = QStringLiteral("pacientes");
        p.columns = {QStringLiteral("historia"), QStringLiteral("fnaci"), QStringLiteral("appnom")};
        p.titles = {QStringLiteral("Historia"), QStringLiteral("Fec.Nac."), QStringLiteral("Nombre")};
        p.filter = filter;
        p.caption = QStringLiteral("Búsqueda de pacientes por fecha de nacimiento");
        p.orderColumn = 3;
        return TFBrowsef::browse(dm, p, parent).toInt();
    }
    LookupParams p;
    p.table = QStringLiteral("pacientes");
    p.keyField = QStringLiteral("historia");
    p.keyTitle = QStringLiteral("Historia");
    // Any value other than Surnames, including Dni, falls to the DNI branch.
    if (how == PatientSearchBy::Surnames) {
        p.searchField = QStringLiteral("appnom");
        p.searchTitle = QStringLiteral("Apellidos y nombre");
        p.field3 = QStringLiteral("fnaci");
        p.title3 = QStringLiteral("F.Naci.");
        p.caption = QStringLiteral("Búsqueda de pacientes por apellidos");
    } else {
        p.searchField = QStringLiteral("dni");
        p.searchTitle = QStringLiteral("DNI");
        p.field3 = QStringLiteral("appnom");
        p.title3 = QStringLiteral("Apellidos y nombre");
        p.caption = QStringLiteral("Busqueda de pacientes por DNI");
        // Twelve characters is the longest DNI text the look-up accepts.
        p.searchLength = 12;
    }
    p.filter = filter;
    // Nothing chosen yields the session's empty key, and toInt turns that into 0.
    return TFBrowseb::browse(p, parent).toInt();
}

} // namespace pv
