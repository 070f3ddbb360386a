#pragma once

#include "agenda/agendaschedule.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QPushButton;

namespace pv {

class AgendaPeriodEdit;
class AgendaStore;

// "Horario fijo": a box per weekday and, while it is ticked, its morning and afternoon periods;
// "Guardar cambios" writes what changed.
class AgendaFixedTab : public QWidget {
    Q_OBJECT
public:
    AgendaFixedTab(AgendaStore& store, bool editable, QWidget* parent = nullptr);

    // Reads an agenda's schedule (as stored now) into the boxes.
    void load(int agenda);
    FixedSchedule shown() const;
    bool unsaved() const;
    // Saves; false when nothing could be saved (the user has been told why).
    bool save();

    QCheckBox* dayBox(int dayOfWeek) const { return days_.at(static_cast<std::size_t>(dayOfWeek - 1)).box; }
    AgendaPeriodEdit* morning(int dayOfWeek) const {
        return days_.at(static_cast<std::size_t>(dayOfWeek - 1)).morning;
    }
    AgendaPeriodEdit* afternoon(int dayOfWeek) const {
        return days_.at(static_cast<std::size_t>(dayOfWeek - 1)).afternoon;
    }

Q_SIGNALS:
    void saved();

private:
    struct DayRow {
        QCheckBox* box = nullptr;
        AgendaPeriodEdit* morning = nullptr;
        AgendaPeriodEdit* afternoon = nullptr;
    };
    void show(const FixedSchedule& schedule);
    void showDay(int dayOfWeek);

    AgendaStore& store_;
    bool editable_;
    int agenda_ = 0;
    std::array<DayRow, 7> days_{};
    QPushButton* save_ = nullptr;
};

} // namespace pv
