#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace pv {

class FieldBinder;
class PaymentMethodStore;

// "Nueva forma de pago" / "Modificar forma de pago": the current payment method of the list, its
// name and whether it is for patients ("Privados") or for insurers ("Seguros").
class TfFormasp2 : public QDialog {
    Q_OBJECT
public:
    explicit TfFormasp2(PaymentMethodStore& store, QWidget* parent = nullptr);

    // "Guardar": saves and closes; false (and the window stays) when the method cannot be saved.
    bool Guardar();

protected:
    void done(int result) override;

private:
    void showKind();

    PaymentMethodStore& store_;
    FieldBinder* binder_ = nullptr;
    QLineEdit* name_ = nullptr;
    QRadioButton* privados_ = nullptr;
    QRadioButton* seguros_ = nullptr;
    bool saved_ = false;
};

} // namespace pv
