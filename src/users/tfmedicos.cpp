/*
 * The user list: a table over UsersData's data set, filtered by kind and by active state. Nuevo,
 * Editar and Borrar hand off to UsersData and to the TfMedicos2 editor. fb::DataSetModel exposes
 * five columns of the data set. UsersGridModel, a proxy on top of it, replaces the text of the
 * flag columns with ticks and gives the name a letter badge. The grid's current row is pushed to
 * the data set with moveTo, and after a filter change or a deletion the first row is selected
 * again.
 */
#include "users/tfmedicos.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "users/tfmedicos2.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// Column positions follow the order given to setColumns in the constructor; the proxy and the
// header's stretch setting depend on that order.
enum Column { Nombre, Activo, Colegiado, Agenda, Lopd };

// The list's marks and icons over the plain columns of the data set.
class UsersGridModel : public QIdentityProxyModel {
public:
    UsersGridModel(fb::DataSet& users, QObject* parent) : QIdentityProxyModel(parent), users_(users) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const int column = index.column();
        // Reads a field of the same row straight from the data set by name, so flags that are not
        // shown as columns, such as TIPO, can be read too.
        const auto flag = [this, &index](const char* field) {
            return users_.valueAt(index.row(), users_.fieldIndex(QLatin1String(field))).toString().trimmed();
        };
        if (column == Nombre && role == Qt::DecorationRole) {
            static const QIcon doctor = letterBadge(u'M', QColor(0x2f, 0x6f, 0xb5));
            static const QIcon staff = letterBadge(u'A', QColor(0x3a, 0x9a, 0x5b));
            // TIPO 'A' gets the A badge; any other value, empty included, gets the M badge.
            return flag("TIPO") == u'A' ? staff : doctor;
        }
        if (column == Activo || column == Agenda || column == Lopd) {
            // The flag columns show no text, only the tick.
            if (role == Qt::DisplayRole)
                return QVariant();
            if (role == Qt::CheckStateRole) {
                bool on = false;
                // ACTIVO and LOPDSW are ticked on 'S'. Agenda is ticked only for TIPO 'M' whose
                // SINAGENDA is not 'S', so staff never show a tick there.
                if (column == Activo)
                    on = flag("ACTIVO") == u'S';
                else if (column == Agenda)
                    on = flag("TIPO") == u'M' && flag("SINAGENDA") != u'S';
                else
                    on = flag("LOPDSW") == u'S';
                return on ? Qt::Checked : Qt::Unchecked;
            }
            if (role == Qt::ToolTipRole && column == Lopd)
                return QStringLiteral("Coletilla LOPD personalizada");
        }
        return QIdentityProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Ticks are shown but cannot be changed from the grid, because the editable and
        // user-checkable flags are removed.
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable & ~Qt::ItemIsUserCheckable;
    }

private:
    fb::DataSet& users_;
};

QToolButton* toggle(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

TfMedicos::TfMedicos(Tdm& dm, const TpvEncrypt& scrambler, QWidget* parent)
    : QDialog(parent), users_(std::make_unique<UsersData>(dm, scrambler)), scrambler_(scrambler) {
    setObjectName(QStringLiteral("TfMedicos"));
    setWindowTitle(QStringLiteral("Usuarios"));

    all_ = toggle(this, "SbTodos", QStringLiteral("Todos"));
    doctors_ = toggle(this, "SbMedicos", QStringLiteral("Médicos"));
    staff_ = toggle(this, "SbAdministrativos", QStringLiteral("Administrativos"));
    onlyActive_ = toggle(this, "SbActivos", QStringLiteral("Sólo Activos"));
    auto* kinds = new QButtonGroup(this);
    kinds->setExclusive(true);
    for (QToolButton* b : {all_, doctors_, staff_})
        kinds->addButton(b);
    all_->setChecked(true);
    onlyActive_->setChecked(true);
    connect(kinds, &QButtonGroup::buttonClicked, this, &TfMedicos::applyFilter);
    connect(onlyActive_, &QToolButton::clicked, this, &TfMedicos::applyFilter);

    // The data set is filtered to all kinds, active only, before the model is built, matching the
    // buttons pressed above.
    users_->filter(UserKindFilter::Todos, true);
    model_ = std::make_unique<fb::DataSetModel>(&users_->medicos());
    model_->setColumns({QStringLiteral("NOMBRE"), QStringLiteral("ACTIVO"), QStringLiteral("COLEGIADO"),
                        QStringLiteral("SINAGENDA"), QStringLiteral("LOPDSW")},
                       {QStringLiteral("Nombre"), QStringLiteral("Activo"), QStringLiteral("Colegiado"),
                        QStringLiteral("Agenda"), QStringLiteral("LOPD")});
    auto* view = new UsersGridModel(users_->medicos(), this);
    view->setSourceModel(model_.get());

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgMedicos"));
    grid_->setModel(view);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(Nombre, QHeaderView::Stretch);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The data set's current record follows the row chosen in the grid.
                if (current.isValid())
                    users_->medicos().moveTo(current.row());
            });
    connect(grid_, &QTableView::doubleClicked, this, &TfMedicos::Editar);

    QPushButton* add = namedButton(this, "BbNuevo", QStringLiteral("Nuevo"));
    QPushButton* edit = namedButton(this, "BbEditar", QStringLiteral("Editar"));
    QPushButton* remove = namedButton(this, "BbBorrar", QStringLiteral("Borrar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(add, &QPushButton::clicked, this, &TfMedicos::Nuevo);
    connect(edit, &QPushButton::clicked, this, &TfMedicos::Editar);
    connect(remove, &QPushButton::clicked, this, &TfMedicos::Borrar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* filters = new QHBoxLayout;
    for (QToolButton* b : {all_, doctors_, staff_})
        filters->addWidget(b);
    filters->addSpacing(16);
    filters->addWidget(onlyActive_);
    filters->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_);
    layout->addLayout(buttonRow({quit}, {add, edit, remove}));
    resize(640, 480);
    rememberWindowState(this, 1, {grid_});
    if (users_->medicos().recordCount() > 0)
        grid_->selectRow(0);
}

TfMedicos::~TfMedicos() {
    // Members are destroyed before the QDialog base deletes its child widgets. Without this, the
    // table and the proxy would outlive the source model, so the view drops its model first and
    // then model_ is released.
    grid_->setModel(nullptr);
    model_.reset();
}

void TfMedicos::applyFilter() {
    const UserKindFilter kind = doctors_->isChecked() ? UserKindFilter::Medicos
                                : staff_->isChecked() ? UserKindFilter::Administrativos
                                                      : UserKindFilter::Todos;
    users_->filter(kind, onlyActive_->isChecked());
    // With an empty result, nothing is selected.
    if (users_->medicos().recordCount() > 0)
        grid_->selectRow(0);
}

void TfMedicos::Nuevo() {
    if (!users_->Nuevo())
        return;
    TfMedicos2 editor(*users_, scrambler_, true, this);
    editor.exec();
    // After the editor closes, the grid selects whatever record the data set is on.
    grid_->selectRow(users_->medicos().currentRow());
}

void TfMedicos::Editar() {
    if (!users_->mayEdit())
        return;
    // What another workstation saved since the list was read is what gets edited.
    if (!users_->reloadForEdit())
        return;
    TfMedicos2 editor(*users_, scrambler_, false, this);
    editor.exec();
    // A user deleted elsewhere while the editor was open leaves the list.
    fb::DataSet& m = users_->medicos();
    // reloadCurrent returning false is taken to mean the record is gone; the row is selected again
    // only if the data set is still on a record afterwards.
    if (m.currentRow() >= 0 && !m.reloadCurrent() && m.currentRow() >= 0)
        grid_->selectRow(m.currentRow());
}

void TfMedicos::Borrar() {
    // A user made inactive leaves the list while "Sólo Activos" is pressed; a deleted one leaves it
    // in any case.
    if (users_->Borrar())
        applyFilter();
}

} // namespace pv
