#include "billing/masterlist.h"

#include "common/dialogparts.h"
#include "platform/fb/dataset.h"

#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace pv {

namespace {

// The list's keys while the grid has the focus and the window's shortcuts are not at work (the
// window not yet active).
class GridKeys : public QObject {
public:
    GridKeys(QObject* parent, MasterListCommands commands)
        : QObject(parent), commands_(std::move(commands)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert:
            commands_.nuevo();
            return true;
        case Qt::Key_Delete:
            commands_.borrar();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            commands_.editar();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    MasterListCommands commands_;
};

} // namespace

QTableView* buildMasterList(QDialog* window, const char* gridName, QAbstractItemModel* model,
                            fb::DataSet& rows, int stretchColumn, const MasterListCommands& commands) {
    auto* grid = new QTableView(window);
    grid->setObjectName(QLatin1String(gridName));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, window,
                     [&rows](const QModelIndex& current) {
                         if (current.isValid() && rows.state() == fb::DataSetState::Browse)
                             rows.moveTo(current.row());
                     });
    QObject::connect(grid, &QTableView::doubleClicked, window, [editar = commands.editar] { editar(); });

    QPushButton* add = namedButton(window, "BbNuevo", QStringLiteral("Nuevo"));
    QPushButton* edit = namedButton(window, "BbEditar", QStringLiteral("Editar"));
    QPushButton* remove = namedButton(window, "BbBorrar", QStringLiteral("Borrar"));
    QPushButton* quit = namedButton(window, "BbSalir", QStringLiteral("Salir"));
    QObject::connect(add, &QPushButton::clicked, window, commands.nuevo);
    QObject::connect(edit, &QPushButton::clicked, window, commands.editar);
    QObject::connect(remove, &QPushButton::clicked, window, commands.borrar);
    QObject::connect(quit, &QPushButton::clicked, window, &QDialog::reject);
    enterStaysInTheField(window);
    grid->installEventFilter(new GridKeys(grid, commands));
    for (const auto& [key, command] :
         {std::pair{Qt::Key_Insert, commands.nuevo}, std::pair{Qt::Key_Return, commands.editar},
          std::pair{Qt::Key_Enter, commands.editar}, std::pair{Qt::Key_Delete, commands.borrar}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, command);
    }

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(grid);
    layout->addLayout(buttonRow({quit}, {add, edit, remove}));
    return grid;
}

void showCurrentRow(QTableView* grid, const fb::DataSet& rows) {
    const int row = rows.currentRow();
    if (row >= 0)
        grid->selectRow(row);
}

} // namespace pv
