/*
 * Edits one invoice's observations in a rich-text field bound to the store's invoice data set. The
 * constructor opens the invoice through the store, and only when that succeeds are the caption and
 * the editor filled and bound. GuardarYSalir flushes the editor into the record, saves, and closes
 * the dialog according to the outcome. done() cancels the store's pending change on every close
 * that did not save.
 */
#include "billing/tfeditarobs.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "common/tpvrichedit.h"
#include "db/connectionloss.h"
#include "platform/fb/error.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

TfEditarObs::TfEditarObs(Tdm& dm, int invoice, QWidget* parent) : QDialog(parent), store_(dm) {
    setObjectName(QStringLiteral("TfEditarObs"));
    setWindowTitle(QStringLiteral("Editar Observaciones"));
    loaded_ = store_.open(invoice);

    // When open fails, the caption is empty and the editor stays unbound; GuardarYSalir then
    // returns false at once.
    auto* caption = new QLabel(loaded_ ? store_.caption() : QString(), this);
    caption->setObjectName(QStringLiteral("LbFactura"));
    obs_ = new TpvDBRichEdit(this);
    obs_->setObjectName(QStringLiteral("MemoObs"));
    if (loaded_)
        obs_->bind(&store_.invoice(), QStringLiteral("OBS"));
    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar y salir"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir sin guardar"));
    connect(save, &QPushButton::clicked, this, &TfEditarObs::GuardarYSalir);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(obs_, 1);
    layout->addLayout(buttonRow({save, quit}));
    resize(560, 380);
    rememberWindowState(this, 1);
}

TfEditarObs::~TfEditarObs() = default;

// A database error is shown and leaves the dialog open, and NotSaved also leaves it open. Saved
// accepts; any other outcome rejects, which cancels the edit through done().
bool TfEditarObs::GuardarYSalir() {
    if (!loaded_)
        return false;
    obs_->flush();
    ObservationsSave outcome = ObservationsSave::NotSaved;
    try {
        outcome = store_.save();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return false;
    }
    if (outcome == ObservationsSave::NotSaved)
        return false;
    // Set before accept() because accept() goes through done(), which cancels the store unless
    // saved_ is true.
    saved_ = outcome == ObservationsSave::Saved;
    if (saved_)
        accept();
    else
        reject();
    return saved_;
}

void TfEditarObs::done(int result) {
    if (!saved_ && loaded_)
        store_.cancel();
    QDialog::done(result);
}

} // namespace pv
