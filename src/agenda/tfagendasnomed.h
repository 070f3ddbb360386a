#pragma once

#include "agenda/agendastore.h"

#include <QDialog>

class QStandardItemModel;
class QTableView;
class QToolButton;

namespace pv {

// "Agendas": the list of agendas, where those that belong to no practitioner are created, renamed
// and deleted. Only the administrator creates and deletes; a user renames only his own.
class TfAgendasNomed : public QDialog {
    Q_OBJECT
public:
    TfAgendasNomed(AgendaStore& store, int user, QWidget* parent = nullptr);

    void Nuevo();
    void Editar();
    void Borrar();
    void applyFilter();
    // The agenda shown on a row, and the row of an agenda (-1 when not listed).
    const std::vector<AgendaEntry>& shown() const { return rows_; }
    void select(int id);

private:
    const AgendaEntry* current() const;
    void reportProblem(const std::exception& e);

    AgendaStore& store_;
    int user_;
    std::vector<AgendaEntry> rows_;
    QStandardItemModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QToolButton* doctors_ = nullptr;
    QToolButton* others_ = nullptr;
    QToolButton* all_ = nullptr;
};

} // namespace pv
