#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>

class QCheckBox;
class QLabel;
class QSpinBox;
class QTableView;

namespace pv {

namespace fb {
class DataSet;
class DataSetModel;
} // namespace fb
namespace report {
class Report;
}

// The printout choices the listing window keeps between searches (and in its favourites).
struct ListpacOutput {
    QList<bool> visible; // per listing column; empty: all shown
    bool landscape = false;
    int fontSize = 8;
};

// The listing's result: "<n> pacientes encontrados", the grid of the chosen columns,
// "Seleccionar columnas", "Exportar", "Vista previa" and "Salir".
class TfListpac2 : public QDialog {
    Q_OBJECT
public:
    TfListpac2(fb::DataSet& rows, ListpacOutput& output, QWidget* parent = nullptr);
    ~TfListpac2() override;

    // The listing fields shown, in order.
    QStringList visibleFields() const;
    void showColumns(const QList<bool>& visible);
    void SeleccionarColumnas();
    bool Exportar(const QString& file = {});
    // The report of the visible columns, prepared; null (and the message) when none is visible.
    std::unique_ptr<report::Report> prepareReport();
    void VistaPrevia();

protected:
    void done(int result) override;

private:
    fb::DataSet& rows_;
    ListpacOutput& output_;
    std::unique_ptr<fb::DataSetModel> model_;
    QLabel* count_ = nullptr;
    QTableView* grid_ = nullptr;
    QCheckBox* landscape_ = nullptr;
    QSpinBox* fontSize_ = nullptr;
};

} // namespace pv
