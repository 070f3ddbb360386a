#pragma once

#include "agenda/daylist.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace pv {

// The day list as the book's grid shows it: "Hora", "Paciente", "Móvil", "Teléfono", "Seguro",
// "Obs", "1ª", "Sms", "@" and "!", booked lines in their insurer's colour, the separator in its
// own and the marks with their hints.
class DayListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Hora, Paciente, Movil, Telefono, Seguro, Obs, Primera, Sms, Email, Fuera, ColumnCount };

    explicit DayListModel(QObject* parent = nullptr);

    void setDay(const DayList& day);
    const DayList& day() const { return day_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A booked line's colour: its insurer's, or the book's own when the insurer has none (or one
    // that is no colour).
    static QColor lineColour(const DayLine& line);

private:
    DayList day_;
};

// Keeps the insurer's colour in the "Seguro" cell of a booked line even when the line is
// selected, and paints the separator across the whole line.
class DayListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace pv
