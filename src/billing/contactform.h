#pragma once

class QFormLayout;
class QLineEdit;
class QWidget;

namespace pv {

class FieldBinder;

// The name, address and contact fields insurers and invoicing entities share, each bound to its
// column of the same name (name and tax number in capitals).
struct ContactFields {
    QLineEdit* nombre = nullptr;
    QLineEdit* direccion = nullptr;
    QLineEdit* direccion2 = nullptr;
    QLineEdit* cp = nullptr;
    QLineEdit* poblacion = nullptr;
    QLineEdit* provincia = nullptr;
    QLineEdit* telefono = nullptr;
    QLineEdit* fax = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* nif = nullptr;
};
ContactFields bindContactFields(QWidget* parent, FieldBinder& binder);

// Their rows from "Nombre" to the "Email" link (postcode and town on one row); the caller adds
// what follows, the tax number among it.
void addContactRows(QFormLayout* form, const ContactFields& fields, QWidget* parent);

} // namespace pv
