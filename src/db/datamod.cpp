/*
 * Implements Tdm, the data module reached through a file-level pointer that its constructor sets
 * and its destructor clears. Construction connects the main database, then the documents one. Only
 * when both succeed does it create the two read-committed transactions every reader goes through.
 * The insurers data set is built lazily on the main one. The settings store reads CONFIG2 through
 * that transaction and writes through a unit of work or the caller's transaction, updating first
 * and inserting when no row matched.
 */
#include "db/datamod.h"

#include "config/runstate.h"
#include "db/labeltables.h"
#include "platform/fb/error.h"
#include "platform/fb/generator.h"
#include "platform/fb/query.h"
#include "platform/runtime/uiservice.h"

namespace pv {

namespace {

Tdm* current = nullptr;

void showConnectionFailure(const QString& database, const fb::Error& e) {
    ui().message(MessageKind::Error, QStringLiteral("¡ Atención !"),
                 QStringLiteral("Ha ocurrido un error al conectar con la base de datos") + lineBreak() +
                     database + lineBreak() + QStringLiteral("El programa no puede continuar.") +
                     lineBreak() + QStringLiteral("Descripción del error :") + blankLine() + e.userText() +
                     blankLine() + QStringLiteral("Pulse el boton Aceptar para terminar el programa."));
}

// Connects, or shows the failure and leaves the attachment unconnected.
fb::Attachment connect(const QString& database, const fb::Credentials& credentials) {
    try {
        return fb::Attachment::attach(database, credentials);
    } catch (const fb::Error& e) {
        showConnectionFailure(database, e);
        // A failure is shown here and becomes a default, unconnected attachment, which the
        // constructor checks with isConnected instead of catching.
        return {};
    }
}

} // namespace

QString appointmentText(const QString& app1, const QString& app2, const QString& nombre) {
    // Joins the trimmed surnames and drops the comma when both are blank: ("Gómez", "", "Ana")
    // gives "Gómez, Ana", and ("", "", "Ana") gives "Ana"; the result is cut to 93 characters.
    const QString surnames = (app1.trimmed() + u' ' + app2.trimmed()).trimmed();
    const QString text =
        surnames.isEmpty() ? nombre.trimmed() : surnames + QStringLiteral(", ") + nombre.trimmed();
    return text.left(93);
}

Tdm::Tdm(const RunState& run, const fb::Credentials& credentials) : cdsEtiPac_(patientLabelTable()) {
    current = this;
    main_ = connect(run.PathDb, credentials);
    if (!main_.isConnected())
        return;
    documents_ = connect(run.PathDbDoc, credentials);
    if (!documents_.isConnected()) {
        // Without the documents database the run cannot go on: close the main one as well.
        main_.detach();
        return;
    }
    // The transactions exist only when both connections succeeded, so reading() and
    // readingDocuments() throw on a module that failed to connect.
    reading_ = std::make_unique<fb::Transaction>(main_, fb::TransactionOptions::readOnlyCommitted());
    readingDocuments_ =
        std::make_unique<fb::Transaction>(documents_, fb::TransactionOptions::readOnlyCommitted());
}

Tdm::~Tdm() {
    // The insurers data set runs on reading_, so it is released before the transactions.
    insurers_.reset();
    reading_.reset();
    readingDocuments_.reset();
    if (current == this)
        current = nullptr;
}

Tdm& Tdm::instance() {
    if (!current)
        throw fb::Error(QStringLiteral("The data module has not been created."));
    return *current;
}

bool Tdm::exists() {
    return current != nullptr;
}

bool Tdm::isConnected() const {
    return main_.isConnected() && documents_.isConnected();
}

fb::Transaction& Tdm::reading() {
    if (!reading_)
        throw fb::Error(QStringLiteral("The main database is not connected."));
    return *reading_;
}

fb::Transaction& Tdm::readingDocuments() {
    if (!readingDocuments_)
        throw fb::Error(QStringLiteral("The documents database is not connected."));
    return *readingDocuments_;
}

void Tdm::reconnect() {
    main_.reconnect();
    documents_.reconnect();
    // Only an insurers list that was open is reopened; one never opened stays lazy until
    // IbqSeguros.
    if (insurers_ && insurers_->isOpen()) {
        insurers_->close();
        insurers_->open();
    }
}

void Tdm::disconnect() {
    // Same order as the destructor: data set, then transactions, then the documents and main
    // connections.
    insurers_.reset();
    reading_.reset();
    readingDocuments_.reset();
    documents_.detach();
    main_.detach();
}

fb::DataSet& Tdm::IbqSeguros() {
    // Created on first use on the main reading transaction and reopened whenever it is closed;
    // reloadSharedLists relies on this by closing it and calling this method.
    if (!insurers_) {
        insurers_ = std::make_unique<fb::DataSet>(reading());
        insurers_->setSelectSql(QStringLiteral("select * from seguros order by nombre"));
    }
    if (!insurers_->isOpen())
        insurers_->open();
    return *insurers_;
}

void Tdm::reloadSharedLists() {
    if (insurers_ && insurers_->isOpen())
        insurers_->close();
    IbqSeguros();
}

// Settings store ---------------------------------------------------------------------------

QVariant Tdm::loadSetting(const QString& key, int user, const char* column, const QVariant& defaultValue) {
    // The column name goes into the SQL text, and the callers in this file pass only the literals
    // VALORC, VALORI, VALORN and VALORD; user and key are bound as parameters.
    fb::Statement find(reading(), QStringLiteral("select %1 from config2 where EMP=0 and USU=? and opcion=?")
                                      .arg(QLatin1String(column)));
    find.bindAll({user, key});
    if (find.executeAndFetch())
        return find.value(0);
    // Kept with its default for the other workstations, as soon as it is first asked for.
    saveSetting(key, user, column, defaultValue);
    return defaultValue;
}

void Tdm::saveSetting(fb::Transaction& writer, const QString& key, int user, const char* column,
                      const QVariant& value) {
    const QString name = QLatin1String(column);
    // An update that touches a row ends the write; when none matched, a new row takes its ID from
    // the IDCONFIG generator.
    if (fb::execute(writer,
                    QStringLiteral("update config2 set %1=? where EMP=0 and USU=? and OPCION=?").arg(name),
                    {value, user, key}) > 0)
        return;
    fb::execute(writer,
                QStringLiteral(
                    "insert into CONFIG2 (ID, EMP, USU, OPCION, %1) values (gen_id(IDCONFIG, 1), 0, ?, ?, ?)")
                    .arg(name),
                {user, key, value});
}

void Tdm::saveSetting(const QString& key, int user, const char* column, const QVariant& value) {
    // The write gets its own unit on the main database; commit runs only when the write did not
    // throw.
    fb::UnitOfWork unit(main_);
    saveSetting(unit.main(), key, user, column, value);
    unit.commit();
}

QString Tdm::LoadCfgStr(const QString& key, const QString& defaultValue, int user) {
    return fb::value::toString(loadSetting(key, user, "VALORC", defaultValue));
}

int Tdm::LoadCfgInt(const QString& key, int defaultValue, int user) {
    // The stored 64-bit value is narrowed to int by static_cast.
    return static_cast<int>(fb::value::toInt64(loadSetting(key, user, "VALORI", defaultValue)));
}

Money Tdm::LoadCfgNum(const QString& key, Money defaultValue, int user) {
    return fb::value::toMoney(loadSetting(key, user, "VALORN", QVariant::fromValue(defaultValue)));
}

QDateTime Tdm::LoadCfgDat(const QString& key, const QDateTime& defaultValue, int user) {
    return fb::value::toDateTime(loadSetting(key, user, "VALORD", defaultValue));
}

void Tdm::SaveCfgStr(const QString& key, const QString& value, int user) {
    saveSetting(key, user, "VALORC", value);
}

void Tdm::SaveCfgInt(const QString& key, int value, int user) {
    saveSetting(key, user, "VALORI", value);
}

void Tdm::SaveCfgNum(const QString& key, Money value, int user) {
    saveSetting(key, user, "VALORN", QVariant::fromValue(value));
}

void Tdm::SaveCfgDat(const QString& key, const QDateTime& value, int user) {
    saveSetting(key, user, "VALORD", value);
}

void Tdm::SaveCfgStr(fb::Transaction& writer, const QString& key, const QString& value, int user) {
    saveSetting(writer, key, user, "VALORC", value);
}

void Tdm::SaveCfgInt(fb::Transaction& writer, const QString& key, int value, int user) {
    saveSetting(writer, key, user, "VALORI", value);
}

void Tdm::SaveCfgDat(fb::Transaction& writer, const QString& key, const QDateTime& value, int user) {
    saveSetting(writer, key, user, "VALORD", value);
}

// SQL helpers --------------------------------------------------------------------------------

bool OpenDataSetSql(fb::DataSet& dataSet, const QString& sql, const std::map<QString, QVariant>& params) {
    // Closing first lets the same data set be reused with a new select; parameters are set by name
    // once the select is in place.
    dataSet.close();
    dataSet.setSelectSql(sql);
    for (const auto& [name, value] : params)
        dataSet.setParam(name, value);
    dataSet.open();
    return !dataSet.isEmpty();
}

QHash<int, QString> Tdm::userNames() {
    QHash<int, QString> names;
    for (const auto& r : fb::queryRows(reading(), QStringLiteral("select id, nombre from medicos")))
        names.insert(static_cast<int>(fb::value::toInt64(r.at(0))), fb::value::toString(r.at(1)));
    return names;
}

qint64 Tdm::MaxValue(const QString& table, const QString& column) {
    // Both names pass through fb::checkedIdentifier before they enter the SQL text; the highest
    // value comes from a descending order limited to one row.
    const QString c = fb::checkedIdentifier(column);
    return fb::value::toInt64(fb::queryValue(
        reading(),
        QStringLiteral("select %1 from %2 order by %1 desc rows 1").arg(c, fb::checkedIdentifier(table))));
}

qint64 Tdm::NextGeneratorValue(const QString& generator) {
    return fb::nextGeneratorValue(reading(), generator);
}

} // namespace pv
