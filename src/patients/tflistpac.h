#pragma once

#include "patients/listpacfilter.h"
#include "patients/tflistpac2.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTableWidget;

namespace pv {

class TpvProgressBar;
namespace fb {
class DataSet;
}

// Opens the patient listing ("Listado de pacientes") modally.
void openPatientListing(QWidget* parent);

// "Listado de pacientes": the filters on six tabs, "Buscar" (the result window opens on the
// patients found), "Limpiar" and the favourites kept under the form name "LISTPAC".
class TfListpac : public QDialog {
    Q_OBJECT
public:
    explicit TfListpac(QWidget* parent = nullptr);
    ~TfListpac() override;

    // What the controls select.
    ListpacFilter filter() const;
    // Runs the search into result(); false when the statement could not be built.
    bool search();
    fb::DataSet* result() const { return rows_.get(); }
    ListpacOutput& output() { return output_; }
    // Searches and shows the result window.
    void Buscar();
    void Limpiar();

    // The service codes entered in filter 1 or 2 (as the grid holds them, empty rows included).
    QStringList serviceCodes(int filter) const;
    // Puts a code (and its description, looked up) in a row of filter 1 or 2's grid.
    void setServiceCode(int filter, int row, const QString& code);
    void NuevoServicio(int filter);
    void BuscarServicio(int filter);
    void BorrarServicio(int filter);

    QStringList favourites() const;
    void GuardarFavorito();
    void CargarFavorito();
    void EliminarFavorito();

private:
    struct ServicePanel {
        QDateEdit* desde = nullptr;
        QDateEdit* hasta = nullptr;
        QGroupBox* tiene = nullptr;
        QGroupBox* todos = nullptr;
        QTableWidget* grid = nullptr;
    };
    QWidget* buildFiltros();
    QWidget* buildFiltros2();
    QWidget* buildUltimaVisita();
    QWidget* buildServicios();
    QWidget* buildServicePanel(int filter);
    QWidget* buildOrden();
    QWidget* buildFavoritos();
    void fillTickList(QListWidget* list, const std::vector<std::pair<int, QString>>& entries);
    void setOrder(const std::vector<ListpacSort>& order);
    void refreshAvailable();
    void moveField(QListWidget* from, QListWidget* to);
    void refreshFavourites();
    void setServiceCodes(int filter, const QStringList& codes);

    QStackedWidget* pages_ = nullptr;
    QLabel* searching_ = nullptr;
    TpvProgressBar* progress_ = nullptr;
    QGroupBox* movil_ = nullptr;
    QGroupBox* email_ = nullptr;
    QGroupBox* cp_ = nullptr;
    QLineEdit* cpText_ = nullptr;
    QGroupBox* poblacion_ = nullptr;
    QLineEdit* poblacionText_ = nullptr;
    QGroupBox* telefono_ = nullptr;
    QGroupBox* seguro_ = nullptr;
    QListWidget* seguros_ = nullptr;
    QGroupBox* lopd_ = nullptr;
    QGroupBox* lopdno_ = nullptr;
    QGroupBox* inactivos_ = nullptr;
    QGroupBox* fnaci_ = nullptr;
    QDateEdit* fnaci1_ = nullptr;
    QDateEdit* fnaci2_ = nullptr;
    QGroupBox* sexo_ = nullptr;
    QGroupBox* ultimaVisita_ = nullptr;
    QDateEdit* ultima1_ = nullptr;
    QDateEdit* ultima2_ = nullptr;
    QCheckBox* sinVisitas_ = nullptr;
    QGroupBox* medico_ = nullptr;
    QListWidget* medicos_ = nullptr;
    QCheckBox* calcular_ = nullptr;
    ServicePanel services_[2];
    QGroupBox* combinar_ = nullptr;
    QListWidget* orden_ = nullptr;
    QListWidget* disponibles_ = nullptr;
    QListWidget* favoritos_ = nullptr;
    ListpacOutput output_;
    std::unique_ptr<fb::DataSet> rows_;
};

} // namespace pv
