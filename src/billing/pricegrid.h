#pragma once

#include "billing/servicestore.h"
#include "platform/money/money.h"
#include "platform/runtime/uiservice.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QPushButton;
class QTableView;

namespace pv {

// The role a price grid sorts by: a column's text, or the price in cents.
constexpr int kPriceSortRole = Qt::UserRole;

// How a price grid shows one kind of row: its read-only columns first, then the three the user
// types (the name for the insurer, the insurer's code and the price).
template <class Row> struct PriceColumns {
    QStringList titles; // every column's, in order
    std::vector<QString Row::*> fixed;
    QString Row::*name;
    QString Row::*code;
    Money Row::*price;

    int nameColumn() const { return static_cast<int>(fixed.size()); }
    int codeColumn() const { return nameColumn() + 1; }
    int priceColumn() const { return nameColumn() + 2; }
};

// The rows of a price grid as it shows and edits them; a price that is not valid is refused with
// the reason and the cell keeps its value. `changed` hears of every change; `foreground`, when
// given, colours each row by what it holds.
template <class Row> class PriceRowsModel : public QAbstractTableModel {
public:
    PriceRowsModel(std::vector<Row>& rows, PriceColumns<Row> columns, std::function<void()> changed,
                   QObject* parent, std::function<QVariant(const Row&)> foreground = {})
        : QAbstractTableModel(parent), rows_(rows), columns_(std::move(columns)),
          changed_(std::move(changed)), foreground_(std::move(foreground)) {}

    // The rows are replaced by `replace`.
    void replaceRows(const std::function<void()>& replace) {
        beginResetModel();
        replace();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.titles.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const Row& row = rows_[static_cast<std::size_t>(index.row())];
        const bool price = index.column() == columns_.priceColumn();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text(row, index.column());
        case kPriceSortRole:
            return price ? QVariant(static_cast<qlonglong>((row.*columns_.price).cents()))
                         : QVariant(text(row, index.column()));
        case Qt::ForegroundRole:
            return foreground_ ? foreground_(row) : QVariant();
        case Qt::TextAlignmentRole:
            return price ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return section >= 0 && section < columns_.titles.size() ? QVariant(columns_.titles[section])
                                                                : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.isValid() && index.column() >= columns_.nameColumn())
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        Row& row = rows_[static_cast<std::size_t>(index.row())];
        const QString typed = value.toString();
        if (index.column() == columns_.priceColumn()) {
            const PriceEntry entry = parsePrice(typed);
            if (!entry.value) {
                ui().warning(entry.problem);
                return false;
            }
            if (*entry.value == row.*columns_.price)
                return true;
            row.*columns_.price = *entry.value;
        } else {
            QString& field =
                index.column() == columns_.nameColumn() ? row.*columns_.name : row.*columns_.code;
            if (typed == field)
                return true;
            field = typed;
        }
        // The whole row: its colour may change with it.
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        changed_();
        return true;
    }

private:
    QString text(const Row& row, int column) const {
        if (column < columns_.nameColumn())
            return row.*columns_.fixed[static_cast<std::size_t>(column)];
        if (column == columns_.nameColumn())
            return row.*columns_.name;
        if (column == columns_.codeColumn())
            return row.*columns_.code;
        return priceText(row.*columns_.price);
    }

    std::vector<Row>& rows_;
    PriceColumns<Row> columns_;
    std::function<void()> changed_;
    std::function<QVariant(const Row&)> foreground_;
};

// The grid of a price window over `sorted` (which sorts by kPriceSortRole and keeps a row being
// edited where it is), with the cells' editors of the typed columns from `nameColumn` on, one cell
// selected at a time, typing that starts editing, clickable titles and `stretchColumn` taking the
// spare width.
QTableView* makePriceGrid(QWidget* window, const char* name, QSortFilterProxyModel* sorted, int nameColumn,
                          int stretchColumn);
// Orders the grid by a column, with the title's mark.
void sortPriceGrid(QTableView* grid, QSortFilterProxyModel* sorted, int column, Qt::SortOrder order);

// The rows in the grid's order, as they are now.
template <class Row>
std::vector<Row> rowsInGridOrder(const std::vector<Row>& rows, const QSortFilterProxyModel& sorted) {
    std::vector<Row> shown;
    shown.reserve(rows.size());
    for (int r = 0; r < sorted.rowCount(); ++r)
        shown.push_back(rows[static_cast<std::size_t>(sorted.mapToSource(sorted.index(r, 0)).row())]);
    return shown;
}

// The changes typed into a price grid and not saved: "Guardar cambios" is enabled by the first,
// and before the grid is loaded again or the window closes the user is asked to save them.
class UnsavedPrices {
public:
    UnsavedPrices(QPushButton* save, std::function<bool()> saveNow);

    bool any() const { return changed_; }
    void changed();
    // The grid shows what is stored: nothing is unsaved.
    void loaded();
    // "Tiene cambios sin guardar." and the question (caption "¡ Atención !"): Yes saves first (true
    // when it saved), No lets the changes go (true). True when nothing is unsaved.
    bool saveFirst(const QString& question);
    // A chooser whose choice loads the grid again: the choice goes ahead (true, and `shown` follows
    // it) once the changes were saved or let go; otherwise the chooser goes back to `shown`, the
    // changes stay on screen with what they were typed for, and false.
    bool choose(QComboBox* chooser, int& shown, int index);

private:
    QPushButton* save_;
    std::function<bool()> saveNow_;
    bool changed_ = false;
};

} // namespace pv
