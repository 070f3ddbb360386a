#pragma once

#include "billing/pricegrid.h"
#include "billing/ratetablestore.h"

#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QTableView;

namespace pv {

class Tdm;
class TpvComboBox;
class RateOrderTitles;

// "Baremos": the prices of every service of the catalogue in one rate table of one insurer (or
// only those with data), with the insurer's name and code for each; edited in the grid, saved all
// at once, printed; and the insurer's named rate tables created, renamed and deleted.
// `practiceName` heads the print.
class TfBaremos : public QDialog {
    Q_OBJECT
public:
    TfBaremos(Tdm& dm, const QString& practiceName, QWidget* parent = nullptr);
    ~TfBaremos() override;

    RateTableStore& store() { return store_; }

    // "Guardar cambios": true when the prices were saved.
    bool GuardarCambios();
    void Imprimir();
    void NuevoBaremo();
    void EditarBaremo();
    void EliminarBaremo();
    // The letter buttons: the first service whose internal name starts with the letter.
    void Letra(QChar letter);
    // "Imprimir" writes this PDF instead of showing the preview (tests, exports).
    void setPdfOutput(const QString& path) { pdfOutput_ = path; }

    bool hasChanges() const { return unsaved_->any(); }
    // The rows in the grid's order, as they are now.
    std::vector<RateRow> shownRows() const;

protected:
    // Closing with unsaved changes asks whether to save them first.
    void done(int result) override;

private:
    void insurerChosen(int index);
    void tableChosen(int index);
    void filterChosen(int index);
    // Fills the "Baremo" chooser of the chosen insurer, selecting `tariff` when it is listed.
    void fillTables(std::optional<int> tariff);
    // Reads the chosen rate table into the grid (empty when none is chosen).
    void load();
    void clearGrid();
    void sortBy(int column, Qt::SortOrder order);
    void titleClicked(int column);
    RateFilter chosenFilter() const;
    int insurerKey() const;
    QString insurerName() const;

    RateTableStore store_;
    QString practiceName_;
    QString pdfOutput_;
    RateTableRows loaded_;
    std::vector<RateRow> rows_;
    PriceRowsModel<RateRow>* model_ = nullptr;
    RateOrderTitles* sorted_ = nullptr;
    QTableView* grid_ = nullptr;
    TpvComboBox* insurer_ = nullptr;
    TpvComboBox* table_ = nullptr;
    QLabel* tableLabel_ = nullptr;
    QComboBox* filter_ = nullptr;
    std::unique_ptr<UnsavedPrices> unsaved_;
    int shownInsurer_ = -1;
    int shownTable_ = -1;
    int shownFilter_ = 0;
    int sortColumn_ = 1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace pv
