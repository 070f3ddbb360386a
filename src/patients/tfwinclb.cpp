/*
 * Builds the column chooser: each caption becomes a checkable list item, ticked when the entry of
 * `ticked` at the same index is true. The four buttons only change check states, and Ok only
 * accepts, so the choice stays in the items until the caller reads ticked(). Its entries follow
 * the captions' order, so the caller matches them to its columns by index.
 */
#include "patients/tfwinclb.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

TfWinclb::TfWinclb(const QStringList& captions, const QList<bool>& ticked, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TfWinclb"));
    setWindowTitle(QStringLiteral("Seleccionar columnas"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Clb"));
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto* item = new QListWidgetItem(captions[i], list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A `ticked` list shorter than the captions leaves the remaining items unticked, and extra
        // entries are ignored: three captions with {true} give ticked, unticked, unticked.
        item->setCheckState(i < ticked.size() && ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
    QPushButton* all = namedButton(this, "BbMarcar", QStringLiteral("Marcar todos"));
    QPushButton* none = namedButton(this, "BbDesmarcar", QStringLiteral("Desmarcar todos"));
    QPushButton* invert = namedButton(this, "BbInvertir", QStringLiteral("Invertir"));
    QPushButton* ok = namedButton(this, "BbOk", QStringLiteral("Ok"));
    connect(all, &QPushButton::clicked, this, [this] { markAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { markAll(false); });
    connect(invert, &QPushButton::clicked, this, &TfWinclb::invert);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttonRow({ok}, {all, none, invert}));
    resize(420, 520);
    rememberWindowState(this, 1);
}

// One entry per list item, so the size is the caption count and not the length of the list the
// constructor was given.
QList<bool> TfWinclb::ticked() const {
    QList<bool> out;
    for (int i = 0; i < list_->count(); ++i)
        out << (list_->item(i)->checkState() == Qt::Checked);
    return out;
}

void TfWinclb::markAll(bool on) {
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TfWinclb::invert() {
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

} // namespace pv
