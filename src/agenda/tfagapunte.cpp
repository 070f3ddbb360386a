/*
 * A dialog that edits one appointment held by an AppointmentEditor. fromRow copies the editor's
 * row into the widgets and toRow copies them back. Patient lookups call toRow before asking the
 * editor and fromRow after, so that what was typed survives the editor's changes. An
 * out-of-schedule appointment unlocks date and time and hides the duration; otherwise only the
 * duration is written back. Guardar checks the editor's problem and second-visit warning, saves,
 * and keeps the result in saved_, turning a taken slot or a row changed elsewhere into a warning
 * that leaves the dialog open.
 */
#include "agenda/tfagapunte.h"

#include "common/dialogparts.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "messaging/smsgateway.h"
#include "messaging/smsnumber.h"
#include "messaging/tfagemailver.h"
#include "messaging/tfsmsuno.h"
#include "messaging/tfsmsver.h"
#include "patients/patientsearch.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// Hours and minutes with their two digits, as the book shows them.
class TwoDigits : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Pads the shown text to two digits with a leading zero, so 5 appears as "05"; the spin box
    // value itself stays an int.
    QString textFromValue(int value) const override {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }
};

// Returns a line edit owned by `parent` with its object name and length limit. Fields marked upper
// go through forceUpperCase.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength, bool upper) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    if (upper)
        forceUpperCase(e);
    return e;
}

// "Ver" beside a field: what was sent to it.
QPushButton* viewButton(QWidget* parent, const char* name, const QString& hint) {
    // With autoDefault off, focusing this button does not make it the default, so Enter in a field
    // does not open the list.
    QPushButton* button = namedButton(parent, name, QStringLiteral("Ver"));
    button->setAutoDefault(false);
    button->setToolTip(hint);
    return button;
}

QHBoxLayout* besideEachOther(QWidget* field, std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addWidget(field);
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace

Tfagapunte::Tfagapunte(Tdm& dm, AppointmentEditor& editor, bool queueWeb, QWidget* parent, const QUrl& help)
    : QDialog(parent), dm_(dm), editor_(editor), queueWeb_(queueWeb) {
    setObjectName(QStringLiteral("Tfagapunte"));
    setWindowTitle(editor.caption());
    // Out of schedule, the date and time are the user's to choose. Otherwise they come from the
    // slot and stay locked, and the duration is offered instead.
    const bool free = editor.outOfSchedule();

    fecha_ = new QDateEdit(this);
    fecha_->setObjectName(QStringLiteral("DtpFecha"));
    fecha_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    fecha_->setCalendarPopup(true);
    hour_ = new TwoDigits(this);
    hour_->setObjectName(QStringLiteral("EdHora"));
    hour_->setRange(0, 23);
    minute_ = new TwoDigits(this);
    minute_->setObjectName(QStringLiteral("EdMinuto"));
    minute_->setRange(0, 59);
    for (QWidget* w :
         {static_cast<QWidget*>(fecha_), static_cast<QWidget*>(hour_), static_cast<QWidget*>(minute_)})
        w->setEnabled(free);
    nombre_ = edit(this, "EdNombre", 30, true);
    app1_ = edit(this, "EdApp1", 30, true);
    app2_ = edit(this, "EdApp2", 30, true);
    historia_ = edit(this, "EdHistoria", 10, false);
    // The validator's upper bound fits both in an int, which toRow and historiaLeft read with
    // toInt, and in the ten-character limit. The filter installed here gives F1 to F3 and leaving
    // the field their meaning.
    historia_->setValidator(new QIntValidator(0, 999999999, historia_));
    historia_->installEventFilter(this);
    auto* search = new QToolButton(this);
    search->setObjectName(QStringLiteral("SbBuscarPaciente"));
    search->setText(QStringLiteral("Buscar"));
    // InstantPopup opens the menu on a click instead of needing a separate arrow.
    search->setPopupMode(QToolButton::InstantPopup);
    auto* searchMenu = new QMenu(search);
    searchMenu->addAction(QStringLiteral("Buscar por apellidos  F1"), this, [this] { buscarPaciente(1); });
    searchMenu->addAction(QStringLiteral("Buscar por fecha de nacimiento  F2"), this,
                          [this] { buscarPaciente(2); });
    searchMenu->addAction(QStringLiteral("Buscar por DNI  F3"), this, [this] { buscarPaciente(3); });
    search->setMenu(searchMenu);
    movil_ = edit(this, "EdMovil", 30, false);
    telefono_ = edit(this, "EdTelefono", 30, false);
    seguro_ = new QComboBox(this);
    seguro_->setObjectName(QStringLiteral("CbSeguro"));
    // The blank first entry, with data 0, stands for no insurer. fromRow falls back to it when the
    // row's insurer is not in the list.
    seguro_->addItem(QString(), 0);
    // If the insurers cannot be read, an error is shown but the dialog still opens with only the
    // blank entry.
    try {
        AppointmentStore store(dm);
        for (const auto& [id, name] : store.insurers())
            seguro_->addItem(name, id);
    } catch (const fb::Error& e) {
        ui().error(e.userText());
    }
    primera_ = new QCheckBox(QStringLiteral("Primera visita"), this);
    primera_->setObjectName(QStringLiteral("CbPrimera"));
    tiempo_ = new QComboBox(this);
    tiempo_->setObjectName(QStringLiteral("CbTiempo"));
    // Each entry keeps its minutes as data, so fromRow can find the row's duration with findData.
    for (int minutes : editor.durations())
        tiempo_->addItem(QString::number(minutes), minutes);
    email_ = edit(this, "EdEmail", 50, false);
    // textEdited fires only on the user's typing, not on setText, so lowering the case here does
    // not trigger itself again; the cursor is put back where it was.
    connect(email_, &QLineEdit::textEdited, email_, [this](const QString& t) {
        const int at = email_->cursorPosition();
        email_->setText(t.toLower());
        email_->setCursorPosition(at);
    });
    motivo_ = edit(this, "EdMotivo", 90, false);
    obs_ = new QPlainTextEdit(this);
    obs_->setObjectName(QStringLiteral("MemoObs"));

    auto* form = new QFormLayout;
    auto* when = new QHBoxLayout;
    when->addWidget(fecha_);
    when->addWidget(new QLabel(QStringLiteral("Hora"), this));
    when->addWidget(hour_);
    when->addWidget(new QLabel(QStringLiteral(":"), this));
    when->addWidget(minute_);
    when->addStretch(1);
    form->addRow(QStringLiteral("Fecha"), when);
    form->addRow(QStringLiteral("Nombre"), nombre_);
    form->addRow(QStringLiteral("1º Apellido"), app1_);
    form->addRow(QStringLiteral("2º Apellido"), app2_);
    auto* record = new QHBoxLayout;
    record->addWidget(historia_);
    record->addWidget(search);
    record->addStretch(1);
    form->addRow(QStringLiteral("Historia"), record);
    QPushButton* sendSms = namedButton(this, "BbEnviarSms", QStringLiteral("Enviar"));
    sendSms->setAutoDefault(false);
    sendSms->setToolTip(QStringLiteral("Enviar SMS"));
    connect(sendSms, &QPushButton::clicked, this, &Tfagapunte::enviarSms);
    QPushButton* smsSent = viewButton(this, "BbVerSms", QStringLiteral("SMS enviados"));
    connect(smsSent, &QPushButton::clicked, this, &Tfagapunte::verSms);
    form->addRow(QStringLiteral("Móvil"), besideEachOther(movil_, {sendSms, smsSent}));
    form->addRow(QStringLiteral("Teléfono"), telefono_);
    form->addRow(QStringLiteral("Seguro"), seguro_);
    form->addRow(QString(), primera_);
    // The duration combo exists either way. Out of schedule it is hidden, and toRow never reads
    // it.
    if (!free)
        form->addRow(QStringLiteral("Duración de la visita en minutos"), tiempo_);
    else
        tiempo_->hide();
    QPushButton* emailsSent =
        viewButton(this, "BbVerCorreos", QStringLiteral("Correos electrónicos enviados"));
    connect(emailsSent, &QPushButton::clicked, this, &Tfagapunte::verCorreos);
    form->addRow(QStringLiteral("Correo electrónico"), besideEachOther(email_, {emailsSent}));
    // The patient's e-mail that could not be put in the appointment, and why.
    emailNote_ = new QLabel(this);
    emailNote_->setObjectName(QStringLiteral("LbNotaEmail"));
    emailNote_->setWordWrap(true);
    emailNote_->setStyleSheet(QStringLiteral("QLabel { color: #a04000; }"));
    emailNote_->hide();
    form->addRow(QString(), emailNote_);
    form->addRow(QStringLiteral("Motivo de consulta"), motivo_);
    form->addRow(QStringLiteral("Observaciones"), obs_);
    if (!editor.isNew()) {
        form->addRow(QStringLiteral("Creada"), new QLabel(editor.created(), this));
        form->addRow(QStringLiteral("Última modificación"), new QLabel(editor.modified(), this));
    }
    if (free) {
        // The help address is encoded and then HTML-escaped, so characters such as quotes or &
        // cannot break the href attribute.
        auto* note = new QLabel(QStringLiteral("<a href=\"%1\">Nota sobre las citas fuera de horario</a>")
                                    .arg(help.toString(QUrl::FullyEncoded).toHtmlEscaped()),
                                this);
        note->setObjectName(QStringLiteral("LbNotaFueraHorario"));
        note->setOpenExternalLinks(true);
        form->addRow(QString(), note);
    }

    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    quit->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &Tfagapunte::Guardar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({save, quit}));
    resize(520, 600);
    // This runs after the insurer list and durations are filled, so the row's values can be found
    // in them.
    fromRow();
    // The cursor: "Guardar" for an appointment, "Historia" for a new one, the hour for a new one
    // out of schedule.
    if (!editor.isNew())
        save->setFocus();
    else if (free)
        hour_->setFocus();
    else
        historia_->setFocus();
}

// fromRow overwrites every field from the editor's row, so any typing not yet passed through toRow
// is lost.
void Tfagapunte::fromRow() {
    const AppointmentRow& r = editor_.row();
    fecha_->setDate(r.fecha);
    hour_->setValue(r.horaini.toInt());
    minute_->setValue(r.minini.toInt());
    nombre_->setText(r.nombre.trimmed());
    app1_->setText(r.app1.trimmed());
    app2_->setText(r.app2.trimmed());
    // A record number of 0 or below shows as blank; toRow reads a blank field back as 0.
    historia_->setText(r.historia > 0 ? QString::number(r.historia) : QString());
    movil_->setText(r.movil.trimmed());
    telefono_->setText(r.telefono.trimmed());
    const int insurer = seguro_->findData(r.seguro);
    seguro_->setCurrentIndex(insurer >= 0 ? insurer : 0);
    primera_->setChecked(r.primera == u"S");
    const int duration = tiempo_->findData(r.tiempo);
    // A duration missing from the list gives index -1 and an empty combo, and toRow then leaves
    // the row's duration as it was.
    tiempo_->setCurrentIndex(duration);
    email_->setText(r.email.trimmed());
    emailNote_->setText(editor_.emailNote());
    emailNote_->setVisible(!editor_.emailNote().isEmpty());
    motivo_->setText(r.motivoc.trimmed());
    obs_->setPlainText(r.obs);
}

// toRow writes fields into the editor's row only; nothing reaches the database until Guardar calls
// save.
void Tfagapunte::toRow() {
    AppointmentRow& r = editor_.row();
    // Hours and minutes are zero-padded to the row's two-character form: hour 8 and minute 5
    // become "08" and "05".
    if (editor_.outOfSchedule()) {
        r.fecha = fecha_->date();
        r.horaini = QStringLiteral("%1").arg(hour_->value(), 2, 10, QLatin1Char('0'));
        r.minini = QStringLiteral("%1").arg(minute_->value(), 2, 10, QLatin1Char('0'));
    } else if (tiempo_->currentIndex() >= 0) {
        r.tiempo = tiempo_->currentData().toInt();
    }
    r.nombre = nombre_->text().trimmed();
    r.app1 = app1_->text().trimmed();
    r.app2 = app2_->text().trimmed();
    // toInt turns a blank or unparsable field into 0.
    r.historia = historia_->text().toInt();
    r.movil = movil_->text().trimmed();
    r.telefono = telefono_->text().trimmed();
    // Only what the user changed: an insurer the list no longer holds, or a first-visit mark the
    // box cannot show, stays as it was read.
    if (seguro_->currentData().toInt() != 0 || seguro_->findData(r.seguro) >= 0)
        r.seguro = seguro_->currentData().toInt();
    // A stored value other than "S" is kept until the box is toggled; from then on, checked writes
    // "S" and unchecked writes ".".
    if (primera_->isChecked() != (r.primera == u"S"))
        r.primera = primera_->isChecked() ? QStringLiteral("S") : QStringLiteral(".");
    r.email = email_->text().trimmed();
    r.motivoc = motivo_->text().trimmed();
    r.obs = obs_->toPlainText();
}

// Returns false, with the focus back in the field, when the number matches no patient (a warning)
// or a deactivated patient or one whose consent was withdrawn (an info). Any other link result is
// shown through fromRow.
bool Tfagapunte::historiaLeft() {
    toRow();
    const AppointmentEditor::Link link = editor_.linkPatient(historia_->text().toInt());
    if (link == AppointmentEditor::Link::NotFound || link == AppointmentEditor::Link::Deactivated ||
        link == AppointmentEditor::Link::ConsentWithdrawn) {
        if (link == AppointmentEditor::Link::NotFound)
            ui().warning(AppointmentEditor::linkMessage(link), QStringLiteral("Atención"));
        else
            ui().info(AppointmentEditor::linkMessage(link));
        historia_->setFocus();
        return false;
    }
    fromRow();
    return true;
}

// `how` maps 1, 2 and 3 to the search kinds offered by the menu and F1 to F3. A result of 0 or
// less means no patient was chosen. Any link result other than Linked is reported, but the form is
// still refreshed.
void Tfagapunte::buscarPaciente(int how) {
    const int historia =
        searchPatient(dm_, static_cast<PatientSearchBy>(how), runState().ActivePatientFilter, this);
    if (historia <= 0)
        return;
    toRow();
    const AppointmentEditor::Link link = editor_.choosePatient(historia);
    if (link != AppointmentEditor::Link::Linked)
        ui().info(AppointmentEditor::linkMessage(link));
    fromRow();
}

// The mobile number comes from the field as typed, while the record number and id come from the
// editor's row. A successful mark sets saved_, as a save does.
void Tfagapunte::enviarSms() {
    if (editor_.isNew()) {
        ui().info(QStringLiteral("Debe guardar la cita antes de poder mandar un sms"));
        return;
    }
    const TpvConfig& config = TpvConfig::instance();
    if (!smsConfigured(config.SmsUsu))
        return;
    const QString number = ValidarMovil(movil_->text(), true);
    if (number.isEmpty())
        return;
    const AppointmentRow& r = editor_.row();
    if (!showSmsUno(dm_, config, {number, QStringLiteral("AG1"), r.historia, 0, r.id}, this))
        return;
    try {
        if (editor_.markSmsSent())
            saved_ = r.id;
    } catch (const fb::Error& e) {
        ui().error(e.userText());
    }
}

// The list is filtered by the appointment's id, and its title uses the names as currently typed.
void Tfagapunte::verSms() {
    if (editor_.isNew()) {
        ui().info(QStringLiteral("Debe guardar la cita antes de poder ver los sms enviados"));
        return;
    }
    Tfsmsver list(dm_, SmsFilter{QStringLiteral("AG"), 0, 0, editor_.row().id},
                  QStringLiteral("SMS enviados a la cita de ") + nombre_->text() + u' ' + app1_->text() +
                      u' ' + app2_->text(),
                  this);
    list.exec();
}

void Tfagapunte::verCorreos() {
    if (editor_.isNew()) {
        ui().info(
            QStringLiteral("Debe guardar la cita antes de poder ver los correos electrónicos enviados"));
        return;
    }
    TfAgEmailVer list(dm_, editor_.row().id, this);
    list.exec();
}

// If Enter is pressed while the record number field has focus, its focus-out has not run yet, so
// the patient link is checked here before anything is saved.
bool Tfagapunte::Guardar() {
    toRow();
    if (historia_->hasFocus() && !historiaLeft())
        return false;
    const QString problem = editor_.problem();
    if (!problem.isEmpty()) {
        ui().info(problem);
        return false;
    }
    try {
        // For a new appointment the warning asks for confirmation, with No as the default. An
        // existing appointment is only warned about and still saved.
        if (const std::optional<QString> warning = editor_.secondVisitWarning()) {
            if (editor_.isNew()) {
                if (!ui().confirm(*warning + blankLine() + QStringLiteral("¿ Desea guardar esta cita ?"),
                                  QStringLiteral("¡ Atención !"), Answer::No))
                    return false;
            } else {
                ui().warning(*warning);
            }
        }
        saved_ = editor_.save(queueWeb_);
    } catch (const SlotTaken&) {
        ui().warning(QStringLiteral(
            "Este hueco ya ha sido ocupado por otro usuario o desde otra pestaña de la agenda."));
        return false;
    } catch (const fb::RowChangedElsewhere& e) {
        ui().warning(e.message() + blankLine() + QStringLiteral("La cita no se ha guardado."));
        return false;
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return false;
    }
    // The dialog closes only after a save that did not throw.
    accept();
    return true;
}

bool Tfagapunte::eventFilter(QObject* watched, QEvent* event) {
    if (watched == historia_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_F1 || key == Qt::Key_F2 || key == Qt::Key_F3) {
                // These keys are consumed so the field never sees them; they run the same searches
                // as the menu.
                buscarPaciente(key == Qt::Key_F1 ? 1 : key == Qt::Key_F2 ? 2 : 3);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field for another of the form (not for a message or another window).
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::MouseFocusReason)
                historiaLeft();
        }
    }
    // Every event, including the focus-outs handled above, still goes on to QDialog.
    return QDialog::eventFilter(watched, event);
}

} // namespace pv
