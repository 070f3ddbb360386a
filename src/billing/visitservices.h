#pragma once

#include "billing/tdmf.h"
#include "platform/money/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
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

// The visit the services panel works for, as the visit screen holds it.
struct ServicesVisit {
    int id = 0; // 0: no saved visit
    int historia = 0;
    int insurer = 0;      // VISITAS.SEGURO
    int tariff = 0;       // VISITAS.TARIFA
    int practitioner = 0; // VISITAS.MEDICO
    QDate date;
    int copayer = 0; // VISITAS.COPAGOCIA; 0 or empty: nobody chosen
};

// The panel's select over FRALIN: the visit's pending lines (:IDVISITA), or with earlier visits the
// pending lines of the patient's (:HISTORIA) visits up to this one.
QString pendingLinesSql(bool earlierVisits);

// "Total": a line shown, as the totals group it.
struct ServiceAmountRow {
    QString entity;    // LKNOMEMPRESA
    QString facturara; // 'P' the patient, anything else the insurer
    int units = 0;
    Money price;
};
// An amount of the totals: grouped thousands, two decimals, none when whole ("1.234,50", "60").
QString totalAmountText(Money amount);
// The message of "Total" (caption "Total de servicios"): one group, two groups of one entity, or
// a line per group, each with the sum of all.
QString servicesTotalText(const std::vector<ServiceAmountRow>& rows);

// The entity a new line proposes: the only one, else the default one, else none (0).
struct EntityFlag {
    int id = 0;
    bool predeterminada = false;
};
int defaultEntityOf(const std::vector<EntityFlag>& entities);

// Units as typed: a whole number from 1 to 32767 (a SMALLINT column).
struct UnitsEntry {
    std::optional<int> value;
    QString problem; // "Introduzca las unidades." for nothing or 0
};
UnitsEntry parseUnits(const QString& typed);

// What "Facturar al" shows for a line: "PAX" for the patient, "Seguro" otherwise.
bool billedToPatient(const QString& facturara);

// The services panel of the visit screen: the pending lines it shows (Tdmf::IbdFralin, opened on
// the panel's select), the new line's defaults, "Borrar servicio", "Total" and the checks before
// the invoicing window. Every write is one unit of work; a line another workstation changed,
// deleted or invoiced meanwhile is reported and never written.
class VisitServices {
public:
    VisitServices(Tdm& dm, Tdmf& tdmf);

    Tdmf& tdmf() { return tdmf_; }
    fb::DataSet& lines();
    const ServicesVisit& visit() const { return visit_; }
    // The visit changed (or its insurer): the store's idSeguro follows it and the lines are read.
    void setVisit(const ServicesVisit& visit);
    void setEarlierVisits(bool on);
    bool earlierVisits() const { return earlierVisits_; }
    // Reads the lines again (every row), keeping the current one when it is still listed.
    void reload();
    bool hasLines();
    // The payment method an insurer's lines take: its FORMAP, 1 for the patient's insurer 1.
    int insurerPaymentMethod(int insurer);

    // "Nuevo servicio" steps 1–3: a new line in the data set with its defaults; false (told why)
    // without a saved visit or without any entity.
    bool Nuevo();
    // "Editar servicio": the line as now stored, in edit; false (told why) when it was deleted or
    // invoiced elsewhere meanwhile.
    bool Editar();
    // "Borrar servicio" after the question (No by default), as one unit of work.
    bool Borrar();
    // The message of "Total" over the lines shown, and showing it.
    QString totalText();
    void Total();
    // "Facturar" before the window: a saved visit, a line, and a co-payer when the visit's rate
    // table works with co-payment ("Seleccione el Copago").
    bool mayInvoice();

private:
    Tdm& dm_;
    Tdmf& tdmf_;
    ServicesVisit visit_;
    bool earlierVisits_ = false;
};

// What the visit screen gives the service entry window.
struct ServiceEntryParams {
    int paramIdCia = 0;             // the visit's insurer
    int paramIdTarifa = 0;          // the visit's tariff
    int paramIdFormaPagoSeguro = 0; // the insurer's payment method (1 for insurer 1)
};

// The rate-table chooser: "PREDETERMINADO" (0) and the rate tables of one insurer, and the one
// selected (none: nothing selected, which prices as the default table).
struct RateTableChoice {
    int insurer = 0;
    std::vector<std::pair<int, QString>> items;
    std::optional<int> selected;
};

enum class PriceResult { Priced, NoCode, NotInRateTable };
enum class EntrySave { Saved, Refused, NotSaved, LetGo };

// What the service entry window holds when "Guardar" is pressed.
struct ServiceEntryForm {
    QDate fecha;
    QString code;
    QString units;
    QString price;
    int formap = 0;
    int medico = 0;
    int empresa = 0;
    QString obs;
};

// "Introducción de servicios" over the line Tdmf::IbdFralin holds in insert or edit: the choosers'
// contents, "Facturar al", pricing and the save of the line as one unit of work.
class ServiceEntry {
public:
    ServiceEntry(Tdm& dm, Tdmf& tdmf, ServiceEntryParams params);

    fb::DataSet& line();
    bool editing() const { return editing_; }
    const ServiceEntryParams& params() const { return params_; }
    // The warnings of an edited line whose billed party or rate table is not the visit's insurer.
    void warnOnOpening();

    std::vector<std::pair<int, QString>> practitioners();
    std::vector<std::pair<int, QString>> entities();
    // "Seguro" may be chosen unless the visit's insurer is the patient's (1).
    bool insurerChoosable() const { return params_.paramIdCia != 1; }
    bool toInsurer() const;
    const RateTableChoice& rateTables() const { return rates_; }
    // The chooser is enabled only for lines to the patient.
    bool rateChooserEnabled() const { return !toInsurer(); }
    int chosenTariff() const { return rates_.selected.value_or(0); }
    // The payment methods for the line's billed party, by name.
    std::vector<std::pair<int, QString>> paymentMethods();

    // "Facturar al" changed: billed party, rate tables, payment method; priced again when a code
    // is there.
    void setBilledTo(bool insurer);
    // A rate table chosen: priced again when a code is there.
    void chooseRateTable(int tariff);
    void setCode(const QString& code);
    // Prices the line from the chosen rate table; nothing while the code is empty. A code not in
    // the table is told and cleared.
    PriceResult priceLine();
    // "Actualizar precio": the same, but an empty code is told.
    PriceResult updatePrice();

    // "Guardar": the form into the line, the checks (one message, a line per failure), then the
    // line written as one unit of work.
    EntrySave save(const ServiceEntryForm& form);
    // "Salir": the line is dropped (a new one) or left as stored.
    void cancel();

private:
    RateTableChoice rateTablesOf(int insurer, std::optional<int> selected);
    void writeLine(const ServiceEntryForm& form);

    Tdm& dm_;
    Tdmf& tdmf_;
    ServiceEntryParams params_;
    bool editing_ = false;
    RateTableChoice rates_;
};

// The invoicing window's scope: the visit, its insurer and patient, and whether earlier visits'
// pending lines come too.
struct InvoicingScope {
    int visit = 0;
    int insurer = 0;
    int tariff = 0;
    int historia = 0;
    bool earlierVisits = false;
};

// The entities that have pending lines in the scope, by name.
std::vector<std::pair<int, QString>> invoicingEntities(fb::Transaction& tr, const InvoicingScope& scope);
// Which billed parties the pending lines of the scope (of one entity, or of all with 0) have.
struct BilledPartyKinds {
    bool patient = false;
    bool insurer = false;
};
BilledPartyKinds billedPartyKinds(fb::Transaction& tr, const InvoicingScope& scope, int entity);

// What the invoicing window holds when "Facturar" is pressed.
struct InvoicingForm {
    int entity = 0;
    std::optional<bool> toInsurer; // nothing chosen yet
    QDate date;
    QString observations; // rich text; empty when nothing was typed
    bool ownAddress = false;
    BillingAddress address;
};

// "Facturar" of the invoicing window: its checks in order (each stops, caption "Atención"), then
// the invoice issued as one unit of work. The invoice, or nothing when refused or failed (told).
std::optional<IssuedInvoice> issueVisitInvoice(Tdm& dm, Tdmf& tdmf, const InvoicingScope& scope,
                                               InvoicingForm form, int user);

// "Editar Observaciones" of an invoice: its OBS (rich text) saved as one unit of work that does
// not overwrite another workstation's change.
enum class ObservationsSave { Saved, NotSaved, LetGo };
class InvoiceObservations {
public:
    explicit InvoiceObservations(Tdm& dm);
    ~InvoiceObservations();

    // Reads the invoice; false (told why) for a monthly invoice or one that is gone.
    bool open(int invoice);
    fb::DataSet& invoice() { return *invoice_; }
    // "Factura " + series + " - " + number.
    QString caption() const;
    ObservationsSave save();
    void cancel();

private:
    Tdm& dm_;
    std::unique_ptr<fb::DataSet> invoice_;
};

// What the invoice commands say of an invoice over several visits.
QString monthlyInvoiceMessage();

} // namespace pv
