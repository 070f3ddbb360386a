#pragma once

#include "agenda/appointmenteditor.h"

#include <QDialog>
#include <QUrl>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace pv {

class Tdm;

// The appointment form ("Nueva cita", "Modificando cita", and their out-of-schedule forms): the
// patient (typed, or linked by record number with F1 surname, F2 birth date, F3 ID searches),
// insurer, duration, first visit, e-mail, reason and observations; the SMS and e-mails sent for
// it. "Guardar" checks and saves in one unit of work; "Salir" forgets the changes.
class Tfagapunte : public QDialog {
    Q_OBJECT
public:
    Tfagapunte(Tdm& dm, AppointmentEditor& editor, bool queueWeb, QWidget* parent = nullptr,
               const QUrl& help = {});

    // The saved appointment's number; 0 when nothing was saved (Modificado).
    int Modificado() const { return saved_; }
    bool Guardar();
    // Leaving "Historia".
    bool historiaLeft();
    void buscarPaciente(int how); // 1 surnames, 2 birth date, 3 ID
    // "Enviar" beside the mobile: an SMS for the saved appointment; the appointment is marked
    // (and counts as changed) after the first one that went out.
    void enviarSms();
    // "Ver" beside the mobile and beside the e-mail: what was sent for the saved appointment.
    void verSms();
    void verCorreos();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toRow();
    void fromRow();

    Tdm& dm_;
    AppointmentEditor& editor_;
    bool queueWeb_;
    int saved_ = 0;

    QDateEdit* fecha_ = nullptr;
    QSpinBox* hour_ = nullptr;
    QSpinBox* minute_ = nullptr;
    QLineEdit* nombre_ = nullptr;
    QLineEdit* app1_ = nullptr;
    QLineEdit* app2_ = nullptr;
    QLineEdit* historia_ = nullptr;
    QLineEdit* movil_ = nullptr;
    QLineEdit* telefono_ = nullptr;
    QComboBox* seguro_ = nullptr;
    QCheckBox* primera_ = nullptr;
    QComboBox* tiempo_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLabel* emailNote_ = nullptr;
    QLineEdit* motivo_ = nullptr;
    QPlainTextEdit* obs_ = nullptr;
};

} // namespace pv
