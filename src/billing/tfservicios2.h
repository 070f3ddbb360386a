#pragma once

#include "billing/masterlist.h"

class QLineEdit;

namespace pv {

class FieldBinder;
class ServiceStore;

// "Nuevo servicio" / "Editar servicio": the code (only for a new service) and the name of the
// current row of the service list.
class TfServicios2 : public MasterEditor {
    Q_OBJECT
public:
    explicit TfServicios2(ServiceStore& store, QWidget* parent = nullptr);

    // "Guardar": saves and closes; false (and the window stays) when the service was not saved.
    bool Guardar();

private:
    void dropUnsaved() override;

    ServiceStore& store_;
    FieldBinder* binder_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLineEdit* name_ = nullptr;
};

} // namespace pv
