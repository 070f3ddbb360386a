#include "patients/tdmpax.h"

#include "db/datamod.h"
#include "patients/patientrules.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"

namespace pv {

const QStringList kPatientColumns = {
    QStringLiteral("HISTORIA"),  QStringLiteral("NOMBRE"),    QStringLiteral("APP1"),
    QStringLiteral("APP2"),      QStringLiteral("FNACI"),     QStringLiteral("SEXO"),
    QStringLiteral("GS1"),       QStringLiteral("GS2"),       QStringLiteral("DNI"),
    QStringLiteral("PROFESION"), QStringLiteral("DIRECCION"), QStringLiteral("DIRECCION2"),
    QStringLiteral("POBLACION"), QStringLiteral("CP"),        QStringLiteral("PROVINCIA"),
    QStringLiteral("TELEFONO"),  QStringLiteral("MOVIL"),     QStringLiteral("EMAIL"),
    QStringLiteral("SEGURO"),    QStringLiteral("POLIZA"),    QStringLiteral("TARIFA"),
    QStringLiteral("LOPD"),      QStringLiteral("LOPDNO"),    QStringLiteral("DESACTIVADO"),
    QStringLiteral("ALER"),      QStringLiteral("OBS"),       QStringLiteral("FOTO"),
    QStringLiteral("APELLIDOS"), QStringLiteral("APPNOM"),
};

Tdmpax::Tdmpax(Tdm& dm) : dm_(dm), ibdPac_(std::make_unique<fb::DataSet>(dm.Ibt())) {
    fb::DataSet& pac = *ibdPac_;
    pac.setSelectSql(QStringLiteral("select * from PACIENTES"));
    fb::setTableWrites(pac, QStringLiteral("PACIENTES"), kPatientColumns, QStringLiteral("HISTORIA"));
    pac.setBeforePost(derivePatientRow);
    // Whether the documents database holds any document of the patient itself. The documents
    // live in another database, so the numbers are read once per refresh, not per row.
    pac.addCalculatedField(QStringLiteral("CALCDOC"), [this](const fb::RecordView& row) -> QVariant {
        return documented_.contains(row.asInt("HISTORIA"));
    });
}

void Tdmpax::refreshDocumentFlags() {
    documented_.clear();
    fb::Statement query(dm_.IbtDoc(),
                        QStringLiteral("select distinct idtipo1 from documentos where tipo='PAX'"));
    query.execute();
    while (query.next())
        documented_.insert(query.value(0).toInt());
}

Tdmpax::~Tdmpax() = default;

int Tdmpax::proposedHistoryNumber() {
    return dm_.ExecSql(QStringLiteral("select historia from pacientes order by historia desc rows 1"))
               ? dm_.IbSql1().value(0).toInt() + 1
               : 1;
}

bool Tdmpax::historyNumberInUse(int historia) {
    return dm_.ExecSql(QStringLiteral("select historia from pacientes where historia=?"), {historia});
}

void Tdmpax::raiseHistoryGenerator(int historia) {
    dm_.ExecSql(QStringLiteral("select gen_id(IDHISTORIA,0) from rdb$database"));
    if (dm_.IbSql1().value(0).toLongLong() < historia)
        dm_.ExecSql(QStringLiteral("set generator IDHISTORIA to ") + QString::number(historia));
}

} // namespace pv
