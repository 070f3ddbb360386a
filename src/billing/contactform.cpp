/*
 * Builds the contact editors that insurers and invoicing entities share, and lays them out.
 * bindContactFields creates one named line edit per column and binds each through the FieldBinder.
 * addContactRows places those same edits into a form layout, so it needs the struct
 * bindContactFields returned. It leaves nif for the caller to place.
 */
#include "billing/contactform.h"

#include "common/dialogparts.h"
#include "common/fieldbinder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pv {

namespace {

QLineEdit* boundEdit(QWidget* parent, FieldBinder& binder, const char* name, const char* field,
                     bool upperCase = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The last argument is true only for NOMBRE and NIF, the two fields the binder keeps in
    // capitals.
    binder.bindText(edit, QLatin1String(field), upperCase);
    return edit;
}

} // namespace

ContactFields bindContactFields(QWidget* parent, FieldBinder& binder) {
    ContactFields f;
    f.nombre = boundEdit(parent, binder, "EdNombre", "NOMBRE", true);
    f.direccion = boundEdit(parent, binder, "EdDireccion", "DIRECCION");
    f.direccion2 = boundEdit(parent, binder, "EdDireccion2", "DIRECCION2");
    f.cp = boundEdit(parent, binder, "EdCp", "CP");
    f.poblacion = boundEdit(parent, binder, "EdPoblacion", "POBLACION");
    f.provincia = boundEdit(parent, binder, "EdProvincia", "PROVINCIA");
    f.telefono = boundEdit(parent, binder, "EdTelefono", "TELEFONO");
    f.fax = boundEdit(parent, binder, "EdFax", "FAX");
    f.email = boundEdit(parent, binder, "EdEmail", "EMAIL");
    f.nif = boundEdit(parent, binder, "EdNif", "NIF", true);
    return f;
}

void addContactRows(QFormLayout* form, const ContactFields& f, QWidget* parent) {
    form->addRow(QStringLiteral("Nombre"), f.nombre);
    form->addRow(QStringLiteral("Dirección"), f.direccion);
    // An empty label makes the second address line sit under "Dirección" as its continuation.
    form->addRow(QString(), f.direccion2);
    auto* townRow = new QHBoxLayout;
    townRow->addWidget(f.cp);
    townRow->addWidget(new QLabel(QStringLiteral("Población"), parent));
    // A stretch of 1 gives the town edit the spare width of the row, while the postcode edit keeps
    // its own.
    townRow->addWidget(f.poblacion, 1);
    form->addRow(QStringLiteral("C.P."), townRow);
    form->addRow(QStringLiteral("Provincia"), f.provincia);
    form->addRow(QStringLiteral("Teléfono"), f.telefono);
    form->addRow(QStringLiteral("Fax"), f.fax);
    // The row's label is whatever emailLink builds from the email edit and the given text, not a
    // plain caption.
    form->addRow(emailLink(parent, f.email, QStringLiteral("Debe introducir el correo electrónico.")),
                 f.email);
}

} // namespace pv
