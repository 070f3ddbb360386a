#pragma once

#include "clinical/tdmv.h"

#include <QTableWidget>
#include <vector>

namespace pv {

// The invoices of a visit on the "Servicios" tab: its own, the monthly invoices that hold its
// lines and invoices issued at another visit with its lines. Corrected invoices have their series
// and number on another colour, invoices with billing data of their own show it in green, and an
// icon tells a monthly invoice or one of another visit.
class VisitInvoiceList : public QTableWidget {
    Q_OBJECT
public:
    explicit VisitInvoiceList(QWidget* parent = nullptr);
    void show(const std::vector<VisitInvoice>& invoices, int visit);
};

} // namespace pv
