/*
 * Dialog that lists agendas by kind of owner and creates, renames and deletes agendas that belong
 * to no practitioner, through AgendaStore. Three exclusive filter buttons choose what applyFilter
 * reads into rows_, and the table model is rebuilt from rows_ row for row, so a grid row is also
 * an index into rows_. Each action reads the selected entry through current(), checks the user
 * number (-1 has the administrator's rights), asks for input, writes to the store, then reloads
 * with applyFilter and reselects; a store exception goes to reportProblem, which reports it and
 * reloads the list.
 */
#include "agenda/tfagendasnomed.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "common/writeproblem.h"
#include "config/runstate.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// Longest name the input box accepts, for a new agenda and for a rename alike.
constexpr int kMaxName = 50;

// Checkable, so the exclusive button group keeps only one filter pressed at a time.
QToolButton* filterButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setCheckable(true);
    return b;
}

} // namespace

TfAgendasNomed::TfAgendasNomed(AgendaStore& store, int user, QWidget* parent)
    : QDialog(parent), store_(store), user_(user) {
    setObjectName(QStringLiteral("TfAgendasNomed"));
    setWindowTitle(QStringLiteral("Agendas"));
    auto* note = new QLabel(
        QStringLiteral("Esta pantalla le permite crear agendas que no están asociadas a un médico."), this);
    note->setWordWrap(true);

    doctors_ = filterButton(this, "SbMedicos", QStringLiteral("Agendas de Médicos"));
    others_ = filterButton(this, "SbOtras", QStringLiteral("Otras agendas"));
    all_ = filterButton(this, "SbTodas", QStringLiteral("Todas"));
    auto* filters = new QButtonGroup(this);
    filters->setExclusive(true);
    for (QToolButton* b : {doctors_, others_, all_})
        filters->addButton(b);
    // The list opens on the agendas without a practitioner, the ones this dialog edits.
    others_->setChecked(true);
    connect(filters, &QButtonGroup::buttonClicked, this, &TfAgendasNomed::applyFilter);

    // The model belongs to the window, not to the grid, so that the grid never outlives it.
    model_ = new QStandardItemModel(0, 2, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Nombre")});
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgAgendas"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_->setColumnWidth(0, 40);
    // A double click edits the row under the same checks as the Editar button.
    connect(grid_, &QTableView::doubleClicked, this, &TfAgendasNomed::Editar);

    QPushButton* add = namedButton(this, "BbNuevo", QStringLiteral("Nuevo"));
    QPushButton* edit = namedButton(this, "BbEditar", QStringLiteral("Editar"));
    QPushButton* remove = namedButton(this, "BbBorrar", QStringLiteral("Borrar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    // With no auto-default button, Enter is not taken by whichever button has focus; Return and
    // Enter reach the shortcuts below instead.
    for (QPushButton* b : {add, edit, remove, quit})
        b->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &TfAgendasNomed::Nuevo);
    connect(edit, &QPushButton::clicked, this, &TfAgendasNomed::Editar);
    connect(remove, &QPushButton::clicked, this, &TfAgendasNomed::Borrar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // The list's keys, wherever the focus is in the window: the grid would take Delete and
    // Enter for itself otherwise.
    const auto key = [this](QKeySequence sequence, void (TfAgendasNomed::*action)()) {
        auto* shortcut = new QShortcut(sequence, this);
        // WidgetWithChildrenShortcut makes the key fire when the focus is on this dialog or any
        // widget inside it.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_Insert), &TfAgendasNomed::Nuevo);
    key(QKeySequence(Qt::Key_Delete), &TfAgendasNomed::Borrar);
    key(QKeySequence(Qt::Key_Return), &TfAgendasNomed::Editar);
    key(QKeySequence(Qt::Key_Enter), &TfAgendasNomed::Editar);

    auto* filterRow = new QHBoxLayout;
    for (QToolButton* b : {doctors_, others_, all_})
        filterRow->addWidget(b);
    filterRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(filterRow);
    layout->addWidget(grid_);
    layout->addLayout(buttonRow({quit}, {add, edit, remove}));
    resize(480, 420);
    rememberWindowState(this, 1, {grid_});
    // Fills the grid once for the initial "Otras agendas" filter.
    applyFilter();
}

void TfAgendasNomed::applyFilter() {
    // Médicos or Todas when their button is checked; any other state falls back to Otras.
    const AgendaOwnerFilter filter = doctors_->isChecked() ? AgendaOwnerFilter::Medicos
                                     : all_->isChecked()   ? AgendaOwnerFilter::Todas
                                                           : AgendaOwnerFilter::Otras;
    // The selected agenda's id is taken before rows_ is replaced, since current() points into
    // rows_; it is 0 when nothing is selected, and select then falls back to the first row.
    const int keep = current() ? current()->id : 0;
    rows_ = store_.agendaOwners(filter);
    // Static, so the two badge icons are built on the first call and shared by every later reload.
    static const QIcon doctor = letterBadge(u'M', QColor(0x2f, 0x6f, 0xb5));
    static const QIcon other = letterBadge(u'G', QColor(0x8a, 0x5a, 0xb0));
    // setRowCount trims or grows the model to the new list, and each row is then replaced through
    // setItem.
    model_->setRowCount(static_cast<int>(rows_.size()));
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        const AgendaEntry& a = rows_[static_cast<std::size_t>(row)];
        // Tipo "M" marks a practitioner's agenda; any other value gets the other badge and
        // tooltip.
        auto* kind = new QStandardItem(a.tipo == u"M" ? doctor : other, QString());
        kind->setToolTip(a.tipo == u"M" ? QStringLiteral("Agenda de médico") : QStringLiteral("Otra agenda"));
        kind->setEditable(false);
        auto* name = new QStandardItem(a.name);
        name->setEditable(false);
        model_->setItem(row, 0, kind);
        model_->setItem(row, 1, name);
    }
    select(keep);
}

// Selects the row whose entry has this id; when no row matches (deleted, filtered out or 0) the
// first row is selected instead, and nothing at all when the list is empty.
void TfAgendasNomed::select(int id) {
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row)
        if (rows_[static_cast<std::size_t>(row)].id == id) {
            grid_->selectRow(row);
            return;
        }
    if (!rows_.empty())
        grid_->selectRow(0);
}

// Null when the grid has no current index (row -1) or the row lies past the end of rows_; the
// pointer stays valid only until applyFilter replaces rows_.
const AgendaEntry* TfAgendasNomed::current() const {
    const int row = grid_->currentIndex().row();
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

// After a failed write the list is read again, so the grid shows what the store holds.
void TfAgendasNomed::reportProblem(const std::exception& e) {
    reportWriteProblem(e);
    applyFilter();
}

void TfAgendasNomed::Nuevo() {
    // Only user -1 may create; anyone else is refused before any name is asked.
    if (user_ != -1) {
        ui().info(QStringLiteral("Solo el administrador puede crear agendas.") + blankLine() +
                  QStringLiteral("Inicie sesión como administrador."));
        return;
    }
    const std::optional<QString> typed = ui().inputText(
        QStringLiteral("Nueva Agenda"), QStringLiteral("Introduzca el nombre de la nueva agenda"), QString(),
        {kMaxName, true, false});
    // Cancelling gives no value and so an empty name; names are trimmed and upper-cased, so " box
    // " becomes "BOX".
    const QString name = typed ? typed->trimmed().toUpper() : QString();
    if (name.isEmpty())
        return;
    try {
        // Names are shared with users: a name already held by any user or agenda is refused.
        if (store_.nameTaken(name)) {
            ui().warning(QStringLiteral("Ya hay un usuario o una agenda que se llama ") + name + u'.' +
                         blankLine() + QStringLiteral("Elija otro nombre."));
            return;
        }
        const int id = store_.createOtherAgenda(name);
        // The new agenda has no practitioner, so the Médicos filter would not list it; switching
        // to Todas lets select find it.
        if (!others_->isChecked() && !all_->isChecked())
            all_->setChecked(true);
        applyFilter();
        select(id);
    } catch (const std::exception& e) {
        reportProblem(e);
    }
}

void TfAgendasNomed::Editar() {
    const AgendaEntry* row = current();
    if (!row)
        return;
    // A non-administrator may rename only the agenda whose id equals his own user number.
    if (user_ != -1 && row->id != user_) {
        ui().info(QStringLiteral("Acceso restringido al administrador."));
        return;
    }
    if (row->tipo == u"M") {
        ui().info(QStringLiteral("Las agendas de médicos no se pueden editar."));
        return;
    }
    // Copied because applyFilter replaces rows_ and would leave row dangling.
    const AgendaEntry was = *row;
    const std::optional<QString> typed =
        ui().inputText(QStringLiteral("Renombrar agenda"), QStringLiteral("Introduzca el nuevo nombre"),
                       was.name, {kMaxName, true, false});
    const QString name = typed ? typed->trimmed().toUpper() : QString();
    // A cancelled or unchanged name writes nothing.
    if (name.isEmpty() || name == was.name)
        return;
    try {
        // The same shared-name check as Nuevo, here given the agenda's own id as well.
        if (store_.nameTaken(name, was.id)) {
            ui().warning(QStringLiteral("Ya hay un usuario o una agenda que se llama ") + name + u'.' +
                         blankLine() + QStringLiteral("Elija otro nombre."));
            return;
        }
        store_.renameAgenda(was.id, was.name, name);
        applyFilter();
        select(was.id);
    } catch (const std::exception& e) {
        reportProblem(e);
    }
}

void TfAgendasNomed::Borrar() {
    const AgendaEntry* row = current();
    if (!row)
        return;
    // Deleting is for the administrator only, even for a user's own agenda.
    if (user_ != -1) {
        ui().info(QStringLiteral("Sólo el administrador puede eliminar agendas.") + blankLine() +
                  QStringLiteral("Inicie sesión como administrador."));
        return;
    }
    const AgendaEntry was = *row;
    // The default answer is No, so a stray Enter keeps the agenda and its appointments.
    if (!ui().confirm(QStringLiteral("Si borra esta agenda se borrarán también todas sus citas.") +
                          blankLine() + QStringLiteral("¿ Seguro que quiere borrar la agenda ") + was.name +
                          QStringLiteral(" ?"),
                      QStringLiteral("¡ Atención !"), Answer::No))
        return;
    try {
        store_.deleteAgenda(was.id, was.name);
        // The deleted id is gone from the reloaded list, so select falls back to the first row.
        applyFilter();
    } catch (const std::exception& e) {
        reportProblem(e);
    }
}

} // namespace pv
