#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QTableView;

namespace pv {

class PaymentMethodStore;
class Tdm;
class TfFormasp2;
namespace fb {
class DataSetModel;
}

// "Formas de pago": the payment methods by name, each for patients or for insurers; new, edit
// (also Enter and a double click) and delete (also Delete; Insert is new). CONTADO is neither
// edited nor deleted.
class TfFormasp : public QDialog {
    Q_OBJECT
public:
    explicit TfFormasp(Tdm& dm, QWidget* parent = nullptr);
    ~TfFormasp() override;

    PaymentMethodStore& store() { return *store_; }
    QTableView& grid() const { return *grid_; }
    void Nuevo();
    void Editar();
    void Borrar();
    // How the editor is run (tests work it instead of a modal loop).
    void setEditorRunner(std::function<int(TfFormasp2&)> runner) { runner_ = std::move(runner); }

private:
    int runEditor();
    void selectCurrent();

    std::unique_ptr<PaymentMethodStore> store_;
    std::unique_ptr<fb::DataSetModel> model_;
    QTableView* grid_ = nullptr;
    std::function<int(TfFormasp2&)> runner_;
};

} // namespace pv
