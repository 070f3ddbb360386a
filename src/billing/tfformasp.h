#pragma once

#include "billing/masterlist.h"

#include <functional>
#include <memory>

namespace pv {

class PaymentMethodStore;
class Tdm;
class TfFormasp2;

// "Formas de pago": the payment methods by name, each for patients or for insurers; new, edit
// (also Enter and a double click) and delete (also Delete; Insert is new). CONTADO is neither
// edited nor deleted.
class TfFormasp : public MasterListWindow {
    Q_OBJECT
public:
    explicit TfFormasp(Tdm& dm, QWidget* parent = nullptr);
    ~TfFormasp() override;

    PaymentMethodStore& store() { return *store_; }
    // How the editor is run (tests work it instead of a modal loop).
    void setEditorRunner(std::function<int(TfFormasp2&)> runner);

private:
    bool startNew() override;
    bool prepareEdit() override;
    int runEditor() override;
    void remove() override;

    std::unique_ptr<PaymentMethodStore> store_;
};

} // namespace pv
