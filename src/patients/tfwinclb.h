#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;

namespace pv {

// "Seleccionar columnas": a tick list of column captions with "Marcar todos", "Desmarcar todos",
// "Invertir" and "Ok".
class TfWinclb : public QDialog {
    Q_OBJECT
public:
    TfWinclb(const QStringList& captions, const QList<bool>& ticked, QWidget* parent = nullptr);

    QList<bool> ticked() const;
    void markAll(bool on);
    void invert();

private:
    QListWidget* list_ = nullptr;
};

} // namespace pv
