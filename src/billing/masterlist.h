#pragma once

#include <functional>

class QAbstractItemModel;
class QDialog;
class QTableView;

namespace pv {

namespace fb {
class DataSet;
}

// The commands of a billing master list.
struct MasterListCommands {
    std::function<void()> nuevo;
    std::function<void()> editar;
    std::function<void()> borrar;
};

// Lays out what every billing master list shares: a read-only grid over `model` whose current row
// is the data set's (while it is not being edited), "Nuevo", "Editar", "Borrar" and "Salir" below
// it, a double click that edits, and the list's keys (Insert, Enter, Delete) wherever the focus is
// in the window, since the grid and a focused button would take Delete and Enter for themselves
// otherwise. `stretchColumn` takes the grid's spare width. Returns the grid.
QTableView* buildMasterList(QDialog* window, const char* gridName, QAbstractItemModel* model,
                            fb::DataSet& rows, int stretchColumn, const MasterListCommands& commands);

// Selects the data set's current row in the grid, when it has one.
void showCurrentRow(QTableView* grid, const fb::DataSet& rows);

} // namespace pv
