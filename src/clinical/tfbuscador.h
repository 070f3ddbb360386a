#pragma once

#include "clinical/paragraphsearch.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace pv {

class TpvEdFecha;

// "Buscador de párrafos": finds the entries whose text holds some words, over every patient or
// the visit screen's one, and opens the visit of a hit on the visit screen ("Cargar visita").
// Not modal; it cannot be closed while it searches.
class TfBuscador : public QDialog {
    Q_OBJECT
public:
    // `currentPatient` gives the visit screen's history number; `load` opens a visit and entry.
    TfBuscador(Tdm& dm, int user, std::function<int()> currentPatient, std::function<void(int, int)> load,
               QWidget* parent = nullptr);

    void Buscar();
    void Cancelar();
    void NuevaBusqueda();
    void CargarVisita();
    // The criteria as typed.
    ParagraphSearchCriteria criteria() const;
    QLineEdit& textEdit() const { return *text_; }
    QTableWidget& results() const { return *results_; }
    QString status() const;
    void setMode(WordMode mode);
    void setCurrentPatientOnly(bool only);

protected:
    void reject() override;

private:
    ParagraphSearch search_;
    std::function<int()> currentPatient_;
    std::function<void(int, int)> load_;
    std::vector<ParagraphHit> hits_;
    bool searching_ = false;
    bool cancel_ = false;

    QStackedWidget* pages_ = nullptr;
    QComboBox* medico_ = nullptr;
    TpvEdFecha* from_ = nullptr;
    TpvEdFecha* to_ = nullptr;
    QComboBox* parrafo_ = nullptr;
    QLineEdit* text_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* any_ = nullptr;
    QRadioButton* phrase_ = nullptr;
    QComboBox* patient_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* results_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace pv
