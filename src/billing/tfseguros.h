#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QTableView;

namespace pv {

class InsurerStore;
class Tdm;
class TfSeguros2;
namespace fb {
class DataSetModel;
}

// "Seguros": the insurers by name, with whether each has documents, its agenda warning period
// and its agenda colour; new, edit (also Enter and a double click) and delete (also Delete; Insert
// is new).
class TfSeguros : public QDialog {
    Q_OBJECT
public:
    explicit TfSeguros(Tdm& dm, QWidget* parent = nullptr);
    ~TfSeguros() override;

    InsurerStore& store() { return *store_; }
    QTableView& grid() const { return *grid_; }
    void Nuevo();
    void Editar();
    void Borrar();
    // How the editor is run (tests work it instead of a modal loop).
    void setEditorRunner(std::function<int(TfSeguros2&)> runner) { runner_ = std::move(runner); }

private:
    int runEditor();
    void selectCurrent();

    std::unique_ptr<InsurerStore> store_;
    std::unique_ptr<fb::DataSetModel> model_;
    QTableView* grid_ = nullptr;
    std::function<int(TfSeguros2&)> runner_;
};

} // namespace pv
