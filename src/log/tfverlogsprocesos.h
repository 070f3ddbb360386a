#pragma once

#include <QDialog>
#include <QSet>

class QListWidget;

namespace pv {

// "Seleccionar procesos": the 31 processes of the activity log, ticked as currently selected.
class TfVerlogsProcesos : public QDialog {
    Q_OBJECT
public:
    TfVerlogsProcesos(const QSet<int>& selected, QWidget* parent = nullptr);
    // The ticks, as "Guardar" leaves them.
    QSet<int> selection() const;
    void setAll(bool ticked);

private:
    QListWidget* list_;
};

} // namespace pv
