#pragma once

#include "billing/masterlist.h"

#include <functional>
#include <memory>

namespace pv {

class InsurerStore;
class Tdm;
class TfSeguros2;

// "Seguros": the insurers by name, with whether each has documents, its agenda warning period
// and its agenda colour; new, edit (also Enter and a double click) and delete (also Delete; Insert
// is new).
class TfSeguros : public MasterListWindow {
    Q_OBJECT
public:
    explicit TfSeguros(Tdm& dm, QWidget* parent = nullptr);
    ~TfSeguros() override;

    InsurerStore& store() { return *store_; }
    // How the editor is run (tests work it instead of a modal loop).
    void setEditorRunner(std::function<int(TfSeguros2&)> runner);

private:
    bool startNew() override;
    bool prepareEdit() override;
    int runEditor() override;
    void remove() override;

    std::unique_ptr<InsurerStore> store_;
};

} // namespace pv
