#pragma once

#include <QByteArray>
#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace pv {

class CustomFieldStore;
class Tdmpax;
class TpvComboBox;
class TpvEdFecha;

// The patient file: one patient, new ("Nuevo paciente") or existing ("Historia n - name"), on
// the current row of the patient store (the list reads it afresh before opening the file).
// Guardar puts the fields into the row by the write rule and hands it to the store, which saves
// it as one unit of work (only what changed, and never over another workstation's change);
// Salir drops what was not saved. A new patient stays open after its first save so labels and
// photo can be added.
class TfPacientes2 : public QDialog {
    Q_OBJECT
public:
    TfPacientes2(Tdmpax& pax, CustomFieldStore& customFields, bool customFieldsDefined, bool newPatient,
                 QWidget* parent = nullptr);
    ~TfPacientes2() override;

    bool swAlta = false;       // creating a new patient until its first save
    bool swModificado = false; // something was changed (read by the list afterwards)

    bool Guardar();
    void SeleccionarFoto();
    void EliminarFoto();
    void ImprimirEtiquetas();
    void CamposPersonalizados();
    // "Enviar SMS": a message to the patient's mobile, logged with the history number.
    void EnviarSms();
    // Checks the typed history number; false (and the message, and a new proposal) when in use.
    bool checkHistoryNumber();
    void setPhoto(const QByteArray& jpeg);

protected:
    void done(int result) override;

private:
    void build();
    void clearFields();
    void showPatient();
    void fillInsurers();
    void insurerChanged(bool byUser);
    void writeRow();
    void updateAge();
    // Shows beside the e-mail what is wrong with it (nothing when it is an address or empty).
    void showEmailProblem();
    void markModified();
    void showNewMode(bool creating);
    // The typed text the database can store (a database of the Windows installations holds
    // Windows-1252 only); otherwise says which characters of which field it cannot.
    bool storableText();
    // A save another workstation got in the way of: says so and offers the current data.
    void changedElsewhere(bool deleted, const QString& what);

    Tdmpax& pax_;
    CustomFieldStore& customFields_;
    bool customFieldsDefined_;
    bool loading_ = false;
    QByteArray photo_;
    // The observations as loaded: they are written back only when the user changed them, so an
    // older row keeps its own line breaks.
    QString loadedNotes_;

    QTabWidget* tabs_ = nullptr;
    QLineEdit* history_ = nullptr;
    std::vector<QLineEdit*> texts_; // one per text field of the file, in its order
    QLineEdit* nombre_ = nullptr;
    QLineEdit* app1_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLabel* emailProblem_ = nullptr;
    TpvEdFecha* birth_ = nullptr;
    QLabel* age_ = nullptr;
    QComboBox* sex_ = nullptr;
    QComboBox* bloodGroup_ = nullptr;
    QComboBox* rh_ = nullptr;
    TpvComboBox* insurer_ = nullptr;
    QComboBox* rate_ = nullptr;
    QLabel* rateLabel_ = nullptr;
    std::vector<std::pair<QCheckBox*, const char*>> flags_; // box, column
    QCheckBox* lopdNo_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* photoView_ = nullptr;
};

} // namespace pv
