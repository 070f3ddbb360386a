#pragma once

#include "billing/visitservices.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pv {

class Tdm;
class Tdmf;
class TpvComboBox;
class TpvEdFecha;

// "Introducción de servicios": the line Tdmf::IbdFralin holds in insert ("Nuevo servicio") or in
// edit ("Editar servicio"), with its billed party, service code priced from a rate table, units,
// price, payment method, practitioner, entity and observations. "Guardar" writes it as one unit of
// work; "Salir" (or closing) drops what was typed.
class TfIntroser : public QDialog {
    Q_OBJECT
public:
    TfIntroser(Tdm& dm, Tdmf& tdmf, ServiceEntryParams params, QWidget* parent = nullptr);
    ~TfIntroser() override;

    ServiceEntry& entry() { return entry_; }
    // How the search list is run (tests answer it instead of a modal loop).
    void setDialogRunner(std::function<int(QDialog&)> runner) { runner_ = std::move(runner); }

    bool Guardar();
    void ActualizarPrecio();
    // The rate table's services, by internal name (F1) or by the insurer's name (F2).
    void Buscar(bool byInsurerName);
    // The code typed is taken (leaving the field) and priced.
    void codeLeft();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBilledTo();
    void fillRateTables();
    void fillPaymentMethods();
    void showPrice();
    void showNames();
    int runDialog(QDialog& dialog);

    Tdmf& tdmf_;
    ServiceEntry entry_;
    std::function<int(QDialog&)> runner_;
    bool saved_ = false;
    bool warned_ = false;
    bool pricing_ = false;
    TpvEdFecha* date_ = nullptr;
    QRadioButton* toInsurer_ = nullptr;
    QRadioButton* toPatient_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLabel* internalName_ = nullptr;
    QLabel* insurerName_ = nullptr;
    QLineEdit* units_ = nullptr;
    QLineEdit* price_ = nullptr;
    TpvComboBox* payment_ = nullptr;
    TpvComboBox* practitioner_ = nullptr;
    TpvComboBox* entity_ = nullptr;
    QLineEdit* obs_ = nullptr;
    QGroupBox* rateBox_ = nullptr;
    TpvComboBox* rate_ = nullptr;
    QPushButton* updatePrice_ = nullptr;
};

} // namespace pv
