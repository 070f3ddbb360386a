#pragma once

#include <QByteArray>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace pv {

class CustomFieldStore;
class Tdmpax;
class TpvEdFecha;

// The patient file: one patient, new ("Nuevo paciente") or existing ("Historia n - name"), on
// the current row of the patient data module. Guardar writes the row; Salir drops what was not
// saved. A new patient stays open after its first save so labels and photo can be added.
class TfPacientes2 : public QDialog {
    Q_OBJECT
public:
    TfPacientes2(Tdmpax& pax, CustomFieldStore& customFields, bool customFieldsDefined, bool newPatient,
                 QWidget* parent = nullptr);

    bool swAlta = false;       // creating a new patient until its first save
    bool swModificado = false; // something was changed (read by the list afterwards)

    bool Guardar();
    void SeleccionarFoto();
    void EliminarFoto();
    void ImprimirEtiquetas();
    void CamposPersonalizados();
    // Checks the typed history number; false (and the message, and a new proposal) when in use.
    bool checkHistoryNumber();
    void setPhoto(const QByteArray& jpeg);
    QLineEdit* edit(const char* name) const;
    QComboBox* combo(const char* name) const;
    QCheckBox* check(const char* name) const;

private:
    void build();
    void loadPatient();
    void clearFields();
    void fillInsurers();
    void insurerChanged(bool byUser);
    void writeRow();
    void updateAge();
    void markModified();
    void showNewMode(bool creating);
    // The typed text the database can store (a database of the Windows installations holds
    // Windows-1252 only); otherwise says which characters of which field it cannot.
    bool storableText();

    Tdmpax& pax_;
    CustomFieldStore& customFields_;
    bool customFieldsDefined_;
    bool loading_ = false;
    QByteArray photo_;
    // The observations as loaded: they are written back only when the user changed them, so an
    // older row keeps its own line breaks.
    QString loadedNotes_;

    QTabWidget* tabs_ = nullptr;
    TpvEdFecha* birth_ = nullptr;
    QLabel* age_ = nullptr;
    QLabel* rateLabel_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* photoView_ = nullptr;
};

} // namespace pv
