/*
 * Shows and edits one service's price in every rate table. The store's rows are copied into rows_,
 * shown through a PriceRowsModel and a sort proxy, and written back by savePrices together with
 * loaded_. loaded_ keeps the code and filter of the last read, which every reload and save reuses.
 * UnsavedPrices tracks edits, guards a change of filter and the closing of the window, and can
 * call GuardarCambios itself. Printing uses the rows in the order the grid shows them.
 */
#include "billing/tfservicios3.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "db/connectionloss.h"
#include "platform/color/wincolor.h"
#include "platform/fb/error.h"
#include "platform/report/report.h"
#include "platform/runtime/uiservice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pv {

namespace {

enum Column { Seguro, Nombre, CodigoExt, Precio };

// The platform's red and green (clRed, clGreen).
const QColor kWithoutData = wincolor::toQColor(0x0000FF);
const QColor kWithData = wincolor::toQColor(0x008000);

} // namespace

TfServicios3::TfServicios3(ServiceStore& store, const QString& code, const QString& name,
                           const QString& practiceName, QWidget* parent)
    : QDialog(parent), store_(store), practiceName_(practiceName) {
    setObjectName(QStringLiteral("TfServicios3"));
    setWindowTitle(QStringLiteral("Servicio ") + code + QStringLiteral(" - ") + name);
    // Only the code is set before the first load, which reads by loaded_.code and then replaces
    // the whole of loaded_.
    loaded_.code = code;

    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("CbVer"));
    filter_->addItems(
        {QStringLiteral("Todos los seguros"), QStringLiteral("Solo los que tienen algún dato")});
    connect(filter_, &QComboBox::currentIndexChanged, this, &TfServicios3::filterChosen);

    // Each cell edit calls unsaved_->changed(). unsaved_ is created a few lines below, before any
    // cell can be edited. Rows with data are coloured green, the others red.
    model_ = new PriceRowsModel<ServicePriceRow>(
        rows_,
        {{QStringLiteral("Seguro - Baremo"), QStringLiteral("Nombre para el seguro"),
          QStringLiteral("Código del seguro"), QStringLiteral("Precio")},
         {&ServicePriceRow::caption},
         &ServicePriceRow::nombre,
         &ServicePriceRow::codigoExt,
         &ServicePriceRow::precio},
        [this] { unsaved_->changed(); }, this,
        [](const ServicePriceRow& row) { return QVariant(row.hasData() ? kWithData : kWithoutData); });
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    grid_ = makePriceGrid(this, "DbgPrecios", sorted_, Nombre, Seguro);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfServicios3::sortBy);

    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar cambios"));
    // UnsavedPrices is handed the save button and can run GuardarCambios itself when it is asked
    // to save first.
    unsaved_ = std::make_unique<UnsavedPrices>(save, [this] { return GuardarCambios(); });
    QPushButton* print = namedButton(this, "BbImprimir", QStringLiteral("Imprimir"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(save, &QPushButton::clicked, this, &TfServicios3::GuardarCambios);
    connect(print, &QPushButton::clicked, this, &TfServicios3::Imprimir);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter ends the typing of a cell, never presses a button.
    enterStaysInTheField(this);

    auto* top = new QHBoxLayout;
    auto* see = new QLabel(QStringLiteral("Ver"), this);
    see->setBuddy(filter_);
    top->addWidget(see);
    top->addWidget(filter_);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(buttonRow({quit}, {save, print}));
    resize(820, 540);

    // The combo box is at index 0 after addItems, so the first load reads all insurers.
    load(chosenFilter());
    rememberWindowState(this, 1, {grid_});
}

TfServicios3::~TfServicios3() = default;

PriceFilter TfServicios3::chosenFilter() const {
    // Index 1 is "only those with some data"; every other index means all.
    return filter_->currentIndex() == 1 ? PriceFilter::ConDatos : PriceFilter::Todos;
}

void TfServicios3::load(PriceFilter filter) {
    ServicePrices read = store_.loadPrices(loaded_.code, filter);
    // The read is moved into loaded_ and its rows are copied into rows_ inside replaceRows, so the
    // model takes them as one replacement.
    model_->replaceRows([&] {
        loaded_ = std::move(read);
        rows_ = loaded_.rows;
    });
    // Kept as the combo index of the rows now shown, and passed to unsaved_->choose when another
    // filter is picked.
    shownFilter_ = filter == PriceFilter::ConDatos ? 1 : 0;
    // Reapplies the column the user sorted by; -1 means none has been chosen yet.
    if (sortColumn_ >= 0)
        sorted_->sort(sortColumn_, sortOrder_);
    // The freshly read rows become the unchanged state.
    unsaved_->loaded();
}

void TfServicios3::sortBy(int column) {
    // A click on the column already sorted ascending sorts it descending; any other click sorts
    // ascending. Three clicks on Precio give ascending, descending, ascending.
    sortOrder_ =
        column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    sortPriceGrid(grid_, sorted_, sortColumn_, sortOrder_);
}

void TfServicios3::filterChosen(int index) {
    // The rows are read again only when choose agrees to the switch.
    if (unsaved_->choose(filter_, shownFilter_, index))
        load(chosenFilter());
}

bool TfServicios3::GuardarCambios() {
    PricesSave outcome = PricesSave::NotSaved;
    try {
        // Hands the store both loaded_, as read, and rows_, as edited.
        outcome = store_.savePrices(loaded_, rows_);
    } catch (const fb::Error& e) {
        // Nothing was written; the changes stay on screen to be saved again.
        showDatabaseError(e);
        return false;
    }
    // NotSaved reloads nothing, so the edits stay on screen.
    if (outcome == PricesSave::NotSaved)
        return false;
    // Saved, or let go to see the prices another workstation saved: the grid shows what is stored.
    load(loaded_.filter);
    // Only Saved reports true; the other outcome also reloads but returns false, so the caller
    // treats the changes as not saved.
    return outcome == PricesSave::Saved;
}

std::vector<ServicePriceRow> TfServicios3::shownRows() const {
    // Follows the proxy's order, so the print matches the sorting on screen.
    return rowsInGridOrder(rows_, *sorted_);
}

void TfServicios3::Imprimir() {
    report::Report printed;
    printed.setTemplate(servicePricesTemplate());
    printed.setVariable(QStringLiteral("texto"), windowTitle());
    printed.setVariable(QStringLiteral("nomreg"), practiceName_);
    printed.setDataSet(QStringLiteral("Precios"), servicePricesReportRows(shownRows()));
    printed.prepare();
    // When a PDF path is set, the report is exported to it instead of being previewed.
    if (!pdfOutput_.isEmpty()) {
        report::PdfMetadata metadata;
        metadata.title = windowTitle();
        printed.exportPdf(pdfOutput_, metadata);
        return;
    }
    printed.preview(this, report::PreviewOptions{true, true, windowTitle()});
}

void TfServicios3::done(int result) {
    // Salir, Escape and the close box all end here through reject.
    if (!unsaved_->saveFirst(QStringLiteral("¿ Desea guardar antes de salir ?")))
        return; // not saved: the window stays with the changes
    QDialog::done(result);
}

} // namespace pv
