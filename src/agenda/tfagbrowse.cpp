/*
 * Builds a modal picker that lists one agenda's appointments for a fixed date and keeps the row
 * the user picks. The constructor fills the agenda combo with the user's agendas and only then
 * connects index changes to load. Choosing an agenda, whether automatically or by hand, reads that
 * day's rows into rows_ and mirrors them in the grid. Seleccionar copies the current row into
 * chosen_ and accepts. Salir clears chosen_ and rejects, so swSeleccionado is true only after a
 * row was taken.
 */
#include "agenda/tfagbrowse.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

TfagBrowse::TfagBrowse(Tdm& dm, int user, int idAgenda, const QDate& fechaAgenda, QWidget* parent)
    : QDialog(parent), agendas_(dm), appointments_(dm), date_(fechaAgenda) {
    setObjectName(QStringLiteral("TfagBrowse"));
    setWindowTitle(QStringLiteral("Seleccionar cita"));
    agenda_ = new QComboBox(this);
    agenda_->setObjectName(QStringLiteral("CbAgenda"));
    agenda_->setPlaceholderText(QStringLiteral("Seleccione agenda"));
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("DbgCitas"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Hora"), QStringLiteral("Paciente")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &TfagBrowse::Seleccionar);
    QPushButton* choose = namedButton(this, "BbSeleccionar", QStringLiteral("Seleccionar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    quit->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &TfagBrowse::Seleccionar);
    // chosen_ is cleared before rejecting so a cancelled dialog never reports a choice.
    connect(quit, &QPushButton::clicked, this, [this] {
        chosen_.reset();
        reject();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(agenda_);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttonRow({choose, quit}));
    resize(420, 460);
    rememberWindowState(this, 1, {grid_});
    try {
        for (const AgendaEntry& a : agendas_.agendasOf(user))
            agenda_->addItem(a.name, a.id);
    } catch (const fb::Error& e) {
        ui().error(e.userText());
    }
    // Connected after filling, so adding items cannot trigger load before the initial choice
    // below.
    connect(agenda_, &QComboBox::currentIndexChanged, this, &TfagBrowse::load);
    // A single agenda is chosen outright. Otherwise only the caller's idAgenda is chosen, if it is
    // listed; if not, the combo stays on its placeholder and the grid stays empty.
    if (agenda_->count() == 1)
        agenda_->setCurrentIndex(0);
    else
        selectAgenda(idAgenda);
}

int TfagBrowse::agenda() const {
    // 0 stands for no agenda chosen, which load treats as nothing to show.
    return agenda_->currentIndex() >= 0 ? agenda_->currentData().toInt() : 0;
}

void TfagBrowse::selectAgenda(int id) {
    const int index = agenda_->findData(id);
    // An id not in the list leaves the current choice and grid untouched.
    if (index >= 0)
        agenda_->setCurrentIndex(index);
}

void TfagBrowse::load() {
    // Emptied first so that no agenda or a failed read leaves both rows_ and the grid empty,
    // keeping them the same length for Seleccionar's bounds check.
    rows_.clear();
    grid_->setRowCount(0);
    if (agenda() == 0)
        return;
    try {
        rows_ = appointments_.dayByTime(agenda(), date_);
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return;
    }
    // Grid rows are filled in rows_ order, so a grid row number is also an index into rows_.
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        grid_->setItem(r, 0, new QTableWidgetItem(rows_[static_cast<std::size_t>(r)].hora()));
        const AppointmentRow& row = rows_[static_cast<std::size_t>(r)];
        grid_->setItem(r, 1, new QTableWidgetItem(row.shownName()));
    }
    // Preselecting the first row lets "Seleccionar" work without a click.
    if (!rows_.empty())
        grid_->selectRow(0);
}

void TfagBrowse::Seleccionar() {
    const int row = grid_->currentRow();
    // -1 means no current row; either way nothing is chosen and the dialog stays open.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    chosen_ = rows_[static_cast<std::size_t>(row)];
    accept();
}

} // namespace pv
