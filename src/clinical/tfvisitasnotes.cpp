// The "Observaciones" and "Servicios" tabs of the visit screen.
#include "clinical/tfvisitas.h"

#include "billing/tfeditarobs.h"
#include "billing/visitservicespanel.h"
#include "clinical/visitdiarytab.h"
#include "clinical/visitinvoicelist.h"
#include "platform/fb/dataset.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

// Builds two group boxes, each holding a notes editor and a "?" button that shows the Ctrl
// shortcut list. Typing in either editor writes straight into the OBS field of its dataset.
QWidget* TfVisitas::buildNotesTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    visitNotesBox_ = new QGroupBox(QStringLiteral("Observaciones exclusivas de esta visita"), page);
    auto* patientBox =
        new QGroupBox(QStringLiteral("Observaciones del paciente - Visibles en todas las visitas"), page);
    visitNotes_ = new QPlainTextEdit(visitNotesBox_);
    visitNotes_->setObjectName(QStringLiteral("MemoObsVisita"));
    patientNotes_ = new QPlainTextEdit(patientBox);
    patientNotes_->setObjectName(QStringLiteral("MemoObsPaciente"));
    const QString keys =
        QStringLiteral("Ctrl+F : Insertar Fecha\nCtrl+H : Insertar Hora\nCtrl+G : Insertar Fecha y Hora");
    // Both boxes get the same wiring. Comparing notes with visitNotes_ picks the button's object
    // name and the dataset the text goes to.
    for (auto [box, notes] : {std::pair{visitNotesBox_, visitNotes_}, std::pair{patientBox, patientNotes_}}) {
        auto* inside = new QVBoxLayout(box);
        inside->addWidget(notes);
        auto* info = new QPushButton(QStringLiteral("?"), box);
        info->setObjectName(notes == visitNotes_ ? QStringLiteral("BbInfoObsVisita")
                                                 : QStringLiteral("BbInfoObsPaciente"));
        info->setFixedWidth(24);
        connect(info, &QPushButton::clicked, this, [keys] { ui().info(keys); });
        inside->addWidget(info, 0, Qt::AlignRight);
        // This form's event filter sees the editor's focus and key events.
        notes->installEventFilter(this);
        connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] {
            // Text changes made while showing_ is set leave the dataset untouched and do not flag
            // the editor.
            if (showing_)
                return;
            fb::DataSet& rows = notes == visitNotes_ ? store_->IbdVisitas() : store_->IbdPac();
            // With no open dataset or no current row there is nothing to write into, so the text
            // stays only in the editor.
            if (!rows.isOpen() || rows.currentRow() < 0)
                return;
            // Only a row in Browse state is switched to edit; a row already being edited just
            // receives the new value.
            if (rows.state() == fb::DataSetState::Browse)
                rows.edit();
            rows.setValue(QStringLiteral("OBS"), notes->toPlainText());
            // leaveNotes checks this flag on focus loss to decide whether to save.
            notes->setProperty("changed", true);
        });
        layout->addWidget(box, 1);
    }
    return page;
}

bool TfVisitas::notesEvent(QPlainTextEdit* notes, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        // When the notes get focus with no visit stored (id 0) and none being entered, the hint is
        // shown and focus moves to newVisit_. Returning false still lets the editor handle the
        // event.
        if (!enteringVisit() && store_->visitId() == 0) {
            ui().info(newVisitHint());
            newVisit_->setFocus();
        }
        return false;
    case QEvent::FocusOut:
        leaveNotes(notes);
        return false;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Without Ctrl, or on a read-only editor, the key reaches the editor as usual.
        if (!(key->modifiers() & Qt::ControlModifier) || notes->isReadOnly())
            return false;
        if (key->key() == Qt::Key_F)
            insertStamp(notes, true, false);
        else if (key->key() == Qt::Key_H)
            insertStamp(notes, false, true);
        else if (key->key() == Qt::Key_G)
            insertStamp(notes, true, true);
        else
            return false;
        // Returning true consumes Ctrl+F, Ctrl+H or Ctrl+G so the editor does not also act on it;
        // Ctrl+G, for instance, inserts date and time. Any other Ctrl key falls through with
        // false.
        return true;
    }
    default:
        return false;
    }
}

void TfVisitas::insertStamp(QPlainTextEdit* notes, bool date, bool time) {
    // Straight at the caret: the clipboard keeps what the user put there.
    notes->insertPlainText(notesStamp(date, time, clock().now()));
}

void TfVisitas::leaveNotes(QPlainTextEdit* notes) {
    // The flag is cleared before Guardar, so a later focus loss without new typing does not save
    // again. While swClosing is set, no save happens here.
    if (!notes->property("changed").toBool() || swClosing)
        return;
    notes->setProperty("changed", false);
    Guardar();
}

QWidget* TfVisitas::buildServicesTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    invoices_ = new VisitInvoiceList(page);
    layout->addWidget(invoices_, 1);
    invoiceNotes_ = new QPushButton(QStringLiteral("Editar Observaciones de la factura"), page);
    invoiceNotes_->setObjectName(QStringLiteral("BbEditarObsFactura"));
    // Enabled only once showServices finds at least one invoice row.
    invoiceNotes_->setEnabled(false);
    connect(invoiceNotes_, &QPushButton::clicked, this, &TfVisitas::EditarObservacionesFactura);
    layout->addWidget(invoiceNotes_, 0, Qt::AlignLeft);
    services_ = new VisitServicesPanel(dm_, page);
    services_->setDialogRunner([this](QDialog& d) { return runDialog(d); });
    // When invoicing closes, the diary is marked stale and both the invoices and the services are
    // shown again.
    connect(services_, &VisitServicesPanel::invoicingClosed, this, [this] {
        diary_->markStale();
        showServices(true);
    });
    layout->addWidget(services_, 1);
    return page;
}

void TfVisitas::showServices(bool invoicesToo) {
    const fb::DataSet& visit = store_->IbdVisitas();
    const bool hasVisit = visit.isOpen() && visit.currentRow() >= 0;
    // While a visit is being entered the id is 0, so the tab works against no stored visit.
    const int id = enteringVisit() ? 0 : store_->visitId();
    if (invoicesToo) {
        // Records the visit id the invoice list was last filled for.
        servicesLoadedFor_ = id;
        invoices_->show(store_->invoices(id), id);
    }
    // Recomputed on every call, even when the list was not reloaded.
    invoiceNotes_->setEnabled(invoices_->rowCount() > 0);
    ServicesVisit shown;
    shown.id = id;
    shown.historia = store_->historia();
    // Without a current visit row, insurer, tariff, practitioner, date and copayer keep
    // ServicesVisit's defaults.
    if (hasVisit) {
        shown.insurer = visit.asInt("SEGURO");
        shown.tariff = visit.asInt("TARIFA");
        shown.practitioner = visit.asInt("MEDICO");
        shown.date = visit.asDateTime("FECHA").date();
        shown.copayer = visit.asInt("COPAGOCIA");
    }
    // The invoices store follows the visit's insurer on every entry to the tab.
    services_->setVisit(shown);
}

void TfVisitas::EditarObservacionesFactura() {
    const int row = invoices_->currentRow();
    // With no selected row, or no item in its first cell, there is no invoice to edit. The invoice
    // id comes from that cell's UserRole data.
    if (row < 0 || !invoices_->item(row, 0))
        return;
    TfEditarObs editor(dm_, invoices_->item(row, 0)->data(Qt::UserRole).toInt(), this);
    // If the editor reports it did not load, no dialog runs.
    if (!editor.loaded())
        return;
    runDialog(editor);
}

} // namespace pv
