/*
 * Runs the visit screen around a Tdmv store that holds the visit and patient on screen. Every move
 * (last, previous, next, within the patient, from the search or the diary) first calls
 * postPending, which takes the typed dates, flushes the report tab and saves what the store has
 * pending. A false result leaves the screen where it is. A visit being entered is cancelled by
 * Ultima, ClicDesdeBuscador and done, while mayMove refuses to move until it is saved or deleted.
 * Settings are read from the workstation ini in the constructor and written in done, and start
 * runs once on first show.
 */
#include "clinical/tfvisitas.h"

#include "agenda/appointmentstore.h"
#include "agenda/tfagbrowse.h"
#include "clinical/tfbuscador.h"
#include "clinical/visitdiarytab.h"
#include "clinical/visitinvoicelist.h"
#include "clinical/visitreporttab.h"
#include "common/fieldbinder.h"
#include "common/tpvedfecha.h"
#include "common/writeproblem.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/ini/inifile.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimeEdit>

namespace pv {

namespace {

// The ini section that holds every setting this screen reads and writes.
const QString kSettings = QStringLiteral("Visitas");

} // namespace

TfVisitas::TfVisitas(Tdm& dm, VisitScreenContext context, QWidget* parent)
    : QDialog(parent), dm_(dm), context_(std::move(context)),
      store_(std::make_unique<Tdmv>(dm, context_.user)) {
    setObjectName(QStringLiteral("TfVisitas"));
    defaults_ = store_->userDefaults();
    readSettings();
    build();
    // The diary shows a practitioner his own visits, anyone else everybody's. It is read before
    // the screen shows, so that its columns open fitted to what they hold.
    diary_->setPractitioner(context_.user.isDoctor ? context_.user.id : 0);
    diary_->reload();
}

TfVisitas::~TfVisitas() = default;

// The check needs only the user's tab rights; when no tab is allowed it warns and returns false.
bool TfVisitas::mayOpen(Tdm& dm, int user) {
    if (anyTabAllowed(Tdmv::tabRightsOf(dm, user)))
        return true;
    ui().warning(QStringLiteral("No tiene acceso a ninguna de las pestañas de la pantalla de visitas.") +
                     blankLine() + QStringLiteral("Consulte con el administrador."),
                 QStringLiteral("Configuración de seguridad"));
    return false;
}

// With no ini path the defaults stay. "Only my visits" is honoured only for practitioners. Recent
// patients read HistPax1 onwards, skipping non-positive and repeated numbers: HistPax1=12,
// HistPax2=12, HistPax3=0 gives [12].
void TfVisitas::readSettings() {
    if (context_.iniPath.isEmpty())
        return;
    const IniFile ini(context_.iniPath);
    onlyMine_ = context_.user.isDoctor && ini.readBool(kSettings, QStringLiteral("SoloMisVisitas"), false);
    diaryOnlyToday_ = ini.readBool(kSettings, QStringLiteral("SoloHoy"), false);
    diaryByTime_ = ini.readBool(kSettings, QStringLiteral("OrdenarHora"), false);
    for (int i = 1; i <= kRecentPatients; ++i) {
        const int historia = ini.readInteger(kSettings, QStringLiteral("HistPax%1").arg(i), 0);
        if (historia > 0 && !recent_.contains(historia))
            recent_ << historia;
    }
}

// The diary options are taken from the diary widget as it stands now. Keys past the length of
// recent_ are deleted, so a shorter list leaves no stale numbers behind.
void TfVisitas::writeSettings() {
    if (context_.iniPath.isEmpty())
        return;
    try {
        IniFile ini(context_.iniPath);
        ini.writeBool(kSettings, QStringLiteral("SoloMisVisitas"), onlyMine_);
        ini.writeBool(kSettings, QStringLiteral("SoloHoy"), diary_->onlyToday());
        ini.writeBool(kSettings, QStringLiteral("OrdenarHora"), diary_->byTime());
        for (int i = 1; i <= kRecentPatients; ++i) {
            const QString key = QStringLiteral("HistPax%1").arg(i);
            if (i <= recent_.size())
                ini.writeInteger(kSettings, key, recent_.at(i - 1));
            else
                ini.deleteKey(kSettings, key);
        }
    } catch (const IniError&) {
        // A read-only program folder keeps the previous settings; the visits are safe.
    }
}

// started_ is checked here and again in start, so an explicit call to start followed by a show
// runs it only once.
void TfVisitas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_)
        start();
}

void TfVisitas::start() {
    if (started_)
        return;
    started_ = true;
    // Tab visibility follows the user's rights, "Nueva visita" needs the Visita tab, and the first
    // tab that is both visible and enabled becomes current.
    for (int tab = 0; tab < kVisitTabCount; ++tab)
        tabs_->setTabVisible(tab, tabAllowed(defaults_.rights, static_cast<VisitTab>(tab)));
    newVisit_->setEnabled(tabAllowed(defaults_.rights, VisitTab::Visita));
    setWindowTitle(QStringLiteral("Visitas ") + context_.user.name);
    for (int tab = 0; tab < kVisitTabCount; ++tab)
        if (tabs_->isTabVisible(tab) && tabs_->isTabEnabled(tab)) {
            tabs_->setCurrentIndex(tab);
            break;
        }
    if (!store_->anyActivePractitioner())
        ui().info(QStringLiteral("No tiene creado ningún médico.") + blankLine() +
                  QStringLiteral("Para crear médicos vaya al menú Maestros -> Usuarios"));
    if (!store_->anyParagraph())
        ui().info(QStringLiteral("No tiene definido ningún párrafo.") + blankLine() +
                  QStringLiteral("Para crear párrafos vaya al menú Maestros -> Párrafos"));
    // The last visit opens before the "no visits" hint is checked. A pubIdVisita set before
    // showing then opens that visit as if it came from the search.
    Ultima();
    if (!store_->anyVisit())
        ui().info(newVisitHint());
    if (pubIdVisita != 0)
        ClicDesdeBuscador(pubIdVisita, 0);
}

bool TfVisitas::enteringVisit() const {
    return store_->enteringVisit();
}

// && stops at the first date that fails, so the birth date is not checked when the visit date is
// no date.
bool TfVisitas::acceptTypedDates() {
    return visitDate_->accept() && birth_->accept();
}

// The order is typed dates, then the report tab's text, then the store. Nothing pending returns
// true without writing, and a successful save marks the diary stale.
bool TfVisitas::postPending() {
    if (!acceptTypedDates() || !report_->flush())
        return false;
    if (!store_->pending())
        return true;
    try {
        store_->save();
        diary_->markStale();
        return true;
    } catch (const std::exception& e) {
        // Nothing was written. The user keeps what was typed, or lets it go to move on.
        if (!letGoAfterWriteProblem(e, QStringLiteral("¿ Desea descartar los cambios de esta visita ?")))
            return false;
        // The user chose to let the changes go: cancelNewVisit is called and true lets the
        // caller's move go ahead.
        store_->cancelNewVisit();
        return true;
    }
}

// A missing id shows a message and falls back to the last visit, so this always returns true.
// Opening a visit while the Informe tab is current is logged when a log exists.
bool TfVisitas::moveTo(int id) {
    if (!store_->openVisit(id)) {
        ui().info(QStringLiteral("La visita nº %1 no existe").arg(id));
        store_->openVisit(store_->lastVisit());
    }
    showVisit();
    if (tabs_->currentIndex() == static_cast<int>(VisitTab::Informe) && store_->visitId() != 0 &&
        TpvLog::exists())
        TpvLog::instance().post(
            context_.user.id, LogInformePestana,
            QStringLiteral("HIST=%1 VISITA=%2").arg(store_->historia()).arg(store_->visitId()));
    return true;
}

// A visit being entered is cancelled without asking; otherwise a refused postPending keeps the
// screen where it is.
void TfVisitas::Ultima() {
    if (enteringVisit())
        store_->cancelNewVisit();
    else if (!postPending())
        return;
    moveTo(store_->lastVisit());
}

bool TfVisitas::mayMove() {
    if (enteringVisit()) {
        ui().info(QStringLiteral("Antes debe guardar o borrar la visita actual."));
        return false;
    }
    return postPending();
}

void TfVisitas::stepVisits(bool forward) {
    if (!mayMove())
        return;
    // step returns id 0 at either end. hidden counts visits skipped for data cancellation and is
    // reported even after a move.
    const VisitStep step = store_->step(store_->visitId(), forward, onlyMine_);
    if (step.id == 0)
        ui().info(forward ? QStringLiteral("Está en la última visita")
                          : QStringLiteral("Está en la primera visita"));
    else
        moveTo(step.id);
    if (step.hidden > 0)
        ui().info(hiddenVisitsMessage(step.hidden), QStringLiteral("LOPD"));
}

void TfVisitas::Anterior() {
    stepVisits(false);
}

void TfVisitas::Siguiente() {
    stepVisits(true);
}

// With no visit on screen and none being entered there is nothing to step from. std::nullopt asks
// for the patient's last visit. Getting back 0 or the current id means there is no further visit,
// and the edge message speaks of the first visit only when stepping backwards.
void TfVisitas::stepPatient(std::optional<bool> forward) {
    if (store_->visitId() == 0 && !enteringVisit())
        return;
    if (!mayMove())
        return;
    const int historia = store_->historia();
    const int id = forward ? store_->patientStep(historia, store_->visitId(), *forward, onlyMine_)
                           : store_->patientLast(historia, onlyMine_);
    if (id == 0 || id == store_->visitId())
        ui().info(patientEdgeMessage(forward.has_value() && !*forward, onlyMine_, context_.user.name));
    else
        moveTo(id);
}

void TfVisitas::PacienteAnterior() {
    stepPatient(false);
}

void TfVisitas::PacienteSiguiente() {
    stepPatient(true);
}

void TfVisitas::PacienteUltima() {
    stepPatient(std::nullopt); // the patient's last visit
}

// With no patient, or a visit being entered, only the patient's visit list is refreshed. Otherwise
// the screen jumps to the patient's last visit under the new filter, or to the last visit overall
// when there is none.
void TfVisitas::SoloMisVisitasClick() {
    onlyMine_ = onlyMineBox_->isChecked();
    if (store_->historia() <= 0 || enteringVisit()) {
        showPatientVisits();
        return;
    }
    if (!postPending())
        return;
    const int id = store_->patientLast(store_->historia(), onlyMine_);
    if (id == 0) {
        ui().info(QStringLiteral("No tiene ninguna visita con este paciente.") + lineBreak() +
                  QStringLiteral("El programa se posicionará en la última visita."));
        Ultima();
        return;
    }
    moveTo(id);
}

void TfVisitas::NuevaVisita() {
    if (enteringVisit()) {
        ui().info(QStringLiteral("Antes de crear una nueva visita debe guardar o borrar la visita que está "
                                 "introduciendo."));
        return;
    }
    // The Visita tab is shown before the practitioner check, so the user lands there even when
    // creation is refused.
    tabs_->setCurrentIndex(static_cast<int>(VisitTab::Visita));
    if (!store_->anyActivePractitioner()) {
        ui().info(QStringLiteral("No tiene creado ningún médico.") + blankLine() +
                  QStringLiteral("Para crear un médico vaya al menú Maestros -> Usuarios."));
        return;
    }
    if (!postPending())
        return;
    store_->appendVisit();
    showVisit();
    // The number field opens so the user may type an existing visit's number instead;
    // visitNumberLeft handles it.
    visitNumber_->setReadOnly(false);
    visitNumber_->setEnabled(true);
    visitNumber_->setFocus();
}

// The field is made read-only first, so a second leave does nothing. Found drops the new visit and
// opens the typed one. Hidden or NotFound shows a message, then Ultima, which also cancels the new
// visit because it is still being entered. Typing "abc" fails toInt and is reported as visit nº
// abc.
void TfVisitas::visitNumberLeft() {
    if (visitNumber_->isReadOnly())
        return;
    visitNumber_->setReadOnly(true);
    const QString typed = visitNumber_->text().trimmed();
    if (typed.isEmpty() || !enteringVisit())
        return;
    bool isNumber = false;
    const int id = typed.toInt(&isNumber);
    visitNumber_->clear();
    switch (isNumber ? store_->checkVisit(id) : VisitCheck::NotFound) {
    case VisitCheck::Found:
        store_->cancelNewVisit();
        moveTo(id);
        return;
    case VisitCheck::Hidden:
        ui().info(QStringLiteral("Este paciente ha solicitado la cancelación de sus datos.") + lineBreak() +
                  QStringLiteral("Sólo el administrador puede acceder a ellos."));
        break;
    case VisitCheck::NotFound:
        ui().info(QStringLiteral("La visita nº %1 no existe").arg(typed));
        break;
    }
    Ultima();
    newVisit_->setFocus();
}

// Returns false at each refusal in turn: nothing to save, a bad date, a visit locked for changes,
// or missing fields. After a save the visit is reopened through moveTo, so the screen shows what
// was written.
bool TfVisitas::Guardar() {
    if (!enteringVisit() && store_->visitId() == 0)
        return false;
    if (!acceptTypedDates())
        return false;
    if (lockedModify_ && !enteringVisit())
        return false; // a visit locked for changes is not saved from here
    const VisitEntry entry = store_->entryOf();
    const QString problems = visitProblems(entry);
    if (!problems.isEmpty()) {
        ui().info(incompleteVisitMessage(problems));
        return false;
    }
    try {
        store_->save();
    } catch (const std::exception& e) {
        reportWriteProblem(e);
        return false;
    }
    diary_->markStale();
    moveTo(store_->visitId());
    // The consent warning needs the practice setting, a current patient row and a LOPD field other
    // than "S".
    if (context_.lopdAvisar && store_->IbdPac().currentRow() >= 0 &&
        store_->IbdPac().asString("LOPD").trimmed() != QLatin1String("S"))
        ui().info(QStringLiteral("Este paciente no ha firmado el consentimiento para recabar sus datos en "
                                 "cumplimiento de la LOPD") +
                  blankLine() +
                  QStringLiteral("Si quiere desactivar este mensaje puede hacerlo como administrador en la "
                                 "opción Configuración -> Varios"));
    return true;
}

void TfVisitas::Borrar() {
    // On the diary tab the diary's selected visit is deleted, which may not be the one on screen.
    if (tabs_->currentIndex() == static_cast<int>(VisitTab::Diario)) {
        if (const int id = diary_->currentVisit(); id != 0)
            deleteVisit(id, true);
        return;
    }
    // A visit being entered is discarded through Ultima rather than deleted.
    if (enteringVisit()) {
        Ultima();
        return;
    }
    if (const int id = store_->visitId(); id != 0)
        deleteVisit(id, false);
}

void TfVisitas::deleteVisit(int id, bool fromDiary) {
    // The security period and invoices are checked before the question, whose default answer is
    // No.
    switch (store_->deleteRefusal(id)) {
    case DeleteRefusal::SecurityPeriod:
        ui().info(QStringLiteral("Debido a la configuración de seguridad esta visita está fuera del plazo "
                                 "permitido para poder borrarla."));
        return;
    case DeleteRefusal::Invoiced:
        ui().info(QStringLiteral("Esta visita tiene facturas y por lo tanto no se puede borrar."));
        return;
    case DeleteRefusal::None:
        break;
    }
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere borrar esta visita ?") + blankLine() +
                          QStringLiteral("Se borrarán sus informes y documentos"),
                      QStringLiteral("¡ Atención !"), Answer::No))
        return;
    const bool onScreen = id == store_->visitId();
    if (onScreen)
        store_->cancelNewVisit(); // what was typed on the visit goes with it
    try {
        store_->removeVisit(id);
    } catch (const fb::RowChangedElsewhere& e) {
        // A row changed elsewhere is reported as invoiced, and the visit is shown again instead of
        // the last one.
        if (e.kind() == fb::RowChangedElsewhere::Kind::Changed) {
            ui().info(QStringLiteral("Esta visita tiene facturas y por lo tanto no se puede borrar."));
            if (onScreen)
                moveTo(id);
            if (fromDiary)
                diary_->reload();
            return;
        }
        reportWriteProblem(e);
    } catch (const std::exception& e) {
        reportWriteProblem(e);
        return;
    }
    diary_->markStale();
    // Deleting the visit on screen, or deleting from the visit tab, moves to the last visit.
    // Deleting from the diary reloads the diary.
    if (onScreen || !fromDiary)
        moveTo(store_->lastVisit());
    if (fromDiary)
        diary_->reload();
}

void TfVisitas::ClicDesdeBuscador(int idVisita, int idRes) {
    if (enteringVisit())
        store_->cancelNewVisit();
    else if (!postPending())
        return;
    // A visit of a patient who asked for data cancellation is refused before any move.
    if (store_->checkVisit(idVisita) == VisitCheck::Hidden) {
        ui().info(QStringLiteral("Este paciente ha solicitado la cancelación de sus datos.") + lineBreak() +
                  QStringLiteral("Sólo el administrador puede acceder a ellos."));
        return;
    }
    moveTo(idVisita);
    const int informe = static_cast<int>(VisitTab::Informe);
    // The entry idRes is selected only when the Informe tab is visible to this user.
    if (tabs_->isTabVisible(informe)) {
        tabs_->setCurrentIndex(informe);
        report_->selectEntry(idRes);
    }
}

// Built on first use. It reads the current history through a callback and opens its results
// through ClicDesdeBuscador.
TfBuscador& TfVisitas::buscador() {
    if (!searcher_)
        searcher_ = std::make_unique<TfBuscador>(
            dm_, context_.user.id, [this] { return store_->historia(); },
            [this](int visit, int entry) { ClicDesdeBuscador(visit, entry); }, this);
    return *searcher_;
}

void TfVisitas::done(int result) {
    // swClosing stays set while pending changes are posted and is cleared when the close is
    // refused. Settings are written only when the close goes ahead.
    swClosing = true;
    if (enteringVisit()) {
        store_->cancelNewVisit();
    } else if (!postPending()) {
        swClosing = false;
        return; // the user was told why; the visit stays on screen
    }
    writeSettings();
    QDialog::done(result);
}

// The appointments offered are today's for the visit's practitioner. The start time is built from
// the appointment's hour and minute strings, so "09" and "30" give 09:30, and the visit is put in
// edit before it is filled.
void TfVisitas::buscarEnAgendaDeHoy() {
    if (!enteringVisit() && store_->visitId() == 0) {
        ui().info(newVisitHint());
        return;
    }
    fb::DataSet& visit = store_->IbdVisitas();
    TfagBrowse browse(dm_, context_.user.id, visit.asInt("MEDICO"), clock().today(), this);
    if (runDialog(browse) != QDialog::Accepted || !browse.swSeleccionado())
        return;
    const AppointmentRow& a = *browse.chosen();
    const QTime start(a.horaini.toInt(), a.minini.toInt());
    store_->setVisitTime(start);
    if (visit.state() == fb::DataSetState::Browse)
        visit.edit();
    if (a.historia > 0) {
        setHistoria(a.historia);
        // A history that is not taken stops here, before the reason for the visit is copied.
        if (!historiaLeft())
            return;
    } else {
        // Without a history the patient is cleared, then the appointment's name, phones, email and
        // insurer are copied in.
        setHistoria(0);
        historiaLeft();
        fb::DataSet& patient = store_->IbdPac();
        patient.setValue(QStringLiteral("NOMBRE"), a.nombre);
        patient.setValue(QStringLiteral("APP1"), a.app1);
        patient.setValue(QStringLiteral("APP2"), a.app2);
        patient.setValue(QStringLiteral("MOVIL"), a.movil);
        patient.setValue(QStringLiteral("TELEFONO"), a.telefono);
        patient.setValue(QStringLiteral("EMAIL"), a.email);
        visit.setValue(QStringLiteral("SEGURO"), a.seguro);
    }
    visit.setValue(QStringLiteral("MOTIVOC"), a.motivoc);
    showVisitFields();
    if (a.historia <= 0 && !nameFields_.empty())
        nameFields_.front()->setFocus();
}

void TfVisitas::setDialogRunner(std::function<int(QDialog&)> runner) {
    dialogRunner_ = std::move(runner);
}

// A runner set from outside replaces the modal exec; without one, exec runs as usual.
int TfVisitas::runDialog(QDialog& dialog) {
    return dialogRunner_ ? dialogRunner_(dialog) : dialog.exec();
}

} // namespace pv
