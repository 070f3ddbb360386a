#pragma once

#include "billing/visitservices.h"

#include <QDialog>

class QLabel;

namespace pv {

class Tdm;
class TpvDBRichEdit;

// "Editar Observaciones": the observations printed on one invoice (rich text), "Guardar y salir"
// writing them as one unit of work that never overwrites another workstation's change, "Salir sin
// guardar" dropping them. Invoices over several visits are not edited here (loaded() is false,
// and the user was told).
class TfEditarObs : public QDialog {
    Q_OBJECT
public:
    TfEditarObs(Tdm& dm, int invoice, QWidget* parent = nullptr);
    ~TfEditarObs() override;

    bool loaded() const { return loaded_; }
    bool GuardarYSalir();

protected:
    void done(int result) override;

private:
    InvoiceObservations store_;
    bool loaded_ = false;
    bool saved_ = false;
    TpvDBRichEdit* obs_ = nullptr;
};

} // namespace pv
