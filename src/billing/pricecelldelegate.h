#pragma once

#include <QStyledItemDelegate>

namespace pv {

// The editors of a price grid's editable cells: the name for the insurer (80 characters), the
// insurer's code (20) and the price, where a full stop typed is the decimal comma.
class PriceCellDelegate : public QStyledItemDelegate {
public:
    PriceCellDelegate(int nameColumn, int codeColumn, int priceColumn, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    int nameColumn_;
    int codeColumn_;
    int priceColumn_;
};

} // namespace pv
