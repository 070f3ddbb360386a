/*
 * Shows a visit's invoices in a read-only table, one row per invoice in the order given. show
 * rebuilds every row and keeps each invoice id in the row's first cell. It puts an icon on
 * invoices whose idVisita is -1 or another visit, and colours the series and number when rect is
 * not "N". The last, untitled column is coloured by ownBillingData.
 */
#include "clinical/visitinvoicelist.h"

#include "billing/amounts.h"
#include "common/dialogparts.h"

#include <QHeaderView>

namespace pv {

namespace {

// Column indexes in display order; ColumnCount sizes the table and bounds the loops.
enum Column { Mensual, Serie, Factura, Fecha, Importe, DatosFra, ColumnCount };

const QColor kCorrected(0xFF, 0xE0, 0xC0);

} // namespace

VisitInvoiceList::VisitInvoiceList(QWidget* parent) : QTableWidget(0, ColumnCount, parent) {
    setObjectName(QStringLiteral("GridFacturas"));
    setHorizontalHeaderLabels({QString(), QStringLiteral("Serie"), QStringLiteral("Factura"),
                               QStringLiteral("Fecha"), QStringLiteral("Importe"), QString()});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    // The last, untitled column stretches to fill the width.
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(Fecha, 90);
    setColumnWidth(Importe, 90);
    horizontalHeaderItem(Mensual)->setToolTip(
        QStringLiteral("Un icono indica una factura mensual o una factura\n"
                       "por tratamiento emitida en una visita posterior."));
    for (int c = Serie; c < ColumnCount; ++c)
        horizontalHeaderItem(c)->setToolTip(
            QStringLiteral("En color verde indica unos datos\nde facturación particulares."));
}

void VisitInvoiceList::show(const std::vector<VisitInvoice>& invoices, int visit) {
    // Replaces any earlier rows; an empty vector leaves the table empty.
    setRowCount(static_cast<int>(invoices.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const VisitInvoice& i = invoices.at(static_cast<std::size_t>(r));
        const QStringList cells = {QString(),
                                   i.serie,
                                   QString::number(i.factura),
                                   i.fecha.toString(QStringLiteral("dd/MM/yyyy")),
                                   amountForList(i.importe),
                                   QString()};
        for (int c = 0; c < ColumnCount; ++c)
            setItem(r, c, new QTableWidgetItem(cells.at(c)));
        item(r, Importe)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The invoice id sits under Qt::UserRole of column 0's item.
        item(r, 0)->setData(Qt::UserRole, i.id);
        // Invoices with idVisita -1 get the M badge, and any visit other than the one shown gets
        // the V badge. The visit's own invoices get none.
        if (i.idVisita == -1)
            item(r, Mensual)->setIcon(letterBadge(u'M', QColor(0x40, 0x80, 0xC0)));
        else if (i.idVisita != visit)
            item(r, Mensual)->setIcon(letterBadge(u'V', QColor(0xC0, 0x80, 0x40)));
        // Any rect other than exactly "N", empty included, colours these two cells.
        if (i.rect != QLatin1String("N")) {
            item(r, Serie)->setBackground(kCorrected);
            item(r, Factura)->setBackground(kCorrected);
        }
        item(r, DatosFra)->setBackground(i.ownBillingData ? QColor(Qt::green) : QColor(Qt::white));
    }
}

} // namespace pv
