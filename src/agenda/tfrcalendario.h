#pragma once

#include "agenda/agendasetup.h"

#include <QWidget>

class QLabel;

namespace pv {

// The month calendar frame of the agenda's windows: the caption with the month and year, the
// previous and next month and "Hoy", the weekday headers and the 6 x 7 day cells on their own
// colours. The owner paints the month (setMonth) when monthChanged asks for it; a click on a day
// selects it and is reported with its button.
class TfrCalendario : public QWidget {
    Q_OBJECT
public:
    explicit TfrCalendario(QWidget* parent = nullptr);

    int Ano() const { return month_.year; }
    int Mes() const { return month_.month; }
    // Shows a month reset to its plain colours and asks the owner to paint it.
    void InitMes(int month, int year);
    void setMonth(const CalendarMonth& month);
    const CalendarMonth& month() const { return month_; }
    void previousMonth();
    void nextMonth();
    void today();
    // The navigation buttons, off while an edit must stay on the month.
    void setNavigationEnabled(bool enabled);

    // The selected day: an invalid date when none.
    QDate dtFechaSeleccionada() const { return selected_; }
    const CalendarCell* selectedCell() const;
    // The cell under a point of the widget, or nullptr.
    QDate dateAt(const QPoint& point) const;
    // Where a day's cell is drawn, for clicking it.
    QRect cellRect(int day) const;

Q_SIGNALS:
    void monthChanged(int year, int month);
    void dayClicked(const QDate& date, Qt::MouseButton button, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect gridRect() const;
    QRect cellRectAt(int week, int column) const;

    CalendarMonth month_;
    QDate selected_;
    QLabel* caption_ = nullptr;
    QWidget* navigation_ = nullptr;
    bool interactive_ = true;
};

} // namespace pv
