#pragma once

#include "messaging/smsplanstore.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace pv {

// "Plantillas SMS": the practice's named SMS texts. In maintenance mode it keeps them; in
// selection mode it also gives back the text in the editor when "Continuar" is pressed (a
// template, a changed template or any text typed). Every change is saved at once by the store.
class Tfplsms : public QDialog {
    Q_OBJECT
public:
    Tfplsms(Tdm& dm, bool pswModoMant, QWidget* parent = nullptr);

    bool pswSeleccionado() const { return seleccionado_; }
    QString ptxtSeleccionado() const { return seleccionadoTexto_; }

    void Limpiar();
    void Nueva();
    void GuardarCambios();
    void GuardarComo();
    void Renombrar();
    void Eliminar();
    void InsertarDato();
    void Continuar();

    void reject() override;

private:
    // Reads the list again and makes the template `id` current; when it is not there, the first
    // one, or none (`orFirst` false: the text being typed must not land on another template).
    void reload(int id, bool orFirst = true);
    void showCurrent();
    void currentRowChanged(int row);
    void textChanged();
    void updateActions();
    const SmsPlan* current() const;
    // Asks a name as "Nueva" does; empty when none was given.
    QString askName();
    // Adds a template with the name and text and makes it current.
    void addTemplate(const QString& name, const QString& text);
    // Runs a store write; a change by another workstation (or any refusal) is reported and the
    // list is read again, keeping what the user typed in the editor.
    bool write(const std::function<void()>& action);

    SmsPlanStore store_;
    bool mantenimiento_;
    bool seleccionado_ = false;
    QString seleccionadoTexto_;
    std::vector<SmsPlan> plans_;
    int currentRow_ = -1;
    bool changed_ = false;
    bool loading_ = false;

    QListWidget* list_ = nullptr;
    QGroupBox* frame_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton *nueva_ = nullptr, *guardar_ = nullptr, *guardarComo_ = nullptr, *renombrar_ = nullptr,
                *eliminar_ = nullptr, *continuar_ = nullptr;
};

} // namespace pv
