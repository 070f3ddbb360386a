#pragma once

#include "billing/visitservices.h"

#include <QGroupBox>
#include <functional>
#include <memory>

class QCheckBox;
class QDialog;
class QPushButton;
class QTableWidget;

namespace pv {

class Tdm;
class Tdmf;

// The services panel of the visit screen: the pending lines of the visit (or of the patient's
// visits up to it), "Nuevo servicio", "Editar servicio" (or a double click), "Borrar servicio",
// "Facturar" and "Total". It owns the invoices store the billing windows it opens share.
class VisitServicesPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit VisitServicesPanel(Tdm& dm, QWidget* parent = nullptr);
    ~VisitServicesPanel() override;

    Tdmf& tdmf() { return *tdmf_; }
    VisitServices& services() { return *services_; }
    // The visit on screen changed (or its insurer, rate table or co-payer): the lines are read.
    void setVisit(const ServicesVisit& visit);
    // Reads the lines again and shows them.
    void reload();
    // How the windows it opens are run (tests answer them instead of a modal loop).
    void setDialogRunner(std::function<int(QDialog&)> runner) { runner_ = std::move(runner); }

    void Nuevo();
    void Editar();
    void Borrar();
    void Facturar();
    void Total();

Q_SIGNALS:
    // The invoicing window closed, an invoice issued or not (another workstation may have invoiced
    // the lines meanwhile): the visit's invoice list is to be read again.
    void invoicingClosed();

private:
    void showLines();
    void updateButtons();
    void openEntry();
    int runDialog(QDialog& dialog);

    Tdm& dm_;
    std::unique_ptr<Tdmf> tdmf_;
    std::unique_ptr<VisitServices> services_;
    std::function<int(QDialog&)> runner_;
    QTableWidget* grid_ = nullptr;
    QCheckBox* earlier_ = nullptr;
    QPushButton *new_ = nullptr, *edit_ = nullptr, *delete_ = nullptr, *invoice_ = nullptr, *total_ = nullptr;
};

} // namespace pv
