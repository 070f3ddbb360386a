#pragma once

#include "agenda/agendaday.h"

#include <QWidget>

class QComboBox;
class QTimeEdit;

namespace pv {

// One period as the set-up edits it: "desde" and "hasta" (HH:mm) and its "Intervalo" in minutes.
class AgendaPeriodEdit : public QWidget {
    Q_OBJECT
public:
    // `name` names the children ("<name>I", "<name>F", "<name>INT"), as the columns they stand for.
    AgendaPeriodEdit(const QString& name, QWidget* parent = nullptr);

    Period period() const;
    // Shows a period without reporting it as a change.
    void setPeriod(const Period& period);
    void setEditable(bool editable);
    QTimeEdit* startEdit() const { return start_; }

Q_SIGNALS:
    void changed();

private:
    QTimeEdit* start_ = nullptr;
    QTimeEdit* end_ = nullptr;
    QComboBox* length_ = nullptr;
};

} // namespace pv
