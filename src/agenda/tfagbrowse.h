#pragma once

#include "agenda/agendastore.h"
#include "agenda/appointmentstore.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QComboBox;
class QTableWidget;

namespace pv {

// "Seleccionar cita": the appointments of a practitioner's day by time, for the visit screen to
// start a visit from one (its time and patient go into the new visit).
class TfagBrowse : public QDialog {
    Q_OBJECT
public:
    TfagBrowse(Tdm& dm, int user, int idAgenda, const QDate& fechaAgenda, QWidget* parent = nullptr);

    bool swSeleccionado() const { return chosen_.has_value(); }
    // The appointment chosen.
    const std::optional<AppointmentRow>& chosen() const { return chosen_; }
    void selectAgenda(int id);
    void Seleccionar();
    QTableWidget& grid() const { return *grid_; }
    int agenda() const;

private:
    void load();

    AgendaStore agendas_;
    AppointmentStore appointments_;
    QDate date_;
    std::vector<AppointmentRow> rows_;
    std::optional<AppointmentRow> chosen_;
    QComboBox* agenda_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

} // namespace pv
