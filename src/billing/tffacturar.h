#pragma once

#include "billing/visitservices.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace pv {

class Tdm;
class Tdmf;
class TpvComboBox;
class TpvEdFecha;
class TpvRichEdit;

// "Facturar": the entity that issues the invoice and the billed party among those the pending
// lines of the visit (or of the patient's visits up to it) have, the invoice's date and
// observations and, for the patient, an invoice address of its own. "Facturar" issues the
// invoice as one unit of work and closes; issued() tells the visit screen to read again.
class TfFacturar : public QDialog {
    Q_OBJECT
public:
    TfFacturar(Tdm& dm, Tdmf& tdmf, InvoicingScope scope, QWidget* parent = nullptr);
    ~TfFacturar() override;

    bool issued() const { return invoice_.has_value(); }
    const std::optional<IssuedInvoice>& invoice() const { return invoice_; }
    bool Facturar();

private:
    void fillBilledParties();
    void showAddressBox();

    Tdm& dm_;
    Tdmf& tdmf_;
    InvoicingScope scope_;
    std::optional<IssuedInvoice> invoice_;
    TpvComboBox* entity_ = nullptr;
    QComboBox* billedTo_ = nullptr;
    TpvEdFecha* date_ = nullptr;
    TpvRichEdit* obs_ = nullptr;
    QCheckBox* ownAddress_ = nullptr;
    QGroupBox* addressBox_ = nullptr;
    QLineEdit *nombre_ = nullptr, *direccion_ = nullptr, *direccion2_ = nullptr, *cp_ = nullptr,
              *poblacion_ = nullptr, *provincia_ = nullptr, *nif_ = nullptr;
};

} // namespace pv
