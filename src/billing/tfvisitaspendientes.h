#pragma once

#include "billing/pendingvisits.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace pv {

class Tdm;
class TpvComboBox;
class TpvEdFecha;
class TpvProgressBar;

// "Visitas pendientes de facturar": the visits of a period without services, with services not yet
// invoiced, or whose invoices were all corrected, grouped by practitioner or insurer, previewed or
// printed.
class TfVisitasPendientes : public QDialog {
    Q_OBJECT
public:
    TfVisitasPendientes(Tdm& dm, const QString& practiceName, QWidget* parent = nullptr);

    PendingVisitsFilter filter() const;
    void Ver();
    void Imprimir();
    // Tests: the report goes to this PDF file instead of the preview or the printer.
    void setPdfOutput(const QString& path) { pdfOutput_ = path; }

private:
    // Reads the visits and lays the report out, then shows it or prints it.
    void output(bool preview);

    Tdm& dm_;
    QString practiceName_;
    QString pdfOutput_;
    TpvComboBox* practitioner_ = nullptr;
    TpvComboBox* insurer_ = nullptr;
    TpvEdFecha* from_ = nullptr;
    TpvEdFecha* to_ = nullptr;
    QCheckBox* withoutServices_ = nullptr;
    QCheckBox* notInvoiced_ = nullptr;
    QCheckBox* corrected_ = nullptr;
    QRadioButton* byPractitioner_ = nullptr;
    QRadioButton* byInsurer_ = nullptr;
    TpvProgressBar* progress_ = nullptr;
};

} // namespace pv
