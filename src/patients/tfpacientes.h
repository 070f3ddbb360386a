#pragma once

#include "common/tsortcol.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QTableView;

namespace pv {

class CustomFieldStore;
class Tdm;
class Tdmpax;
namespace fb {
class DataSetModel;
}

// "Pacientes": the patient list, searched on its active column and sorted by a click on a
// title, with new, edit, delete and the patient's custom fields. It owns the patient data
// module while it is open; closing it commits the main and the documents transactions.
class TfPacientes : public QDialog {
    Q_OBJECT
public:
    explicit TfPacientes(Tdm& dm, QWidget* parent = nullptr);
    ~TfPacientes() override;

    Tdmpax& pax() { return *pax_; }
    QTableView* grid() const { return grid_; }
    QLineEdit* searchBox() const { return search_; }
    TSortCol& sortColumn() { return sort_; }

    // Runs the search; false when the text does not suit the active column (the list stays).
    bool refresh();
    void sortBy(const QString& field);
    void Nuevo();
    void Editar();
    void Borrar();
    void CamposPersonalizados();

protected:
    // An empty list says how to start, once the window is on screen.
    void showEvent(QShowEvent* event) override;

private:
    bool currentHidden();
    void loadSharedLists();
    void locate(const QString& field, const QVariant& value);
    void showEmptyMessage();

    Tdm& dm_;
    std::unique_ptr<Tdmpax> pax_;
    std::unique_ptr<CustomFieldStore> customFields_;
    std::unique_ptr<fb::DataSetModel> model_;
    bool customFieldsDefined_ = false;
    bool shownOnce_ = false;
    TSortCol sort_;
    QTableView* grid_ = nullptr;
    QLineEdit* search_ = nullptr;
};

} // namespace pv
