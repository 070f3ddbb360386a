#pragma once

#include "clinical/paragraphstore.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace pv {

// Which paragraphs ('PAR') or clinical-history layouts ('HC') a user sees on the visit screen: a
// tick per item; "Guardar" keeps a hidden mark for every unticked one.
class TfParrafosPers : public QDialog {
    Q_OBJECT
public:
    TfParrafosPers(ParagraphStore& store, int user, const QString& userName, const QString& tipo,
                   QWidget* parent = nullptr);

    void MarcarTodos();
    void DesmarcarTodos();
    void Invertir();
    bool Guardar();
    QListWidget& list() const { return *list_; }

protected:
    void done(int result) override;

private:
    void setAll(const std::function<bool(bool)>& state);

    ParagraphStore& store_;
    int user_;
    QString tipo_;
    QListWidget* list_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace pv
