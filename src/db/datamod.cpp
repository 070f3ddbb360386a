#include "db/datamod.h"

#include "config/runstate.h"
#include "db/labeltables.h"
#include "platform/fb/error.h"
#include "platform/fb/generator.h"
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
        return {};
    }
}

} // namespace

QString appointmentText(const QString& app1, const QString& app2, const QString& nombre) {
    const QString surnames = (app1.trimmed() + u' ' + app2.trimmed()).trimmed();
    const QString text =
        surnames.isEmpty() ? nombre.trimmed() : surnames + QStringLiteral(", ") + nombre.trimmed();
    return text.left(93);
}

bool ExecSql(std::unique_ptr<fb::Statement>& holder, fb::Transaction& transaction, const QString& sql,
             const std::vector<QVariant>& params) {
    holder.reset();
    holder = std::make_unique<fb::Statement>(transaction, sql);
    holder->bindAll(params);
    return holder->executeAndFetch();
}

Tdm::Tdm(const RunState& run, const fb::Credentials& credentials) : cdsEtiPac_(patientLabelTable()) {
    current = this;
    ibdb_ = connect(run.PathDb, credentials);
    if (!ibdb_.isConnected())
        return;
    ibt_ = std::make_unique<fb::Transaction>(ibdb_);
    try {
        ibt_->start();
    } catch (const fb::Error&) {
        // A transaction that cannot start now starts on demand later.
    }

    ibdbDoc_ = connect(run.PathDbDoc, credentials);
    if (!ibdbDoc_.isConnected()) {
        // Without the documents database the run cannot go on: close the main one as well.
        ibt_.reset();
        ibdb_.detach();
        return;
    }
    ibtDoc_ = std::make_unique<fb::Transaction>(ibdbDoc_);
    try {
        ibtDoc_->start();
    } catch (const fb::Error&) {
    }
    declareSharedDataSets();
}

Tdm::~Tdm() {
    shared_.clear();
    ibSql1_.reset();
    ibsqlDoc_.reset();
    try {
        if (ibt_ && ibt_->isActive())
            ibt_->commit();
    } catch (const fb::Error&) {
        // The run is ending; whatever could not be committed is rolled back with the connection.
    }
    ibt_.reset();
    ibtDoc_.reset();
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
    return ibdb_.isConnected() && ibdbDoc_.isConnected();
}

fb::Transaction& Tdm::Ibt() {
    if (!ibt_)
        throw fb::Error(QStringLiteral("The main database is not connected."));
    return *ibt_;
}

fb::Transaction& Tdm::IbtDoc() {
    if (!ibtDoc_)
        throw fb::Error(QStringLiteral("The documents database is not connected."));
    return *ibtDoc_;
}

fb::DataSet& Tdm::shared(const char* name) {
    const auto found = shared_.find(QString::fromLatin1(name));
    if (found == shared_.end())
        throw fb::Error(QStringLiteral("The databases are not connected."));
    return *found->second;
}

void Tdm::declareSharedDataSets() {
    auto add = [this](const char* name, const QString& select) -> fb::DataSet& {
        auto ds = std::make_unique<fb::DataSet>(Ibt());
        ds->setSelectSql(select);
        fb::DataSet& ref = *ds;
        shared_[QString::fromLatin1(name)] = std::move(ds);
        return ref;
    };
    add("IbqBuscar", QString());
    add("IbqSeguros", QStringLiteral("select * from SEGUROS"));
    add("IbqMed", QStringLiteral("select * from MEDICOS"));
    add("IbqUsuarios", QStringLiteral("select id,nombre from medicos"));
    add("IbqAgendas", QStringLiteral("select a.*,m.nombre as calcnombre from agendas a\n"
                                     "left outer join medicos m\n"
                                     "on a.id=m.id"));
    fb::DataSet& apuntes =
        add("IbqApuntes", QStringLiteral("select a.*,s.nombre as nomseguro,s.agcolor as colorseguro\n"
                                         "from apuntes a\n"
                                         "left outer join seguros s\n"
                                         "on a.seguro=s.id"));
    apuntes.addCalculatedField(QStringLiteral("TEXTO"), [](const fb::RecordView& r) {
        return QVariant(appointmentText(r.asString("APP1"), r.asString("APP2"), r.asString("NOMBRE")));
    });
    add("IbqHor", QStringLiteral("select * from HORARIOSA"));
    add("IbqPac", QStringLiteral("select * from PACIENTES"));
    add("IbqFp", QStringLiteral("select * from FORMASPAGO"));
    add("IbqTarifas", QStringLiteral("select * from tarifas"));

    fb::DataSet& smsLog = add("IbdSmsLog", QStringLiteral("select * from SMSLOG"));
    smsLog.setInsertSql(QStringLiteral(
        "insert into SMSLOG (ID, TIPO, IDTIPO1, IDTIPO2, IDTIPO3, FECHA, MOVIL, TEXTO, RESULTADO, REMITENTE) "
        "values (:ID, :TIPO, :IDTIPO1, :IDTIPO2, :IDTIPO3, :FECHA, :MOVIL, :TEXTO, :RESULTADO, :REMITENTE)"));
    smsLog.setModifySql(QStringLiteral(
        "update SMSLOG set ID = :ID, TIPO = :TIPO, IDTIPO1 = :IDTIPO1, IDTIPO2 = :IDTIPO2, IDTIPO3 = "
        ":IDTIPO3, "
        "FECHA = :FECHA, MOVIL = :MOVIL, TEXTO = :TEXTO, RESULTADO = :RESULTADO, REMITENTE = :REMITENTE "
        "where ID = :OLD_ID"));
    smsLog.setDeleteSql(QStringLiteral("delete from SMSLOG where ID = :OLD_ID"));
    smsLog.setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDSMSLOG"), fb::KeyTiming::OnNewRecord);

    fb::DataSet& menusu = add("IbdMenusu", QStringLiteral("select * from MENUSU"));
    menusu.setInsertSql(QStringLiteral(
        "insert into MENUSU (IDUSU, OPCION, DESACTIVADO) values (:IDUSU, :OPCION, :DESACTIVADO)"));
    menusu.setModifySql(
        QStringLiteral("update MENUSU set IDUSU = :IDUSU, OPCION = :OPCION, "
                       "DESACTIVADO = :DESACTIVADO where IDUSU = :OLD_IDUSU and OPCION = :OLD_OPCION"));
    menusu.setDeleteSql(
        QStringLiteral("delete from MENUSU where IDUSU = :OLD_IDUSU and OPCION = :OLD_OPCION"));

    fb::DataSet& config = add("IbdConfig", QStringLiteral("select * from CONFIG"));
    const QStringList configColumns = {"ID",
                                       "FONTNAME",
                                       "FONTSIZE",
                                       "FONTBOLD",
                                       "FONTITALIC",
                                       "FONTUNDERLINE",
                                       "FONTSTRIKEOUT",
                                       "TFONTNAME",
                                       "TFONTSIZE",
                                       "TFONTBOLD",
                                       "TFONTITALIC",
                                       "TFONTUNDERLINE",
                                       "TFONTSTRIKEOUT",
                                       "DISTRO",
                                       "PIE",
                                       "LOGO",
                                       "PWDADM",
                                       "SMSUSU",
                                       "SMSPWD",
                                       "SMSPRO",
                                       "PWDZIP",
                                       "UACMAXTRY",
                                       "UACMINLONG",
                                       "UACPWDTIMEOUT",
                                       "UACSWLETRAS",
                                       "UACSWNUM",
                                       "UACSWSIM",
                                       "UACSWPWDNOREPEAT",
                                       "SEG_VISITAS_BORRAR",
                                       "SEG_VISITAS_MODIFICAR",
                                       "SEG_PARRAFO_MODIFICAR",
                                       "SEG_OBS_MODIFICAR",
                                       "SEG_DOC_BORRAR",
                                       "LOPD",
                                       "WAGENDAURL"};
    QStringList values, assignments;
    for (const QString& c : configColumns) {
        values << u':' + c;
        assignments << c + QStringLiteral(" = :") + c;
    }
    config.setInsertSql(
        QStringLiteral("insert into CONFIG (%1) values (%2)")
            .arg(configColumns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    config.setModifySql(QStringLiteral("update CONFIG set %1 where ID = :OLD_ID")
                            .arg(assignments.join(QStringLiteral(", "))));
    config.setDeleteSql(QStringLiteral("delete from CONFIG where ID = :OLD_ID"));

    fb::DataSet& config2 = add("IbdConfig2", QStringLiteral("select * from CONFIG2"));
    config2.setInsertSql(
        QStringLiteral("insert into CONFIG2 (ID, EMP, USU, OPCION, OPCIONI, VALORC, VALORI, VALORD, VALORN) "
                       "values (:ID, :EMP, :USU, :OPCION, :OPCIONI, :VALORC, :VALORI, :VALORD, :VALORN)"));
    config2.setModifySql(QStringLiteral(
        "update CONFIG2 set ID = :ID, EMP = :EMP, USU = :USU, OPCION = :OPCION, OPCIONI = :OPCIONI, "
        "VALORC = :VALORC, VALORI = :VALORI, VALORD = :VALORD, VALORN = :VALORN where ID = :OLD_ID"));
    config2.setDeleteSql(QStringLiteral("delete from CONFIG2 where ID = :OLD_ID"));
    config2.setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDCONFIG"), fb::KeyTiming::OnNewRecord);
}

// Settings store ---------------------------------------------------------------------------

bool Tdm::findSetting(const QString& key, int user, const char* column) {
    return ExecSql(QStringLiteral("select %1 from config2 where EMP=0 and USU=? and opcion=?")
                       .arg(QLatin1String(column)),
                   {user, key});
}

void Tdm::insertSetting(const QString& key, int user, const char* column, const QVariant& value) {
    const qint64 id = fb::nextGeneratorValue(Ibt(), QStringLiteral("IDCONFIG"));
    ExecSql(QStringLiteral("insert into CONFIG2 (ID, EMP, USU, OPCION, %1) values (?, 0, ?, ?, ?)")
                .arg(QLatin1String(column)),
            {id, user, key, value});
}

void Tdm::saveSetting(const QString& key, int user, const char* column, const QVariant& value) {
    if (findSetting(key, user, column))
        ExecSql(QStringLiteral("update config2 set %1=? where EMP=0 and USU=? and OPCION=?")
                    .arg(QLatin1String(column)),
                {value, user, key});
    else
        insertSetting(key, user, column, value);
}

QString Tdm::LoadCfgStr(const QString& key, const QString& defaultValue, int user) {
    if (findSetting(key, user, "VALORC"))
        return IbSql1().asString(0);
    insertSetting(key, user, "VALORC", defaultValue);
    return defaultValue;
}

int Tdm::LoadCfgInt(const QString& key, int defaultValue, int user) {
    if (findSetting(key, user, "VALORI"))
        return IbSql1().asInt(0);
    insertSetting(key, user, "VALORI", defaultValue);
    return defaultValue;
}

Money Tdm::LoadCfgNum(const QString& key, Money defaultValue, int user) {
    if (findSetting(key, user, "VALORN"))
        return IbSql1().asMoney(0);
    insertSetting(key, user, "VALORN", QVariant::fromValue(defaultValue));
    return defaultValue;
}

QDateTime Tdm::LoadCfgDat(const QString& key, const QDateTime& defaultValue, int user) {
    if (findSetting(key, user, "VALORD"))
        return IbSql1().asDateTime(0);
    insertSetting(key, user, "VALORD", defaultValue);
    return defaultValue;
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

// SQL helpers --------------------------------------------------------------------------------

bool Tdm::OpenDataSetSql(fb::DataSet& dataSet, const QString& sql,
                         const std::map<QString, QVariant>& params) {
    dataSet.close();
    dataSet.setSelectSql(sql);
    for (const auto& [name, value] : params)
        dataSet.setParam(name, value);
    dataSet.open();
    return !dataSet.isEmpty();
}

bool Tdm::OpenQuerySql(fb::DataSet& query, const QString& sql, const std::map<QString, QVariant>& params) {
    return OpenDataSetSql(query, sql, params);
}

bool Tdm::ExecSql(const QString& sql, const std::vector<QVariant>& params) {
    return pv::ExecSql(ibSql1_, Ibt(), sql, params);
}

bool Tdm::ExecSqlDoc(const QString& sql, const std::vector<QVariant>& params) {
    return pv::ExecSql(ibsqlDoc_, IbtDoc(), sql, params);
}

fb::Statement& Tdm::IbSql1() {
    if (!ibSql1_)
        throw fb::Error(QStringLiteral("No statement has run yet."));
    return *ibSql1_;
}

fb::Statement& Tdm::IbsqlDoc() {
    if (!ibsqlDoc_)
        throw fb::Error(QStringLiteral("No statement has run yet."));
    return *ibsqlDoc_;
}

void Tdm::CommitMain() {
    if (ibt_ && ibt_->isActive())
        ibt_->commit();
}

void Tdm::CommitDoc() {
    if (ibtDoc_ && ibtDoc_->isActive())
        ibtDoc_->commit();
}

qint64 Tdm::MaxValue(const QString& table, const QString& column) {
    const QString c = fb::checkedIdentifier(column);
    if (!ExecSql(
            QStringLiteral("select %1 from %2 order by %1 desc rows 1").arg(c, fb::checkedIdentifier(table))))
        return 0;
    return IbSql1().asInt64(0);
}

qint64 Tdm::NextGeneratorValue(const QString& generator) {
    return fb::nextGeneratorValue(Ibt(), generator);
}

} // namespace pv
