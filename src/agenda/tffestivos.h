#pragma once

#include <QDialog>

namespace pv {

class AgendaStore;
class TfrCalendario;

// "Calendario de dias festivos": a click on a day makes it a holiday for every agenda, or no
// longer one; each click is saved at once.
class TfFestivos : public QDialog {
    Q_OBJECT
public:
    explicit TfFestivos(AgendaStore& store, QWidget* parent = nullptr);

    TfrCalendario& calendar() { return *calendar_; }
    // Toggles a day of the shown month, as a click does.
    void toggle(const QDate& date);
    // Reads the shown month's holidays again.
    void reload();

private:
    AgendaStore& store_;
    TfrCalendario* calendar_ = nullptr;
};

} // namespace pv
