#pragma once

#include "clinical/paragraphstore.h"

#include <QDialog>

class QTableWidget;

namespace pv {

// "Seleccione una plantilla": the templates the caller gives, the first one current; Enter or a
// double click chooses one (idSeleccionado), Esc none (0).
class TfWinplan : public QDialog {
    Q_OBJECT
public:
    TfWinplan(const std::vector<Template>& templates, QWidget* parent = nullptr);

    int idSeleccionado = 0;
    void choose();
    QTableWidget& grid() const { return *grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<Template> templates_;
    QTableWidget* grid_ = nullptr;
};

} // namespace pv
