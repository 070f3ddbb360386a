#pragma once

#include "agenda/bookrules.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

namespace pv {

// "Busqueda avanzada": from which date, on which weekdays, before or from which hour and for how
// long a free appointment is looked for. Any change of a criterion starts the search again.
class AgendaSearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit AgendaSearchPanel(QWidget* parent = nullptr);

    void setDurations(const QStringList& durations);
    SearchCriteria criteria() const;
    bool anyDay() const;
    // After a hit the search button goes on ("Siguiente"); a change or a miss starts again.
    void setFound(bool found);
    bool searchingOn() const { return found_; }
    void clear();

    QPushButton* searchButton() const { return search_; }

Q_SIGNALS:
    void searchRequested(bool next);
    void closeRequested();

private:
    void criterionChanged();

    QDateEdit* from_ = nullptr;
    std::array<QCheckBox*, 7> days_{};
    QRadioButton* any_ = nullptr;
    QRadioButton* before_ = nullptr;
    QRadioButton* after_ = nullptr;
    QComboBox* hour_ = nullptr;
    QComboBox* minute_ = nullptr;
    QComboBox* duration_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* restart_ = nullptr;
    bool found_ = false;
};

} // namespace pv
