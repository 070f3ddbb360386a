/*
 * Edits one service's code and name, both bound through a FieldBinder to the current row of the
 * store's servicios data set. Guardar turns the store's save outcome into either closing the
 * window or moving the focus to the field at fault. Cancelar and closing drop the unsaved changes
 * through the store.
 */
#include "billing/tfservicios2.h"

#include "billing/servicestore.h"
#include "common/dialogparts.h"
#include "common/fieldbinder.h"
#include "common/tpvformutils.h"
#include "platform/fb/dataset.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

TfServicios2::TfServicios2(ServiceStore& store, QWidget* parent) : MasterEditor(parent), store_(store) {
    const bool isNew = store_.isNew();
    setObjectName(QStringLiteral("TfServicios2"));
    setWindowTitle(isNew ? QStringLiteral("Nuevo servicio") : QStringLiteral("Editar servicio"));

    binder_ = new FieldBinder(&store_.servicios(), this);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("EdCodigo"));
    binder_->bindText(code_, QStringLiteral("CODIGO"), true);
    // The code is the key every price and service line uses: it is given once.
    code_->setReadOnly(!isNew);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("EdNombre"));
    binder_->bindText(name_, QStringLiteral("NOMBRE"), true);

    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* cancel = namedButton(this, "BbCancelar", QStringLiteral("Cancelar"));
    connect(save, &QPushButton::clicked, this, &TfServicios2::Guardar);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Código"), code_);
    form->addRow(QStringLiteral("Nombre"), name_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttonRow({save, cancel}));
    resize(460, 140);
    rememberWindowState(this, 1);
    (isNew ? code_ : name_)->setFocus();
}

bool TfServicios2::Guardar() {
    // An empty optional means the save did not complete; the window stays as it is.
    const std::optional<ServiceSave> outcome = trySave([this] { return store_.Guardar(); });
    if (!outcome)
        return false;
    switch (*outcome) {
    case ServiceSave::Saved:
        closeSaved();
        return true;
    case ServiceSave::CodeProblem:
        // The store reported the code as the field at fault, so the cursor goes there to correct
        // it.
        code_->setFocus();
        break;
    case ServiceSave::NameProblem:
        // The store reported the name as the field at fault.
        name_->setFocus();
        break;
    case ServiceSave::NotSaved:
        // The user may have chosen to see the service as it now is.
        binder_->showRecord();
        break;
    }
    return false;
}

void TfServicios2::dropUnsaved() {
    store_.Cancelar();
}

} // namespace pv
