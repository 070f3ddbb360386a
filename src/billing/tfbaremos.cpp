/*
 * Edits the prices of one insurer's rate table in a sortable grid. Choosing an insurer fills the
 * "Baremo" chooser (fillTables). Choosing a table or filter makes load() read rows through
 * RateTableStore into loaded_, and the grid edits a copy, rows_. Every chooser change is first put
 * to UnsavedPrices::choose with the index shown so far, and nothing is reloaded when it says no.
 * GuardarCambios gives the store both the rows as read and as edited, then reloads. New, rename
 * and delete go through the store and refill the chooser, and closing asks to save pending changes
 * first.
 */
#include "billing/tfbaremos.h"

#include "billing/masterlist.h"
#include "billing/servicestore.h"
#include "common/dialogparts.h"
#include "common/tpvcombobox.h"
#include "common/tpvformutils.h"
#include "db/connectionloss.h"
#include "platform/fb/error.h"
#include "platform/report/report.h"
#include "platform/runtime/uiservice.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pv {

namespace {

// Model column order as built below: CodSer 0, NomGen 1, NomCom 2, Codigo 3, Pvp 4; the header's
// default sortColumn_ of 1 is NomGen.
enum Column { CodSer, NomGen, NomCom, Codigo, Pvp };

} // namespace

// The grid's order: the column whose title was clicked, its title in the normal colour and the
// others, which order the grid when clicked, in red.
class RateOrderTitles : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // For the column the proxy sorts by, an empty variant leaves the view's own colour.
        if (orientation == Qt::Horizontal && role == Qt::ForegroundRole)
            return section != sortColumn() ? QVariant(QColor(Qt::red)) : QVariant();
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
};

TfBaremos::TfBaremos(Tdm& dm, const QString& practiceName, QWidget* parent)
    : QDialog(parent), store_(dm), practiceName_(practiceName) {
    setObjectName(QStringLiteral("TfBaremos"));
    setWindowTitle(QStringLiteral("Baremos"));

    insurer_ = new TpvComboBox(this);
    insurer_->setObjectName(QStringLiteral("CbSeguro"));
    for (const RateChoice& c : store_.insurers())
        insurer_->LoadInt(c.name, c.key);
    // No insurer at first, so insurerKey() gives 0 and the rate-table chooser stays hidden until
    // insurerChosen runs.
    insurer_->setCurrentIndex(-1);
    connect(insurer_, &QComboBox::currentIndexChanged, this, &TfBaremos::insurerChosen);

    table_ = new TpvComboBox(this);
    table_->setObjectName(QStringLiteral("CbBaremo"));
    tableLabel_ = new QLabel(QStringLiteral("Baremo"), this);
    tableLabel_->setBuddy(table_);
    connect(table_, &QComboBox::currentIndexChanged, this, &TfBaremos::tableChosen);

    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("CbVer"));
    filter_->addItems(
        {QStringLiteral("Todos los servicios"), QStringLiteral("Solo los que tienen algún dato")});
    connect(filter_, &QComboBox::currentIndexChanged, this, &TfBaremos::filterChosen);

    QGridLayout* letters = letterButtons(this, [this](QChar letter) { Letra(letter); });

    // The model edits rows_ in place and each edit calls unsaved_->changed(); unsaved_ is made
    // further down, so the callback must not run before then.
    model_ = new PriceRowsModel<RateRow>(
        rows_,
        {{QStringLiteral("Código"), QStringLiteral("Nombre"), QStringLiteral("Nombre para el seguro"),
          QStringLiteral("Código del seguro"), QStringLiteral("Precio")},
         {&RateRow::codser, &RateRow::nomgen},
         &RateRow::nomcom,
         &RateRow::codigo,
         &RateRow::pvp},
        [this] { unsaved_->changed(); }, this);
    // The grid shows the proxy, so grid indices are proxy indices; shownRows maps them back to
    // rows_.
    sorted_ = new RateOrderTitles(this);
    sorted_->setSourceModel(model_);
    grid_ = makePriceGrid(this, "DbgBaremo", sorted_, NomCom, NomGen);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfBaremos::titleClicked);
    // Sets sortColumn_ and sortOrder_ before any row is loaded; load() reapplies them after each
    // read.
    sortBy(NomGen, Qt::AscendingOrder);

    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar cambios"));
    // The save button and GuardarCambios go to UnsavedPrices, which can save when asked to before
    // a change of choice or a close.
    unsaved_ = std::make_unique<UnsavedPrices>(save, [this] { return GuardarCambios(); });
    QPushButton* print = namedButton(this, "BbImprimir", QStringLiteral("Imprimir"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    QPushButton* add = namedButton(this, "BbNuevo", QStringLiteral("Nuevo baremo"));
    QPushButton* edit = namedButton(this, "BbEditar", QStringLiteral("Editar baremo"));
    QPushButton* remove = namedButton(this, "BbEliminar", QStringLiteral("Eliminar baremo"));
    connect(save, &QPushButton::clicked, this, &TfBaremos::GuardarCambios);
    connect(print, &QPushButton::clicked, this, &TfBaremos::Imprimir);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &TfBaremos::NuevoBaremo);
    connect(edit, &QPushButton::clicked, this, &TfBaremos::EditarBaremo);
    connect(remove, &QPushButton::clicked, this, &TfBaremos::EliminarBaremo);
    // Enter ends the typing of a cell, never presses a button.
    enterStaysInTheField(this);

    auto* top = new QHBoxLayout;
    auto* insurerLabel = new QLabel(QStringLiteral("Seguro"), this);
    insurerLabel->setBuddy(insurer_);
    auto* see = new QLabel(QStringLiteral("Ver"), this);
    see->setBuddy(filter_);
    top->addWidget(insurerLabel);
    top->addWidget(insurer_, 2);
    top->addWidget(tableLabel_);
    top->addWidget(table_, 2);
    top->addWidget(see);
    top->addWidget(filter_, 1);
    auto* tables = new QHBoxLayout;
    tables->addWidget(add);
    tables->addWidget(edit);
    tables->addWidget(remove);
    tables->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(tables);
    layout->addLayout(letters);
    layout->addWidget(grid_);
    layout->addLayout(buttonRow({quit}, {save, print}));
    resize(900, 600);

    // The rate-table chooser appears once an insurer is chosen.
    tableLabel_->hide();
    table_->hide();
    rememberWindowState(this, 1, {grid_});
}

TfBaremos::~TfBaremos() = default;

int TfBaremos::insurerKey() const {
    // An unselected chooser gives 0, which every check of insurerKey() <= 0 treats as no insurer.
    return insurer_->currentIndex() < 0 ? 0 : insurer_->GetKeyInt();
}

QString TfBaremos::insurerName() const {
    return insurer_->currentText();
}

RateFilter TfBaremos::chosenFilter() const {
    // Index 1 is "Solo los que tienen algún dato"; any other index shows every service.
    return filter_->currentIndex() == 1 ? RateFilter::ConDatos : RateFilter::Todos;
}

void TfBaremos::insurerChosen(int index) {
    // When choose refuses, the chooser, table list and grid are left as they were.
    if (!unsaved_->choose(insurer_, shownInsurer_, index))
        return;
    // No tariff is given, so no table is selected and load() clears the grid.
    fillTables(std::nullopt);
    tableLabel_->setVisible(index >= 0);
    table_->setVisible(index >= 0);
}

void TfBaremos::fillTables(std::optional<int> tariff) {
    {
        // The blocker keeps Zap, setCurrentIndex and SetKeyInt from firing tableChosen mid-fill.
        // shownTable_ then records the index actually shown, which the next choose compares
        // against. For example, with tariff 5 listed it is selected; otherwise the index stays -1
        // and the grid is cleared.
        const QSignalBlocker quiet(table_);
        table_->Zap();
        if (insurerKey() > 0)
            for (const RateChoice& c : store_.rateTables(insurerKey()))
                table_->LoadInt(c.name, c.key);
        table_->setCurrentIndex(-1);
        if (tariff)
            table_->SetKeyInt(*tariff);
        shownTable_ = table_->currentIndex();
    }
    load();
}

void TfBaremos::tableChosen(int index) {
    if (unsaved_->choose(table_, shownTable_, index))
        load();
}

void TfBaremos::filterChosen(int index) {
    if (!unsaved_->choose(filter_, shownFilter_, index))
        return;
    if (insurerKey() <= 0) {
        ui().warning(QStringLiteral("Debe seleccionar un seguro."), QStringLiteral("Atención"));
        return;
    }
    load();
}

void TfBaremos::clearGrid() {
    // loaded_ and rows_ change inside one replaceRows call, so the model never sees one changed
    // without the other.
    model_->replaceRows([&] {
        loaded_ = RateTableRows();
        rows_.clear();
    });
    // The empty grid counts as having no pending changes.
    unsaved_->loaded();
}

void TfBaremos::load() {
    if (insurerKey() <= 0 || table_->currentIndex() < 0) {
        clearGrid();
        return;
    }
    RateTableRows read = store_.loadRows(insurerKey(), table_->GetKeyInt(), chosenFilter());
    model_->replaceRows([&] {
        loaded_ = std::move(read);
        // rows_ starts as a copy of what was read; loaded_ keeps the original and its insurer for
        // GuardarCambios.
        rows_ = loaded_.rows;
    });
    // The model reset drops the proxy's order, so it is applied again, and the first row's
    // insurer-name cell becomes current.
    sortBy(sortColumn_, sortOrder_);
    if (sorted_->rowCount() > 0)
        grid_->setCurrentIndex(sorted_->index(0, NomCom));
    unsaved_->loaded();
}

void TfBaremos::sortBy(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    sortPriceGrid(grid_, sorted_, column, order);
}

void TfBaremos::titleClicked(int column) {
    // Clicking the ascending sort column again makes it descending; a descending column or any
    // other column sorts ascending. For example, NomGen ascending then NomGen clicked gives
    // descending, and clicked once more gives ascending.
    sortBy(column, column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                             : Qt::AscendingOrder);
}

void TfBaremos::Letra(QChar letter) {
    // Searching needs NomGen ascending, so the first match found is the first in alphabetical
    // order. startsWith is case-sensitive here.
    if (sortColumn_ != NomGen || sortOrder_ != Qt::AscendingOrder)
        sortBy(NomGen, Qt::AscendingOrder);
    for (int r = 0; r < sorted_->rowCount(); ++r)
        if (sorted_->index(r, NomGen).data().toString().startsWith(letter)) {
            grid_->setCurrentIndex(sorted_->index(r, NomGen));
            grid_->scrollTo(grid_->currentIndex());
            return;
        }
}

bool TfBaremos::GuardarCambios() {
    // Returns false when no table is chosen or the rows held carry no insurer.
    if (table_->currentIndex() < 0 || loaded_.insurer <= 0)
        return false;
    RateSave outcome = RateSave::NotSaved;
    try {
        outcome = store_.save(loaded_, rows_);
    } catch (const fb::Error& e) {
        // Nothing was written; the changes stay on screen to be saved again.
        showDatabaseError(e);
        return false;
    }
    if (outcome == RateSave::NotSaved)
        return false;
    // Saved, or let go to see what another workstation saved: the grid shows what is stored.
    load();
    // Only a real save reports true; the other outcomes that reach here reload the grid but return
    // false.
    return outcome == RateSave::Saved;
}

std::vector<RateRow> TfBaremos::shownRows() const {
    return rowsInGridOrder(rows_, *sorted_);
}

void TfBaremos::NuevoBaremo() {
    // The save question is asked only when an insurer is chosen; a false answer stops before any
    // table is created.
    if (insurerKey() > 0 &&
        !unsaved_->saveFirst(QStringLiteral("¿ Desea guardar los cambios antes de cargar los servicios ?")))
        return;
    const std::optional<int> created = store_.createRateTable(insurerKey(), insurerName());
    if (!created)
        return;
    unsaved_->loaded();
    // The new table is selected in the refilled chooser and its rows loaded.
    fillTables(*created);
}

void TfBaremos::EditarBaremo() {
    // Only with an insurer chosen is a missing table refused; without one, the empty chooser's key
    // and text go to the store.
    if (insurerKey() > 0 && table_->currentIndex() < 0) {
        ui().info(QStringLiteral("Seleccione un baremo."));
        return;
    }
    const int tariff = table_->GetKeyInt();
    if (!store_.renameRateTable(insurerKey(), tariff, table_->currentText()))
        return;
    // Refilling would reload and drop the typed prices, so only the current item's text takes the
    // stored name of the same key.
    if (unsaved_->any()) {
        // The typed prices stay; only the name in the chooser changes.
        const QSignalBlocker quiet(table_);
        const std::vector<RateChoice> tables = store_.rateTables(insurerKey());
        for (const RateChoice& c : tables)
            if (c.key == tariff)
                table_->setItemText(table_->currentIndex(), c.name);
        return;
    }
    fillTables(tariff);
}

void TfBaremos::EliminarBaremo() {
    if (insurerKey() > 0 && table_->currentIndex() < 0) {
        ui().info(QStringLiteral("Seleccione un baremo."));
        return;
    }
    if (!store_.deleteRateTable(insurerKey(), table_->GetKeyInt(), table_->currentText()))
        return;
    unsaved_->loaded();
    // With no table selected after the refill, the grid is cleared.
    fillTables(std::nullopt);
}

void TfBaremos::Imprimir() {
    if (insurerKey() <= 0) {
        ui().info(QStringLiteral("Seleccione un seguro."));
        return;
    }
    const QString caption = table_->currentIndex() < 0
                                ? insurerName()
                                : insurerName() + QStringLiteral(" - ") + table_->currentText();
    report::Report printed;
    printed.setTemplate(rateTableTemplate());
    // Passed as a quoted literal, the form report variables take here.
    printed.setVariable(QStringLiteral("swcopago"), QStringLiteral("'N'"));
    printed.setVariable(QStringLiteral("texto"), caption);
    printed.setVariable(QStringLiteral("nomreg"), practiceName_);
    // Printed in grid order from rows_, so unsaved edits are printed too.
    printed.setDataSet(QStringLiteral("Baremo"), rateTableReportRows(shownRows()));
    printed.prepare();
    // With a PDF path set, the report is written there and no preview is shown.
    if (!pdfOutput_.isEmpty()) {
        report::PdfMetadata metadata;
        metadata.title = caption;
        printed.exportPdf(pdfOutput_, metadata);
        return;
    }
    printed.preview(this, report::PreviewOptions{true, true, windowTitle()});
}

void TfBaremos::done(int result) {
    // Every way of closing passes through done, so reject from Salir asks as well; a false answer
    // keeps the window open.
    if (!unsaved_->saveFirst(QStringLiteral("¿ Desea guardar los cambios antes de salir ?")))
        return; // not saved: the window stays with the changes
    QDialog::done(result);
}

} // namespace pv
