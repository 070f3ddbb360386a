#include "billing/tfempresas.h"

#include "billing/entitystore.h"
#include "billing/tfempresas2.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace pv {

namespace {

enum Column { Nombre, Serie, Irpf, Predeterminada, Doc };

// The list's marks over the plain columns: the withholding percentage of entities subject to it,
// a tick for the default entity and an icon for those with documents.
class EntitiesGridModel : public QIdentityProxyModel {
public:
    EntitiesGridModel(fb::DataSet& entities, QObject* parent)
        : QIdentityProxyModel(parent), entities_(entities) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto value = [this, &index](const char* field) {
            return entities_.valueAt(index.row(), entities_.fieldIndex(QLatin1String(field)));
        };
        const auto flag = [&value](const char* field) { return value(field).toString().trimmed(); };
        switch (index.column()) {
        case Irpf:
            if (role == Qt::DisplayRole)
                return flag("IRPFSW") == u'S'
                           ? fb::value::toMoney(value("IRPFPOR")).toString().replace(u'.', u',') +
                                 QStringLiteral(" %")
                           : QString();
            break;
        case Predeterminada:
            if (role == Qt::DisplayRole)
                return QVariant();
            if (role == Qt::CheckStateRole)
                return flag("PREDETERMINADA") == u'S' ? Qt::Checked : Qt::Unchecked;
            break;
        case Doc:
            if (role == Qt::DisplayRole)
                return QVariant();
            if (role == Qt::DecorationRole && value("DOC").toInt() > 0)
                return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
            break;
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable & ~Qt::ItemIsUserCheckable;
    }

private:
    fb::DataSet& entities_;
};

} // namespace

TfEmpresas::TfEmpresas(Tdm& dm, QWidget* parent)
    : QDialog(parent), store_(std::make_unique<EntityStore>(dm)) {
    setObjectName(QStringLiteral("TfEmpresas"));
    setWindowTitle(QStringLiteral("Empresas - Profesionales"));

    model_ = std::make_unique<fb::DataSetModel>(&store_->empresas());
    model_->setColumns({QStringLiteral("NOMBRE"), QStringLiteral("SERIE"), QStringLiteral("IRPFSW"),
                        QStringLiteral("PREDETERMINADA"), QStringLiteral("DOC")},
                       {QStringLiteral("Nombre"), QStringLiteral("Serie"), QStringLiteral("IRPF"),
                        QStringLiteral("Predeterminada"), QStringLiteral("Doc")});
    model_->setReadOnly(true);
    auto* view = new EntitiesGridModel(store_->empresas(), this);
    view->setSourceModel(model_.get());

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgEmpresas"));
    grid_->setModel(view);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(Nombre, QHeaderView::Stretch);
    grid_->setColumnWidth(Irpf, 70);
    grid_->installEventFilter(this);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    store_->empresas().moveTo(current.row());
            });
    connect(grid_, &QTableView::doubleClicked, this, &TfEmpresas::Editar);

    QPushButton* add = namedButton(this, "BbNuevo", QStringLiteral("Nuevo"));
    QPushButton* edit = namedButton(this, "BbEditar", QStringLiteral("Editar"));
    QPushButton* remove = namedButton(this, "BbBorrar", QStringLiteral("Borrar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(add, &QPushButton::clicked, this, &TfEmpresas::Nuevo);
    connect(edit, &QPushButton::clicked, this, &TfEmpresas::Editar);
    connect(remove, &QPushButton::clicked, this, &TfEmpresas::Borrar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // The list's keys are its own: Enter edits rather than pressing a button.
    enterStaysInTheField(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttonRow({quit}, {add, edit, remove}));
    resize(640, 420);
    rememberWindowState(this, 1, {grid_});
    showCurrent();
}

TfEmpresas::~TfEmpresas() {
    grid_->setModel(nullptr);
    model_.reset();
}

bool TfEmpresas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert:
            Nuevo();
            return true;
        case Qt::Key_Delete:
            Borrar();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Editar();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfEmpresas::showCurrent() {
    const int row = store_->empresas().currentRow();
    if (row >= 0)
        grid_->selectRow(row);
}

void TfEmpresas::Nuevo() {
    store_->Nuevo();
    TfEmpresas2 editor(*store_, true, this);
    editor.exec();
    showCurrent();
}

void TfEmpresas::Editar() {
    // What another workstation saved since the list was read is what gets edited.
    if (store_->empresas().currentRow() < 0 || !store_->reloadForEdit() || !store_->prepareEditor()) {
        showCurrent();
        return;
    }
    TfEmpresas2 editor(*store_, false, this);
    editor.exec();
    showCurrent();
}

void TfEmpresas::Borrar() {
    store_->Borrar();
    showCurrent();
}

} // namespace pv
