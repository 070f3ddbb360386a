#pragma once

#include "agenda/tfagenda.h"
#include "clinical/tdmv.h"
#include "clinical/visitreporttab.h"
#include "patients/patientsearch.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QToolButton;
class QWidget;

namespace pv {

class FieldBinder;
class TpvComboBox;
class TpvDBEdFecha;
class TfBuscador;
class VisitInvoiceList;
class VisitServicesPanel;
class VisitDiaryTab;

// What the visit screen needs to know of the run: who works at it and the practice's settings
// that change its behaviour.
struct VisitScreenContext {
    ClinicalUser user;
    bool mayEditHistory = true;   // "Editar datos de la historia" offered
    bool lopdAvisar = true;       // warn after saving a patient without consent
    bool templatesAtCaret = true; // "RicheditAlt" is "C"
    PrintoutStyle printoutStyle;  // the practice's name and report fonts
    QString zipPassword;          // Pwdzip
    QString zipFolder;            // PathZip, ending in a separator
    int reportCopies = 1;         // "CopiasInforme"
    QString iniPath;              // the workstation's "Visitas" settings; empty: none kept
    QString activePatientFilter;  // the patient look-ups' condition for other users
    int doubleClickTab = 0;       // "DobleClic": the tab a double click on the diary opens
    BookContext agenda;           // the appointment book the diary looks appointments up in
};

// The visit screen: one visit at a time with its patient, across nine tabs. The visit and its
// patient live in the clinical store; every change the user makes puts them in edit, and
// "Guardar" (or a move to another visit) writes both as one unit of work. A visit being entered
// holds the screen on the "Visita" tab until it is saved or dropped.
class TfVisitas : public QDialog {
    Q_OBJECT
public:
    TfVisitas(Tdm& dm, VisitScreenContext context, QWidget* parent = nullptr);
    ~TfVisitas() override;

    // Whether the user may open the screen at all (any tab allowed); says why when not.
    static bool mayOpen(Tdm& dm, int user);

    int pubIdVisita = 0;
    // The steps of showing: lists, the last visit, the first hints. Runs once, on first show.
    void start();

    // Commands of the bottom bar and the "Visita" tab.
    void NuevaVisita();
    bool Guardar();
    void Borrar();
    void Ultima();
    void Anterior();
    void Siguiente();
    void PacienteAnterior();
    void PacienteSiguiente();
    void PacienteUltima();
    void EditarDatosHistoria();
    void EtiquetasVisita();
    void EtiquetasPaciente();
    void CamposPersonalizados();
    void EnviarSms();
    void VerSms();
    void SeleccionarFoto();
    void SoloMisVisitasClick();
    // The history number typed in "Historia" is taken (leaving the field).
    bool historiaLeft();
    // The visit number typed after "Nueva visita" is taken (leaving the field).
    void visitNumberLeft();
    void buscarPaciente(PatientSearchBy how);
    void buscarEnAgendaDeHoy();
    void chooseRecent(int historia);
    // Opens a visit from another window (the paragraph search) on the "Informe" tab.
    void ClicDesdeBuscador(int idVisita, int idRes);
    // The paragraph search window (made on first use).
    TfBuscador& buscador();

    // How the windows it opens are run (tests answer them instead of a modal loop).
    void setDialogRunner(std::function<int(QDialog&)> runner);

    Tdmv& store() { return *store_; }
    QTabWidget& tabs() const { return *tabs_; }
    VisitReportTab& report() const { return *report_; }
    VisitDiaryTab& diary() const { return *diary_; }
    const QList<int>& recentPatients() const { return recent_; }
    const VisitUserDefaults& defaults() const { return defaults_; }
    bool enteringVisit() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildVisitTab();
    QWidget* buildNotesTab();
    QWidget* buildServicesTab();
    void buildHeaderFields(QGridLayout* grid);
    void readSettings();
    void writeSettings();

    // Shows the visit on screen (algorithm of loading): lists, patient, panes, locks.
    void showVisit();
    void showPatientPanes();
    void showInsurer();
    // The practitioner list: the active ones (a visit being entered, the list open) or all.
    void fillPractitioners(bool activeOnly);
    void fillRates();
    void showLocks();
    void showNameFields();
    void showStatus();
    void showPatientVisits();
    void showPhoto();
    void updateButtons();
    void tabChanged(int index);
    // Shows the visit on the "Informe" tab (its entries, allergies and earlier visits).
    void refreshReport();
    ReportTabSettings reportSettings() const;
    // Opens a visit after posting what is pending; false when the pending change could not be
    // written (the user was told and the visit stays).
    bool moveTo(int id);
    // Whether a move may start: no visit being entered, and what is pending written.
    bool mayMove();
    void stepVisits(bool forward);
    // Within the patient: the previous or next visit, or (none) the patient's last.
    void stepPatient(std::optional<bool> forward);
    bool postPending();
    // The dates typed but not yet left are taken; false (and the message) when one is no date.
    bool acceptTypedDates();
    void leaveNotes(QPlainTextEdit* notes);
    // Keys and focus of the observations; true when the event was handled.
    bool notesEvent(QPlainTextEdit* notes, QEvent* event);
    void insertStamp(QPlainTextEdit* notes, bool date, bool time);
    void showPatientSearchMenu();
    QWidget* buildDiaryTab();
    // Deletes a visit after its checks and the question; from the diary it may be another than
    // the one on screen.
    void deleteVisit(int id, bool fromDiary);
    // A double click on the diary: the visit opened on the tab.
    void openFromDiary(int visit, VisitTab tab);
    void openAgendaFor(int practitioner, int historia, const QString& practitionerName,
                       const QString& patientName);
    void setHistoria(int historia);
    int runDialog(QDialog& dialog);
    // Shows the visit's and patient's fields again after the program changed them.
    void showVisitFields();
    bool requireSavedVisit(const QString& whileEntering, const QString& withoutVisit);
    // The "Servicios" tab: the visit's invoices and pending lines read again.
    void showServices(bool invoicesToo);
    void EditarObservacionesFactura();

    Tdm& dm_;
    VisitScreenContext context_;
    std::unique_ptr<Tdmv> store_;
    VisitUserDefaults defaults_;
    QList<int> recent_;
    bool started_ = false;
    bool swClosing = false;
    bool onlyMine_ = false;
    bool showing_ = false;
    bool lockedModify_ = false;
    int servicesLoadedFor_ = -1;

    std::function<int(QDialog&)> dialogRunner_;
    std::unique_ptr<FieldBinder> visitFields_, patientFields_;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* visitNumber_ = nullptr;
    TpvDBEdFecha* visitDate_ = nullptr;
    QTimeEdit* visitTime_ = nullptr;
    QLineEdit* historia_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    TpvComboBox* practitioner_ = nullptr;
    std::vector<QLineEdit*> nameFields_;
    std::vector<QWidget*> lockable_; // disabled while the visit is locked for changes
    TpvDBEdFecha* birth_ = nullptr;
    TpvComboBox* insurer_ = nullptr;
    QComboBox* rate_ = nullptr;
    QLabel* rateLabel_ = nullptr;
    QComboBox* province_ = nullptr;
    QCheckBox* consent_ = nullptr;
    QLabel* ageAtVisit_ = nullptr;
    QLabel* created_ = nullptr;
    QLabel* modified_ = nullptr;
    QLabel* photo_ = nullptr;
    QPushButton* editHistory_ = nullptr;
    QCheckBox* onlyMineBox_ = nullptr;
    QTableWidget* patientVisits_ = nullptr;
    QGroupBox* locksPanel_ = nullptr;
    QLabel* locksText_ = nullptr;
    QGroupBox* visitNotesBox_ = nullptr;
    QPlainTextEdit* visitNotes_ = nullptr;
    QPlainTextEdit* patientNotes_ = nullptr;
    VisitInvoiceList* invoices_ = nullptr;
    QPushButton* invoiceNotes_ = nullptr;
    VisitServicesPanel* services_ = nullptr;
    VisitReportTab* report_ = nullptr;
    VisitDiaryTab* diary_ = nullptr;
    bool diaryOnlyToday_ = false, diaryByTime_ = false; // "SoloHoy", "OrdenarHora"
    std::unique_ptr<TfBuscador> searcher_;              // made at the first search, freed with the screen
    QStatusBar* status_ = nullptr;
    QLabel* statusPanels_[5] = {};
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* newVisit_ = nullptr;
    std::vector<QPushButton*> moves_;
};

} // namespace pv
