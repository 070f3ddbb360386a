/*
 * Builds the visit screen's services panel: a read-only grid that mirrors the pending lines of
 * VisitServices, an earlier-visits check box and five command buttons. Each command leaves its
 * rules to VisitServices or to the entry and invoicing windows, then reads the lines again so the
 * grid shows them as stored. Grid row numbers equal the data set's record positions, which is how
 * a grid selection moves the data set's current row. Windows run through runDialog, so an injected
 * runner can answer them in place of a modal loop.
 */
#include "billing/visitservicespanel.h"

#include "billing/servicestore.h"
#include "billing/tdmf.h"
#include "billing/tffacturar.h"
#include "billing/tfintroser.h"
#include "common/dialogparts.h"
#include "db/connectionloss.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

namespace {

// The order must match both the header labels and the cells list built in showLines; ColumnCount
// must stay last because it sizes the grid and bounds the cell loop.
enum Column {
    Visita,
    Fecha,
    Codigo,
    Servicio,
    NombreSeguro,
    Unidades,
    Pvp,
    TotalLinea,
    FacturarAl,
    FormaPago,
    Medico,
    Empresa,
    Baremo,
    Obs,
    ColumnCount
};

// Backgrounds: a line of another visit (Visita column), a Baremo of another insurer, and a line of
// the visit's insurer with another rate table.
const QColor kOtherVisit(0x30, 0x30, 0x50);
const QColor kOtherInsurer(Qt::red);
const QColor kOtherRateTable(0xFF, 0xA5, 0x00);

} // namespace

// tdmf_ must be initialised before services_, which keeps a reference to it; the member order in
// the class makes this so.
VisitServicesPanel::VisitServicesPanel(Tdm& dm, QWidget* parent)
    : QGroupBox(QStringLiteral("Servicios pendientes de facturar"), parent), dm_(dm),
      tdmf_(std::make_unique<Tdmf>(dm)), services_(std::make_unique<VisitServices>(dm, *tdmf_)) {
    setObjectName(QStringLiteral("PnServicios"));
    grid_ = new QTableWidget(0, ColumnCount, this);
    grid_->setObjectName(QStringLiteral("GridServicios"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Visita"), QStringLiteral("Fecha"), QStringLiteral("Código"),
         QStringLiteral("Servicio"), QStringLiteral("Nombre para el seguro"), QStringLiteral("Uds."),
         QStringLiteral("PVP"), QStringLiteral("Total"), QStringLiteral("Facturar al"),
         QStringLiteral("Forma de pago"), QStringLiteral("Médico"), QStringLiteral("Empresa"),
         QStringLiteral("Baremo"), QStringLiteral("Observaciones")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The data set moves only while it is open and browsing, so a grid click never leaves a line
    // that is in insert or edit; the grid row is used directly as the record position.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        fb::DataSet& lines = services_->lines();
        if (row >= 0 && lines.isOpen() && lines.state() == fb::DataSetState::Browse)
            lines.moveTo(row);
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { Editar(); });

    earlier_ = new QCheckBox(QStringLiteral("Mostrar servicios sin facturar de visitas anteriores"), this);
    earlier_->setObjectName(QStringLiteral("CbServiciosAnteriores"));
    // The select changes with the check box, and the lines are read again before they are shown.
    connect(earlier_, &QCheckBox::toggled, this, [this](bool on) {
        services_->setEarlierVisits(on);
        showLines();
    });
    new_ = namedButton(this, "BbNuevoServicio", QStringLiteral("Nuevo servicio"));
    edit_ = namedButton(this, "BbEditarServicio", QStringLiteral("Editar servicio"));
    delete_ = namedButton(this, "BbBorrarServicio", QStringLiteral("Borrar servicio"));
    invoice_ = namedButton(this, "BbFacturar", QStringLiteral("Facturar"));
    total_ = namedButton(this, "BbTotal", QStringLiteral("Total"));
    connect(new_, &QPushButton::clicked, this, &VisitServicesPanel::Nuevo);
    connect(edit_, &QPushButton::clicked, this, &VisitServicesPanel::Editar);
    connect(delete_, &QPushButton::clicked, this, &VisitServicesPanel::Borrar);
    connect(invoice_, &QPushButton::clicked, this, &VisitServicesPanel::Facturar);
    connect(total_, &QPushButton::clicked, this, &VisitServicesPanel::Total);

    auto* commands = new QHBoxLayout;
    for (QWidget* w :
         {static_cast<QWidget*>(new_), static_cast<QWidget*>(edit_), static_cast<QWidget*>(delete_),
          static_cast<QWidget*>(invoice_), static_cast<QWidget*>(total_)})
        commands->addWidget(w);
    commands->addStretch();
    commands->addWidget(earlier_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(grid_, 1);
    // The enabled state of the commands is set once here, before any visit is given.
    updateButtons();
}

VisitServicesPanel::~VisitServicesPanel() = default;

void VisitServicesPanel::setVisit(const ServicesVisit& visit) {
    services_->setVisit(visit);
    showLines();
}

void VisitServicesPanel::reload() {
    services_->reload();
    showLines();
}

// Rebuilds every grid row from the data set. The signal blocker keeps setRowCount and selectRow
// from firing currentCellChanged, which would otherwise move the data set's current row while the
// grid is rebuilt.
void VisitServicesPanel::showLines() {
    fb::DataSet& lines = services_->lines();
    const ServicesVisit& visit = services_->visit();
    // A closed data set shows as an empty grid.
    const int count = lines.isOpen() ? lines.recordCount() : 0;
    QSignalBlocker quiet(grid_);
    grid_->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const fb::RecordView row = lines.record(r);
        const bool patient = billedToPatient(row.asString("FACTURARA"));
        const QStringList cells = {row.asString("IDVISITA"),
                                   row.asDate("FECHA").toString(QStringLiteral("dd/MM/yyyy")),
                                   row.asString("CODSER").trimmed(),
                                   row.asString("LKNOMSER"),
                                   row.asString("LKNOMSERCOM"),
                                   row.asString("CANT"),
                                   priceText(row.asMoney("PVP")),
                                   priceText(row.asMoney("CALCTOTAL")),
                                   patient ? QStringLiteral("PAX") : QStringLiteral("Seguro"),
                                   row.asString("LKFORMAP"),
                                   row.asString("LKNOMMED"),
                                   row.asString("LKNOMEMPRESA"),
                                   row.asString("CALCTARIFA"),
                                   row.asString("OBS")};
        for (int c = 0; c < ColumnCount; ++c)
            grid_->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        for (int c : {Unidades, Pvp, TotalLinea})
            grid_->item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->item(r, FacturarAl)
            ->setIcon(patient ? letterBadge(u'P', QColor(0x40, 0xA0, 0x40))
                              : letterBadge(u'S', QColor(0x40, 0x80, 0xC0)));
        // Lines of earlier visits, which are listed only with the check box on, get a bold white
        // visit number on a dark background.
        if (row.asInt("IDVISITA") != visit.id) {
            QTableWidgetItem* cell = grid_->item(r, Visita);
            QFont bold = cell->font();
            bold.setBold(true);
            cell->setFont(bold);
            cell->setForeground(Qt::white);
            cell->setBackground(kOtherVisit);
        }
        // With visit insurer 5 and tariff 2: a Baremo of 7 is shown red; a Baremo of 5 with TARIFA
        // 3 is shown orange. A Baremo of 0 or 1 that is not the visit's insurer gets no colour.
        const int baremo = row.asInt("BAREMO");
        if (baremo > 1 && baremo != visit.insurer)
            grid_->item(r, Baremo)->setBackground(kOtherInsurer);
        else if (baremo == visit.insurer && row.asInt("TARIFA") != visit.tariff)
            grid_->item(r, Baremo)->setBackground(kOtherRateTable);
    }
    // The data set's current row is selected again after the rebuild, while signals are still
    // blocked.
    if (lines.isOpen() && lines.currentRow() >= 0)
        grid_->selectRow(lines.currentRow());
    updateButtons();
}

// Only "Nuevo servicio" stays enabled without lines; the other four commands need at least one
// line.
void VisitServicesPanel::updateButtons() {
    const bool any = services_->hasLines();
    for (QPushButton* b : {edit_, delete_, invoice_, total_})
        b->setEnabled(any);
}

// The entry window receives the visit's insurer, its tariff and that insurer's payment method.
// After the window closes, the lines are read again, so whatever it saved or dropped shows.
void VisitServicesPanel::openEntry() {
    const ServicesVisit& visit = services_->visit();
    TfIntroser entry(dm_, *tdmf_,
                     {visit.insurer, visit.tariff, services_->insurerPaymentMethod(visit.insurer)}, this);
    // Dialogs opened from within the entry window go through the same runner.
    entry.setDialogRunner([this](QDialog& d) { return runDialog(d); });
    runDialog(entry);
    reload();
}

void VisitServicesPanel::Nuevo() {
    if (services_->Nuevo())
        openEntry();
}

// Does nothing on an empty grid, such as a double click with no lines. When Editar refuses, the
// grid is redrawn from the data set as it now is.
void VisitServicesPanel::Editar() {
    if (!services_->hasLines())
        return;
    if (services_->Editar())
        openEntry();
    else
        showLines();
}

// A database error from the delete is shown rather than passed on. The lines are read again
// whether the delete succeeded, was declined or failed.
void VisitServicesPanel::Borrar() {
    try {
        services_->Borrar();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    reload();
}

// The invoicing window opens only when mayInvoice passes its checks.
void VisitServicesPanel::Facturar() {
    if (!services_->mayInvoice())
        return;
    const ServicesVisit& visit = services_->visit();
    TfFacturar window(dm_, *tdmf_,
                      {visit.id, visit.insurer, visit.tariff, visit.historia, services_->earlierVisits()},
                      this);
    runDialog(window);
    // Issued here, or refused because another workstation invoiced the lines or is invoicing them:
    // either way the lines and the visit's invoices are read again as they now are.
    reload();
    // Emitted after the reload, so the grid is already current when listeners read the visit's
    // invoices.
    Q_EMIT invoicingClosed();
}

void VisitServicesPanel::Total() {
    if (services_->hasLines())
        services_->Total();
}

// Without an injected runner the window runs modally through exec; either way the dialog's result
// is returned.
int VisitServicesPanel::runDialog(QDialog& dialog) {
    return runner_ ? runner_(dialog) : dialog.exec();
}

} // namespace pv
