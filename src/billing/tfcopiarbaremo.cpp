/*
 * Builds the "Copiar Baremo" dialog and the tick-box list of rate tables that other windows also
 * use. The user first picks an origin insurer, which refills the origin table combo. Picking an
 * origin table then rebuilds the destination list with every rate table except that origin. The
 * tick boxes and radio groups say what to copy and how to treat values and services the
 * destinations already have. request() gathers the window's state into a RateCopy, and Copiar()
 * passes it to the store's copy with a callback that drives the progress bar.
 */
#include "billing/tfcopiarbaremo.h"

#include "common/dialogparts.h"
#include "common/tpvcombobox.h"
#include "common/tpvformutils.h"
#include "common/tpvprogressbar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <functional>

namespace pv {

namespace {

// Item data roles where each list entry keeps its table's insurer and tariff keys.
// fillRateTableCheckList writes them and tickedRateTables reads them back, so both must use these
// same two roles.
constexpr int kInsurerRole = Qt::UserRole;
constexpr int kTariffRole = Qt::UserRole + 1;

// Registers the button in the group under id, so the group's checkedId() later yields that id. The
// button starts unchecked, so checkedId() stays -1 until the user picks one.
QRadioButton* radio(QWidget* parent, QButtonGroup* group, const char* name, const QString& caption, int id) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    group->addButton(b, id);
    return b;
}

// Every copy option starts ticked and stays on until the user clears it.
QCheckBox* ticked(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setChecked(true);
    return b;
}

// Maps each item's current check state through state, so one loop serves tick all (always
// Checked), untick all (always Unchecked) and invert (Checked becomes Unchecked, any other state
// becomes Checked).
void tickAll(QListWidget* list, const std::function<Qt::CheckState(Qt::CheckState)>& state) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state(list->item(i)->checkState()));
}

} // namespace

// Builds an empty list and wires its context menu. A right click at a point calls showMarkingMenu
// with three actions, in order tick all, untick all and invert. The lambdas capture only the list
// pointer, and the list itself is the connection's context object, so the handler is disconnected
// when the list is destroyed.
QListWidget* rateTableCheckList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, list, [list](const QPoint& at) {
        showMarkingMenu(
            list, at, [list] { tickAll(list, [](Qt::CheckState) { return Qt::Checked; }); },
            [list] { tickAll(list, [](Qt::CheckState) { return Qt::Unchecked; }); },
            [list] {
                tickAll(list,
                        [](Qt::CheckState s) { return s == Qt::Checked ? Qt::Unchecked : Qt::Checked; });
            });
    });
    return list;
}

// Replaces the whole contents: clear() drops earlier items and their ticks. Each table then gets
// one entry, in the given order, showing its caption, user-checkable and unticked, with its keys
// stored under the two roles. An empty vector leaves the list empty.
void fillRateTableCheckList(QListWidget* list, const std::vector<RateTableRef>& tables) {
    list->clear();
    for (const RateTableRef& t : tables) {
        auto* item = new QListWidgetItem(t.caption, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        item->setData(kInsurerRole, t.insurer);
        item->setData(kTariffRole, t.tariff);
    }
}

// Rebuilds RateTableRef values from the ticked entries, in list order: the keys come from the item
// roles and the caption from the item text. Partially checked entries are skipped, and with
// nothing ticked the result is empty.
std::vector<RateTableRef> tickedRateTables(const QListWidget* list) {
    std::vector<RateTableRef> tables;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        if (item->checkState() == Qt::Checked)
            tables.push_back(
                {item->data(kInsurerRole).toInt(), item->data(kTariffRole).toInt(), item->text()});
    }
    return tables;
}

// store_ is built from dm before any widget, because the origin insurer combo is filled from it
// straight away.
TfCopiarBaremo::TfCopiarBaremo(Tdm& dm, QWidget* parent) : QDialog(parent), store_(dm) {
    setObjectName(QStringLiteral("TfCopiarBaremo"));
    setWindowTitle(QStringLiteral("Copiar Baremo"));

    originInsurer_ = new TpvComboBox(this);
    originInsurer_->setObjectName(QStringLiteral("CbSeguroOrigen"));
    for (const RateChoice& c : store_.insurers())
        originInsurer_->LoadInt(c.name, c.key);
    originInsurer_->setCurrentIndex(-1);
    // Connected only after filling and resetting to -1, so neither the loads nor the reset run
    // originInsurerChosen during construction.
    connect(originInsurer_, &QComboBox::currentIndexChanged, this, &TfCopiarBaremo::originInsurerChosen);
    originTable_ = new TpvComboBox(this);
    originTable_->setObjectName(QStringLiteral("CbBaremoOrigen"));
    // Any change of origin table, including a reset to -1, rebuilds the destinations so the
    // current origin is left out.
    connect(originTable_, &QComboBox::currentIndexChanged, this, &TfCopiarBaremo::fillDestinations);

    destinations_ = rateTableCheckList(this, "LbDestinos");

    auto* what = new QGroupBox(QStringLiteral("¿ Qué hay que copiar ?"), this);
    copyName_ = ticked(what, "ChkNombre", QStringLiteral("Copiar el nombre del seguro"));
    copyCode_ = ticked(what, "ChkCodigo", QStringLiteral("Copiar el código del seguro"));
    copyPrice_ = ticked(what, "ChkPvp", QStringLiteral("Copiar el PVP"));
    auto* whatLayout = new QVBoxLayout(what);
    whatLayout->addWidget(copyName_);
    whatLayout->addWidget(copyCode_);
    whatLayout->addWidget(copyPrice_);

    auto* existingBox = new QGroupBox(
        QStringLiteral(
            "Si el baremo de destino ya tiene un valor en lo que estamos copiando, ¿ qué hacemos ?"),
        this);
    // No button of either group is checked at start, so request() leaves existing and extra
    // untouched until the user chooses.
    existing_ = new QButtonGroup(this);
    auto* existingLayout = new QHBoxLayout(existingBox);
    existingLayout->addWidget(radio(existingBox, existing_, "RbReemplazar", QStringLiteral("Reemplazar"),
                                    static_cast<int>(WhenExisting::Reemplazar)));
    existingLayout->addWidget(radio(existingBox, existing_, "RbConservar", QStringLiteral("Conservar"),
                                    static_cast<int>(WhenExisting::Conservar)));

    auto* extraBox = new QGroupBox(
        QStringLiteral(
            "Si el baremo de destino tiene algún servicio que no esta en el origien ¿ qué hacemos ?"),
        this);
    extra_ = new QButtonGroup(this);
    auto* extraLayout = new QHBoxLayout(extraBox);
    extraLayout->addWidget(radio(extraBox, extra_, "RbConservarSobrantes", QStringLiteral("Conservar"),
                                 static_cast<int>(WhenExtra::Conservar)));
    extraLayout->addWidget(radio(extraBox, extra_, "RbEliminar", QStringLiteral("Eliminar"),
                                 static_cast<int>(WhenExtra::Eliminar)));

    progress_ = new TpvProgressBar(this);
    progress_->setObjectName(QStringLiteral("PbCopia"));
    // Stays hidden until the first progress call of a copy shows it.
    progress_->hide();

    QPushButton* copy = namedButton(this, "BbCopiar", QStringLiteral("Copiar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(copy, &QPushButton::clicked, this, &TfCopiarBaremo::Copiar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* origin = new QGridLayout;
    origin->addWidget(new QLabel(QStringLiteral("Seguro"), this), 0, 0);
    origin->addWidget(originInsurer_, 0, 1);
    origin->addWidget(new QLabel(QStringLiteral("Baremo"), this), 1, 0);
    origin->addWidget(originTable_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Baremo de origen"), this));
    layout->addLayout(origin);
    layout->addWidget(new QLabel(QStringLiteral("Baremos de destino"), this));
    layout->addWidget(destinations_, 1);
    layout->addWidget(what);
    layout->addWidget(existingBox);
    layout->addWidget(extraBox);
    layout->addWidget(progress_);
    layout->addLayout(buttonRow({quit}, {copy}));
    resize(560, 640);
    // Runs once with no origin chosen, so the list starts with every rate table.
    fillDestinations();
    rememberWindowState(this, 1);
}

TfCopiarBaremo::~TfCopiarBaremo() = default;

// Refills the table combo for the chosen insurer. The QSignalBlocker scope stops each index change
// from Zap, the loads and the reset from calling fillDestinations; the single explicit call after
// the block rebuilds the destinations once. An index of -1 (no insurer) leaves the table combo
// empty.
void TfCopiarBaremo::originInsurerChosen(int index) {
    {
        const QSignalBlocker quiet(originTable_);
        originTable_->Zap();
        if (index >= 0)
            for (const RateChoice& c : store_.rateTables(originInsurer_->GetKeyInt()))
                originTable_->LoadInt(c.name, c.key);
        originTable_->setCurrentIndex(-1);
    }
    fillDestinations();
}

// Re-reads every rate table from the store into tables_ and shows all of them except the one
// matching both chosen keys. Example: with insurer 3 and table 1 chosen, the entry (3, 1) is
// hidden while (3, 0) and (4, 1) are shown. With either combo unset, nothing is hidden. The list
// is refilled from scratch, so earlier ticks are lost.
void TfCopiarBaremo::fillDestinations() {
    tables_ = store_.allRateTables();
    std::vector<RateTableRef> shown;
    const bool originChosen = originInsurer_->currentIndex() >= 0 && originTable_->currentIndex() >= 0;
    for (const RateTableRef& t : tables_)
        if (!originChosen || t.insurer != originInsurer_->GetKeyInt() ||
            t.tariff != originTable_->GetKeyInt())
            shown.push_back(t);
    fillRateTableCheckList(destinations_, shown);
}

// The origin is set only when both combos have a selection. Its caption is the insurer's text
// alone when the table key is 0; otherwise it is insurer and table joined by " - ", e.g. "A" and
// "B" give "A - B". Each policy is copied only when a button of its group is checked, since
// checkedId() is -1 otherwise.
RateCopy TfCopiarBaremo::request() const {
    RateCopy copy;
    if (originInsurer_->currentIndex() >= 0 && originTable_->currentIndex() >= 0) {
        const int insurer = originInsurer_->GetKeyInt();
        const int tariff = originTable_->GetKeyInt();
        const QString caption =
            tariff == 0 ? originInsurer_->currentText()
                        : originInsurer_->currentText() + QStringLiteral(" - ") + originTable_->currentText();
        copy.origin = RateTableRef{insurer, tariff, caption};
    }
    copy.destinations = tickedRateTables(destinations_);
    copy.copyName = copyName_->isChecked();
    copy.copyCode = copyCode_->isChecked();
    copy.copyPrice = copyPrice_->isChecked();
    if (existing_->checkedId() >= 0)
        copy.existing = static_cast<WhenExisting>(existing_->checkedId());
    if (extra_->checkedId() >= 0)
        copy.extra = static_cast<WhenExtra>(extra_->checkedId());
    return copy;
}

// Runs the copy through the store with shown as its progress callback and returns the store's
// result. The bar is hidden again whether the copy returns or throws, and any exception is
// rethrown after hiding it.
bool TfCopiarBaremo::Copiar() {
    // Each call sets the maximum to total and the value to done; only the call with done 0 also
    // starts and shows the bar. Example: calls (0, 5), (1, 5) … (5, 5) show the bar on the first
    // call and end with it at 5 of 5.
    const auto shown = [this](int done, int total) {
        progress_->setMaximum(total);
        if (done == 0) {
            progress_->Start();
            progress_->show();
        }
        progress_->setValue(done);
        // The window is drawn again between the steps; typing waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    bool copied = false;
    try {
        copied = store_.copy(request(), shown);
    } catch (...) {
        progress_->hide();
        throw;
    }
    progress_->hide();
    return copied;
}

} // namespace pv
