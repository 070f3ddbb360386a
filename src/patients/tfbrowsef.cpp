/*
 * A modal look-up by date. Leaving the date field with a valid date runs search, which fills a
 * read-only grid with that date's rows. Enter or a double click then runs choose, which takes the
 * current row's first-column value as the key and closes with accept. Each cell shows trimmed
 * text, with date values shown as dd/MM/yyyy, and keeps the raw value under Qt::UserRole so choose
 * can read the key without parsing the shown text. browse runs the window modally and returns
 * chosenKey.
 */
#include "patients/tfbrowsef.h"

#include "common/dialogparts.h"
#include "common/tpvedfecha.h"
#include "platform/fb/error.h"
#include "platform/fb/fieldvalue.h"
#include "platform/runtime/uiservice.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

TFBrowsef::TFBrowsef(Tdm& dm, DateBrowseParams params, QWidget* parent)
    : QDialog(parent), dm_(dm), params_(std::move(params)) {
    setObjectName(QStringLiteral("TFBrowsef"));
    setWindowTitle(dateBrowseCaption(params_));
    date_ = new TpvEdFecha(this);
    date_->setObjectName(QStringLiteral("EdFecha"));
    // The search runs only when date_->accept() passes; otherwise the grid keeps its current
    // contents.
    connect(date_, &QLineEdit::editingFinished, this, [this] {
        if (date_->accept())
            search(date_->GetAsDate());
    });
    // The column count comes from params_.columns, and the headers come from params_.titles.
    grid_ = new QTableWidget(0, static_cast<int>(params_.columns.size()), this);
    grid_->setObjectName(QStringLiteral("DbgBrowse"));
    grid_->setHorizontalHeaderLabels(params_.titles);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The filter sends Enter on the grid to choose before the dialog handles it.
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &TFBrowsef::choose);
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    // With autoDefault off, Salir never becomes the default button, so Enter is not taken as a
    // click on it.
    quit->setAutoDefault(false);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Introduzca fecha y pulse Tab"), this));
    layout->addWidget(date_);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttonRow({quit}));
    resize(470, 420);
    date_->setFocus();
}

// If the user leaves with Salir or Escape, result_ is still as it was at construction.
QVariant TFBrowsef::browse(Tdm& dm, const DateBrowseParams& params, QWidget* parent) {
    TFBrowsef window(dm, params, parent);
    window.exec();
    return window.chosenKey();
}

void TFBrowsef::search(const QDate& date) {
    // The grid is emptied first, so an invalid date or a failed query leaves no rows from the
    // previous date.
    grid_->setRowCount(0);
    if (!date.isValid())
        return;
    std::vector<std::vector<QVariant>> rows;
    try {
        rows = dateBrowseRows(dm_, params_, date);
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return;
    }
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c) {
            const QVariant& v = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            QString shown = fb::value::toString(v).trimmed();
            // A QDateTime value shows only its date part, the same way as a plain QDate.
            if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
                shown = fb::value::toDateTime(v).date().toString(QStringLiteral("dd/MM/yyyy"));
            auto* item = new QTableWidgetItem(shown);
            item->setData(Qt::UserRole, v);
            grid_->setItem(r, c, item);
        }
    // The first result is selected so that a row is highlighted as soon as the results appear.
    if (!rows.empty())
        grid_->selectRow(0);
}

void TFBrowsef::choose() {
    const int row = grid_->currentRow();
    // currentRow is -1 when the grid is empty, and the window then stays open.
    if (row < 0)
        return;
    const QVariant key = grid_->item(row, 0)->data(Qt::UserRole);
    // For a text key, surrounding spaces are dropped, so a stored "AB  " is returned as "AB".
    result_ = params_.numericKey ? QVariant(static_cast<int>(fb::value::toInt64(key)))
                                 : QVariant(fb::value::toString(key).trimmed());
    accept();
}

bool TFBrowsef::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the grid are intercepted. Return and Enter are consumed here, and every
    // other event goes to QDialog.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pv
