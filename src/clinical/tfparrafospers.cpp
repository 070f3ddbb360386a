#include "clinical/tfparrafospers.h"

#include "common/dialogparts.h"
#include "common/writeproblem.h"
#include "platform/runtime/uiservice.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

TfParrafosPers::TfParrafosPers(ParagraphStore& store, int user, const QString& userName, const QString& tipo,
                               QWidget* parent)
    : QDialog(parent), store_(store), user_(user), tipo_(tipo) {
    setObjectName(QStringLiteral("TfParrafosPers"));
    // Any tipo other than "HC" gets the paragraph captions.
    const bool paragraphs = tipo != QLatin1String("HC");
    setWindowTitle((paragraphs ? QStringLiteral("Personalizar párrafos de ")
                               : QStringLiteral("Personalizar historias clínicas de ")) +
                   userName);
    auto* note = new QLabel(
        paragraphs
            ? QStringLiteral("Esta opción le permite seleccionar los párrafos que desea ver en el cuadro de "
                             "párrafos. Si hay párrafos que usted no usa puede desactivarlos.")
            : QStringLiteral("Esta opción le permite seleccionar las historias clínicas que desea ver en el "
                             "cuadro de historias clínicas. Si hay historias clínicas que usted no usa puede "
                             "desactivarlas."),
        this);
    note->setWordWrap(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ClbItems"));
    for (const HideableItem& item : store_.hideableItems(user, tipo)) {
        auto* row = new QListWidgetItem(item.nombre, list_);
        row->setData(Qt::UserRole, item.id);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(item.shown ? Qt::Checked : Qt::Unchecked);
    }
    QPushButton* all = namedButton(this, "BbMarcarTodos", QStringLiteral("Marcar todos"));
    QPushButton* none = namedButton(this, "BbDesmarcarTodos", QStringLiteral("Desmarcar todos"));
    QPushButton* invert = namedButton(this, "BbInvertir", QStringLiteral("Invertir"));
    save_ = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    // Disabled Guardar marks "no unsaved change"; done relies on this flag.
    save_->setEnabled(false);
    connect(all, &QPushButton::clicked, this, &TfParrafosPers::MarcarTodos);
    connect(none, &QPushButton::clicked, this, &TfParrafosPers::DesmarcarTodos);
    connect(invert, &QPushButton::clicked, this, &TfParrafosPers::Invertir);
    connect(save_, &QPushButton::clicked, this, &TfParrafosPers::Guardar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after the rows were filled, so setting the initial ticks does not count as a
    // change.
    connect(list_, &QListWidget::itemChanged, this, [this] { save_->setEnabled(true); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(list_, 1);
    layout->addLayout(buttonRow({save_, quit}, {all, none, invert}));
    resize(440, 520);
}

// state receives each row's current tick and returns the new one; Invertir turns ticked, unticked
// into unticked, ticked.
void TfParrafosPers::setAll(const std::function<bool(bool)>& state) {
    for (int r = 0; r < list_->count(); ++r) {
        QListWidgetItem* item = list_->item(r);
        item->setCheckState(state(item->checkState() == Qt::Checked) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfParrafosPers::MarcarTodos() {
    setAll([](bool) { return true; });
}

void TfParrafosPers::DesmarcarTodos() {
    setAll([](bool) { return false; });
}

void TfParrafosPers::Invertir() {
    setAll([](bool ticked) { return !ticked; });
}

// Returns false on a failed write, which leaves Guardar enabled and lets done stop the close.
bool TfParrafosPers::Guardar() {
    // Items are kept by number: a paragraph renamed meanwhile is still the same one.
    QSet<int> hidden;
    for (int r = 0; r < list_->count(); ++r)
        if (list_->item(r)->checkState() != Qt::Checked)
            hidden.insert(list_->item(r)->data(Qt::UserRole).toInt());
    try {
        store_.saveHidden(user_, tipo_, hidden);
    } catch (const std::exception& e) {
        reportWriteProblem(e);
        return false;
    }
    // The saved ticks are now the baseline, so closing no longer asks.
    save_->setEnabled(false);
    return true;
}

// Reached by Salir, Escape and the window's close button through QDialog. Declining the question
// closes without saving; accepting it and failing to save keeps the dialog open.
void TfParrafosPers::done(int result) {
    if (save_->isEnabled() &&
        ui().confirm(QStringLiteral("¿ Desea guardar los cambios antes de salir ?"), QStringLiteral("¿ ?")) &&
        !Guardar())
        return;
    QDialog::done(result);
}

} // namespace pv
