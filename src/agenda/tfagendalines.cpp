/*
 * Carries out the book tab's line actions. Each action reads the cursor line from book_->day() and
 * usually resolves it to its owner line. It then reads the stored appointment again through
 * appointments_, runs the editor form through runForm, and passes a saved id to afterSave.
 * afterSave reloads the day, places the cursor, recounts the dates, starts the web sync and tells
 * the other tabs. The cut buffer (buffer_) and the visit patient (fromVisit_) can be shared with
 * the other tabs; bufferChanged and visitPatientBooked tell them when either is filled or emptied.
 * Changes by other workstations show up as a missing row, a SlotTaken or an
 * fb::RowChangedElsewhere, and the tab answers each with a warning and a reload.
 */
#include "agenda/tfagenda.h"

#include "agenda/appointmentrules.h"
#include "agenda/daylistmodel.h"
#include "agenda/tfagapunte.h"
#include "common/writeproblem.h"
#include "config/runstate.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QLabel>
#include <QMenu>
#include <QTableView>

// The book's actions on the lines of its day: opening a slot or an appointment in the form,
// booking out of schedule, deleting, cutting and pasting, and the blocking texts.

namespace pv {

namespace {

// The book's messages when what it shows is no longer what is stored.
void warnAppointmentGone() {
    // Shown when reading the line's appointment id returns no row; the callers reload the day
    // right after it.
    ui().warning(QStringLiteral("Este apunte ya no existe.") + blankLine() +
                 QStringLiteral(
                     "Probablemente haya sido borrado por otro usuario o desde otra pestaña de la agenda."));
}

// Shown when a slot turns out to be booked, either by the slotFree check before the form or by a
// SlotTaken thrown on writing; callers rebuild the day with the cursor back on that hour.
void warnSlotTaken() {
    ui().warning(
        QStringLiteral("Este hueco ya ha sido ocupado por otro usuario o desde otra pestaña de la agenda."));
}

// Shown when the stored row no longer matches the line, or when a write throws
// fb::RowChangedElsewhere; the caller reloads so the user can retry on fresh data.
void warnShownDataStale() {
    ui().warning(
        QStringLiteral("Los datos que hay actualmente en la base de datos no coinciden con los que tiene en "
                       "pantalla, probablemente debido a cambios hechos por otro usuario.") +
        lineBreak() +
        QStringLiteral("Vamos a actualizar los datos en pantalla y a continuación repita la operación si "
                       "procede."));
}

} // namespace

// Failures caught as std::exception in the line actions are handed to the common write-problem
// report; each caller then decides whether to return or to reload.
void TfAgenda::reportProblem(const std::exception& e) {
    reportWriteProblem(e);
}

// Only a synchronised agenda queues web-agenda changes, so other agendas start nothing; an empty
// callback in the context is skipped too.
void TfAgenda::startWebSync() {
    if (book_->swMedicoWagenda() && context_.startWebSync)
        context_.startWebSync();
}

// Does nothing without an agenda, without a cursor line, or on a day the agenda does not work. The
// typed text is trimmed and upper-cased, so " baja " becomes "BAJA"; a cancelled or blank input
// stops silently.
void TfAgenda::PonerTextoATodos() {
    if (book_->agenda() == 0 || currentLine() < 0 || !book_->shownDayState().Trabaja)
        return;
    const std::optional<QString> typed =
        ui().inputText(QStringLiteral("Poner Texto a  Todos"), QStringLiteral("Texto (vacaciones, baja ...)"),
                       QString(), {kBlockingTextMax, true, false});
    const QString text = typed ? typed->trimmed().toUpper() : QString();
    if (text.isEmpty())
        return;
    // The reserved kContinuationText is refused before blockingTextProblem checks the remaining
    // rules.
    if (text == kContinuationText) {
        ui().info(QStringLiteral("Este texto no se puede utilizar. Elija otro."));
        return;
    }
    if (const std::optional<QString> problem = blockingTextProblem(text)) {
        ui().info(*problem);
        return;
    }
    try {
        // The slots the user saw free; the store leaves and counts those booked since.
        QStringList free;
        for (const DayLine& l : book_->day().lines)
            if (l.id == 0 && l.texto.isEmpty())
                free << l.hora;
        // The result counts the slots written and those booked meanwhile; a web sync starts only
        // when at least one slot was written.
        const BlockingTextResult result = book_->store().putBlockingText(
            book_->agenda(), book_->shownDay(), free, text, book_->swMedicoWagenda());
        if (result.written > 0)
            startWebSync();
        if (result.takenMeanwhile > 0)
            ui().info(QStringLiteral(
                          "Otro puesto ha dado cita en %1 de las horas libres mientras tanto; esas citas "
                          "se mantienen.")
                          .arg(result.takenMeanwhile));
    } catch (const std::exception& e) {
        reportProblem(e);
    }
    // Reached after a reported failure too, so the screen and the other tabs reread the stored day
    // in every case.
    refresh();
    Q_EMIT dayChanged(book_->agenda(), book_->shownDay());
}

void TfAgenda::QuitarTextoATodos() {
    const int line = currentLine();
    if (book_->agenda() == 0 || line < 0 || !book_->shownDayState().Trabaja)
        return;
    // A blocking line (historia -1) offers its own text as the default, so clearing it takes a
    // single confirmation; other lines start with an empty input.
    const DayLine& l = book_->day().lines[static_cast<std::size_t>(line)];
    const std::optional<QString> typed =
        ui().inputText(QStringLiteral("Quitar Texto a Todos"), QStringLiteral("Texto a quitar"),
                       l.historia == -1 ? l.texto : QString(), {kBlockingTextMax, true, false});
    const QString text = typed ? typed->trimmed().toUpper() : QString();
    if (text.isEmpty())
        return;
    if (text == kContinuationText) {
        ui().info(QStringLiteral("Este texto no se puede utilizar. Elija otro."));
        return;
    }
    try {
        // removeBlockingText returns how many lines it removed; with zero, no web sync starts.
        if (book_->store().removeBlockingText(book_->agenda(), book_->shownDay(), text,
                                              book_->swMedicoWagenda()) > 0)
            startWebSync();
    } catch (const std::exception& e) {
        reportProblem(e);
    }
    refresh();
    Q_EMIT dayChanged(book_->agenda(), book_->shownDay());
}

// consults needs an agenda and a working day, and withText needs a cursor line with text. Items
// are disabled rather than hidden, except the visit booking and Pegar, which appear only while a
// visit patient or a cut appointment is waiting.
void TfAgenda::gridMenu(const QPoint& at) {
    const int line = currentLine();
    const bool consults = book_->agenda() != 0 && book_->shownDayState().Trabaja;
    const bool withText = line >= 0 && !book_->day().lines[static_cast<std::size_t>(line)].texto.isEmpty();
    QMenu menu(this);
    if (consults && fromVisit_ && fromVisit_->historia != 0) {
        menu.addAction(QStringLiteral("Reservar cita desde visitas"), this,
                       &TfAgenda::ReservarCitaDesdeVisitas);
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("Imprimir cita"), this, &TfAgenda::ImprimirCita)->setEnabled(withText);
    menu.addAction(QStringLiteral("Imprimir dia"), this, &TfAgenda::ImprimirDia)
        ->setEnabled(book_->agenda() != 0 && model_->rowCount() > 0);
    menu.addAction(QStringLiteral("Introducir cita fuera de horario"), this,
                   &TfAgenda::IntroducirFueraDeHorario)
        ->setEnabled(book_->agenda() != 0);
    menu.addAction(QStringLiteral("Eliminar cita"), this, &TfAgenda::EliminarCita)->setEnabled(withText);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Cortar"), this, &TfAgenda::Cortar)->setEnabled(withText);
    if (buffer_->Id != 0)
        menu.addAction(QStringLiteral("Pegar"), this, &TfAgenda::Pegar);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Poner texto a todos"), this, &TfAgenda::PonerTextoATodos)
        ->setEnabled(consults && line >= 0);
    menu.addAction(QStringLiteral("Quitar texto a todos"), this, &TfAgenda::QuitarTextoATodos)
        ->setEnabled(consults && line >= 0);
    // The position arrives in the grid viewport's coordinates, so it is mapped to screen
    // coordinates before the menu opens.
    menu.exec(grid_->viewport()->mapToGlobal(at));
}

// Having no cursor returns nullopt without a message; a cursor line that appointmentOwnerLine
// cannot attach to any owner shows the error instead.
std::optional<int> TfAgenda::ownerOfCurrent() {
    const int line = currentLine();
    if (line < 0)
        return std::nullopt;
    const std::optional<int> owner = appointmentOwnerLine(book_->day(), line);
    if (!owner) {
        ui().message(MessageKind::Error, QStringLiteral("!"),
                     QStringLiteral("Ha ocurrido un error inesperado."));
        return std::nullopt;
    }
    return owner;
}

// Reloads the day and puts the cursor on the first line whose hora matches exactly, such as
// "10:30"; if no line matches, the cursor stays where refresh left it.
void TfAgenda::rebuildAt(const QString& hora) {
    refresh();
    const std::vector<DayLine>& lines = book_->day().lines;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)].hora == hora) {
            setCurrentLine(i);
            break;
        }
}

// Returns what the form reports, and callers treat a value above 0 as the saved appointment's id.
// A test runner, when set, replaces the modal Tfagapunte form.
int TfAgenda::runForm(AppointmentEditor& editor) {
    if (formRunner_)
        return formRunner_(editor);
    Tfagapunte form(dm_, editor, book_->swMedicoWagenda(), this, context_.outOfScheduleHelp);
    form.exec();
    return form.Modificado();
}

// The cursor goes to the line holding id, or to the first line when none does (as with id 0 after
// a delete). Both dates are recounted. dayChanged is emitted once when the dates are equal and
// twice when the appointment moved to another day.
void TfAgenda::afterSave(int id, const QDate& oldDate, const QDate& newDate) {
    refresh();
    const std::vector<DayLine>& lines = book_->day().lines;
    int cursor = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)].id == id) {
            cursor = i;
            break;
        }
    if (!lines.empty())
        setCurrentLine(cursor);
    book_->ActualizaNumVisitas(oldDate);
    book_->ActualizaNumVisitas(newDate);
    showMonthData();
    startWebSync();
    Q_EMIT dayChanged(book_->agenda(), oldDate);
    if (newDate != oldDate)
        Q_EMIT dayChanged(book_->agenda(), newDate);
}

// hora is read as "HH:MM": "09:45" gives horaini "09" and minini "45"; the length is the slot's
// interval.
AppointmentRow TfAgenda::newAppointmentAt(const DayLine& slot) const {
    AppointmentRow row;
    row.idagenda = book_->agenda();
    row.fecha = book_->shownDay();
    row.horaini = slot.hora.left(2);
    row.minini = slot.hora.mid(3, 2);
    row.tiempo = slot.intervalo;
    return row;
}

void TfAgenda::abrirLinea() {
    const int line = currentLine();
    if (book_->agenda() == 0 || line < 0)
        return;
    const DayLine& clicked = book_->day().lines[static_cast<std::size_t>(line)];
    // Separator lines open nothing.
    if (clicked.isSeparator())
        return;
    // Blocking lines (historia -1) are never opened in the form.
    if (clicked.historia == -1) {
        ui().info(
            QStringLiteral("Esta cita no es editable. Sólo puede eliminarla o utilizar la opción \"Quitar "
                           "texto a todos\" del menú emergente con el botón derecho del ratón."));
        return;
    }
    // From here on the owner line is used, so a click on any line belonging to an appointment
    // opens that appointment.
    const std::optional<int> ownerLine = ownerOfCurrent();
    if (!ownerLine)
        return;
    const DayLine owner = book_->day().lines[static_cast<std::size_t>(*ownerLine)];
    // The free minutes after the owner line feed durationsFor, which builds the list of lengths
    // the form offers.
    const int free = freeMinutes(book_->day(), *ownerLine);
    const QDate day = book_->shownDay();
    try {
        if (owner.id > 0) {
            std::optional<AppointmentRow> row = appointments_->read(owner.id);
            // A patient whose data is hidden stops the form before any other check.
            if (row && row->patientHidden) {
                ui().info(QStringLiteral("Este paciente ha solicitado la cancelación de sus datos.") +
                          lineBreak() + QStringLiteral("Sólo el administrador puede acceder a ellos."));
                return;
            }
            if (!row) {
                warnAppointmentGone();
                refresh();
                return;
            }
            // An appointment stored without a length takes the slot's interval, both in the store
            // and in the copy handed to the form.
            if (row->tiempo == 0 && owner.intervalo > 0) {
                appointments_->setDurationIfUnset(row->id, owner.intervalo);
                row->tiempo = owner.intervalo;
            }
            // tiempo 1 marks an out-of-schedule appointment, the value IntroducirFueraDeHorario
            // uses; such a form gets no list of lengths.
            const bool outOfSchedule = row->tiempo == 1;
            AppointmentEditor editor(*appointments_, *row, outOfSchedule,
                                     outOfSchedule ? std::vector<int>{}
                                                   : durationsFor(owner.intervalo, free, row->tiempo));
            const int saved = runForm(editor);
            // afterSave gets the shown day and the row's date after the form; the two differ when
            // the form moved the appointment.
            if (saved > 0)
                afterSave(saved, day, editor.row().fecha);
            return;
        }
        // An empty slot is checked again in the store before the form, because another workstation
        // may have booked it since the day was read.
        if (!appointments_->slotFree(book_->agenda(), day, owner.hora)) {
            warnSlotTaken();
            rebuildAt(owner.hora);
            return;
        }
        AppointmentRow row = newAppointmentAt(owner);
        AppointmentEditor editor(*appointments_, row, false, durationsFor(owner.intervalo, free, row.tiempo));
        const int saved = runForm(editor);
        if (saved > 0)
            afterSave(saved, day, day);
        else
            rebuildAt(owner.hora);
    } catch (const SlotTaken&) {
        // SlotTaken raised by the write gets the same answer as the check before the form.
        warnSlotTaken();
        rebuildAt(owner.hora);
    } catch (const std::exception& e) {
        reportProblem(e);
    }
}

// Books only onto a line that is both empty (id 0) and free; the cursor is not resolved to an
// owner line here.
void TfAgenda::ReservarCitaDesdeVisitas() {
    if (!fromVisit_ || fromVisit_->historia == 0 || book_->agenda() == 0)
        return;
    const int line = currentLine();
    if (line < 0) {
        ui().info(QStringLiteral("No hay ninguna cita libre para pegar."));
        return;
    }
    const DayLine target = book_->day().lines[static_cast<std::size_t>(line)];
    if (target.id != 0 || !target.isFree()) {
        ui().info(QStringLiteral("Sólo se puede reservar en una cita libre."));
        return;
    }
    const QDate day = book_->shownDay();
    int booked = 0;
    QString emailNote;
    try {
        const std::optional<PatientForAppointment> patient = appointments_->patient(fromVisit_->historia);
        if (!patient) {
            ui().warning(
                QStringLiteral("El paciente con historia %1 ya no existe.").arg(fromVisit_->historia));
            return;
        }
        AppointmentRow row = newAppointmentAt(target);
        // When takePatient reports false, the note from emailLeftOutNote about the patient's email
        // is kept and shown once the booking is done.
        if (!row.takePatient(fromVisit_->historia, *patient))
            emailNote = emailLeftOutNote(patient->email);
        booked = appointments_->insert(row, true, book_->swMedicoWagenda());
    } catch (const SlotTaken&) {
        warnSlotTaken();
        rebuildAt(target.hora);
        return;
    } catch (const std::exception& e) {
        reportProblem(e);
        return;
    }
    // Booked once: the patient is forgotten on every tab.
    *fromVisit_ = VisitPatient{};
    // Lets the other tabs hide their visit mark and drop the menu item, since fromVisit_ has just
    // been emptied.
    Q_EMIT visitPatientBooked();
    afterSave(booked, day, day);
    if (!emailNote.isEmpty())
        ui().info(QStringLiteral("La cita se ha reservado.") + blankLine() + emailNote);
}

// Opens the form on a row at 00:00 of the shown day with tiempo 1 and no lengths. The form may
// change the date, hence afterSave receives editor.row().fecha.
void TfAgenda::IntroducirFueraDeHorario() {
    if (book_->agenda() == 0)
        return;
    AppointmentRow row;
    row.idagenda = book_->agenda();
    row.fecha = book_->shownDay();
    row.horaini = QStringLiteral("00");
    row.minini = QStringLiteral("00");
    row.tiempo = 1;
    try {
        AppointmentEditor editor(*appointments_, row, true, {});
        const int saved = runForm(editor);
        if (saved > 0)
            afterSave(saved, book_->shownDay(), editor.row().fecha);
    } catch (const std::exception& e) {
        reportProblem(e);
    }
}

// Only lines owned by a stored appointment (id > 0) are deleted; a free slot returns without a
// message.
void TfAgenda::EliminarCita() {
    const std::optional<int> ownerLine = ownerOfCurrent();
    if (!ownerLine || book_->agenda() == 0)
        return;
    const DayLine owner = book_->day().lines[static_cast<std::size_t>(*ownerLine)];
    if (owner.id <= 0)
        return;
    const QDate day = book_->shownDay();
    try {
        const std::optional<AppointmentRow> row = appointments_->read(owner.id);
        if (!row) {
            warnAppointmentGone();
            refresh();
            return;
        }
        // What the screen shows must still be what is stored, the name as this user sees it.
        AppointmentRow shown = *row;
        shown.idagenda = book_->agenda();
        shown.fecha = day;
        shown.horaini = owner.hora.left(2);
        shown.minini = owner.hora.mid(3, 2);
        shown.historia = owner.historia;
        shown.tiempo = owner.tiempo;
        // The stored row is overlaid with the shown agenda, date, time, historia and length. Any
        // difference there, or in the name as shownName builds it, stops the delete before the
        // question.
        if (shown.shownName() != owner.texto || !(shown == *row)) {
            warnShownDataStale();
            refresh();
            return;
        }
        if (ui().ask(MessageKind::Confirmation, QString(),
                     QStringLiteral("¿ Seguro que quiere eliminar la cita de") + blankLine() + owner.texto +
                         blankLine() + QStringLiteral("a las ") + owner.hora + QStringLiteral(" ?"),
                     {Answer::Yes, Answer::No}, Answer::No) != Answer::Yes)
            return;
        // An fb::RowChangedElsewhere raised here gets the same answer as the mismatch above.
        appointments_->remove(shown, book_->swMedicoWagenda());
    } catch (const fb::RowChangedElsewhere&) {
        warnShownDataStale();
        refresh();
        return;
    } catch (const std::exception& e) {
        reportProblem(e);
        return;
    }
    // A deleted appointment still waiting in the cut buffer is dropped, so no tab can paste it.
    if (buffer_->Id == owner.id) {
        *buffer_ = CopyPaste{};
        Q_EMIT bufferChanged();
    }
    // Id 0 matches no line, so the cursor returns to the first line.
    afterSave(0, day, day);
}

// Free slots and blocking lines cannot be cut. The buffer keeps the whole stored row, which Pegar
// passes to move; if the row is gone since the day was read, the day is only reloaded.
void TfAgenda::Cortar() {
    const std::optional<int> ownerLine = ownerOfCurrent();
    if (!ownerLine)
        return;
    const DayLine owner = book_->day().lines[static_cast<std::size_t>(*ownerLine)];
    if (owner.id <= 0 || owner.historia == -1) {
        ui().info(QStringLiteral("Para poder cortar debe situarse en una cita."));
        return;
    }
    std::optional<AppointmentRow> row;
    try {
        row = appointments_->read(owner.id);
    } catch (const std::exception& e) {
        reportProblem(e);
        return;
    }
    if (!row) {
        refresh();
        return;
    }
    CopyPaste cut;
    cut.Id = owner.id;
    // A stored length of 0 takes the slot's interval: tiempo 0 with intervalo 15 cuts 15 minutes.
    cut.Tiempo = row->tiempo != 0 ? row->tiempo : owner.intervalo;
    cut.Hint = cutHint(owner.texto, book_->shownDay(), owner.hora, cut.Tiempo);
    cut.swMedicoWagenda = book_->swMedicoWagenda();
    cut.IdAgenda = book_->agenda();
    cut.row = *row;
    *buffer_ = cut;
    Q_EMIT bufferChanged();
}

void TfAgenda::Pegar() {
    const int line = currentLine();
    if (buffer_->Id == 0 || book_->agenda() == 0)
        return;
    if (line < 0) {
        ui().info(QStringLiteral("No hay ninguna cita libre para pegar."));
        return;
    }
    const DayLine target = book_->day().lines[static_cast<std::size_t>(line)];
    // A line with text is accepted only when it is the cut appointment itself, so an appointment
    // can be pasted onto its own position.
    if (target.isSeparator() || (!target.texto.isEmpty() && target.id != buffer_->Id)) {
        ui().info(QStringLiteral("Solo se puede pegar en una cita libre."));
        return;
    }
    const int tiempo = buffer_->Tiempo;
    // pasteDuration picks one of four cases from the day, the target line, the cut length and the
    // cut id; minutes starts as its proposal and changes only when the user chooses.
    const PasteDuration duration = pasteDuration(book_->day(), line, tiempo, buffer_->Id);
    int minutes = duration.minutes;
    switch (duration.kind) {
    case PasteDuration::Kind::Exact:
        break;
    case PasteDuration::Kind::AskLonger:
        if (!ui().confirm(pasteLongerQuestion(tiempo, target.intervalo), QStringLiteral("Atención"),
                          Answer::Yes))
            return;
        break;
    case PasteDuration::Kind::AskAvailable:
        if (!ui().confirm(pasteAvailableQuestion(tiempo, duration.minutes), QStringLiteral("Atención"),
                          Answer::Yes))
            return;
        break;
    case PasteDuration::Kind::ChooseShorterOrLonger: {
        const std::optional<int> choice = ui().choose(
            QStringLiteral("Atención"), QStringLiteral("Seleccione una opción"), pasteChoiceText(tiempo),
            {QStringLiteral("Nada, cancelar la operación"), pasteShorterOption(duration.shorter),
             pasteLongerOption(duration.longer)},
            0);
        // Choice 0 or a closed dialog cancels; choice 1 takes duration.shorter and choice 2 takes
        // duration.longer.
        if (!choice || *choice == 0)
            return;
        minutes = *choice == 1 ? duration.shorter : duration.longer;
        break;
    }
    }
    const CopyPaste cut = *buffer_;
    const QDate day = book_->shownDay();
    try {
        const std::optional<AppointmentRow> row = appointments_->read(cut.Id);
        if (!row) {
            // Gone meanwhile: nothing to paste, and never a copy.
            ui().warning(QStringLiteral(
                             "Esta cita ha sido cambiada o borrada por otro usuario o desde otra pestaña de "
                             "la agenda después de cortarla.") +
                         blankLine() + QStringLiteral("No se ha pegado."));
            *buffer_ = CopyPaste{};
            Q_EMIT bufferChanged();
            refresh();
            return;
        }
        // Moving to another agenda needs a confirmation; declining leaves the buffer as it was.
        if (row->idagenda != book_->agenda() &&
            !ui().confirm(QStringLiteral("        Está cambiando la cita de médico.") + blankLine() +
                              QStringLiteral("        ¿ Desea continuar ?"),
                          QStringLiteral("Atención"), Answer::Yes))
            return;
        // move receives the row as it was when cut, together with the sync flags of both the
        // source agenda and this one.
        appointments_->move(cut.row, book_->agenda(), day, target.hora, minutes, cut.swMedicoWagenda,
                            book_->swMedicoWagenda());
    } catch (const SlotTaken&) {
        warnSlotTaken();
        rebuildAt(target.hora);
        return;
    } catch (const fb::RowChangedElsewhere&) {
        ui().warning(
            QStringLiteral("Esta cita ha sido cambiada o borrada por otro usuario o desde otra pestaña de la "
                           "agenda después de cortarla.") +
            blankLine() + QStringLiteral("No se ha pegado."));
        *buffer_ = CopyPaste{};
        Q_EMIT bufferChanged();
        refresh();
        return;
    } catch (const std::exception& e) {
        reportProblem(e);
        return;
    }
    *buffer_ = CopyPaste{};
    Q_EMIT bufferChanged();
    afterSave(cut.Id, day, day);
    // afterSave already announced the shown day; the source day gets its own dayChanged only when
    // its agenda or date differs.
    if (cut.IdAgenda != book_->agenda() || cut.row.fecha != day)
        Q_EMIT dayChanged(cut.IdAgenda, cut.row.fecha);
    // afterSave starts a sync only for this agenda, so a move out of a synchronised agenda into an
    // unsynchronised one starts it here.
    if (cut.swMedicoWagenda && !book_->swMedicoWagenda() && context_.startWebSync)
        context_.startWebSync();
    // The insurer's warning about a visit too soon after the last one, as a plain warning.
    try {
        AppointmentRow moved = cut.row;
        moved.idagenda = book_->agenda();
        moved.fecha = day;
        // An editor built on the moved row only to ask secondVisitWarning; its form is never run.
        AppointmentEditor check(*appointments_, moved, false, {});
        if (const std::optional<QString> warning = check.secondVisitWarning())
            ui().warning(*warning);
    } catch (const std::exception&) {
        // Only a warning: a read that fails leaves the move as it is.
    }
}

void TfAgenda::showVisitMark() {
    // Visible only while a patient from the visit screen waits to be booked, with the patient's
    // name as the tooltip.
    const bool shown = fromVisit_ && fromVisit_->historia != 0;
    visitMark_->setVisible(shown);
    visitMark_->setToolTip(shown ? fromVisit_->nomPax : QString());
}

void TfAgenda::showPasteMark() {
    // The tooltip is the buffer's Hint, which is empty once the buffer has been cleared.
    pasteMark_->setVisible(buffer_->Id != 0);
    pasteMark_->setToolTip(buffer_->Hint);
}

} // namespace pv
