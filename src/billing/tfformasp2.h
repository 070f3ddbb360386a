#pragma once

#include "billing/masterlist.h"

class QLineEdit;
class QRadioButton;

namespace pv {

class FieldBinder;
class PaymentMethodStore;

// "Nueva forma de pago" / "Modificar forma de pago": the current payment method of the list, its
// name and whether it is for patients ("Privados") or for insurers ("Seguros").
class TfFormasp2 : public MasterEditor {
    Q_OBJECT
public:
    explicit TfFormasp2(PaymentMethodStore& store, QWidget* parent = nullptr);

    // "Guardar": saves and closes; false (and the window stays) when the method cannot be saved.
    bool Guardar();

private:
    void dropUnsaved() override;
    void showKind();

    PaymentMethodStore& store_;
    FieldBinder* binder_ = nullptr;
    QLineEdit* name_ = nullptr;
    QRadioButton* privados_ = nullptr;
    QRadioButton* seguros_ = nullptr;
};

} // namespace pv
