/*
 * Sets up a price grid's view over a sort proxy, sorts it with a visible header mark, and tracks
 * unsaved edits. UnsavedPrices::changed enables the save button and loaded disables it again after
 * the grid shows stored data. saveFirst asks before unsaved edits could be lost, and choose
 * applies the same guard to a combo box whose choice reloads the grid.
 */
#include "billing/pricegrid.h"

#include "billing/pricecelldelegate.h"
#include "config/runstate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

namespace pv {

QTableView* makePriceGrid(QWidget* window, const char* name, QSortFilterProxyModel* sorted, int nameColumn,
                          int stretchColumn) {
    sorted->setSortRole(kPriceSortRole);
    // A row being edited stays where it is; a click on a title sorts again.
    sorted->setDynamicSortFilter(false);
    auto* grid = new QTableView(window);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(sorted);
    // The delegate takes name, code and price as nameColumn, nameColumn+1 and nameColumn+2,
    // matching how PriceColumns numbers them.
    grid->setItemDelegate(new PriceCellDelegate(nameColumn, nameColumn + 1, nameColumn + 2, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsClickable(true);
    // Only this one section stretches; the others keep their default resize mode.
    grid->horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    return grid;
}

void sortPriceGrid(QTableView* grid, QSortFilterProxyModel* sorted, int column, Qt::SortOrder order) {
    // With dynamic sorting off, this is the one moment the proxy reorders. Later edits do not move
    // rows until the next call.
    sorted->sort(column, order);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    grid->horizontalHeader()->setSortIndicator(column, order);
    // Every section from 0 to columnCount()-1 is signalled as changed.
    Q_EMIT sorted->headerDataChanged(Qt::Horizontal, 0, sorted->columnCount() - 1);
}

UnsavedPrices::UnsavedPrices(QPushButton* save, std::function<bool()> saveNow)
    : save_(save), saveNow_(std::move(saveNow)) {
    save_->setEnabled(false);
}

void UnsavedPrices::changed() {
    changed_ = true;
    save_->setEnabled(true);
}

void UnsavedPrices::loaded() {
    changed_ = false;
    save_->setEnabled(false);
}

// No unsaved change gives true without asking. Answering No gives true and leaves the edits
// unsaved, so the caller goes ahead without them. Yes gives whatever saveNow_ returns, so a failed
// save gives false.
bool UnsavedPrices::saveFirst(const QString& question) {
    if (!changed_)
        return true;
    if (!ui().confirm(QStringLiteral("Tiene cambios sin guardar.") + lineBreak() + question,
                      QStringLiteral("¡ Atención !")))
        return true;
    return saveNow_();
}

// Reselecting the index already shown does nothing and gives false.
bool UnsavedPrices::choose(QComboBox* chooser, int& shown, int index) {
    if (index == shown)
        return false;
    if (!saveFirst(QStringLiteral("¿ Desea guardar los cambios antes de cargar los servicios ?"))) {
        // Signals are blocked while the combo is set back, so its index-change handler does not
        // reach choose again for the restored index.
        const QSignalBlocker quiet(chooser);
        chooser->setCurrentIndex(shown);
        return false;
    }
    shown = index;
    return true;
}

} // namespace pv
