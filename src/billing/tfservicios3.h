#pragma once

#include "billing/pricegrid.h"
#include "billing/servicestore.h"

#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QTableView;

namespace pv {

// "Servicios por seguro": the prices of one service in every rate table of every insurer (or in
// those where it has one), with the insurer's name and code for it; edited in the grid, saved all
// at once, printed. `practiceName` heads the print.
class TfServicios3 : public QDialog {
    Q_OBJECT
public:
    TfServicios3(ServiceStore& store, const QString& code, const QString& name, const QString& practiceName,
                 QWidget* parent = nullptr);
    ~TfServicios3() override;

    // "Guardar cambios": true when the prices were saved.
    bool GuardarCambios();
    void Imprimir();
    // "Imprimir" writes this PDF instead of showing the preview (tests, exports).
    void setPdfOutput(const QString& path) { pdfOutput_ = path; }

    bool hasChanges() const { return unsaved_->any(); }
    // The rows in the grid's order, as they are now.
    std::vector<ServicePriceRow> shownRows() const;

protected:
    // Closing with unsaved changes asks whether to save them first.
    void done(int result) override;

private:
    void load(PriceFilter filter);
    void filterChosen(int index);
    void sortBy(int column);
    PriceFilter chosenFilter() const;

    ServiceStore& store_;
    QString practiceName_;
    QString pdfOutput_;
    ServicePrices loaded_;
    std::vector<ServicePriceRow> rows_;
    PriceRowsModel<ServicePriceRow>* model_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
    QTableView* grid_ = nullptr;
    QComboBox* filter_ = nullptr;
    std::unique_ptr<UnsavedPrices> unsaved_;
    int shownFilter_ = 0;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace pv
