#pragma once

#include "patients/customfields.h"

#include <QDialog>

class QTableWidget;

namespace pv {

// "Introducción de campos personalizados": the custom fields of one owner (a patient, "HIST",
// or a visit, "PAX") with their values; Guardar writes them all and closes.
class TfIntrocp : public QDialog {
    Q_OBJECT
public:
    TfIntrocp(CustomFieldStore& store, const QString& kind, int id1, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    // What each field's editor holds, by column.
    std::map<QString, QString> typedValues() const;
    bool Guardar();

private:
    CustomFieldStore& store_;
    QString kind_;
    int id1_;
    std::vector<CustomField> fields_;
    QTableWidget* grid_ = nullptr;
};

} // namespace pv
