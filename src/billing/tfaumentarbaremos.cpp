/*
 * Runs the "Aumentar Baremos" dialog: it lists every rate table the RateTableStore knows as a
 * check list, takes a percentage with two decimals and hands both to the store. Ok passes the
 * ticked tables and the typed percentage to RateTableStore::increase and returns its answer. It
 * does not close the dialog itself, so the caller decides what follows a true or false result.
 * Salir only rejects.
 */
#include "billing/tfaumentarbaremos.h"

#include "billing/tfcopiarbaremo.h"
#include "common/dialogparts.h"
#include "common/tpveditnum.h"
#include "common/tpvformutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

TfAumentarBaremos::TfAumentarBaremos(Tdm& dm, QWidget* parent) : QDialog(parent), store_(dm) {
    setObjectName(QStringLiteral("TfAumentarBaremos"));
    setWindowTitle(QStringLiteral("Aumentar Baremos"));

    tables_ = rateTableCheckList(this, "LbBaremos");
    // The check list is filled once, when the dialog is built; tables created later appear only in
    // a new dialog.
    fillRateTableCheckList(tables_, store_.allRateTables());

    percent_ = new TpvEditNum(this);
    percent_->setObjectName(QStringLiteral("EdPorcentaje"));
    percent_->setFdecimales(2);
    auto* percentLabel = new QLabel(QStringLiteral(" Porcentaje "), this);
    percentLabel->setBuddy(percent_);

    QPushButton* ok = namedButton(this, "BbOk", QStringLiteral("Ok"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(ok, &QPushButton::clicked, this, &TfAumentarBaremos::Ok);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* percentRow = new QHBoxLayout;
    percentRow->addWidget(percentLabel);
    percentRow->addWidget(percent_);
    percentRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Seleccione los baremos a aumentar"), this));
    layout->addWidget(tables_, 1);
    layout->addLayout(percentRow);
    layout->addWidget(new QLabel(QStringLiteral("La fórmula utilizada es  :"), this));
    layout->addWidget(new QLabel(QStringLiteral("PrecioNuevo = PrecioActual * ( 1 + (% / 100) )"), this));
    layout->addLayout(buttonRow({quit}, {ok}));
    resize(460, 560);
    rememberWindowState(this, 1);
}

TfAumentarBaremos::~TfAumentarBaremos() = default;

Money TfAumentarBaremos::percent() const {
    // The field's currency value is turned into a Money with scale -4; percent() is the value Ok
    // hands to the store.
    return Money::fromScaled(percent_->GetAsCurrency(), -4);
}

bool TfAumentarBaremos::Ok() {
    // The answer of increase is returned as it stands; nothing here reloads or closes.
    return store_.increase(tickedRateTables(tables_), percent());
}

} // namespace pv
