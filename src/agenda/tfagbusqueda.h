#pragma once

#include "agenda/agendastore.h"
#include "agenda/appointmentstore.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace pv {

// "Búsqueda de citas": appointments whose names hold every word typed, in one agenda or in all
// those the user may see, from today on or all; a double click shows one in the book.
class TfAgbusqueda : public QDialog {
    Q_OBJECT
public:
    TfAgbusqueda(Tdm& dm, const std::vector<AgendaEntry>& agendas, QWidget* parent = nullptr);

    void Buscar();
    void NuevaBusqueda();
    const std::vector<AppointmentHit>& hits() const { return hits_; }
    void choose(int row);

Q_SIGNALS:
    void chosen(int agenda, int apunte, const QDate& fecha);

private:
    AppointmentStore store_;
    std::vector<int> agendaIds_;
    std::vector<AppointmentHit> hits_;
    QStackedWidget* pages_ = nullptr;
    QComboBox* agenda_ = nullptr;
    QLineEdit* text_ = nullptr;
    QRadioButton* fromToday_ = nullptr;
    QTableWidget* results_ = nullptr;
};

} // namespace pv
