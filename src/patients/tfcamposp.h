#pragma once

#include "patients/customfields.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace pv {

// "Campos personalizados de Pacientes" / "… de Visitas": the administrator's list of custom
// fields of one kind, their editor (name and, when new, type) and a drop-down's options, shown
// one page at a time.
class TfCamposp : public QDialog {
    Q_OBJECT
public:
    TfCamposp(CustomFieldStore& store, const QString& kind, QWidget* parent = nullptr);

    enum Page { ListPage, EditorPage, OptionsPage };
    Page page() const;
    const std::vector<CustomField>& fields() const { return fields_; }
    void selectField(int row);

    void Nuevo();
    void Editar();
    void Borrar();
    void Guardar();
    void Cancelar();
    void EditarOpciones();
    void Anadir();
    void EliminarOpcion();

private:
    void reloadFields(const QString& positionOn = {});
    void reloadOptions();
    const CustomField* current() const;
    void updateOptionsButton();

    CustomFieldStore& store_;
    QString kind_;
    std::vector<CustomField> fields_;
    std::vector<CustomOption> options_;
    bool creating_ = false;

    QStackedWidget* pages_ = nullptr;
    QTableWidget* list_ = nullptr;
    QPushButton* optionsButton_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* type_ = nullptr;
    QLabel* optionsTitle_ = nullptr;
    QListWidget* optionList_ = nullptr;
    QLineEdit* newOption_ = nullptr;
};

} // namespace pv
