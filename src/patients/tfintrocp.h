#pragma once

#include "patients/customfields.h"

#include <QDialog>

class QTableWidget;

namespace pv {

// "Introducción de campos personalizados": the custom fields of one owner (a patient, "HIST",
// or a visit, "PAX") with their values; Guardar writes what was changed and closes. A value another
// workstation changed meanwhile is reported, and what was typed stays until the user chooses to
// see the current values.
class TfIntrocp : public QDialog {
    Q_OBJECT
public:
    TfIntrocp(CustomFieldStore& store, const QString& kind, int id1, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    // What each field's editor holds, by column.
    std::map<QString, QString> typedValues() const;
    bool Guardar();

private:
    // Reads the owner's values and puts them in the editors.
    void showValues();

    CustomFieldStore& store_;
    QString kind_;
    int id1_;
    std::vector<CustomField> fields_;
    std::map<QString, QVariant> read_; // the values the editors started from
    QTableWidget* grid_ = nullptr;
};

} // namespace pv
