/*
 * Presents the templates the caller passes as a one-column, read-only list where only one row can
 * be selected, and reports the chosen template's id in idSeleccionado. The constructor fills one
 * row per template in the given order, so a row index maps straight back into templates_. A double
 * click and Enter on the grid both go through choose, which stores the id and accepts the dialog.
 */
#include "clinical/tfwinplan.h"

#include "common/tpvformutils.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

TfWinplan::TfWinplan(const std::vector<Template>& templates, QWidget* parent)
    : QDialog(parent), templates_(templates) {
    setObjectName(QStringLiteral("TfWinplan"));
    setWindowTitle(QStringLiteral("Seleccione una plantilla"));
    // The row count equals the template count, so row r always shows templates_[r] and choose can
    // index back by row.
    grid_ = new QTableWidget(static_cast<int>(templates_.size()), 1, this);
    grid_->setObjectName(QStringLiteral("DbgPlantillas"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Plantillas")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < grid_->rowCount(); ++r)
        grid_->setItem(r, 0, new QTableWidgetItem(templates_.at(static_cast<std::size_t>(r)).nombre));
    if (grid_->rowCount() > 0)
        grid_->selectRow(0);
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &TfWinplan::choose);
    (new QVBoxLayout(this))->addWidget(grid_);
    resize(360, 420);
    rememberWindowState(this, 1, {grid_});
}

void TfWinplan::choose() {
    const int row = grid_->currentRow();
    // With no current row, for example on an empty list, nothing is stored and idSeleccionado
    // keeps its 0.
    if (row < 0 || row >= static_cast<int>(templates_.size()))
        return;
    idSeleccionado = templates_.at(static_cast<std::size_t>(row)).id;
    accept();
}

bool TfWinplan::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is taken on the grid so that it chooses the row; any other key goes on to the
        // default handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pv
