#pragma once

#include "db/connectionloss.h"
#include "platform/fb/error.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QAbstractItemModel;
class QGridLayout;
class QTableView;

namespace pv {

namespace fb {
class DataSet;
class DataSetModel;
} // namespace fb

// A master list of billing: a read-only grid over a store's rows, kept on the data set's current
// row, with "Nuevo", "Editar" and "Borrar" as one flow for every list: a new row is started and its
// editor run; the current row is made ready (read again, as now stored) and its editor run, and a
// row that another workstation deleted meanwhile leaves the list when the editor is left; a row is
// deleted after the store's own checks and questions, a database error shown with the list left as
// it was. A window says what its rows are, how they are shown and how each of the four steps is
// done for them.
class MasterListWindow : public QDialog {
    Q_OBJECT
public:
    ~MasterListWindow() override;

    QTableView& grid() const { return *grid_; }
    void Nuevo();
    void Editar();
    void Borrar();

protected:
    MasterListWindow(const char* objectName, const QString& title, QWidget* parent);

    // The list's model: `fields` of `rows`, titled `titles`, read-only. The window may put its
    // marks over it (a proxy) before the grid is made.
    fb::DataSetModel& listModel(fb::DataSet& rows, const QStringList& fields, const QStringList& titles);
    // The grid over `model` (the list's model or the window's marks over it), wired to the rows:
    // whole rows selected, none edited in place, `stretchColumn` taking the spare width.
    QTableView* makeGrid(const char* gridName, QAbstractItemModel* model, int stretchColumn);
    // The plain list window: the grid, "Nuevo", "Editar", "Borrar" and "Salir" below it, a double
    // click that edits, and the list's keys (Insert, Enter, Delete) wherever the focus is in the
    // window.
    void layOutList(QTableView* grid);

    // Starts a new row; false, told why, when none may be started.
    virtual bool startNew() = 0;
    // Makes the current row ready for its editor; false, told why, when it may not be edited.
    virtual bool prepareEdit() = 0;
    // Runs the editor on the row being started or edited (through runDialog); its result.
    virtual int runEditor() = 0;
    // Deletes the current row after its checks and questions.
    virtual void remove() = 0;

    // How the window's editors are run: a modal loop, or what a test set.
    int runDialog(QDialog& dialog);
    void setDialogRunner(std::function<int(QDialog&)> runner) { runner_ = std::move(runner); }
    // The grid on the data set's current row (nothing selected without one).
    void showCurrent();

private:
    fb::DataSet* rows_ = nullptr;
    std::unique_ptr<fb::DataSetModel> model_;
    QTableView* grid_ = nullptr;
    std::function<int(QDialog&)> runner_;
};

// The editor of a master list's row. Its "Guardar" runs the store's save: a database error is
// shown and what was typed stays, to be saved again; a save closes the editor. Closed in any
// other way, the editor lets what was typed and not saved go.
class MasterEditor : public QDialog {
    Q_OBJECT
protected:
    explicit MasterEditor(QWidget* parent) : QDialog(parent) {}

    // The store's save, or nothing when the database refused it (the user is told).
    template <class Save> std::optional<std::invoke_result_t<Save>> trySave(Save save) {
        try {
            return save();
        } catch (const fb::Error& e) {
            showDatabaseError(e);
            return std::nullopt;
        }
    }
    // The row was written: the editor closes.
    void closeSaved();
    // Lets what was typed and not saved go (the store's cancel).
    virtual void dropUnsaved() = 0;
    void done(int result) override;

private:
    bool saved_ = false;
};

// The letter buttons "A" to "Z" of a list (named "SbA" to "SbZ", never taking the focus), each
// handing its letter to `chosen`.
QGridLayout* letterButtons(QWidget* window, const std::function<void(QChar)>& chosen);

} // namespace pv
