/*
 * Shows the service catalogue as a grid over the ServiceStore's servicios data set, with a header
 * proxy that marks the active order, a search box, letter buttons and the list actions. Search,
 * letter and order each change the store, then showCurrent moves the grid to the store's current
 * row; search and order also reload. Keys are split between an event filter on the search box and
 * keyPressEvent on the window. Baremos opens TfServicios3 on the current row's code and name.
 */
#include "billing/tfservicios.h"

#include "billing/tfservicios2.h"
#include "billing/tfservicios3.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// The grid's columns, each one an order of the list.
const QStringList kColumns = {QStringLiteral("NOMBRE"), QStringLiteral("CODIGO")};

} // namespace

// The titles of the list: the column the list is ordered by in the normal colour, the others,
// which order it when clicked, in red.
class ServiceOrderTitles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Signals every column, so the view repaints all title colours and not only the old and new
    // active ones.
    void setActive(const QString& field) {
        active_ = field;
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // A title is red only for a known column that is not the active order. With order CODIGO,
        // NOMBRE (section 0) is red and CODIGO (section 1) keeps the normal colour; sections past
        // kColumns get no colour.
        if (orientation == Qt::Horizontal && role == Qt::ForegroundRole)
            return section >= 0 && section < kColumns.size() && kColumns[section] != active_
                       ? QVariant(QColor(Qt::red))
                       : QVariant();
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    }

private:
    QString active_;
};

TfServicios::TfServicios(Tdm& dm, const QString& practiceName, QWidget* parent)
    : MasterListWindow("TfServicios", QStringLiteral("Servicios"), parent),
      store_(std::make_unique<ServiceStore>(dm)), practiceName_(practiceName) {
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("EdBuscar"));
    forceUpperCase(search_);
    search_->installEventFilter(this);
    auto* find = new QToolButton(this);
    find->setObjectName(QStringLiteral("SbBuscar"));
    find->setText(QStringLiteral("Buscar"));
    connect(find, &QToolButton::clicked, this, &TfServicios::Buscar);

    QGridLayout* letters = letterButtons(this, [this](QChar letter) { Letra(letter); });

    // The store is read before listModel wraps its data set, so the grid opens with rows.
    store_->reload();
    fb::DataSetModel& model =
        listModel(store_->servicios(), kColumns, {QStringLiteral("Nombre"), QStringLiteral("Código")});
    titles_ = new ServiceOrderTitles(this);
    titles_->setSourceModel(&model);
    // The titles start from whatever order the store reports.
    titles_->setActive(store_->order());

    QTableView* grid = makeGrid("DbgServicios", titles_, 0);
    grid->horizontalHeader()->setSectionsClickable(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfServicios::Ordenar);
    // A double click opens the prices, not the editor.
    connect(grid, &QTableView::doubleClicked, this, &TfServicios::Baremos);

    QPushButton* add = namedButton(this, "BbNuevo", QStringLiteral("Nuevo"));
    QPushButton* edit = namedButton(this, "BbEditar", QStringLiteral("Editar"));
    QPushButton* remove = namedButton(this, "BbBorrar", QStringLiteral("Borrar"));
    QPushButton* prices = namedButton(this, "BbBaremos", QStringLiteral("Baremos"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(add, &QPushButton::clicked, this, &TfServicios::Nuevo);
    connect(edit, &QPushButton::clicked, this, &TfServicios::Editar);
    connect(remove, &QPushButton::clicked, this, &TfServicios::Borrar);
    connect(prices, &QPushButton::clicked, this, &TfServicios::Baremos);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter belongs to the search box or to the list, never to a button.
    enterStaysInTheField(this);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(find);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addLayout(letters);
    layout->addWidget(grid);
    layout->addLayout(buttonRow({quit}, {add, edit, remove, prices}));
    resize(640, 520);
    rememberWindowState(this, 1, {grid});
    showCurrent();
    // The focus starts in the grid, so Insert, Delete and Enter act on the list at once.
    grid->setFocus();
}

TfServicios::~TfServicios() = default;

void TfServicios::Buscar() {
    // The search text takes effect only on the reload that follows.
    store_->setSearch(search_->text());
    store_->reload();
    showCurrent();
}

void TfServicios::Letra(QChar letter) {
    // When the store cannot locate the letter, the grid stays where it was.
    if (store_->locateLetter(letter))
        showCurrent();
}

void TfServicios::Ordenar(int column) {
    // A column outside kColumns, or an order the store refuses, is ignored without a reload.
    // Clicking column 1 asks for CODIGO.
    if (column < 0 || column >= kColumns.size() || !store_->setOrder(kColumns[column]))
        return;
    store_->reload();
    titles_->setActive(store_->order());
    showCurrent();
}

bool TfServicios::startNew() {
    return store_->Nuevo();
}

bool TfServicios::prepareEdit() {
    // What another workstation saved since the list was read is what gets edited.
    return store_->reloadForEdit();
}

int TfServicios::runEditor() {
    TfServicios2 editor(*store_, this);
    return runDialog(editor);
}

void TfServicios::remove() {
    store_->Borrar();
}

void TfServicios::Baremos() {
    const fb::DataSet& s = store_->servicios();
    // With no current row there is no service to price.
    if (s.currentRow() < 0)
        return;
    TfServicios3 prices(*store_, s.asString("CODIGO"), s.asString("NOMBRE"), practiceName_, this);
    // Runs modally; the list is not reloaded afterwards.
    prices.exec();
}

bool TfServicios::eventFilter(QObject* watched, QEvent* event) {
    // The keys of the list are plain typing in the search box, where Enter searches.
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        // Enter searches and Insert is swallowed. Both are consumed, so keyPressEvent does not
        // also open the editor or start a new service while the user types in the box.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Buscar();
            return true;
        case Qt::Key_Insert:
            return true;
        default:
            break;
        }
    }
    // Every other key or event goes on to QDialog's filter.
    return QDialog::eventFilter(watched, event);
}

void TfServicios::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Insert:
        Nuevo();
        return;
    case Qt::Key_Delete:
        Borrar();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Editar();
        return;
    default:
        // Keys not handled here go on to QDialog.
        QDialog::keyPressEvent(event);
    }
}

} // namespace pv
