#pragma once

#include "billing/masterlist.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace pv {

class EntityStore;
class FieldBinder;
class TpvDBRichEdit;
class TpvEditNum;

// "Nueva empresa/profesional" / "Editar " + name: the current row of the entities list, with its
// invoice series and counters ("Facturación") and the data-protection footnote of its invoices
// ("Lopd"). A new entity shows only "Datos" until it is saved.
class TfEmpresas2 : public MasterEditor {
    Q_OBJECT
public:
    TfEmpresas2(EntityStore& store, bool isNew, QWidget* parent = nullptr);

    // "Guardar": saves and closes; false (and the window stays) when the entity was not saved.
    bool Guardar();
    // "Editar coletilla LOPD de esta empresa/profesional": the rich-text editor on the footnote.
    void EditarLopd();

    // The "Facturación" tab, read again each time it is shown.
    void refreshSeriesTab();
    // "Cambiar serie" / "Introducir serie", and the page's "Guardar".
    void CambiarSerie();
    void GuardarSerie();
    // "Cambiar Contadores", the page's "Guardar" and "Arreglar contadores".
    void CambiarContadores();
    void GuardarContadores();
    void ArreglarContadores();
    // "Ver series utilizadas".
    void VerSeries();
    // "Cancelar" / "Cerrar" of the pages.
    void closePage();

private:
    void dropUnsaved() override;
    QWidget* buildDatos();
    QWidget* buildFacturacion();
    QWidget* buildLopd();
    void showPage(QGroupBox* page);

    EntityStore& store_;
    FieldBinder* binder_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* datosTab_ = nullptr;
    QWidget* facturacionTab_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* email_ = nullptr;
    TpvDBRichEdit* obs_ = nullptr;

    QLabel* seriesLabel_ = nullptr;
    QLabel* correctiveSeriesLabel_ = nullptr;
    QLabel* counterLabel_ = nullptr;
    QLabel* correctiveCounterLabel_ = nullptr;
    QPushButton* seriesButton_ = nullptr;
    QPushButton* countersButton_ = nullptr;
    QPushButton* usedButton_ = nullptr;
    bool countersEnabled_ = false;

    QGroupBox* seriesPage_ = nullptr;
    QLineEdit* newSeries_ = nullptr;
    QGroupBox* countersPage_ = nullptr;
    TpvEditNum* lastNumber_ = nullptr;
    TpvEditNum* lastCorrective_ = nullptr;
    QGroupBox* usedPage_ = nullptr;
    QTableWidget* usedGrid_ = nullptr;
};

} // namespace pv
