/*
 * Tdmpax owns the patient data set. The constructor configures it with its select, the table
 * description, the name derivation before each post, and the CALCDOC field. CALCDOC reads
 * documented_, which stays empty, and every row false, until refreshDocumentFlags runs. Helper
 * queries read through the read-only transaction. save and remove write inside a unit of work that
 * is committed only as their last step.
 */
#include "patients/tdmpax.h"

#include "db/datamod.h"
#include "patients/patientrules.h"
#include "platform/fb/dataset.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"

namespace pv {

const fb::TableDescription& Tdmpax::table() {
    // Built once on first call. The list excludes IDETIQUETA, and HISTORIA is the key the data set
    // writes by.
    static const fb::TableDescription pacientes = {
        QStringLiteral("PACIENTES"),
        {QStringLiteral("HISTORIA"),  QStringLiteral("NOMBRE"),    QStringLiteral("APP1"),
         QStringLiteral("APP2"),      QStringLiteral("FNACI"),     QStringLiteral("SEXO"),
         QStringLiteral("GS1"),       QStringLiteral("GS2"),       QStringLiteral("DNI"),
         QStringLiteral("PROFESION"), QStringLiteral("DIRECCION"), QStringLiteral("DIRECCION2"),
         QStringLiteral("POBLACION"), QStringLiteral("CP"),        QStringLiteral("PROVINCIA"),
         QStringLiteral("TELEFONO"),  QStringLiteral("MOVIL"),     QStringLiteral("EMAIL"),
         QStringLiteral("SEGURO"),    QStringLiteral("POLIZA"),    QStringLiteral("TARIFA"),
         QStringLiteral("LOPD"),      QStringLiteral("LOPDNO"),    QStringLiteral("DESACTIVADO"),
         QStringLiteral("ALER"),      QStringLiteral("OBS"),       QStringLiteral("FOTO"),
         QStringLiteral("APELLIDOS"), QStringLiteral("APPNOM")},
        {QStringLiteral("HISTORIA")}};
    return pacientes;
}

Tdmpax::Tdmpax(Tdm& dm) : dm_(dm), ibdPac_(std::make_unique<fb::DataSet>(dm.reading())) {
    fb::DataSet& pac = *ibdPac_;
    pac.setSelectSql(QStringLiteral("select * from PACIENTES"));
    pac.setTable(table());
    // The name derivation runs before every post, whether the row is new or changed.
    pac.setBeforePost(derivePatientRow);
    // Whether the documents database holds any document of the patient itself. The documents
    // live in another database, so the numbers are read once per refresh, not per row.
    pac.addCalculatedField(QStringLiteral("CALCDOC"), [this](const fb::RecordView& row) -> QVariant {
        // The lambda captures this; the data set it is installed on is owned by this object, so it
        // cannot outlive it. Each row costs only one set lookup.
        return documented_.contains(row.asInt("HISTORIA"));
    });
}

Tdmpax::~Tdmpax() = default;

void Tdmpax::refreshDocumentFlags() {
    // The set is cleared first, so patients whose documents are gone lose their flag.
    documented_.clear();
    for (const auto& row :
         fb::queryRows(dm_.readingDocuments(),
                       QStringLiteral("select distinct idtipo1 from documentos where tipo='PAX'")))
        documented_.insert(static_cast<int>(fb::value::toInt64(row.at(0))));
}

// The number comes from the highest stored number, not from the generator. A highest number of
// 1250 proposes 1251.
int Tdmpax::proposedHistoryNumber() {
    return static_cast<int>(fb::value::toInt64(fb::queryValue(
               dm_.reading(),
               QStringLiteral("select historia from pacientes order by historia desc rows 1")))) +
           1;
}

bool Tdmpax::historyNumberInUse(int historia) {
    return fb::queryExists(dm_.reading(), QStringLiteral("select historia from pacientes where historia=?"),
                           {historia});
}

std::vector<std::pair<int, QString>> Tdmpax::rateTables(int insurer) {
    std::vector<std::pair<int, QString>> rates;
    for (const auto& row : fb::queryRows(
             dm_.reading(), QStringLiteral("select id, nombre from tarifas where cia=? order by nombre"),
             {insurer}))
        rates.emplace_back(static_cast<int>(fb::value::toInt64(row.at(0))), fb::value::toString(row.at(1)));
    return rates;
}

bool Tdmpax::reloadCurrent() {
    return ibdPac_->reloadCurrent();
}

void Tdmpax::save() {
    fb::DataSet& pac = *ibdPac_;
    // The state is read before post, because posting leaves insert state.
    const bool isNew = pac.state() == fb::DataSetState::Insert;
    fb::UnitOfWork unit(dm_.mainDatabase());
    pac.post(unit.main());
    if (isNew) {
        const qint64 historia = pac.asInt64("HISTORIA");
        // gen_id with an increment of 0 reads the generator without advancing it. The generator is
        // only ever raised: at 900 with a new number 1000 it becomes 1000, and at 1200 it is left
        // unchanged.
        const qint64 generator = fb::value::toInt64(
            fb::queryValue(unit.main(), QStringLiteral("select gen_id(IDHISTORIA,0) from rdb$database")));
        if (generator < historia)
            fb::execute(unit.main(),
                        QStringLiteral("set generator IDHISTORIA to ") + QString::number(historia));
    }
    // An exception from any step above leaves this commit unreached.
    unit.commit();
}

void Tdmpax::remove() {
    fb::DataSet& pac = *ibdPac_;
    const int historia = pac.asInt("HISTORIA");
    // Both databases in one unit: the patient, their custom values and their documents go
    // together, or none of them does.
    fb::UnitOfWork unit(dm_.mainDatabase(), dm_.documentsDatabase());
    // Custom values, the patient row and the documents are all deleted inside the same unit before
    // the single commit.
    fb::execute(unit.main(), QStringLiteral("delete from cpdatos where tabla='HIST' and id1=?"), {historia});
    pac.remove(unit.main());
    fb::execute(unit.documents(), QStringLiteral("delete from documentos where tipo='PAX' and idtipo1=?"),
                {historia});
    unit.commit();
}

} // namespace pv
