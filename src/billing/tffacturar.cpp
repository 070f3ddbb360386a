/*
 * Builds the invoicing dialog and issues one invoice from it. The entity combo is filled once from
 * invoicingEntities; each entity change refills the billed-party combo from billedPartyKinds, and
 * each billed-party or checkbox change runs showAddressBox, which shows the address group only for
 * a patient invoice with the checkbox ticked. So control runs constructor, then fillBilledParties,
 * then showAddressBox. Facturar gathers every widget into an InvoicingForm for issueVisitInvoice
 * and closes the dialog only when that call returns an invoice, which is kept in invoice_.
 */
#include "billing/tffacturar.h"

#include "common/dialogparts.h"
#include "common/tpvcombobox.h"
#include "common/tpvedfecha.h"
#include "common/tpvformutils.h"
#include "common/tpvrichedit.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/runtime/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// Item data of the billed-to combo. showAddressBox and Facturar compare currentData against these
// two values, never the index, so the item order can change without breaking them.
const QString kPatient = QStringLiteral("P");
const QString kInsurer = QStringLiteral("S");

} // namespace

TfFacturar::TfFacturar(Tdm& dm, Tdmf& tdmf, InvoicingScope scope, QWidget* parent)
    : QDialog(parent), dm_(dm), tdmf_(tdmf), scope_(scope) {
    setObjectName(QStringLiteral("TfFacturar"));
    setWindowTitle(QStringLiteral("Facturar"));

    entity_ = new TpvComboBox(this);
    entity_->setObjectName(QStringLiteral("CbEmpresa"));
    billedTo_ = new QComboBox(this);
    billedTo_->setObjectName(QStringLiteral("CbFacturarA"));
    date_ = new TpvEdFecha(this);
    date_->setObjectName(QStringLiteral("EdFecha"));
    date_->SetAsDate(clock().today());
    obs_ = new TpvRichEdit(this);
    obs_->setObjectName(QStringLiteral("MemoObs"));
    ownAddress_ = new QCheckBox(QStringLiteral("Emitir la factura con datos distintos del paciente"), this);
    ownAddress_->setObjectName(QStringLiteral("CbDatosDistintos"));

    addressBox_ = new QGroupBox(QStringLiteral("Datos de facturación"), this);
    addressBox_->setObjectName(QStringLiteral("GbDatosFacturacion"));
    // Each edit is parented to addressBox_, so hiding the group hides all seven at once; length
    // caps how many characters can be typed.
    const auto edit = [this](const char* name, int length) {
        auto* e = new QLineEdit(addressBox_);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(length);
        return e;
    };
    nombre_ = edit("EdNombre", 50);
    forceUpperCase(nombre_);
    direccion_ = edit("EdDireccion", 50);
    direccion2_ = edit("EdDireccion2", 50);
    cp_ = edit("EdCp", 5);
    poblacion_ = edit("EdPoblacion", 50);
    provincia_ = edit("EdProvincia", 30);
    nif_ = edit("EdNif", 20);
    forceUpperCase(nif_);
    auto* address = new QFormLayout(addressBox_);
    address->addRow(QStringLiteral("Nombre"), nombre_);
    address->addRow(QStringLiteral("Dirección"), direccion_);
    address->addRow(QString(), direccion2_);
    address->addRow(QStringLiteral("CP"), cp_);
    address->addRow(QStringLiteral("Población"), poblacion_);
    address->addRow(QStringLiteral("Provincia"), provincia_);
    address->addRow(QStringLiteral("NIF"), nif_);

    QPushButton* issue = namedButton(this, "BbFacturar", QStringLiteral("Facturar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(issue, &QPushButton::clicked, this, &TfFacturar::Facturar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Servicios facturados por"), entity_);
    form->addRow(QStringLiteral("Servicios facturados a"), billedTo_);
    form->addRow(QStringLiteral("Fecha de la factura"), date_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Observaciones de la factura"), this));
    layout->addWidget(obs_, 1);
    layout->addWidget(ownAddress_);
    layout->addWidget(addressBox_);
    layout->addLayout(buttonRow({issue, quit}));
    resize(520, 560);
    rememberWindowState(this, 1);

    // The entities that have something to invoice here; the only one is chosen for the user.
    const auto entities = invoicingEntities(dm_.reading(), scope_);
    // Each pair is (id, name): the name is the visible text and the id is the key that GetKeyInt
    // later returns.
    for (const auto& [id, name] : entities)
        entity_->LoadInt(name, id);
    // With exactly one entity it is selected and the combo is locked. With none or several,
    // nothing is selected and the combo stays enabled; for example, three entities give index -1
    // and the user must choose.
    entity_->setCurrentIndex(entities.size() == 1 ? 0 : -1);
    entity_->setEnabled(entities.size() != 1);
    // Connected only after the combo is filled, so loading it does not run fillBilledParties; the
    // explicit call below does the first fill.
    connect(entity_, &QComboBox::currentIndexChanged, this, &TfFacturar::fillBilledParties);
    connect(billedTo_, &QComboBox::currentIndexChanged, this, &TfFacturar::showAddressBox);
    connect(ownAddress_, &QCheckBox::toggled, this, &TfFacturar::showAddressBox);
    fillBilledParties();
}

TfFacturar::~TfFacturar() = default;

void TfFacturar::fillBilledParties() {
    const BilledPartyKinds kinds = billedPartyKinds(dm_.reading(), scope_, entity_->GetKeyInt());
    {
        // Blocked so that clearing, adding and selecting do not each run showAddressBox; it runs
        // once after the block instead.
        QSignalBlocker quiet(billedTo_);
        billedTo_->clear();
        billedTo_->addItem(QStringLiteral("Paciente"), kPatient);
        billedTo_->addItem(QStringLiteral("Seguro"), kInsurer);
        const bool both = kinds.patient && kinds.insurer;
        // Both kinds pending gives no preselection and an enabled combo. Only patient selects 0,
        // only insurer selects 1, and neither leaves -1. In every case but both, the choice is
        // locked.
        billedTo_->setCurrentIndex(both ? -1 : kinds.patient ? 0 : kinds.insurer ? 1 : -1);
        billedTo_->setEnabled(both);
    }
    showAddressBox();
}

void TfFacturar::showAddressBox() {
    // With nothing selected, currentData is an invalid QVariant whose string is empty, so patient
    // is false and the checkbox is hidden.
    const bool patient = billedTo_->currentData().toString() == kPatient;
    ownAddress_->setVisible(patient);
    // A tick left on a hidden checkbox is cleared, so it cannot carry over to an insurer invoice.
    // The signal is blocked so toggled does not call this method again.
    if (!patient && ownAddress_->isChecked()) {
        QSignalBlocker quiet(ownAddress_);
        ownAddress_->setChecked(false);
    }
    addressBox_->setVisible(patient && ownAddress_->isChecked());
}

bool TfFacturar::Facturar() {
    // If the date is not accepted, nothing is built and the dialog stays open.
    if (!date_->accept())
        return false;
    InvoicingForm form;
    form.entity = entity_->GetKeyInt();
    // With no billed party selected, toInsurer keeps its default value in InvoicingForm.
    if (billedTo_->currentIndex() >= 0)
        form.toInsurer = billedTo_->currentData().toString() == kInsurer;
    form.date = date_->GetAsDate();
    // Observations are sent as RTF only when their plain text has something other than whitespace;
    // otherwise the field keeps its default.
    if (!obs_->toPlainText().trimmed().isEmpty())
        form.observations = QString::fromUtf8(obs_->rtf());
    // Checked against the billed party again, so a tick only counts for a patient invoice.
    form.ownAddress = ownAddress_->isChecked() && billedTo_->currentData().toString() == kPatient;
    form.address = {nombre_->text(),    direccion_->text(), direccion2_->text(), cp_->text(),
                    poblacion_->text(), provincia_->text(), nif_->text()};
    // An empty result means nothing was issued; invoice_ stays empty, issued() stays false and the
    // dialog stays open.
    invoice_ = issueVisitInvoice(dm_, tdmf_, scope_, form, runState().CurrentUserId);
    if (!invoice_)
        return false;
    accept();
    return true;
}

} // namespace pv
