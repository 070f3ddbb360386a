#pragma once

#include <QDialog>
#include <memory>

class QTableView;

namespace pv {

class EntityStore;
class Tdm;
namespace fb {
class DataSetModel;
}

// "Empresas - Profesionales": the practice's invoicing entities, with new, edit and delete. Insert,
// Delete and Enter on the list do the same as "Nuevo", "Borrar" and "Editar"; a double click edits.
class TfEmpresas : public QDialog {
    Q_OBJECT
public:
    explicit TfEmpresas(Tdm& dm, QWidget* parent = nullptr);
    ~TfEmpresas() override;

    EntityStore& store() { return *store_; }
    void Nuevo();
    void Editar();
    void Borrar();

private:
    void showCurrent();

    std::unique_ptr<EntityStore> store_;
    std::unique_ptr<fb::DataSetModel> model_;
    QTableView* grid_ = nullptr;
};

} // namespace pv
