/*
 * Runs the exception tab of the agenda editor: a calendar coloured by the agenda's fixed schedule,
 * holidays and exceptions, plus one editor for a single day's own schedule or for a range of
 * dates. A mode (Closed, Single or Range) decides which groups show, whether clicks and the day
 * menu respond, and what guardar writes. The calendar's monthChanged signal runs redraw, which
 * rereads the schedule, the month's exceptions and its holidays into exceptions_ and month_, which
 * later clicks and menu actions depend on. Each successful write redraws and emits saved; each
 * failure is reported and then redrawn from what is stored.
 */
#include "agenda/agendaexceptiontab.h"

#include "agenda/agendaperiodedit.h"
#include "agenda/agendastore.h"
#include "agenda/tfrcalendario.h"
#include "config/runstate.h"
#include "platform/color/wincolor.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// Ranges longer than this show their progress while they are written.
constexpr int kProgressFromDays = 62;

// The text is white only on the red background and black on every other colour.
QLabel* legend(QWidget* parent, std::uint32_t colour, const QString& text) {
    auto* label = new QLabel(text, parent);
    const QColor c = wincolor::toQColor(static_cast<std::int32_t>(colour));
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 2px 6px; }")
                             .arg(c.name(), colour == calendarcolour::kRed ? QStringLiteral("white")
                                                                           : QStringLiteral("black")));
    return label;
}

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

// Absent under Period's rule, since both ends are 00:00, but it carries a slot length of 30.
const Period kEmptyPeriod{QTime(0, 0), QTime(0, 0), 30};

} // namespace

AgendaExceptionTab::AgendaExceptionTab(AgendaStore& store, bool editable, QWidget* parent)
    : QWidget(parent), store_(store), editable_(editable) {
    calendar_ = new TfrCalendario(this);
    calendar_->setMinimumSize(360, 300);
    connect(calendar_, &TfrCalendario::monthChanged, this, &AgendaExceptionTab::redraw);
    connect(calendar_, &TfrCalendario::dayClicked, this,
            [this](const QDate& date, Qt::MouseButton button, const QPoint& at) {
                clickDay(date);
                if (button == Qt::RightButton)
                    popup(at);
            });

    periods_ = new QGroupBox(QStringLiteral("Horario"), this);
    periods_->setObjectName(QStringLiteral("GbHorario"));
    morning_ = new AgendaPeriodEdit(QStringLiteral("D1M"), periods_);
    afternoon_ = new AgendaPeriodEdit(QStringLiteral("D1T"), periods_);
    save_ = new QPushButton(QStringLiteral("Guardar"), periods_);
    save_->setObjectName(QStringLiteral("BbGuardarAleatorio"));
    cancel_ = new QPushButton(QStringLiteral("Cancelar"), periods_);
    cancel_->setObjectName(QStringLiteral("BbCancelarAleatorio"));
    connect(save_, &QPushButton::clicked, this, &AgendaExceptionTab::guardar);
    connect(cancel_, &QPushButton::clicked, this, &AgendaExceptionTab::cancelar);
    auto* periodLayout = new QGridLayout(periods_);
    periodLayout->addWidget(new QLabel(QStringLiteral("Mañana"), periods_), 0, 0);
    periodLayout->addWidget(morning_, 0, 1);
    periodLayout->addWidget(new QLabel(QStringLiteral("Tarde"), periods_), 1, 0);
    periodLayout->addWidget(afternoon_, 1, 1);
    auto* editorButtons = new QHBoxLayout;
    editorButtons->addStretch(1);
    editorButtons->addWidget(save_);
    editorButtons->addWidget(cancel_);
    periodLayout->addLayout(editorButtons, 2, 0, 1, 2);

    dates_ = new QGroupBox(QStringLiteral("Fechas"), this);
    dates_->setObjectName(QStringLiteral("GbFechas"));
    from_ = dateEdit(dates_, "DtpDesde");
    to_ = dateEdit(dates_, "DtpHasta");
    // Finishing the start date copies it to the end date, so a range starts as a single day.
    connect(from_, &QDateEdit::editingFinished, this, [this] { to_->setDate(from_->date()); });
    noPasa_ = new QRadioButton(QStringLiteral("No pasa consulta"), dates_);
    noPasa_->setObjectName(QStringLiteral("RbNoPasa"));
    siPasa_ = new QRadioButton(QStringLiteral("Si pasa consulta"), dates_);
    siPasa_->setObjectName(QStringLiteral("RbSiPasa"));
    // Only in range mode does the radio choice show or hide the schedule group; single mode always
    // keeps it visible.
    connect(siPasa_, &QRadioButton::toggled, this, [this](bool on) {
        if (mode_ == Mode::Range)
            periods_->setVisible(on);
    });
    auto* datesLayout = new QGridLayout(dates_);
    datesLayout->addWidget(new QLabel(QStringLiteral("Desde"), dates_), 0, 0);
    datesLayout->addWidget(from_, 0, 1);
    datesLayout->addWidget(new QLabel(QStringLiteral("Hasta"), dates_), 1, 0);
    datesLayout->addWidget(to_, 1, 1);
    datesLayout->addWidget(noPasa_, 0, 2);
    datesLayout->addWidget(siPasa_, 1, 2);

    weekdays_ = new QGroupBox(QStringLiteral("Seleccione los días"), this);
    weekdays_->setObjectName(QStringLiteral("GbDias"));
    auto* weekdaysLayout = new QHBoxLayout(weekdays_);
    // Box index 0 to 6 is Monday to Sunday, named CbRango1 to CbRango7, and guardar reads them in
    // the same order into the weekday array.
    for (int day = 0; day < 7; ++day) {
        weekdayBoxes_[static_cast<std::size_t>(day)] = new QCheckBox(weekdayHeaders().at(day), weekdays_);
        weekdayBoxes_[static_cast<std::size_t>(day)]->setObjectName(QStringLiteral("CbRango%1").arg(day + 1));
        weekdaysLayout->addWidget(weekdayBoxes_[static_cast<std::size_t>(day)]);
    }

    newRange_ = new QPushButton(QStringLiteral("Nuevo rango de fechas"), this);
    newRange_->setObjectName(QStringLiteral("BbNuevoRango"));
    newRange_->setVisible(editable);
    connect(newRange_, &QPushButton::clicked, this, &AgendaExceptionTab::nuevoRango);

    auto* legends = new QVBoxLayout;
    legends->addWidget(
        legend(this, calendarcolour::kYellow, QStringLiteral("Fondo amarillo : Consulta de horario fijo")));
    legends->addWidget(legend(this, calendarcolour::kRed, QStringLiteral("Fondo rojo : Dia festivo")));
    legends->addWidget(
        legend(this, calendarcolour::kGreen, QStringLiteral("Fondo verde : pasa consulta (aleatorio)")));
    legends->addWidget(legend(this, calendarcolour::kOrange,
                              QStringLiteral("Fondo naranja : no pasa consulta (aleatorio)")));
    legends->addStretch(1);
    legends->addWidget(newRange_);

    auto* top = new QHBoxLayout;
    top->addWidget(calendar_, 1);
    top->addLayout(legends);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(dates_);
    layout->addWidget(weekdays_);
    layout->addWidget(periods_);
    // Starts closed, with the schedule group hidden until a day that shows a schedule is clicked.
    closeEditor();
    periods_->hide();
}

void AgendaExceptionTab::load(int agenda) {
    // Any open edit is dropped without saving before the tab switches agenda.
    agenda_ = agenda;
    closeEditor();
    calendar_->today();
}

void AgendaExceptionTab::redraw() {
    const int year = calendar_->Ano();
    const int month = calendar_->Mes();
    try {
        // On a database error the message is shown and the calendar keeps its previous view;
        // exceptions_ may already hold the new month's rows.
        const FixedSchedule schedule = store_.storedSchedule(agenda_);
        exceptions_ = store_.exceptions(agenda_, year, month);
        month_ = setupMonthView(year, month, clock().now().date(), schedule, store_.holidays(year, month),
                                exceptions_);
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return;
    }
    calendar_->setMonth(month_.view);
    // While an edit is open the schedule group is left as the editor set it.
    if (mode_ == Mode::Closed)
        periods_->hide();
}

void AgendaExceptionTab::clickDay(const QDate& date) {
    // During a range edit the dates come from the date fields, so clicks are ignored.
    if (!date.isValid() || mode_ == Mode::Range)
        return;
    // Clicking another day during a single-day edit abandons that edit without saving.
    if (mode_ == Mode::Single)
        closeEditor();
    clicked_ = date;
    // guardar updates this row in place only when the id is positive.
    clickedRow_ = month_.view.cell(date.day()).rowId;
    // All boxes are ticked so that the weekdays guardar passes always include the clicked day's.
    for (QCheckBox* box : weekdayBoxes_)
        box->setChecked(true);
    showPeriods(date);
}

void AgendaExceptionTab::showPeriods(const QDate& date) {
    if (!tagShowsSchedule(month_.view.cell(date.day()).tag)) {
        periods_->hide();
        return;
    }
    const TDatosDia& day = month_.periods.dia(date.day());
    morning_->setPeriod(day.morning());
    afternoon_->setPeriod(day.afternoon());
    // Shown for reading only; the editor makes the fields editable.
    morning_->setEditable(false);
    afternoon_->setEditable(false);
    periods_->setTitle(dayScheduleCaption(date));
    periods_->show();
}

DayMenuOptions AgendaExceptionTab::popupOptions() const {
    // No menu when the tab is read-only, no day has been clicked or an edit is open.
    if (!editable_ || !clicked_.isValid() || mode_ != Mode::Closed)
        return {};
    return dayMenuFor(month_.view.cell(clicked_.day()).tag);
}

void AgendaExceptionTab::popup(const QPoint& at) {
    const DayMenuOptions options = popupOptions();
    // An all-false option set means nothing to offer, so no menu opens.
    if (options == DayMenuOptions{})
        return;
    QMenu menu(this);
    if (options.noPasaConsulta)
        menu.addAction(QStringLiteral("No pasa consulta"), this, &AgendaExceptionTab::noPasaConsulta);
    if (options.otroHorario)
        menu.addAction(QStringLiteral("Pasa consulta con otro horario"), this,
                       &AgendaExceptionTab::pasaConsultaConOtroHorario);
    if (options.pasaConsulta)
        menu.addAction(QStringLiteral("Pasa consulta"), this, &AgendaExceptionTab::pasaConsulta);
    if (options.eliminar)
        menu.addAction(QStringLiteral("Eliminar"), this, &AgendaExceptionTab::eliminar);
    menu.exec(at);
}

void AgendaExceptionTab::reportProblem(const std::exception& e) {
    // A row another workstation changed gets its own warning; other database errors show their own
    // text, and anything else shows what().
    if (dynamic_cast<const fb::RowChangedElsewhere*>(&e))
        ui().warning(QStringLiteral("Otro puesto ha cambiado el horario de este día mientras usted lo tenía "
                                    "abierto.") +
                     blankLine() + QStringLiteral("No se ha hecho nada. Se muestra el horario guardado."));
    else if (const auto* db = dynamic_cast<const fb::Error*>(&e))
        ui().error(db->userText());
    else
        ui().error(QString::fromUtf8(e.what()));
    // Redrawing in every case puts the stored schedule back on screen.
    redraw();
}

void AgendaExceptionTab::changed() {
    redraw();
    Q_EMIT saved();
}

void AgendaExceptionTab::noPasaConsulta() {
    try {
        store_.addNoConsultation(agenda_, clicked_);
    } catch (const std::exception& e) {
        reportProblem(e);
        return;
    }
    changed();
}

void AgendaExceptionTab::eliminar() {
    // Acts only when the clicked date has a row among the month's exceptions; otherwise nothing
    // happens.
    const auto row = exceptions_.find(clicked_);
    if (row == exceptions_.end())
        return;
    try {
        store_.deleteException(row->second);
    } catch (const std::exception& e) {
        reportProblem(e);
        return;
    }
    // The hidden periods belonged to the exception just deleted.
    periods_->hide();
    changed();
}

void AgendaExceptionTab::pasaConsulta() {
    if (!clicked_.isValid())
        return;
    // Opens the single-day editor with both periods absent, to be filled in.
    openEditor(Mode::Single, kEmptyPeriod, kEmptyPeriod);
}

void AgendaExceptionTab::pasaConsultaConOtroHorario() {
    if (!clicked_.isValid())
        return;
    // Starts the editor from the day's current periods.
    const TDatosDia& day = month_.periods.dia(clicked_.day());
    openEditor(Mode::Single, day.morning(), day.afternoon());
}

void AgendaExceptionTab::nuevoRango() {
    const QDate today = clock().now().date();
    from_->setDate(today);
    to_->setDate(today);
    // A range starts from today to today with no weekday ticked; clickedRow_ 0 keeps guardar off
    // the update path.
    for (QCheckBox* box : weekdayBoxes_)
        box->setChecked(false);
    clickedRow_ = 0;
    openEditor(Mode::Range, kEmptyPeriod, kEmptyPeriod);
}

void AgendaExceptionTab::openEditor(Mode mode, const Period& morning, const Period& afternoon) {
    mode_ = mode;
    // The date fields are hidden in single mode but are still set, because guardar reads them for
    // validation and for saving.
    if (mode == Mode::Single) {
        from_->setDate(clicked_);
        to_->setDate(clicked_);
        periods_->setTitle(dayScheduleCaption(clicked_));
    } else {
        periods_->setTitle(QStringLiteral("Horario"));
    }
    // mode_ is set first, so the toggled handler sees the new mode; single mode always consults,
    // while a range starts as "No pasa consulta".
    siPasa_->setChecked(mode == Mode::Single);
    noPasa_->setChecked(mode == Mode::Range);
    morning_->setPeriod(morning);
    afternoon_->setPeriod(afternoon);
    morning_->setEditable(editable_);
    afternoon_->setEditable(editable_);
    dates_->setVisible(mode == Mode::Range);
    weekdays_->setVisible(mode == Mode::Range);
    // Hidden for a new range until "Si pasa consulta" is chosen.
    periods_->setVisible(mode == Mode::Single || siPasa_->isChecked());
    save_->show();
    cancel_->show();
    newRange_->setVisible(false);
    // The month cannot change during a range edit; during a single-day edit it can.
    calendar_->setNavigationEnabled(mode != Mode::Range);
    if (mode == Mode::Single)
        morning_->startEdit()->setFocus();
    else
        from_->setFocus();
}

// Leaves the schedule group's visibility to the caller.
void AgendaExceptionTab::closeEditor() {
    mode_ = Mode::Closed;
    dates_->hide();
    weekdays_->hide();
    save_->hide();
    cancel_->hide();
    morning_->setEditable(false);
    afternoon_->setEditable(false);
    newRange_->setVisible(editable_);
    calendar_->setNavigationEnabled(true);
}

bool AgendaExceptionTab::guardar() {
    if (mode_ == Mode::Closed)
        return false;
    // A single day always consults; a range follows the radio buttons.
    const bool viene = mode_ == Mode::Single || siPasa_->isChecked();
    const Period morning = morning_->period();
    const Period afternoon = afternoon_->period();
    const ExceptionEditProblem problem =
        checkExceptionEdit(from_->date(), to_->date(), viene, morning, afternoon);
    if (problem != ExceptionEditProblem::None) {
        ui().warning(exceptionEditMessage(problem), QStringLiteral("Atención"));
        if (problem == ExceptionEditProblem::HastaBeforeDesde)
            from_->setFocus();
        else
            morning_->startEdit()->setFocus();
        return false;
    }
    try {
        const auto existing = exceptions_.find(clicked_);
        // The row is updated in place only in single mode, when the clicked day had a row and that
        // row is still among the month's exceptions; every other case writes from "Desde" to
        // "Hasta" with the ticked weekdays.
        if (mode_ == Mode::Single && clickedRow_ > 0 && existing != exceptions_.end()) {
            store_.updateException(existing->second, morning, afternoon);
        } else {
            std::array<bool, 7> weekdays{};
            for (std::size_t day = 0; day < 7; ++day)
                weekdays[day] = weekdayBoxes_[day]->isChecked();
            std::unique_ptr<QProgressDialog> progress;
            // Spans of 62 days or more show progress; in a common year 1 January to 4 March is 62
            // days and gets the dialog, while 1 January to 3 March does not.
            if (from_->date().daysTo(to_->date()) >= kProgressFromDays) {
                progress = std::make_unique<QProgressDialog>(
                    QStringLiteral("Guardando el horario de las fechas…"), QString(), 0, 100, this);
                progress->setWindowModality(Qt::WindowModal);
                progress->setMinimumDuration(0);
            }
            BusyIndicator busy;
            store_.saveExceptionRange(agenda_, from_->date(), to_->date(), weekdays, viene, morning,
                                      afternoon, mode_ == Mode::Range, [&progress](int done, int total) {
                                          if (progress)
                                              progress->setValue(done * 100 / total);
                                      });
        }
    } catch (const std::exception& e) {
        // The editor stays open with what was typed, to try again or cancel.
        reportProblem(e);
        return false;
    }
    // The editor closes and saved is emitted only after the write succeeded.
    closeEditor();
    changed();
    return true;
}

void AgendaExceptionTab::cancelar() {
    // Everything typed is discarded, and the schedule group is hidden as well.
    closeEditor();
    periods_->hide();
}

} // namespace pv
