/*
 * Edits the current payment method in place. The name is bound to NOMBRE through a FieldBinder on
 * the store's dataset. The two radio buttons write the kind through store_.setKind, and showKind
 * redraws them from store_.kind whenever the dataset moves or changes state. Guardar saves through
 * trySave and closes, and dropUnsaved cancels the store, so each way out of the dialog ends either
 * in a save or in a cancel.
 */
#include "billing/tfformasp2.h"

#include "billing/paymentmethodstore.h"
#include "common/dialogparts.h"
#include "common/fieldbinder.h"
#include "common/tpvformutils.h"
#include "platform/fb/dataset.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv {

TfFormasp2::TfFormasp2(PaymentMethodStore& store, QWidget* parent) : MasterEditor(parent), store_(store) {
    setObjectName(QStringLiteral("TfFormasp2"));
    setWindowTitle(store_.isNew() ? QStringLiteral("Nueva forma de pago")
                                  : QStringLiteral("Modificar forma de pago"));
    store_.prepareEditor();
    fb::DataSet& f = store_.formasPago();
    binder_ = new FieldBinder(&f, this);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("EdNombre"));
    binder_->bindText(name_, QStringLiteral("NOMBRE"), true);

    auto* kind = new QGroupBox(QStringLiteral("Para pacientes"), this);
    kind->setObjectName(QStringLiteral("RgTipo"));
    privados_ = new QRadioButton(QStringLiteral("Privados"), kind);
    privados_->setObjectName(QStringLiteral("RbPrivados"));
    seguros_ = new QRadioButton(QStringLiteral("Seguros"), kind);
    seguros_->setObjectName(QStringLiteral("RbSeguros"));
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(privados_);
    kindLayout->addWidget(seguros_);
    // The buttons use clicked, not toggled, so only a user's click reaches the store; the
    // setChecked calls in showKind never emit clicked.
    connect(privados_, &QRadioButton::clicked, this,
            [this] { store_.setKind(PaymentMethodStore::kPrivados); });
    connect(seguros_, &QRadioButton::clicked, this, [this] { store_.setKind(PaymentMethodStore::kSeguros); });
    // Both signals redraw the buttons, for example after the row changes or after Cancelar or
    // Guardar changes the dataset's state, so the buttons always match the stored kind.
    connect(&f, &fb::DataSet::currentRowChanged, this, &TfFormasp2::showKind);
    connect(&f, &fb::DataSet::stateChanged, this, &TfFormasp2::showKind);
    // First draw for the row being edited.
    showKind();

    auto* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    auto* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(save, &QPushButton::clicked, this, &TfFormasp2::Guardar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nombre"), name_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(kind);
    layout->addStretch();
    layout->addLayout(buttonRow({save, quit}));
    resize(360, 220);
    name_->setFocus();
    rememberWindowState(this, 1);
}

void TfFormasp2::showKind() {
    const QChar k = store_.kind();
    // Neither ticked when the row has no kind: both buttons may then be unticked.
    for (QRadioButton* b : {privados_, seguros_})
        b->setAutoExclusive(false);
    // A kind that is neither mark leaves both buttons unticked; exclusivity is switched back on
    // afterwards, so a user's click still keeps only one ticked.
    privados_->setChecked(k == PaymentMethodStore::kPrivados);
    seguros_->setChecked(k == PaymentMethodStore::kSeguros);
    for (QRadioButton* b : {privados_, seguros_})
        b->setAutoExclusive(true);
}

bool TfFormasp2::Guardar() {
    // trySave gives an optional result. No result and false are both treated as not saved, and the
    // window stays open with what was typed.
    if (!trySave([this] { return store_.Guardar(); }).value_or(false))
        return false;
    closeSaved();
    return true;
}

void TfFormasp2::dropUnsaved() {
    store_.Cancelar(); // "Salir": what was typed and not saved is dropped
}

} // namespace pv
