// The clinical store's masters: the lists the visit's tabs read.
#include "clinical/tdmv.h"

#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/query.h"

namespace pv {

// Returns the data set kept in lists_ under this name, making it on first use over dm_.reading().
// Every later call with the same name returns that same object, so a reference handed out earlier
// shows whatever the latest call opened under that name.
fb::DataSet& Tdmv::made(const QString& name) {
    std::unique_ptr<fb::DataSet>& slot = lists_[name];
    if (!slot)
        slot = std::make_unique<fb::DataSet>(dm_.reading());
    return *slot;
}

fb::DataSet& Tdmv::reopened(const QString& name, const QString& sql,
                            const std::vector<std::pair<QString, QVariant>>& params) {
    fb::DataSet& rows = made(name);
    // The set is closed before its statement and values change, so that they apply when it is
    // opened again below. For example, IbqPlan(3) followed by IbqPlan(5) returns one data set,
    // which then holds paragraph 5's templates and no longer paragraph 3's.
    rows.close();
    rows.setSelectSql(sql);
    for (const auto& [param, value] : params)
        rows.setParam(param, value);
    rows.open();
    return rows;
}

fb::DataSet& Tdmv::IbqPar() {
    // The reserved paragraph -1 (the data-protection footnote) is never offered.
    return reopened(QStringLiteral("IbqPar"),
                    QStringLiteral("select * from parrafos where id>0 order by nombre"));
}

fb::DataSet& Tdmv::IbqPlan(int paragraph) {
    return reopened(QStringLiteral("IbqPlan"),
                    QStringLiteral("select * from plantillas where idparrafo=:PARRAFO order by orden"),
                    {{QStringLiteral("PARRAFO"), paragraph}});
}

fb::DataSet& Tdmv::IbqCabInf() {
    return reopened(QStringLiteral("IbqCabInf"), QStringLiteral("select * from informescab order by nombre"));
}

fb::DataSet& Tdmv::IbqLinInf(int header) {
    // Only lines with a paragraph above 0 are read, so the reserved -1 and empty lines never reach
    // the report.
    return reopened(QStringLiteral("IbqLinInf"),
                    QStringLiteral("select * from informeslin where idcab=:ID and parrafo>0 order by orden"),
                    {{QStringLiteral("ID"), header}});
}

fb::DataSet& Tdmv::IbqImpresosc() {
    return reopened(QStringLiteral("IbqImpresosc"),
                    QStringLiteral("select * from impresoscab order by nombre"));
}

fb::DataSet& Tdmv::IbqImpresosl(int header) {
    // Filtered the same way as the report lines: only lines with a positive paragraph.
    return reopened(QStringLiteral("IbqImpresosl"),
                    QStringLiteral("select * from impresoslin where idcab=:ID and parrafo>0 order by orden"),
                    {{QStringLiteral("ID"), header}});
}

fb::DataSet& Tdmv::IbqHistclicab() {
    return reopened(QStringLiteral("IbqHistclicab"),
                    QStringLiteral("select * from histclicab order by nombre"));
}

fb::DataSet& Tdmv::IbqHistclilin(int header) {
    // Unlike the report and printout lines, every line of the layout is read, with no paragraph
    // filter.
    return reopened(QStringLiteral("IbqHistclilin"),
                    QStringLiteral("select * from HISTCLILIN where idcab=:ID order by orden"),
                    {{QStringLiteral("ID"), header}});
}

fb::DataSet& Tdmv::IbqVisHc(int historia) {
    return reopened(
        QStringLiteral("IbqVisHc"),
        QStringLiteral("select id,fecha,medico from visitas where historia=:HISTORIA order by fecha"),
        {{QStringLiteral("HISTORIA"), historia}});
}

// VACIO is added only once, while the set is still closed and has no such field. It is true when
// the plain text of the entry's MEMO is blank, so a compiled history can tell empty entries apart.
fb::DataSet& Tdmv::IbqResHc(int visit, int paragraph) {
    fb::DataSet& rows = made(QStringLiteral("IbqResHc"));
    if (rows.fieldIndex(QStringLiteral("VACIO")) < 0 && !rows.isOpen())
        rows.addCalculatedField(QStringLiteral("VACIO"), [](const fb::RecordView& r) -> QVariant {
            return isBlankText(entryPlainText(r.asBytes("MEMO")));
        });
    return reopened(QStringLiteral("IbqResHc"),
                    QStringLiteral("select * from resultados where visita=:VISITA and parrafo=:PARRAFO"),
                    {{QStringLiteral("VISITA"), visit}, {QStringLiteral("PARRAFO"), paragraph}});
}

fb::DataSet& Tdmv::IbqTeclastxt() {
    // These rows belong to the user at the screen, so the administrator's rows are those stored
    // under -1.
    return reopened(QStringLiteral("IbqTeclastxt"),
                    QStringLiteral("select * from teclastxt2 where idmedico=:USUARIO"),
                    {{QStringLiteral("USUARIO"), user_.id}});
}

fb::DataSet& Tdmv::IbqPersonalizado(const QString& tipo) {
    // Filtered by the user and by the type the caller passes ('PAR' or 'HC').
    return reopened(QStringLiteral("IbqPersonalizado"),
                    QStringLiteral("select * from personalizado where idmed=:USUARIO and tipo=:TIPO"),
                    {{QStringLiteral("USUARIO"), user_.id}, {QStringLiteral("TIPO"), tipo}});
}

fb::DataSet& Tdmv::IbqFormularios() {
    return reopened(QStringLiteral("IbqFormularios"),
                    QStringLiteral("select * from formularios order by tipo,nombre"));
}

// The table description and key generator are set only the first time, while the set is closed and
// has no table yet. That makes the set editable, and a new row takes its ID from IDFAVFORMU when
// it is posted.
fb::DataSet& Tdmv::IbdFavformu() {
    fb::DataSet& rows = made(QStringLiteral("IbdFavformu"));
    if (!rows.isOpen() && rows.table().table.isEmpty()) {
        rows.setTable({QStringLiteral("FAVFORMU"),
                       {QStringLiteral("ID"), QStringLiteral("NOMBRE"), QStringLiteral("IDFORM")},
                       {QStringLiteral("ID")}});
        rows.setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDFAVFORMU"), fb::KeyTiming::OnPost);
    }
    return reopened(QStringLiteral("IbdFavformu"), QStringLiteral("select * from favformu order by id"));
}

fb::DataSet& Tdmv::IbdCiepax(int visit) {
    fb::DataSet& rows = made(QStringLiteral("IbdCiepax"));
    // Set up once, like IbdFavformu. A new assignment takes its ID from IDCIEPAX on post, and the
    // two calculated fields below are added before the first open.
    if (!rows.isOpen() && rows.table().table.isEmpty()) {
        rows.setTable({QStringLiteral("CIEPAX"),
                       {QStringLiteral("ID"), QStringLiteral("HISTORIA"), QStringLiteral("IDVIS"),
                        QStringLiteral("FECHA"), QStringLiteral("USUARIO"), QStringLiteral("CODDIAG"),
                        QStringLiteral("NUM")},
                       {QStringLiteral("ID")}});
        rows.setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDCIEPAX"), fb::KeyTiming::OnPost);
        // Linked by code: an assignment whose code left the catalogue says so.
        rows.addCalculatedField(QStringLiteral("CALCDESDIA"), [this](const fb::RecordView& r) -> QVariant {
            return diagnosisDescription(r.asString("CODDIAG"));
        });
        // For user -1 this gives "Administrador". Any other user means one query against medicos
        // for each row read, and a user with no such row gives "No encontrado".
        rows.addCalculatedField(QStringLiteral("CALCNOMUSU"), [this](const fb::RecordView& r) -> QVariant {
            const int user = r.asInt("USUARIO");
            if (user == -1)
                return QStringLiteral("Administrador");
            const QVariant name = fb::queryValue(
                dm_.reading(), QStringLiteral("select nombre from medicos where id=?"), {user});
            return name.isValid() ? fb::value::toString(name) : QStringLiteral("No encontrado");
        });
    }
    return reopened(QStringLiteral("IbdCiepax"),
                    QStringLiteral("select * from ciepax where idvis=:VISITA order by id"),
                    {{QStringLiteral("VISITA"), visit}});
}

fb::DataSet& Tdmv::IbqMedico(int practitioner) {
    return reopened(QStringLiteral("IbqMedico"), QStringLiteral("select * from medicos where id=:ID"),
                    {{QStringLiteral("ID"), practitioner}});
}

fb::DataSet& Tdmv::IbqConfig() {
    // Reads only the footer and logo columns, which printouts need.
    return reopened(QStringLiteral("IbqConfig"), QStringLiteral("select PIE,LOGO from CONFIG"));
}

} // namespace pv
