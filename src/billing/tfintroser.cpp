/*
 * Enters or edits one service line. entry_, built from dm, tdmf and params, owns the line dataset.
 * The widgets start from its fields and push changes back through setBilledTo, chooseRateTable,
 * setCode and updatePrice, then redraw the price and names from the line. Switching the billed
 * party refills the rate tables and payment methods and reads the code again. Leaving the code
 * field, or picking a code in ServiceLookup through F1, F2 or the menu, prices the code. Guardar
 * gathers the widgets into a ServiceEntryForm, and done cancels the entry on every close that did
 * not follow a successful save.
 */
#include "billing/tfintroser.h"

#include "billing/servicestore.h"
#include "billing/tdmf.h"
#include "common/dialogparts.h"
#include "common/tpvcombobox.h"
#include "common/tpvedfecha.h"
#include "common/tpvformutils.h"
#include "db/connectionloss.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// "Ayuda servicios": the services of one rate table, code and one of its names, to pick one.
class ServiceLookup : public QDialog {
public:
    // The services are shown in their given order, or sorted by insurer name when byInsurerName is
    // set. The sort is stable, so equal names keep their given order. The rows point into
    // services, which is only read during construction.
    ServiceLookup(const std::vector<RateTableService>& services, bool byInsurerName, QWidget* parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("TfAyudaServicios"));
        setWindowTitle(QStringLiteral("Ayuda servicios"));
        // The row count is fixed to services.size(), and the loop below fills exactly that many
        // rows from sorted.
        grid_ = new QTableWidget(static_cast<int>(services.size()), 2, this);
        grid_->setObjectName(QStringLiteral("GridAyuda"));
        grid_->setHorizontalHeaderLabels({QStringLiteral("Codigo"), byInsurerName
                                                                        ? QStringLiteral("Nombre del seguro")
                                                                        : QStringLiteral("Nombre interno")});
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid_->setSelectionMode(QAbstractItemView::SingleSelection);
        grid_->verticalHeader()->hide();
        grid_->horizontalHeader()->setStretchLastSection(true);
        std::vector<const RateTableService*> sorted;
        for (const RateTableService& s : services)
            sorted.push_back(&s);
        if (byInsurerName)
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto* a, const auto* b) { return a->insurerName < b->insurerName; });
        for (int r = 0; r < grid_->rowCount(); ++r) {
            const RateTableService& s = *sorted.at(static_cast<std::size_t>(r));
            grid_->setItem(r, 0, new QTableWidgetItem(s.code));
            grid_->setItem(r, 1, new QTableWidgetItem(byInsurerName ? s.insurerName : s.internalName));
        }
        // The first row is preselected, so Aceptar with no click returns the first code. An empty
        // list leaves no current row.
        if (grid_->rowCount() > 0)
            grid_->selectRow(0);
        QPushButton* ok = namedButton(this, "BbAceptar", QStringLiteral("Aceptar"));
        QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
        connect(grid_, &QTableWidget::doubleClicked, this, &QDialog::accept);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid_);
        layout->addLayout(buttonRow({ok, quit}));
        resize(520, 420);
    }
    QString chosen() const {
        const int row = grid_->currentRow();
        // The code comes from column 0 of the current row; with no current row the result is
        // empty.
        return row < 0 ? QString() : grid_->item(row, 0)->text();
    }

private:
    QTableWidget* grid_ = nullptr;
};

void fill(TpvComboBox* combo, const std::vector<std::pair<int, QString>>& items) {
    // Signals are blocked while the combo is cleared and reloaded, so listeners do not see the
    // combo empty or partly loaded; the caller sets the selection afterwards.
    QSignalBlocker quiet(combo);
    combo->Zap();
    for (const auto& [id, name] : items)
        combo->LoadInt(name, id);
}

} // namespace

TfIntroser::TfIntroser(Tdm& dm, Tdmf& tdmf, ServiceEntryParams params, QWidget* parent)
    : QDialog(parent), tdmf_(tdmf), entry_(dm, tdmf, params) {
    setObjectName(QStringLiteral("TfIntroser"));
    setWindowTitle(QStringLiteral("Introducción de servicios"));
    fb::DataSet& line = entry_.line();

    date_ = new TpvEdFecha(this);
    date_->setObjectName(QStringLiteral("EdFecha"));
    date_->SetAsDate(line.asDate("FECHA"));

    auto* billedTo = new QGroupBox(QStringLiteral("Facturar al"), this);
    toInsurer_ = new QRadioButton(QStringLiteral("Seguro"), billedTo);
    toInsurer_->setObjectName(QStringLiteral("RbSeguro"));
    toPatient_ = new QRadioButton(QStringLiteral("Paciente"), billedTo);
    toPatient_->setObjectName(QStringLiteral("RbPaciente"));
    auto* billedRow = new QHBoxLayout(billedTo);
    billedRow->addWidget(toInsurer_);
    billedRow->addWidget(toPatient_);
    // The insurer choice is disabled when entry_ says it is not available; the patient choice
    // always stays enabled.
    toInsurer_->setEnabled(entry_.insurerChoosable());
    connect(toInsurer_, &QRadioButton::clicked, this, [this] {
        entry_.setBilledTo(true);
        showBilledTo();
    });
    connect(toPatient_, &QRadioButton::clicked, this, [this] {
        entry_.setBilledTo(false);
        showBilledTo();
    });

    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("EdCodigo"));
    code_->setMaxLength(10);
    forceUpperCase(code_);
    code_->setText(line.asString("CODSER").trimmed());
    // The filter catches F1 and F2 in the code field; see eventFilter.
    code_->installEventFilter(this);
    // editingFinished fires on Enter or when focus leaves, so a typed code is priced without any
    // button.
    connect(code_, &QLineEdit::editingFinished, this, &TfIntroser::codeLeft);
    auto* search = new QToolButton(this);
    search->setObjectName(QStringLiteral("SbBuscar"));
    search->setText(QStringLiteral("..."));
    search->setPopupMode(QToolButton::InstantPopup);
    auto* searchMenu = new QMenu(search);
    searchMenu->addAction(QStringLiteral("Por nombre interno (F1)"), this, [this] { Buscar(false); });
    searchMenu->addAction(QStringLiteral("Por nombre del seguro (F2)"), this, [this] { Buscar(true); });
    search->setMenu(searchMenu);
    internalName_ = new QLabel(this);
    internalName_->setObjectName(QStringLiteral("LbNombreInterno"));
    insurerName_ = new QLabel(this);
    insurerName_->setObjectName(QStringLiteral("LbNombreSeguro"));

    units_ = new QLineEdit(QString::number(line.asInt("CANT")), this);
    units_->setObjectName(QStringLiteral("EdUnidades"));
    price_ = new QLineEdit(this);
    price_->setObjectName(QStringLiteral("EdPvp"));
    showPrice();

    payment_ = new TpvComboBox(this);
    payment_->setObjectName(QStringLiteral("CbFormaPago"));
    practitioner_ = new TpvComboBox(this);
    practitioner_->setObjectName(QStringLiteral("CbMedico"));
    fill(practitioner_, entry_.practitioners());
    practitioner_->SetKeyInt(line.asInt("IDMEDICO"));
    entity_ = new TpvComboBox(this);
    entity_->setObjectName(QStringLiteral("CbEmpresa"));
    fill(entity_, entry_.entities());
    entity_->SetKeyInt(line.asInt("IDEMPRESA"));
    obs_ = new QLineEdit(line.asString("OBS"), this);
    obs_->setObjectName(QStringLiteral("EdObs"));
    obs_->setMaxLength(100);

    rateBox_ = new QGroupBox(QStringLiteral("Baremo"), this);
    rateBox_->setObjectName(QStringLiteral("GbBaremo"));
    rate_ = new TpvComboBox(rateBox_);
    rate_->setObjectName(QStringLiteral("CbBaremo"));
    (new QVBoxLayout(rateBox_))->addWidget(rate_);
    // Uses activated, which only user picks emit, so the programmatic selection in fillRateTables
    // never reprices. If the line's code no longer matches the field after the change, the field
    // is cleared and focused so a new code can be typed.
    connect(rate_, &QComboBox::activated, this, [this] {
        entry_.chooseRateTable(rate_->GetKeyInt());
        showPrice();
        showNames();
        if (code_->text() != entry_.line().asString("CODSER").trimmed()) {
            code_->clear();
            code_->setFocus();
        }
    });

    updatePrice_ = namedButton(this, "BbActualizarPrecio", QStringLiteral("Actualizar precio"));
    // Actualizar precio is shown only when an existing line is being edited.
    updatePrice_->setVisible(entry_.editing());
    connect(updatePrice_, &QPushButton::clicked, this, &TfIntroser::ActualizarPrecio);
    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(save, &QPushButton::clicked, this, &TfIntroser::Guardar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(code_);
    codeRow->addWidget(search);
    auto* names = new QFormLayout;
    names->addRow(QStringLiteral("Nombre interno"), internalName_);
    names->addRow(QStringLiteral("Nombre para el seguro"), insurerName_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Fecha"), date_);
    form->addRow(billedTo);
    form->addRow(QStringLiteral("Servicio"), codeRow);
    form->addRow(names);
    form->addRow(QStringLiteral("Unidades"), units_);
    form->addRow(QStringLiteral("PVP unitario"), price_);
    form->addRow(QStringLiteral("Forma de pago"), payment_);
    form->addRow(QStringLiteral("Médico que realiza el servicio"), practitioner_);
    form->addRow(QStringLiteral("Quién factura el servicio"), entity_);
    form->addRow(QStringLiteral("Observaciones"), obs_);
    form->addRow(rateBox_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttonRow({save, quit}, {updatePrice_}));
    resize(560, 460);
    rememberWindowState(this, 1);

    // The first full draw: rate tables, payment methods, code, price and names, all read from
    // entry_.
    showBilledTo();
    code_->setFocus();
}

TfIntroser::~TfIntroser() = default;

void TfIntroser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The opening warning runs once, on the first show and after the base has shown the dialog;
    // warned_ stops it on later shows.
    if (!warned_) {
        warned_ = true;
        entry_.warnOnOpening();
    }
}

void TfIntroser::showBilledTo() {
    const bool insurer = entry_.toInsurer();
    {
        QSignalBlocker a(toInsurer_), b(toPatient_);
        toInsurer_->setChecked(insurer);
        toPatient_->setChecked(!insurer);
    }
    fillRateTables();
    fillPaymentMethods();
    // The code is read again because switching the billed party may have changed the line's code.
    code_->setText(entry_.line().asString("CODSER").trimmed());
    showPrice();
    showNames();
}

void TfIntroser::fillRateTables() {
    const RateTableChoice& rates = entry_.rateTables();
    fill(rate_, rates.items);
    // With no selected rate table, the combo shows nothing.
    if (rates.selected)
        rate_->SetKeyInt(*rates.selected);
    else
        rate_->setCurrentIndex(-1);
    rate_->setEnabled(entry_.rateChooserEnabled());
    // The group is shown only when there is more than one rate table; with one, that table is used
    // without asking.
    rateBox_->setVisible(rates.items.size() > 1);
}

void TfIntroser::fillPaymentMethods() {
    fill(payment_, entry_.paymentMethods());
    // A FORMAP that is not among the methods for this billed party leaves no selection.
    if (!payment_->SetKeyInt(entry_.line().asInt("FORMAP")))
        payment_->setCurrentIndex(-1);
}

void TfIntroser::showPrice() {
    price_->setText(priceText(entry_.line().asMoney("PVP")));
}

void TfIntroser::showNames() {
    const fb::DataSet& line = entry_.line();
    const QString code = line.asString("CODSER").trimmed();
    // Lines billed to the patient look up names under id 1, as Buscar does; other lines use
    // paramIdCia.
    const int insurer = entry_.toInsurer() ? entry_.params().paramIdCia : 1;
    const std::optional<ServiceNames> names =
        code.isEmpty() ? std::nullopt : tdmf_.serviceNames(insurer, entry_.chosenTariff(), code);
    internalName_->setText(names ? names->internal : QString());
    insurerName_->setText(names ? names->forInsurer : QString());
}

void TfIntroser::codeLeft() {
    // Stops a nested call while a code is being priced, for example when editingFinished fires
    // again because focus moves during this step.
    if (pricing_)
        return;
    const QString typed = code_->text().trimmed().toUpper();
    // An unchanged code prices nothing, so leaving the field without editing it keeps a hand-typed
    // price.
    if (typed == entry_.line().asString("CODSER").trimmed())
        return;
    pricing_ = true;
    entry_.setCode(typed);
    // A code not in the rate table is cleared and gets focus. Either way, the price and names are
    // then shown from the line.
    if (entry_.priceLine() == PriceResult::NotInRateTable) {
        code_->clear();
        code_->setFocus();
    }
    showPrice();
    showNames();
    pricing_ = false;
}

void TfIntroser::ActualizarPrecio() {
    // Unlike codeLeft, this always reprices, even for an unchanged code. Any result other than
    // Priced clears the code.
    entry_.setCode(code_->text());
    if (entry_.updatePrice() != PriceResult::Priced) {
        code_->clear();
        code_->setFocus();
    }
    showPrice();
    showNames();
}

void TfIntroser::Buscar(bool byInsurerName) {
    // Lines to the patient, and every line of a patient's visit, look in the patient price lists.
    const int insurer =
        !entry_.toInsurer() || entry_.params().paramIdCia == 1 ? 1 : entry_.params().paramIdCia;
    ServiceLookup lookup(tdmf_.rateTableServices(insurer, entry_.chosenTariff()), byInsurerName, this);
    // A rejected lookup, or one with no chosen code, leaves the field as it was.
    if (runDialog(lookup) != QDialog::Accepted || lookup.chosen().isEmpty())
        return;
    code_->setText(lookup.chosen());
    // The chosen code is priced at once. Focus moves to the units only if the code survived,
    // meaning it was not cleared as not in the rate table.
    codeLeft();
    if (!code_->text().isEmpty())
        units_->setFocus();
}

bool TfIntroser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == code_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F1 searches by internal name and F2 by insurer name. Returning true stops the key from
        // reaching the line edit.
        if (key == Qt::Key_F1 || key == Qt::Key_F2) {
            Buscar(key == Qt::Key_F2);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfIntroser::Guardar() {
    if (!date_->accept())
        return false;
    // A code that was typed but not yet left is priced first, so the price field read below
    // already holds that step's price; if the code was cleared, form.code is empty.
    codeLeft();
    ServiceEntryForm form;
    form.fecha = date_->GetAsDate();
    form.code = code_->text();
    form.units = units_->text();
    form.price = price_->text();
    form.formap = payment_->GetKeyInt();
    form.medico = practitioner_->GetKeyInt();
    form.empresa = entity_->GetKeyInt();
    form.obs = obs_->text();
    EntrySave outcome = EntrySave::NotSaved;
    try {
        outcome = entry_.save(form);
    } catch (const fb::Error& e) {
        // Nothing was written; what was typed stays, so the save can be tried again.
        showDatabaseError(e);
        return false;
    }
    // Saved sets saved_ before accept, so done does not cancel the entry. LetGo closes without a
    // save, so done cancels it. Refused and NotSaved keep the dialog open.
    switch (outcome) {
    case EntrySave::Saved:
        saved_ = true;
        accept();
        return true;
    case EntrySave::LetGo:
        reject();
        return false;
    case EntrySave::Refused:
    case EntrySave::NotSaved:
        break;
    }
    return false;
}

void TfIntroser::done(int result) {
    // Every close other than one after Saved cancels the entry, including Salir, Escape and LetGo.
    if (!saved_)
        entry_.cancel();
    QDialog::done(result);
}

int TfIntroser::runDialog(QDialog& dialog) {
    // When runner_ is set, it runs nested dialogs instead of a modal exec.
    return runner_ ? runner_(dialog) : dialog.exec();
}

} // namespace pv
