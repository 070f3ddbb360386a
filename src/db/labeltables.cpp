/*
 * Builds the in-memory tables that the label reports print from. One list of patient columns is
 * shared between the patient layout and the visit layout, and the patient table is filled with one
 * row taken from a patient record.
 */
#include "db/labeltables.h"

#include "platform/fb/dataset.h"

namespace pv {

namespace {

const QStringList kPatientFields = {
    QStringLiteral("HISTORIA"),  QStringLiteral("POLIZA"),    QStringLiteral("NOMBRE"),
    QStringLiteral("APP1"),      QStringLiteral("APP2"),      QStringLiteral("APELLIDOS"),
    QStringLiteral("APPNOM"),    QStringLiteral("FNACI"),     QStringLiteral("SEXO"),
    QStringLiteral("GS1"),       QStringLiteral("GS2"),       QStringLiteral("DNI"),
    QStringLiteral("PROFESION"), QStringLiteral("DIRECCION"), QStringLiteral("DIRECCION2"),
    QStringLiteral("POBLACION"), QStringLiteral("CP"),        QStringLiteral("TELEFONO"),
    QStringLiteral("MOVIL"),     QStringLiteral("EMAIL"),     QStringLiteral("SEGURO"),
    QStringLiteral("PROVINCIA"),
};

} // namespace

std::unique_ptr<report::MemoryTable> patientLabelTable() {
    return std::make_unique<report::MemoryTable>(kPatientFields);
}

std::unique_ptr<report::MemoryTable> visitLabelTable() {
    // The visit table puts VISITA, then HISTORIA, then FECHA ahead of the remaining patient
    // columns, and adds MEDICO last.
    QStringList fields{QStringLiteral("VISITA"), kPatientFields.first(), QStringLiteral("FECHA")};
    fields << kPatientFields.mid(1) << QStringLiteral("MEDICO");
    return std::make_unique<report::MemoryTable>(fields);
}

void fillPatientLabel(report::MemoryTable& labels, const fb::RecordView& patient) {
    // Clearing first leaves exactly one row, so the table holds only this patient.
    labels.clear();
    const int row = labels.append();
    for (const QString& field : kPatientFields)
        if (field != u"POLIZA" && field != u"SEGURO" && field != u"PROVINCIA")
            labels.setValue(row, field, patient.value(field));
}

} // namespace pv
