/*
 * Edits one patient row of the shared patient data module, either a new one (swAlta) or the
 * current one. The widgets are built from the kTextFields and kCheckFields tables, so texts_ and
 * flags_ follow those tables' order, and showPatient, writeRow and storableText all pair entries
 * by index. showPatient and clearFields fill the widgets with loading_ set, so markModified counts
 * only the user's changes. Guardar checks the input, then appends or edits the row, writes it with
 * writeRow and saves through pax_. A saved new patient keeps the window open in edit mode, a saved
 * edit closes it, and done cancels any row left unsaved.
 */
#include "patients/tfpacientes2.h"

#include "common/defaulttemplates.h"
#include "common/dialogparts.h"
#include "common/labels.h"
#include "common/tpvcombobox.h"
#include "common/tpvedfecha.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/connectionloss.h"
#include "db/datamod.h"
#include "db/labeltables.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "messaging/smsgateway.h"
#include "messaging/smsnumber.h"
#include "messaging/tfsmsuno.h"
#include "patients/customfields.h"
#include "patients/patientphoto.h"
#include "patients/patientrules.h"
#include "patients/tdmpax.h"
#include "patients/tfintrocp.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pv {

namespace {

// The line edits of the file: object name, column, length, forced to upper case, caption.
struct TextField {
    const char* name;
    const char* column;
    int length;
    bool upper;
    const char* caption;
};
// The order is relied on: texts_[i] belongs to kTextFields[i], and the first two entries must stay
// NOMBRE and APP1 because build takes nombre_ and app1_ from positions 0 and 1.
const TextField kTextFields[] = {
    {"EdNombre", "NOMBRE", 30, true, "Nombre"},
    {"EdApp1", "APP1", 30, true, "Primer Apellido"},
    {"EdApp2", "APP2", 30, true, "Segundo Apellido"},
    {"EdDni", "DNI", 15, true, "DNI"},
    {"EdProfesion", "PROFESION", 30, true, "Profesión"},
    {"EdDireccion", "DIRECCION", 50, false, "Dirección"},
    {"EdDireccion2", "DIRECCION2", 50, false, "Dirección"},
    {"EdCp", "CP", 5, false, "CP"},
    {"EdPoblacion", "POBLACION", 50, false, "Población"},
    {"EdProvincia", "PROVINCIA", 30, false, "Provincia"},
    {"EdTelefono", "TELEFONO", 30, false, "Teléfono"},
    {"EdMovil", "MOVIL", 30, false, "Móvil"},
    {"EdEmail", "EMAIL", 50, false, "Email"},
    {"EdPoliza", "POLIZA", 50, false, "Póliza"},
};

// A check box whose column holds "S" when ticked and "N" when not. The second entry must stay
// LOPDNO, because build takes lopdNo_ from flags_[1].
struct CheckField {
    const char* name;
    const char* column;
    const char* caption;
};
const CheckField kCheckFields[] = {
    {"ChkLopd", "LOPD", "Ha firmado el consentimiento para recabar sus datos según la LOPD"},
    {"ChkLopdno", "LOPDNO",
     "Cancelación LOPD solicitada (invisible para todos excepto para el Administrador)"},
    {"ChkInactivo", "DESACTIVADO", "Inactivo (no se podrán introducir más visitas)"},
};

// The empty first item means no value: index 0 shows nothing, and writeRow turns its empty text
// into NULL through textOrNull.
QComboBox* fixedList(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItem(QString());
    box->addItems(items);
    return box;
}

// Turns an empty string into a null QVariant so the column is written as NULL, e.g. a list left on
// its blank first item.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Insurers are loaded before the fields are filled so that showPatient can select the row's
// insurer by its key. swModificado is reset last because clearFields, unlike showPatient, does not
// reset it.
TfPacientes2::TfPacientes2(Tdmpax& pax, CustomFieldStore& customFields, bool customFieldsDefined,
                           bool newPatient, QWidget* parent)
    : QDialog(parent), swAlta(newPatient), pax_(pax), customFields_(customFields),
      customFieldsDefined_(customFieldsDefined) {
    setObjectName(QStringLiteral("TfPacientes2"));
    build();
    fillInsurers();
    if (swAlta) {
        setWindowTitle(QStringLiteral("Nuevo paciente"));
        clearFields();
        history_->setText(QString::number(pax_.proposedHistoryNumber()));
        showNewMode(true);
        history_->setFocus();
    } else {
        showPatient();
        showNewMode(false);
        nombre_->setFocus();
    }
    swModificado = false;
}

TfPacientes2::~TfPacientes2() = default;

void TfPacientes2::build() {
    tabs_ = new QTabWidget(this);
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int row = 0;
    history_ = new QLineEdit(page);
    history_->setObjectName(QStringLiteral("EdHistoria"));
    // At most 9 digits, so the largest number, 999999999, still fits in the int that toInt
    // returns.
    history_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,9}")), history_));
    // Only a new patient's number is checked here; once saved, the field is disabled and the
    // number is no longer tested.
    connect(history_, &QLineEdit::editingFinished, this, [this] {
        if (swAlta && history_->isEnabled())
            checkHistoryNumber();
    });
    grid->addWidget(new QLabel(QStringLiteral("Nº de historia"), page), row, 0);
    grid->addWidget(history_, row++, 1);
    for (const TextField& f : kTextFields) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QLatin1String(f.name));
        e->setMaxLength(f.length);
        if (f.upper)
            forceUpperCase(e);
        connect(e, &QLineEdit::textEdited, this, &TfPacientes2::markModified);
        texts_.push_back(e);
        // Compares the column's characters, not the pointer.
        if (f.column == QByteArrayLiteral("EMAIL")) {
            email_ = e;
            // For the email row the link button takes the place of the caption in column 0.
            QPushButton* mail = emailLink(page, email_);
            grid->addWidget(mail, row, 0);
            // What is wrong with the address shows beside it once it is typed (the field left);
            // while it is being typed again, nothing.
            emailProblem_ = new QLabel(page);
            emailProblem_->setObjectName(QStringLiteral("LbEmailProblema"));
            emailProblem_->setWordWrap(true);
            emailProblem_->setStyleSheet(QStringLiteral("QLabel { color: #c00000; }"));
            emailProblem_->hide();
            grid->addWidget(emailProblem_, row + 1, 1, 1, 2);
            connect(e, &QLineEdit::editingFinished, this, &TfPacientes2::showEmailProblem);
            connect(e, &QLineEdit::textEdited, emailProblem_, [this] {
                emailProblem_->clear();
                emailProblem_->hide();
            });
        } else if (f.column != QByteArrayLiteral("DIRECCION2")) {
            grid->addWidget(new QLabel(QString::fromUtf8(f.caption), page), row, 0);
        }
        grid->addWidget(e, row++, 1);
        // The message label was placed at row + 1 above, so that grid row is skipped here.
        if (e == email_)
            ++row; // the line of what is wrong with it
    }
    nombre_ = texts_[0];
    app1_ = texts_[1];
    birth_ = new TpvEdFecha(page);
    birth_->setObjectName(QStringLiteral("EdFnaci"));
    age_ = new QLabel(page);
    age_->setObjectName(QStringLiteral("LbEdad"));
    connect(birth_, &QLineEdit::textEdited, this, &TfPacientes2::markModified);
    // The date is taken when the field is left, after this signal: compute the age afterwards.
    connect(birth_, &QLineEdit::editingFinished, this, &TfPacientes2::updateAge, Qt::QueuedConnection);
    grid->addWidget(new QLabel(QStringLiteral("F.Nacimiento"), page), row, 0);
    grid->addWidget(birth_, row, 1);
    grid->addWidget(age_, row++, 2);

    auto* lists = new QHBoxLayout;
    // "A " and "O " keep a trailing space. showPatient matches the GS1 value against these items
    // with setCurrentText, which needs the text to be exactly the same.
    sex_ = fixedList(page, "CbSexo", {QStringLiteral("H"), QStringLiteral("M")});
    bloodGroup_ =
        fixedList(page, "CbGs1",
                  {QStringLiteral("A "), QStringLiteral("B "), QStringLiteral("AB"), QStringLiteral("O ")});
    rh_ = fixedList(page, "CbGs2", {QStringLiteral("+"), QStringLiteral("-")});
    for (auto [caption, box] :
         {std::pair{"Sexo", sex_}, std::pair{"Gr.", bloodGroup_}, std::pair{"Rh", rh_}}) {
        lists->addWidget(new QLabel(QString::fromUtf8(caption), page));
        lists->addWidget(box);
        // activated fires only on a choice by the user, so filling the lists from the row does not
        // count as a change.
        connect(box, &QComboBox::activated, this, &TfPacientes2::markModified);
    }
    lists->addStretch();
    grid->addLayout(lists, row++, 0, 1, 3);

    insurer_ = new TpvComboBox(page);
    insurer_->setObjectName(QStringLiteral("CbSeguro"));
    rate_ = new QComboBox(page);
    rate_->setObjectName(QStringLiteral("CbBaremo"));
    rateLabel_ = new QLabel(QStringLiteral("Baremo"), page);
    // A new insurer refills the rate list and resets it to the default entry.
    connect(insurer_, &QComboBox::activated, this, [this] { insurerChanged(true); });
    connect(rate_, &QComboBox::activated, this, &TfPacientes2::markModified);
    grid->addWidget(new QLabel(QStringLiteral("Seguro"), page), row, 0);
    grid->addWidget(insurer_, row++, 1);
    grid->addWidget(rateLabel_, row, 0);
    grid->addWidget(rate_, row++, 1);
    for (const CheckField& f : kCheckFields) {
        auto* box = new QCheckBox(QString::fromUtf8(f.caption), page);
        box->setObjectName(QLatin1String(f.name));
        connect(box, &QCheckBox::clicked, this, &TfPacientes2::markModified);
        grid->addWidget(box, row++, 0, 1, 3);
        flags_.emplace_back(box, f.column);
    }
    lopdNo_ = flags_[1].first;
    tabs_->addTab(page, QStringLiteral("Datos"));
    connect(lopdNo_, &QCheckBox::clicked, this, [](bool ticked) {
        if (ticked)
            ui().info(QStringLiteral(
                          "Si marca esta casilla, TODOS los datos de este paciente se ocultarán para todos "
                          "los usuarios excepto el Administrador"),
                      QStringLiteral("Atención"));
    });

    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("MemoObs"));
    connect(notes_, &QPlainTextEdit::textChanged, this, &TfPacientes2::markModified);
    tabs_->addTab(notes_, QStringLiteral("Observaciones"));

    auto* photoPage = new QWidget;
    photoView_ = new QLabel(photoPage);
    photoView_->setObjectName(QStringLiteral("ImgFoto"));
    photoView_->setAlignment(Qt::AlignCenter);
    photoView_->setMinimumSize(335, 187);
    QPushButton* choose = namedButton(photoPage, "BbSeleccionarFoto", QStringLiteral("Seleccionar foto"));
    QPushButton* drop = namedButton(photoPage, "BbEliminarFoto", QStringLiteral("Eliminar foto"));
    connect(choose, &QPushButton::clicked, this, &TfPacientes2::SeleccionarFoto);
    connect(drop, &QPushButton::clicked, this, &TfPacientes2::EliminarFoto);
    auto* photoLayout = new QVBoxLayout(photoPage);
    photoLayout->addWidget(photoView_, 1);
    photoLayout->addLayout(buttonRow({choose, drop}));
    tabs_->addTab(photoPage, QStringLiteral("Foto"));
    // The documents of the patient arrive with the documents module.
    tabs_->addTab(new QWidget, QStringLiteral("Documentos"));
    // Index 3 is the fourth tab added, the documents page.
    tabs_->setTabEnabled(3, false);

    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    QPushButton* custom = namedButton(this, "BbCp", QStringLiteral("C.P."));
    QPushButton* labels = namedButton(this, "BbEtiquetas", QStringLiteral("Imprimir Etiquetas de paciente"));
    QPushButton* sms = namedButton(this, "BbSms", QStringLiteral("Enviar SMS"));
    connect(save, &QPushButton::clicked, this, &TfPacientes2::Guardar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(custom, &QPushButton::clicked, this, &TfPacientes2::CamposPersonalizados);
    connect(labels, &QPushButton::clicked, this, &TfPacientes2::ImprimirEtiquetas);
    connect(sms, &QPushButton::clicked, this, &TfPacientes2::EnviarSms);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttonRow({save, quit}, {custom, labels, sms}));
}

void TfPacientes2::showNewMode(bool creating) {
    history_->setEnabled(creating);
    // The buttons are found by the object names given in build.
    findChild<QPushButton*>(QStringLiteral("BbEtiquetas"))->setEnabled(!creating);
    // A message is logged with the history number: the file must be saved first.
    findChild<QPushButton*>(QStringLiteral("BbSms"))->setEnabled(!creating);
    // A patient not yet saved sees only the first tab; notes, photo and documents come back after
    // the first save.
    for (int tab = 1; tab < tabs_->count(); ++tab)
        tabs_->setTabVisible(tab, !creating);
    tabs_->setCurrentIndex(0);
}

void TfPacientes2::fillInsurers() {
    // The shared insurer list the patient list keeps open.
    insurer_->LoadAll(pax_.dm().IbqSeguros(), QStringLiteral("NOMBRE"), QString(), QStringLiteral("ID"));
}

// The rate list always starts with PREDETERMINADA (data 0), followed by the selected insurer's
// rate tables. Example: an insurer with two tables gives a count of 3, so the list and its label
// are shown; with no insurer the count is 1 and both are hidden. Callers that need a particular
// rate set it after this call.
void TfPacientes2::insurerChanged(bool byUser) {
    rate_->clear();
    rate_->addItem(QStringLiteral("PREDETERMINADA"), 0);
    if (insurer_->Selected()) {
        for (const auto& [id, name] : pax_.rateTables(insurer_->GetKeyInt()))
            rate_->addItem(name, id);
    }
    rate_->setCurrentIndex(0);
    rate_->setVisible(rate_->count() > 1);
    rateLabel_->setVisible(rate_->count() > 1);
    if (byUser)
        markModified();
}

// loading_ is set because clearing the notes emits textChanged, which would otherwise mark the
// window as modified.
void TfPacientes2::clearFields() {
    loading_ = true;
    history_->clear();
    for (QLineEdit* e : texts_)
        e->clear();
    birth_->SetAsDate({});
    for (QComboBox* box : {sex_, bloodGroup_, rh_})
        box->setCurrentIndex(0);
    insurer_->setCurrentIndex(-1); // a new patient starts with no insurer chosen
    insurerChanged(false);
    for (const auto& [box, column] : flags_)
        box->setChecked(false);
    notes_->clear();
    loadedNotes_.clear();
    setPhoto({});
    updateAge();
    showEmailProblem();
    loading_ = false;
}

// Text columns are shown trimmed; writeRow trims again on the way back, except for CP.
void TfPacientes2::showPatient() {
    loading_ = true;
    const fb::DataSet& pac = pax_.IbdPac();
    history_->setText(pac.asString("HISTORIA"));
    for (std::size_t i = 0; i < texts_.size(); ++i)
        texts_[i]->setText(pac.asString(kTextFields[i].column).trimmed());
    birth_->SetAsDate(pac.value("FNACI").toDate());
    sex_->setCurrentText(pac.asString("SEXO"));
    bloodGroup_->setCurrentText(pac.value("GS1").toString());
    rh_->setCurrentText(pac.asString("GS2"));
    // A NULL insurer, or one missing from the loaded list, leaves no insurer selected.
    if (pac.isNull("SEGURO") || !insurer_->SetKeyInt(pac.asInt("SEGURO")))
        insurer_->setCurrentIndex(-1);
    insurerChanged(false);
    // A rate that is not among the insurer's tables, or a NULL TARIFA (toInt gives 0), falls back
    // to index 0, the default entry.
    const int rate = rate_->findData(pac.value("TARIFA").toInt());
    rate_->setCurrentIndex(rate < 0 ? 0 : rate);
    for (const auto& [box, column] : flags_)
        box->setChecked(pac.asString(column) == u"S");
    notes_->setPlainText(pac.asString("OBS"));
    // Taken from the widget after it has been set, so writeRow compares against the same form of
    // the text and does not rewrite unchanged notes.
    loadedNotes_ = notes_->toPlainText();
    setPhoto(pac.value("FOTO").toByteArray());
    updateAge();
    showEmailProblem();
    setWindowTitle(QStringLiteral("Historia ") + pac.asString("HISTORIA") + QStringLiteral(" - ") +
                   pac.asString("APPNOM"));
    loading_ = false;
    swModificado = false;
}

void TfPacientes2::markModified() {
    if (!loading_)
        swModificado = true;
}

// An empty problem text means the address is acceptable, and the label is hidden in that case.
void TfPacientes2::showEmailProblem() {
    emailProblem_->setText(emailAddressProblem(email_->text()));
    emailProblem_->setVisible(!emailProblem_->text().isEmpty());
}

void TfPacientes2::updateAge() {
    age_->setText(QStringLiteral("Edad actual ") + ageText(clock().now().date(), birth_->GetAsDate()));
}

// photo_ keeps the bytes even when they cannot be decoded; only the view is cleared then. The
// picture is scaled to the label's current size.
void TfPacientes2::setPhoto(const QByteArray& jpeg) {
    photo_ = jpeg;
    QPixmap picture;
    if (!jpeg.isEmpty() && picture.loadFromData(jpeg))
        photoView_->setPixmap(
            picture.scaled(photoView_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        photoView_->clear();
}

// Rejects text that is not a number, any number of 0 or less, and a number already in use, then
// puts a fresh proposed number in the field. Example: "0" parses as a number but fails the
// positive check, so the message asks for a number; empty text fails to parse and gets the same
// message.
bool TfPacientes2::checkHistoryNumber() {
    bool isNumber = false;
    const int historia = history_->text().toInt(&isNumber);
    const bool inUse = isNumber && pax_.historyNumberInUse(historia);
    if (!isNumber || historia <= 0 || inUse) {
        if (inUse)
            ui().info(QStringLiteral("Este nº de historia ya existe. Seleccione otro."));
        else
            ui().info(QStringLiteral("Introduzca un nº de historia."));
        history_->setText(QString::number(pax_.proposedHistoryNumber()));
        history_->setFocus();
        return false;
    }
    return true;
}

// The write rule: every field into the row; the store writes only what differs from what was
// read.
void TfPacientes2::writeRow() {
    // A new row is already in insert state after append, so edit is only called on a row that is
    // being browsed.
    fb::DataSet& pac = pax_.IbdPac();
    if (pac.state() == fb::DataSetState::Browse)
        pac.edit();
    pac.setValue(QStringLiteral("HISTORIA"), history_->text().toInt());
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        const QString column = QLatin1String(kTextFields[i].column);
        // CP is the one text column stored exactly as typed, without trimming.
        const bool asTyped = column == u"CP";
        const QString text = asTyped ? texts_[i]->text() : texts_[i]->text().trimmed();
        // A field left empty keeps an empty column as it was (NULL), so that saving the file does
        // not touch it.
        const bool stillEmpty = text.isEmpty() && pac.oldValue(column).isNull();
        pac.setValue(column, stillEmpty ? QVariant() : QVariant(text));
    }
    const QDate birth = birth_->GetAsDate();
    pac.setValue(QStringLiteral("FNACI"), birth.isValid() ? QVariant(birth) : QVariant());
    pac.setValue(QStringLiteral("SEXO"), textOrNull(sex_->currentText()));
    pac.setValue(QStringLiteral("GS1"), textOrNull(bloodGroup_->currentText()));
    pac.setValue(QStringLiteral("GS2"), textOrNull(rh_->currentText()));
    pac.setValue(QStringLiteral("SEGURO"),
                 insurer_->Selected() ? QVariant(insurer_->GetKeyInt()) : QVariant());
    // A row written before the rate table and the flags had values keeps its empty ones while the
    // user leaves them as shown: otherwise every save would change them, and two workstations
    // editing different fields of it would seem to edit the same one.
    const QVariant rate = rate_->currentData();
    // Example: TARIFA was NULL and the default is still chosen, so it stays NULL. TARIFA was 5 and
    // the user picks the default, so 0 is written.
    const bool defaultRate = rate.toInt() == 0 && pac.oldValue(QStringLiteral("TARIFA")).isNull();
    pac.setValue(QStringLiteral("TARIFA"), defaultRate ? QVariant() : rate);
    for (const auto& [box, column] : flags_) {
        const QVariant before = pac.oldValue(QLatin1String(column));
        // A clear box keeps the old value (NULL or "N") unless that value was "S", in which case
        // "N" is written. A new row always gets "S" or "N".
        const bool keep = !box->isChecked() && before.toString().trimmed() != u"S" && !swAlta;
        pac.setValue(QLatin1String(column),
                     keep ? before : QVariant(box->isChecked() ? QStringLiteral("S") : QStringLiteral("N")));
    }
    // OBS is written only when the notes differ from what was loaded, so an unchanged note leaves
    // the column untouched.
    if (notes_->toPlainText() != loadedNotes_)
        pac.setValue(QStringLiteral("OBS"), notes_->toPlainText());
    pac.setValue(QStringLiteral("FOTO"), photo_.isEmpty() ? QVariant() : QVariant(photo_));
}

// The checks run in order: the date typed, required names and a future birth date, the email, the
// characters the database can store, and for a new patient the history number. Nothing is written
// until all of them pass.
bool TfPacientes2::Guardar() {
    // A date typed that is not one keeps the file from being saved (its own message says why).
    if (!birth_->accept()) {
        birth_->setFocus();
        return false;
    }
    QStringList problems;
    if (nombre_->text().trimmed().isEmpty() || app1_->text().trimmed().isEmpty())
        problems << QStringLiteral(
            "Debe introducir el nombre y por lo menos el primer apellido del paciente.");
    // Example: a birth date of tomorrow is refused, while one of today is accepted.
    if (birth_->GetAsDate().isValid() && birth_->GetAsDate() > clock().today())
        problems << QStringLiteral("La fecha de nacimiento no puede ser posterior a hoy.");
    // Run again here because the field may still have focus, so editingFinished has not yet
    // updated the message.
    showEmailProblem();
    if (!emailProblem_->text().isEmpty())
        problems << emailProblem_->text();
    if (!problems.isEmpty()) {
        ui().warning(problems.join(lineBreak()));
        return false;
    }
    if (!storableText())
        return false;
    fb::DataSet& pac = pax_.IbdPac();
    if (swAlta) {
        if (!checkHistoryNumber())
            return false;
        const int historia = history_->text().toInt();
        try {
            // If append, writeRow or save throws, the row is cancelled so that no half-written
            // insert is left open in the dataset.
            pac.append();
            writeRow();
            pax_.save();
        } catch (const fb::Error& e) {
            if (pac.state() != fb::DataSetState::Browse)
                pac.cancel();
            // A generic message is shown only when recoverLostConnection does not handle the
            // error.
            if (!recoverLostConnection(e))
                ui().error(QStringLiteral("Error al guardar la historia."));
            return false;
        }
        if (TpvLog::exists())
            TpvLog::instance().post(runState().CurrentUserId, LogPacientesNuevo,
                                    QStringLiteral("HIST=") + QString::number(historia));
        // Switches to edit mode and keeps the window open, so the other tabs, labels, SMS and
        // custom fields become available for the saved patient.
        swAlta = false;
        swModificado = true;
        loadedNotes_ = notes_->toPlainText();
        showNewMode(false);
        updateAge();
        setWindowTitle(QStringLiteral("Historia ") + QString::number(historia) + QStringLiteral(" - ") +
                       pac.asString("APPNOM"));
        return true;
    }
    try {
        writeRow();
        pax_.save();
    } catch (const fb::RowChangedElsewhere& e) {
        changedElsewhere(e.kind() == fb::RowChangedElsewhere::Kind::Deleted, e.message());
        return false;
    } catch (const fb::Error& e) {
        // What was typed stays in the window and in the row, so the save can be tried again.
        showDatabaseError(e);
        return false;
    }
    swModificado = true;
    // accept reaches done, where the row is already back in browse state, so nothing is cancelled
    // there.
    accept();
    return true;
}

// A deleted row only gets a warning and the window stays open so the text can be copied. Otherwise
// the user chooses, with No as the default, between keeping what was typed and reloading the row
// from the database. If the reload finds the row gone, the window closes.
void TfPacientes2::changedElsewhere(bool deleted, const QString& what) {
    fb::DataSet& pac = pax_.IbdPac();
    if (deleted) {
        ui().warning(what + blankLine() +
                     QStringLiteral("Lo que ha escrito no se ha guardado. Puede copiarlo antes de salir."));
        return;
    }
    if (!ui().confirm(
            what + blankLine() + QStringLiteral("Lo que ha escrito no se ha guardado.") + blankLine() +
                QStringLiteral("¿ Desea ver los datos actuales del paciente ? (se perderá lo que ha "
                               "escrito)"),
            QStringLiteral("¡ Atención !"), Answer::No))
        return;
    pac.cancel();
    if (!pax_.reloadCurrent()) {
        ui().warning(QStringLiteral("Otro puesto ha borrado este paciente."));
        reject();
        return;
    }
    showPatient();
}

// Every way of closing the window passes through here, so an insert or edit that was not saved is
// cancelled before the dialog closes.
void TfPacientes2::done(int result) {
    // Salir drops what was not saved.
    fb::DataSet& pac = pax_.IbdPac();
    if (pac.state() != fb::DataSetState::Browse)
        pac.cancel();
    QDialog::done(result);
}

// Checks every text field and the notes against the main database, and lists each refused field as
// "caption: characters" in one warning. Returns true only when no field has a refused character.
bool TfPacientes2::storableText() {
    const fb::Attachment& db = pax_.dm().mainDatabase();
    QStringList refused;
    auto check = [&](const QString& caption, const QString& text) {
        const QString characters = db.unstorableCharacters(text);
        if (!characters.isEmpty())
            refused << caption + QStringLiteral(": ") + characters;
    };
    for (std::size_t i = 0; i < texts_.size(); ++i)
        check(QString::fromUtf8(kTextFields[i].caption), texts_[i]->text());
    check(QStringLiteral("Observaciones"), notes_->toPlainText());
    if (refused.isEmpty())
        return true;
    ui().warning(QStringLiteral("La base de datos no puede guardar estos caracteres:") + lineBreak() +
                 refused.join(lineBreak()) + blankLine() + QStringLiteral("Cámbielos y vuelva a guardar."));
    return false;
}

// The image is loaded and then encoded to JPEG, and it replaces the shown photo only when both
// steps succeed. It reaches the database only when Guardar is pressed.
void TfPacientes2::SeleccionarFoto() {
    const QString path =
        ui().openFileName(QStringLiteral("Seleccione foto"), QString(),
                          QStringLiteral("Imágenes (*.jpg *.jpeg *.bmp *.JPG *.JPEG *.BMP)"));
    if (path.isEmpty())
        return;
    const std::optional<QImage> picture = loadPatientPhoto(path);
    if (!picture) {
        ui().warning(QStringLiteral("Ha ocurrido un error al cargar la imagen."), QStringLiteral("!"));
        return;
    }
    const std::optional<QByteArray> jpeg = encodePatientPhoto(*picture);
    if (!jpeg) {
        ui().warning(QStringLiteral("Ha ocurrido un error al guardar la imagen."));
        return;
    }
    setPhoto(*jpeg);
    markModified();
}

void TfPacientes2::EliminarFoto() {
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere eliminar la foto ?"), QStringLiteral("Atención")))
        return;
    setPhoto({});
    markModified();
}

// Custom values are keyed by the history number, so the patient must be saved first.
void TfPacientes2::CamposPersonalizados() {
    if (!customFieldsDefined_) {
        showNoPatientCustomFields();
        return;
    }
    if (swAlta) {
        ui().info(
            QStringLiteral("Antes de poder introducir los campos personalizados debe guardar el paciente."));
        return;
    }
    TfIntrocp values(customFields_, QStringLiteral("HIST"), pax_.IbdPac().asInt("HISTORIA"), this);
    values.setWindowTitle(QStringLiteral("Campos personalizados de ") + pax_.IbdPac().asString("APPNOM"));
    values.exec();
}

void TfPacientes2::ImprimirEtiquetas() {
    report::MemoryTable& labels = pax_.dm().CdsEtiPac();
    // Fills the shared label table from the current row. The table is cleared after printing so
    // that nothing is left in it for the next use.
    fillPatientLabel(labels, pax_.IbdPac().record(pax_.IbdPac().currentRow()));
    askAndPrintLabels(kPatientLabelFile, labels, runState().CopiasEtiPac, runState().ImpEtiPac);
    labels.clear();
}

void TfPacientes2::EnviarSms() {
    // Returns without a message for a patient not yet saved or when SMS is not configured for the
    // user.
    if (swAlta || !smsConfigured(TpvConfig::instance().SmsUsu))
        return;
    // Uses the mobile number in the field as it now reads, which may not be saved yet. An empty
    // result from ValidarMovil stops the send.
    const QString number = ValidarMovil(findChild<QLineEdit*>(QStringLiteral("EdMovil"))->text(), true);
    if (number.isEmpty())
        return;
    showSmsUno(pax_.dm(), TpvConfig::instance(),
               {number, QStringLiteral("HIS"), pax_.IbdPac().asInt("HISTORIA"), 0, 0}, this);
}

} // namespace pv
