#pragma once

#include "clinical/paragraphstore.h"

#include <QDialog>

class QTableWidget;

namespace pv {

// "Teclas de texto": the user's texts for Alt and a letter, A to Z but X. Each text is written
// when its cell is left. Opened from the visit screen, Ctrl+Enter on a row gives its text back
// (TextoSeleccionado) and closes.
class TfTeclastxt : public QDialog {
    Q_OBJECT
public:
    TfTeclastxt(ParagraphStore& store, int user, const QString& userName, bool fromVisit,
                QWidget* parent = nullptr);

    QString TextoSeleccionado;
    QTableWidget& grid() const { return *grid_; }
    // Ctrl+Enter on the current row.
    void chooseCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void written(int row);

    ParagraphStore& store_;
    bool fromVisit_;
    std::vector<TextKey> keys_;
    QTableWidget* grid_ = nullptr;
    bool loading_ = false;
};

} // namespace pv
