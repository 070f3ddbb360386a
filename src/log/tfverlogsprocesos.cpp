/*
 * Builds the dialog for picking processes. It shows one checkable row for each log action code
 * from 1 to kLogActionCount, each ticked when its code is in the set passed in. Buttons tick all
 * rows, untick all rows, accept or reject. Row i stands for code i + 1, so the constructor's loop
 * and selection() must keep the same order. Callers read selection() once the dialog has closed.
 */
#include "log/tfverlogsprocesos.h"

#include "log/logactions.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

TfVerlogsProcesos::TfVerlogsProcesos(const QSet<int>& selected, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfVerlogsProcesos"));
    setWindowTitle(QStringLiteral("Seleccionar procesos"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ClbProcesos"));
    // Codes start at 1, so row 0 holds code 1; selection() undoes this offset with i + 1.
    for (int code = 1; code <= kLogActionCount; ++code) {
        auto* item = new QListWidgetItem(processText(code), list_);
        // Without ItemIsUserCheckable the row would show its check state but the user could not
        // toggle it.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(selected.contains(code) ? Qt::Checked : Qt::Unchecked);
    }
    auto* all = new QPushButton(QStringLiteral("Marcar todos"), this);
    auto* none = new QPushButton(QStringLiteral("Desmarcar todos"), this);
    auto* save = new QPushButton(QStringLiteral("Guardar"), this);
    auto* quit = new QPushButton(QStringLiteral("Salir"), this);
    all->setObjectName(QStringLiteral("BbMarcar"));
    none->setObjectName(QStringLiteral("BbDesmarcar"));
    save->setObjectName(QStringLiteral("BbGuardar"));
    quit->setObjectName(QStringLiteral("BbSalir"));
    connect(all, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { setAll(false); });
    // "Guardar" only accepts; the ticks are read afterwards through selection(), while "Salir"
    // ends the dialog with a rejected result.
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {all, none, save, quit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(360, 520);
}

void TfVerlogsProcesos::setAll(bool ticked) {
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QSet<int> TfVerlogsProcesos::selection() const {
    QSet<int> codes;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            codes.insert(i + 1);
    return codes;
}

} // namespace pv
