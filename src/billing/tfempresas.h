#pragma once

#include "billing/masterlist.h"

#include <memory>

namespace pv {

class EntityStore;
class Tdm;

// "Empresas - Profesionales": the practice's invoicing entities, with new, edit and delete. Insert,
// Delete and Enter on the list do the same as "Nuevo", "Borrar" and "Editar"; a double click edits.
class TfEmpresas : public MasterListWindow {
    Q_OBJECT
public:
    explicit TfEmpresas(Tdm& dm, QWidget* parent = nullptr);
    ~TfEmpresas() override;

    EntityStore& store() { return *store_; }

private:
    bool startNew() override;
    bool prepareEdit() override;
    int runEditor() override;
    void remove() override;

    std::unique_ptr<EntityStore> store_;
};

} // namespace pv
