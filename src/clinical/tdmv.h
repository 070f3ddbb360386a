#pragma once

#include "clinical/visitrules.h"
#include "platform/fb/tabledescription.h"
#include "platform/money/money.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class DataSet;
class Transaction;
} // namespace fb
namespace report {
class MemoryTable;
}

// Who is at the visit screen: the user, whether a practitioner, and the security periods.
struct ClinicalUser {
    int id = -1; // -1: the administrator
    QString name;
    bool isDoctor = false;
    SecurityPeriods periods;
    int parrafoModificar = 0; // days after which an entry is locked (0: never)
    bool administrator() const { return id == -1; }
};

// A user's tab rights and defaults at the visit screen.
struct VisitUserDefaults {
    VisitTabPermissions rights{};
    int idInforme = 0, idImpreso = 1, idHistcli = 1;
};

// What a typed history number gives when a visit is to be recorded for it.
enum class PatientCheck { Found, NotFound, Inactive, Cancelled };
// What a typed visit number gives.
enum class VisitCheck { Found, NotFound, Hidden };

// A step through the visits: the visit reached (0: none further) and how many visits of patients
// who asked for the cancellation of their data were passed over on the way.
struct VisitStep {
    int id = 0;
    int hidden = 0;
};

// The practitioners (id, name) by name, the active ones only or all of them.
std::vector<std::pair<int, QString>> practitionerList(Tdm& dm, bool activeOnly);
// The paragraphs of the catalogue (id, name) by name, never the reserved -1.
std::vector<std::pair<int, QString>> paragraphList(Tdm& dm);

// Why a visit cannot be deleted.
enum class DeleteRefusal { None, SecurityPeriod, Invoiced };

// One invoice of the "Servicios" tab's list.
struct VisitInvoice {
    int id = 0;
    QString serie;
    int factura = 0;
    QDate fecha;
    QString rect;                // 'N': not a corrected invoice
    bool ownBillingData = false; // SWDATOSFRA: billed to the patient with billing data of its own
    int idVisita = 0;            // -1: a monthly invoice; another visit: issued there
    Money importe;
};

// The clinical store: the visit on screen (IbdVisitas) and its patient (IbdPac), the patient's
// visits (IbqVisitas) and the visit's entries (IbdResul), the lists the visit screen offers, and
// its units of work: saving a visit with its patient, and deleting a visit with its service
// lines, documents and custom values across both databases. It lives while the visit screen is
// open.
class Tdmv {
public:
    Tdmv(Tdm& dm, ClinicalUser user);
    ~Tdmv();

    static const fb::TableDescription& visitTable();
    static const fb::TableDescription& entryTable();

    Tdm& dm() { return dm_; }
    const ClinicalUser& user() const { return user_; }

    fb::DataSet& IbdVisitas() { return *visit_; }
    fb::DataSet& IbdPac() { return *patient_; }
    fb::DataSet& IbqVisitas() { return *patientVisits_; }
    fb::DataSet& IbdResul() { return *entries_; }

    // The masters the visit's tabs read, each opened afresh with its parameters (read only, unless
    // said): paragraphs (never the reserved -1), a paragraph's templates, report templates,
    // printout layouts and clinical-history layouts with their lines, the visits and entries a
    // clinical history compiles (VACIO per entry), the user's text keys and hidden items ('PAR'
    // or 'HC'), forms, favourite form sets (editable), a visit's coded diagnoses (editable, with
    // CALCDESDIA and CALCNOMUSU), the practitioner of a printout and the practice footer and logo.
    fb::DataSet& IbqPar();
    fb::DataSet& IbqPlan(int paragraph);
    fb::DataSet& IbqCabInf();
    fb::DataSet& IbqLinInf(int header);
    fb::DataSet& IbqImpresosc();
    fb::DataSet& IbqImpresosl(int header);
    fb::DataSet& IbqHistclicab();
    fb::DataSet& IbqHistclilin(int header);
    fb::DataSet& IbqVisHc(int historia);
    fb::DataSet& IbqResHc(int visit, int paragraph);
    fb::DataSet& IbqTeclastxt();
    fb::DataSet& IbqPersonalizado(const QString& tipo);
    fb::DataSet& IbqFormularios();
    fb::DataSet& IbdFavformu();
    fb::DataSet& IbdCiepax(int visit);
    fb::DataSet& IbqMedico(int practitioner);
    fb::DataSet& IbqConfig();

    // A user's tab rights (the administrator sees every tab).
    static VisitTabPermissions tabRightsOf(Tdm& dm, int user);
    // The user's tab rights and defaults (the administrator: every tab, layouts 1, template 0).
    VisitUserDefaults userDefaults();

    // Opens a visit (0: none) with its patient; false when it is no longer there (the data sets
    // then hold no visit).
    bool openVisit(int id);
    int visitId() const;
    int historia() const;
    // Reads the patient's visits again ("only mine": the user's own).
    void reloadPatientVisits(bool onlyMine);
    void reloadEntries();

    // The time of day the visit's date is joined with when it is posted.
    void setVisitTime(const QTime& time) { visitTime_ = time; }
    QTime visitTime() const { return visitTime_; }

    // A new visit row: now, rate 0, not seen, the user as practitioner when he is one.
    void appendVisit();
    // Drops the visit being entered (and a patient being entered with it).
    void cancelNewVisit();
    bool enteringVisit() const;
    bool enteringPatient() const;

    // New-patient mode: the visit loses insurer, rate, co-payment and policy; the patient data
    // set gets a new row (LOPD 'N').
    void startNewPatient();
    // Loads the patient of a typed history number for the visit; Found puts the number, the
    // insurer, rate and policy into the visit. Any other answer empties the patient.
    PatientCheck choosePatient(int historia);
    // A cancelled patient's visit is Hidden from everyone but the administrator.
    VisitCheck checkVisit(int id);
    // The insurer picked: rate 0, no co-payment insurer or policy.
    void setInsurer(int insurer);
    // A stored rate that is not one of the insurer's: rate 0 (true when it was changed). A visit
    // locked for changes keeps its stored rate.
    bool normaliseRate();
    // The consent flag of a patient loaded: neither 'S' nor 'N' becomes 'N' (true when changed).
    bool normaliseConsent();

    // What the security periods lock, for this user, of a visit of that date (nothing for the
    // administrator); the visit on screen's when no date is given (nothing while it is entered).
    VisitLocks locksOf(const QDate& visitDate) const;
    VisitLocks locks() const;

    // "Guardar" after validation: the patient (new or changed) and the visit as one unit of work;
    // a new patient takes its history number from IDHISTORIA and the visit takes it; a visit
    // that is its patient's latest gives the patient its insurer, rate and policy. A visit locked
    // for changes by the security periods (decided from its stored date) keeps its own data: a
    // change to them, or to observations locked too, is refused (WriteRefused). Nothing is
    // written on failure (that, fb::RowChangedElsewhere, or the engine's error), and the records
    // keep what was typed.
    void save();
    // Whether the visit or its patient hold changes not saved.
    bool pending() const;
    // The validation input of the visit on screen.
    VisitEntry entryOf() const;

    // Deleting: the checks the screen runs before asking, then the unit itself, which checks the
    // invoices again inside it and logs action 10 once it is committed. Throws
    // fb::RowChangedElsewhere (Deleted) when another workstation deleted the visit meanwhile.
    DeleteRefusal deleteRefusal(int id);
    void removeVisit(int id);

    // Navigation. The last visit (of the user when a practitioner); the previous or next by id
    // (of the user when only-mine), passing over hidden patients' visits; within the patient.
    int lastVisit();
    VisitStep step(int from, bool forward, bool onlyMine);
    int patientStep(int historia, int from, bool forward, bool onlyMine);
    int patientLast(int historia, bool onlyMine);
    bool anyVisit();

    // Lists.
    std::vector<std::pair<int, QString>> insurers();
    std::vector<std::pair<int, QString>> ratesOf(int insurer);
    std::vector<std::pair<int, QString>> practitioners(bool activeOnly);
    bool anyActivePractitioner();
    bool anyParagraph();
    QString userName(int id);
    QString insurerName(int id);
    QString rateName(int id);
    QStringList provinces();
    // The recent patients' menu texts ("APPNOM (historia)", masked, or "PACIENTE NO ENCONTRADO").
    QString recentPatientText(int historia);
    std::vector<VisitInvoice> invoices(int visit);
    // The payment method offered for a visit's services: 1 for the private insurer, else the
    // insurer's own.
    int defaultPaymentMethod(int insurer);
    // The label rows of the visit on screen (CdsEtiVis), and of its patient with the visit's policy
    // and the insurer's name.
    void fillVisitLabel(report::MemoryTable& labels);
    void fillPatientLabel(report::MemoryTable& labels);
    // The description of a coded diagnosis, or "No encontrado".
    QString diagnosisDescription(const QString& code);

private:
    void loadPatient(int historia);
    void configureEntries();
    fb::Transaction& reading();

    // The data set kept in `slot`, made on first use, opened again with the statement and values.
    fb::DataSet& reopened(const QString& name, const QString& sql,
                          const std::vector<std::pair<QString, QVariant>>& params = {});
    fb::DataSet& made(const QString& name);

    Tdm& dm_;
    ClinicalUser user_;
    std::map<QString, std::unique_ptr<fb::DataSet>> lists_;
    QTime visitTime_;
    std::unique_ptr<fb::DataSet> visit_, patient_, patientVisits_, entries_;
    QHash<int, QString> userNames_;
    QHash<int, QString> paragraphNames_;
};

} // namespace pv
