#pragma once

#include "agenda/agendasetup.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;

namespace pv {

class AgendaPeriodEdit;
class AgendaStore;
class TfrCalendario;

// "Horario aleatorio": an agenda's month with the fixed schedule's days, the holidays and the
// agenda's exceptions, each day's periods on a click, and the editor of exceptions: one date
// from its popup, or a range of dates ("Nuevo rango de fechas").
class AgendaExceptionTab : public QWidget {
    Q_OBJECT
public:
    AgendaExceptionTab(AgendaStore& store, bool editable, QWidget* parent = nullptr);

    // Shows the agenda's current month.
    void load(int agenda);
    // Paints the shown month again from the database.
    void redraw();

    // What a click on a day does (the popup comes with the right button).
    void clickDay(const QDate& date);
    // The popup's entries for the clicked day (none when the user may not change schedules).
    DayMenuOptions popupOptions() const;
    void noPasaConsulta();
    void eliminar();
    void pasaConsulta();
    void pasaConsultaConOtroHorario();
    void nuevoRango();
    // The editor's "Guardar" and "Cancelar"; false when nothing was saved.
    bool guardar();
    void cancelar();

    TfrCalendario& calendar() const { return *calendar_; }
    const SetupMonth& shownMonth() const { return month_; }
    bool editorOpen() const { return mode_ != Mode::Closed; }

Q_SIGNALS:
    void saved();

private:
    enum class Mode { Closed, Single, Range };
    void openEditor(Mode mode, const Period& morning, const Period& afternoon);
    void closeEditor();
    void showPeriods(const QDate& date);
    void popup(const QPoint& at);
    void reportProblem(const std::exception& e);
    void changed();

    AgendaStore& store_;
    bool editable_;
    int agenda_ = 0;
    SetupMonth month_;
    ExceptionsByDate exceptions_;
    Mode mode_ = Mode::Closed;
    QDate clicked_;
    int clickedRow_ = -1;

    TfrCalendario* calendar_ = nullptr;
    QGroupBox* periods_ = nullptr;
    AgendaPeriodEdit* morning_ = nullptr;
    AgendaPeriodEdit* afternoon_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* newRange_ = nullptr;
    QGroupBox* dates_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QGroupBox* weekdays_ = nullptr;
    std::array<QCheckBox*, 7> weekdayBoxes_{};
    QRadioButton* noPasa_ = nullptr;
    QRadioButton* siPasa_ = nullptr;
};

} // namespace pv
