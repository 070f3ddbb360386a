/*
 * Gives billing's master lists a shared window base and editor base. MasterListWindow owns the
 * read-only model over a store's data set, builds the grid, and keeps the grid's selection and the
 * data set's current row in step. It runs Nuevo, Editar and Borrar through four hooks a subclass
 * supplies: startNew, prepareEdit, runEditor and remove. MasterEditor records whether its row was
 * saved, so any other way of closing drops what was typed.
 */
#include "billing/masterlist.h"

#include "common/dialogparts.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// The list's keys while the grid has the focus and the window's shortcuts are not at work (the
// window not yet active).
class GridKeys : public QObject {
public:
    explicit GridKeys(MasterListWindow* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        // Returning true consumes the key, so the grid does not also act on Delete or Enter; other
        // keys and events go on as usual.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert:
            window_->Nuevo();
            return true;
        case Qt::Key_Delete:
            window_->Borrar();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            window_->Editar();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    MasterListWindow* window_;
};

} // namespace

MasterListWindow::MasterListWindow(const char* objectName, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(title);
}

MasterListWindow::~MasterListWindow() {
    // The grid lets go of the model before the model, which the window owns, goes.
    if (grid_)
        grid_->setModel(nullptr);
    model_.reset();
}

fb::DataSetModel& MasterListWindow::listModel(fb::DataSet& rows, const QStringList& fields,
                                              const QStringList& titles) {
    // Not owned: the store's data set is used by the grid's wiring and by every command for as
    // long as the window lives.
    rows_ = &rows;
    model_ = std::make_unique<fb::DataSetModel>(&rows);
    model_->setColumns(fields, titles);
    model_->setReadOnly(true);
    return *model_;
}

QTableView* MasterListWindow::makeGrid(const char* gridName, QAbstractItemModel* model, int stretchColumn) {
    grid_ = new QTableView(this);
    grid_->setObjectName(QLatin1String(gridName));
    grid_->setModel(model);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The data set follows the grid only while browsing, so selecting another row
                // during an insert or edit does not move off the row being typed.
                if (current.isValid() && rows_->state() == fb::DataSetState::Browse)
                    rows_->moveTo(current.row());
            });
    return grid_;
}

void MasterListWindow::layOutList(QTableView* grid) {
    connect(grid, &QTableView::doubleClicked, this, &MasterListWindow::Editar);
    QPushButton* add = namedButton(this, "BbNuevo", QStringLiteral("Nuevo"));
    QPushButton* edit = namedButton(this, "BbEditar", QStringLiteral("Editar"));
    QPushButton* remove = namedButton(this, "BbBorrar", QStringLiteral("Borrar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(add, &QPushButton::clicked, this, &MasterListWindow::Nuevo);
    connect(edit, &QPushButton::clicked, this, &MasterListWindow::Editar);
    connect(remove, &QPushButton::clicked, this, &MasterListWindow::Borrar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // The grid and a focused button would take Delete and Enter for themselves otherwise.
    enterStaysInTheField(this);
    grid->installEventFilter(new GridKeys(this));
    const std::pair<Qt::Key, void (MasterListWindow::*)()> keys[] = {
        {Qt::Key_Insert, &MasterListWindow::Nuevo},
        {Qt::Key_Return, &MasterListWindow::Editar},
        {Qt::Key_Enter, &MasterListWindow::Editar},
        {Qt::Key_Delete, &MasterListWindow::Borrar}};
    for (const auto& [key, command] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // With this context the keys work while the focus is anywhere inside this window, not only
        // in the grid.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, command);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(buttonRow({quit}, {add, edit, remove}));
}

void MasterListWindow::showCurrent() {
    const int row = rows_->currentRow();
    if (row >= 0)
        grid_->selectRow(row);
    else
        grid_->clearSelection();
}

int MasterListWindow::runDialog(QDialog& dialog) {
    return runner_ ? runner_(dialog) : dialog.exec();
}

void MasterListWindow::Nuevo() {
    if (startNew())
        runEditor();
    // The grid is resynced whatever happened, since a started row that was cancelled leaves the
    // data set on another row.
    showCurrent();
}

void MasterListWindow::Editar() {
    if (rows_->currentRow() < 0)
        return;
    if (!prepareEdit()) {
        showCurrent();
        return;
    }
    // After an editor that was not accepted, only a row that is still current and back in browse
    // state is read again.
    if (runEditor() != QDialog::Accepted && rows_->currentRow() >= 0 &&
        rows_->state() == fb::DataSetState::Browse)
        rows_->reloadCurrent(); // a row deleted elsewhere meanwhile leaves the list
    showCurrent();
}

void MasterListWindow::Borrar() {
    try {
        remove();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    showCurrent();
}

void MasterEditor::closeSaved() {
    // Set before accept(), which ends in done(); otherwise done() would drop the row just saved.
    saved_ = true;
    accept();
}

void MasterEditor::done(int result) {
    // Accept, reject, Escape and the close box all pass through done(), so unsaved typing is
    // dropped in one place.
    if (!saved_)
        dropUnsaved();
    QDialog::done(result);
}

QGridLayout* letterButtons(QWidget* window, const std::function<void(QChar)>& chosen) {
    auto* letters = new QGridLayout;
    letters->setSpacing(1);
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        auto* b = new QToolButton(window);
        const QChar letter(c);
        b->setObjectName(QStringLiteral("Sb") + letter);
        b->setText(letter);
        // Clicking a letter leaves the focus where it was, so the list's keys stay with the grid.
        b->setFocusPolicy(Qt::NoFocus);
        // chosen is copied into each lambda, because the reference passed in need not outlive the
        // buttons.
        QObject::connect(b, &QToolButton::clicked, window, [chosen, letter] { chosen(letter); });
        letters->addWidget(b, 0, c - u'A');
    }
    return letters;
}

} // namespace pv
