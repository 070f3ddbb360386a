#pragma once

#include "agenda/agendabook.h"
#include "agenda/appointmenteditor.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace pv {

namespace report {
class Report;
}
class AgendaSearchPanel;
class DayListModel;
class TfrCalendario;

// The cut appointment waiting to be pasted (TCopyPaste), shared by the tabs of a book.
struct CopyPaste {
    int Id = 0; // 0: empty
    int Tiempo = 0;
    QString Hint;
    bool swMedicoWagenda = false;
    int IdAgenda = 0;
    AppointmentRow row; // as it was cut
};

// The patient the visit screen opened the book with, to book for (paramIdAgenda, paramHistoria,
// paramNomMedico, paramNomPax), shared by the tabs of a book. Empty (historia 0) when the book was
// opened from the menu, and once the patient has been booked.
struct VisitPatient {
    int idAgenda = 0;
    int historia = 0;
    QString nomMedico;
    QString nomPax;
};

// What a tab of the book needs from the program around it.
struct BookContext {
    int user = -1;
    QString userName;
    bool userIsDoctor = false;
    QString webAgendaUrl;
    bool rightsUsers = true;     // AgendaPermisoUsuarios
    bool rightsSchedules = true; // AgendaPermisoHorarios
    QString templatesFolder;     // ends with a delimiter
    QString iniPath;             // the workstation's settings file
    QUrl webAgendaHelp;          // the help page about the web agenda
    QUrl outOfScheduleHelp;      // the help page about out-of-schedule appointments
    // Starts a web-agenda synchronisation run (or one more after the running one).
    std::function<void()> startWebSync;
};

// One tab of the appointment book ("Agenda"): the agenda chosen, its month with each day's state
// and appointments, the day's list, the next free slot and the advanced search, blocking texts,
// printing, and the agenda's set-up. Other workstations' bookings show at the next refresh (a
// timer and the window coming back to the front).
class TfAgenda : public QWidget {
    Q_OBJECT
public:
    TfAgenda(Tdm& dm, const BookContext& context, CopyPaste* buffer = nullptr, QWidget* parent = nullptr);
    ~TfAgenda() override;

    AgendaBook& book() { return *book_; }
    // Chooses the agenda the rules say (the user's own, or the only one), warning when there is
    // none.
    void start();
    bool selectAgenda(int id, const QDate& date = {});
    void showDay(const QDate& date);
    // From the appointment search: the agenda at that date, the cursor on the appointment.
    void ClicDesdeBuscador(int agenda, int apunte, const QDate& fecha);
    int currentLine() const;
    void setCurrentLine(int line);

    void Hoy();
    void ProximoHueco();
    void BusquedaAvanzada(bool next);
    void ImprimirDia();
    void ImprimirCita();
    void PonerTextoATodos();
    // The actions on the lines: open (double click, Enter), out of schedule, delete, cut, paste.
    void abrirLinea();
    void IntroducirFueraDeHorario();
    void EliminarCita();
    void Cortar();
    void Pegar();
    // Shows or hides the mark of a cut appointment ready to be pasted.
    void showPasteMark();
    // The patient brought from the visit screen, set before start(): the tab opens on the
    // practitioner's agenda and offers "Reservar cita desde visitas".
    void setVisitPatient(VisitPatient* patient) { fromVisit_ = patient; }
    // "Reservar cita desde visitas": the visit screen's patient on the free slot of the cursor.
    void ReservarCitaDesdeVisitas();
    // Shows or hides the mark of a patient brought from the visit screen.
    void showVisitMark();
    QLabel& visitMark() const { return *visitMark_; }
    // Where the form opens: tests answer it themselves.
    using FormRunner = std::function<int(AppointmentEditor& editor)>;
    void setFormRunner(FormRunner runner) { formRunner_ = std::move(runner); }
    void QuitarTextoATodos();
    void Configuracion();
    void Festivos();
    void PlantillaCitas();
    // "Plantillas SMS": the practice's SMS texts.
    void PlantillasSms();
    // "Enviar SMS": a reminder to every patient of the shown day with a mobile number, from a
    // chosen text, reviewed and sent in the bulk window; the appointments reached are marked.
    void EnviarSms();
    // Where the SMS windows open (modally by default): tests drive them themselves.
    using DialogRunner = std::function<void(QDialog& window)>;
    void setDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }
    // Reads the shown day again (and its count); the cursor stays on its appointment or time.
    void refresh();
    // What another tab changed: reloads the shown day when it is one of them and recounts them.
    void RefrescaAgenda(int agendaAnt, int agendaNew, const QDate& fechaNueva, const QDate& fechaAnterior);

    TfrCalendario& calendar() const { return *calendar_; }
    QTableView& grid() const { return *grid_; }
    AgendaSearchPanel& searchPanel() const { return *search_; }
    QLabel& dateCaption() const { return *dateCaption_; }
    QLabel& displacedMark() const { return *displaced_; }
    // Writes the workstation's choices ("NumVisitas", "BusAvanzada").
    void saveSettings();

    // Where the prints go instead of the preview: a PDF file (the tests look at the pages).
    void setPdfOutput(const QString& path) { pdfOutput_ = path; }

Q_SIGNALS:
    void captionChanged(const QString& caption);
    // This tab wrote to a day: other tabs showing it reload.
    void dayChanged(int agenda, const QDate& date);
    // The cut buffer was filled or emptied: every tab shows it.
    void bufferChanged();
    // The visit screen's patient was booked: no tab offers it any more.
    void visitPatientBooked();
    // "Buscar" (Ctrl+B): the appointment search.
    void searchRequested();
    // The tab has nothing left to show (its agenda was taken from the user).
    void closeRequested();

protected:
    bool event(QEvent* event) override;

private:
    void fillAgendaList();
    void showMonthData();
    void showDayList(int cursor);
    void agendaChosen(int index);
    void dayClicked(const QDate& date);
    void showLineObservations();
    void gridMenu(const QPoint& at);
    // The owner line of the cursor's line, or nullopt (with the message when there is none).
    std::optional<int> ownerOfCurrent();
    // After an appointment was written: the day rebuilt, the cursor on it, the counts and the other
    // tabs brought up to date.
    void afterSave(int id, const QDate& oldDate, const QDate& newDate);
    // A new appointment on a slot of the shown day, lasting the slot.
    AppointmentRow newAppointmentAt(const DayLine& slot) const;
    int runForm(AppointmentEditor& editor);
    void rebuildAt(const QString& hora);
    void output(report::Report& printed, const QString& title);
    void reportProblem(const std::exception& e);
    // After changes of a synchronised agenda were queued.
    void startWebSync();

    Tdm& dm_;
    BookContext context_;
    std::unique_ptr<AgendaBook> book_;
    std::unique_ptr<DayListModel> model_;
    QSet<int> warnedNoConsultation_;
    QString pdfOutput_;

    QComboBox* agendas_ = nullptr;
    QPushButton* today_ = nullptr;
    TfrCalendario* calendar_ = nullptr;
    QCheckBox* showCounts_ = nullptr;
    AgendaSearchPanel* search_ = nullptr;
    QPushButton* searchToggle_ = nullptr;
    QTabWidget* observations_ = nullptr;
    QPlainTextEdit* agendaObs_ = nullptr;
    QPlainTextEdit* lineObs_ = nullptr;
    QLabel* dateCaption_ = nullptr;
    QLabel* todayMark_ = nullptr;
    QLabel* webMark_ = nullptr;
    QLabel* displaced_ = nullptr;
    QTableView* grid_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    QLabel* pasteMark_ = nullptr;
    QLabel* visitMark_ = nullptr;
    VisitPatient* fromVisit_ = nullptr;
    CopyPaste ownBuffer_;
    CopyPaste* buffer_ = nullptr;
    FormRunner formRunner_;
    DialogRunner dialogRunner_;
    std::unique_ptr<AppointmentStore> appointments_;
};

} // namespace pv
