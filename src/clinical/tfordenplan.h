#pragma once

#include "clinical/paragraphstore.h"

#include <QDialog>

class QComboBox;
class QListWidget;

namespace pv {

// "Ordenar plantillas": the order in which a paragraph's templates are offered. "Subir" and
// "Bajar" (or dragging) move a template; "Guardar" numbers them from 0 in the order shown.
class TfOrdenplan : public QDialog {
    Q_OBJECT
public:
    TfOrdenplan(ParagraphStore& store, QWidget* parent = nullptr);

    void selectParagraph(int id);
    void Subir();
    void Bajar();
    void Guardar();
    QListWidget& list() const { return *list_; }
    // The templates' numbers in the order shown.
    std::vector<int> shownOrder() const;

private:
    void load();
    void move(int by);

    ParagraphStore& store_;
    std::vector<Paragraph> paragraphs_;
    QComboBox* paragraph_ = nullptr;
    QListWidget* list_ = nullptr;
};

} // namespace pv
