#pragma once

#include "billing/masterlist.h"
#include <QColor>

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace pv {

class FieldBinder;
class InsurerStore;
class TpvComboBox;
class TpvDBEditNum;
class TpvDBRichEdit;

// "Nuevo seguro" / "Editar <name>": the current insurer of the list, with its address and default
// payment method ("Datos"), observations, documents and the colour and warning period its
// patients' appointments have in the agenda ("Agenda"). The patient's row (insurer 1) shows no
// "Datos"; a new insurer shows "Datos" alone.
class TfSeguros2 : public MasterEditor {
    Q_OBJECT
public:
    // How a colour is chosen: from the current one, an invalid colour when the user cancels.
    using ColourChooser = std::function<QColor(const QColor& current, QWidget* parent)>;

    explicit TfSeguros2(InsurerStore& store, QWidget* parent = nullptr);

    // "Guardar": saves and closes; false (and the window stays) when the insurer cannot be saved.
    bool Guardar();
    // The colour panel: chooses a colour and stores it at once.
    void CambiarColor();
    // "Restablecer el color predeterminado".
    void RestablecerColor();
    // Tests choose the colour instead of the colour dialog.
    void setColourChooser(ColourChooser chooser) { chooser_ = std::move(chooser); }

private:
    void dropUnsaved() override;
    QWidget* buildDatos();
    QWidget* buildObservaciones();
    QWidget* buildAgenda();
    void showColour();
    // Writes what the edits hold but have not yet given to the record.
    void flushEdits();

    InsurerStore& store_;
    FieldBinder* binder_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* datos_ = nullptr;
    QWidget* observaciones_ = nullptr;
    QWidget* documentos_ = nullptr;
    QWidget* agenda_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* email_ = nullptr;
    TpvComboBox* paymentMethod_ = nullptr;
    TpvDBRichEdit* obs_ = nullptr;
    QPushButton* colour_ = nullptr;
    TpvDBEditNum* days_ = nullptr;
    ColourChooser chooser_;
};

} // namespace pv
