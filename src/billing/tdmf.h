#pragma once

#include "platform/money/money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class DataSet;
class Transaction;
struct TableDescription;
} // namespace fb

// The names of a service in a rate table: the insurer's own name (empty when the service is not in
// that table) and the catalogue's internal name.
struct ServiceNames {
    QString forInsurer; // LKNOMSERCOM
    QString internal;   // LKNOMSER
};

// The co-payment settings of a rate table: whether it works with co-payment and the insurer's
// share of each price, in whole per cent.
struct CopaymentSettings {
    bool copago = false;
    int insurerPercent = 0;
};

// A service as a rate table lists it (the view VW_SERCIA): the catalogue code and name, the
// insurer's name and code for it, and its price there.
struct RateTableService {
    QString code;
    QString internalName;
    QString insurerName;
    QString insurerCode;
    Money price;
};

// Where an invoice number is asked for: the wording of the refusals differs a little.
enum class NumberingCaller { Visit, Period, Correction };

// An invoice number could not be given; nothing was taken from the counter. The message is the
// one to show (caption "Atención").
class InvoiceNumberRefused : public std::runtime_error {
public:
    explicit InvoiceNumberRefused(QString message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct InvoiceNumber {
    QString serie;
    int factura = 0;
};

// The name and address an invoice to the patient goes to instead of the patient's.
struct BillingAddress {
    QString nombre, direccion, direccion2, cp, poblacion, provincia, nif;
};

// What "Facturar" of a visit issues: the pending lines of the visit (or of the patient's visits
// up to it) that the entity bills to the insurer or to the patient.
struct InvoiceRequest {
    int visit = 0;
    int historia = 0;           // the patient, for earlier visits' lines
    bool earlierVisits = false; // "Mostrar servicios sin facturar de visitas anteriores"
    int entity = 0;
    bool toInsurer = false; // "Seguro"; otherwise "Paciente"
    int visitInsurer = 0;   // the visit's insurer, the billed party of an insurer invoice
    QDate date;
    QString observations; // rich text
    std::optional<BillingAddress> address;
};

struct IssuedInvoice {
    int id = 0;
    InvoiceNumber number;
    Money base;
    Money withholding;
    Money total;
    int lines = 0;
};

// No pending line was left to invoice: another workstation invoiced or deleted them meanwhile.
class NothingToInvoice : public std::runtime_error {
public:
    NothingToInvoice();
};

// The invoices store: the service lines and invoices of the visit on screen, the look-ups their
// calculated fields use, and the operations the visit screen and the invoicing screens share.
// Reads go through the data module's read-only transaction; every write is a unit of work of the
// caller's, whose transaction the operations here are given.
class Tdmf {
public:
    explicit Tdmf(Tdm& dm);
    ~Tdmf();
    Tdmf(const Tdmf&) = delete;
    Tdmf& operator=(const Tdmf&) = delete;

    static const fb::TableDescription& lineTable();
    static const fb::TableDescription& invoiceTable();

    // The insurer of the visit on screen: the rate table of insurer lines that carry no BAREMO.
    int idSeguro = 0;
    // Whether the invoice list works out SWDATOSFRA (the visit screen turns it on).
    bool swCalcularSwDatosfra = false;

    // The service lines of a visit, with LKNOMMED, LKNOMEMPRESA, LKFORMAP, LKNOMSERCOM, LKNOMSER,
    // CALCTARIFA and CALCTOTAL; a new line takes its ID from IDFRALIN when it is posted.
    fb::DataSet& IbdFralin();
    void openVisitLines(int visit);
    // A second cursor over FRALIN, for walking the lines being invoiced.
    fb::DataSet& IbdFralinAct();
    // The invoices issued from a visit, with LKNOMEMP, LKNOMCIA and SWDATOSFRA.
    fb::DataSet& IbqFracab();
    void openVisitInvoices(int visit);
    // The billing address of one invoice (DATOSFACTURA).
    fb::DataSet& IbdDatosFra();
    void openBillingAddress(int invoice);

    // Entities and active practitioners by name: (id, name).
    std::vector<std::pair<int, QString>> IbqEmpresas();
    std::vector<std::pair<int, QString>> IbqMedActivos();

    // The service-name look-up of the line fields: nothing when the code is not in the catalogue.
    std::optional<ServiceNames> serviceNames(int insurer, int tariff, const QString& code);
    // "ASISA", "ASISA : B2", or "ASISA : ???" when the tariff no longer exists; empty for BAREMO 0.
    QString tariffCaption(int baremo, int tariff);
    CopaymentSettings copaymentSettings(int insurer, int tariff);
    // The services of a rate table, by internal name, for the service look-up lists.
    std::vector<RateTableService> rateTableServices(int insurer, int tariff);
    // Whether the invoice has a billing address of its own (invoices to the patient only).
    bool hasBillingAddress(int invoice, int insurer);

    // Takes the next number of the entity's series (corrective: the series + R) inside the caller's
    // unit of work. Refuses, taking nothing, when the entity has no series or the next number is
    // already an invoice of that series. The number is consumed even when the unit is later
    // rolled back (counters stand outside transactions).
    InvoiceNumber allocateInvoiceNumber(fb::Transaction& writer, int entity, bool corrective,
                                        NumberingCaller caller = NumberingCaller::Visit);

    // Issues an invoice as one unit of work: the pending lines are taken first (each still pending,
    // locked against other workstations), then the number, the header with its base, withholding
    // and total, the lines moved onto it and the billing address; the log entry after the commit (an
    // entry the log refuses is told, and the invoice, which stands, is returned all the same).
    // Nothing is written when any step fails: NothingToInvoice when no line is left,
    // InvoiceNumberRefused (no number taken), or the database's error (a line locked or changed
    // by another workstation).
    IssuedInvoice issueInvoice(const InvoiceRequest& request, int user);

    // Copies the current row of `from` into the record `to` holds in edit (all but ID); the caller
    // then sets what differs and posts.
    static void FralinactToFralin(const fb::DataSet& from, fb::DataSet& to);

    // Forgets the look-ups read so far (after masters changed).
    void clearLookups();

private:
    void addLineFields(fb::DataSet& lines);
    // Takes the next number of a series already read (see allocateInvoiceNumber).
    InvoiceNumber takeNumber(fb::Transaction& writer, int entity, const QString& name, const QString& series,
                             bool corrective, NumberingCaller caller);
    QString nameOf(QHash<int, QString>& cache, const char* sql, int id);

    Tdm& dm_;
    std::unique_ptr<fb::DataSet> fralin_;
    std::unique_ptr<fb::DataSet> fralinAct_;
    std::unique_ptr<fb::DataSet> fracab_;
    std::unique_ptr<fb::DataSet> datosFra_;
    QHash<int, QString> practitioners_, entities_, insurers_, paymentMethods_, tariffs_;
    QHash<QString, std::optional<ServiceNames>> serviceNames_;
};

// The message of a refused number when the next one already exists.
QString duplicateInvoiceMessage(const QString& entityName, NumberingCaller caller);
// The message of an entity without series.
QString noSeriesMessage(const QString& entityName, NumberingCaller caller);

} // namespace pv
