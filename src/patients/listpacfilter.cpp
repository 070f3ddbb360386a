/*
 * Turns the patient listing filter into SQL with named parameters, and runs it. One Values object
 * numbers every bound value :P1, :P2 and so on, in the order the builders ask for them, so the
 * count query and the listing share one numbering and one map. The inner query selects patients
 * with their insurer's name and last visit date and applies the service filters. The outer query
 * applies the last-visit limits and the order, where the computed CALCULTVIS column can be named.
 * Helpers at the end read insurers, practitioners and service names for the filter window.
 */
#include "patients/listpacfilter.h"

#include "platform/fb/query.h"

#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/namedsql.h"
#include "platform/fb/statement.h"

namespace pv {

namespace {

// Names the bound values of one statement in the order they are added (":P1", ":P2", …).
class Values {
public:
    // The name is numbered from the map's size, so each value gets the next number; after :P1 and
    // :P2 the next call returns :P3.
    QString add(const QVariant& value) {
        const QString name = QStringLiteral("P%1").arg(params.size() + 1);
        params[name] = value;
        return u':' + name;
    }
    // Returns the names comma-joined for an IN list; three values added to an empty map give
    // ":P1,:P2,:P3".
    QString list(const QList<QVariant>& values) {
        QStringList names;
        for (const QVariant& v : values)
            names << add(v);
        return names.join(u',');
    }
    std::map<QString, QVariant> params;
};

QList<QVariant> variants(const QStringList& texts) {
    QList<QVariant> out;
    for (const QString& t : texts)
        out << t;
    return out;
}

QList<QVariant> variants(const QList<int>& ids) {
    QList<QVariant> out;
    for (int id : ids)
        out << id;
    return out;
}

// "Si": the column holds some text; "No": it is empty or NULL.
QString filled(ListpacChoice choice, const char* column) {
    const QString c = QLatin1String(column);
    switch (choice) {
    case ListpacChoice::Si:
        // Only a non-empty value passes "Si": a NULL column fails the <> test and is left out,
        // just like an empty one.
        return QStringLiteral(" and p.%1<>''").arg(c);
    case ListpacChoice::No:
        return QStringLiteral(" and (p.%1='' or p.%1 is null)").arg(c);
    case ListpacChoice::Todos:
        break;
    }
    return {};
}

// "Si": the flag is 'S'; "No": anything else, NULL included.
QString flag(ListpacChoice choice, const char* column) {
    const QString c = QLatin1String(column);
    switch (choice) {
    case ListpacChoice::Si:
        return QStringLiteral(" and p.%1='S'").arg(c);
    case ListpacChoice::No:
        return QStringLiteral(" and (p.%1 is null or p.%1<>'S')").arg(c);
    case ListpacChoice::Todos:
        break;
    }
    return {};
}

// A date column against the filter's limits; `between` keeps both limits.
QString dates(ListpacDates kind, const QString& column, const QDate& from, const QDate& to, Values& values) {
    switch (kind) {
    case ListpacDates::AntesDe:
        // AntesDe also compares with the first limit, so "before" uses the Desde date and not the
        // Hasta one.
        return column + QStringLiteral("<") + values.add(from);
    case ListpacDates::APartirDe:
        return column + QStringLiteral(">=") + values.add(from);
    case ListpacDates::Entre:
        return column + QStringLiteral(" between ") + values.add(from) + QStringLiteral(" and ") +
               values.add(to);
    case ListpacDates::Todos:
        break;
    }
    return {};
}

// The patient's own conditions: personal data, insurer, flags, birth date, sex and town.
QString patientConditions(const ListpacFilter& f, bool administrator, Values& values) {
    QString where;
    if (f.sexo == ListpacSexo::Hombre)
        where += QStringLiteral(" and p.SEXO='H'");
    else if (f.sexo == ListpacSexo::Mujer)
        where += QStringLiteral(" and p.SEXO='M'");
    where += filled(f.telefono, "TELEFONO");
    where += filled(f.movil, "MOVIL");
    where += filled(f.email, "EMAIL");
    const QStringList postcodes = listpacPieces(f.codigosPostales);
    if (!postcodes.isEmpty() && f.codigoPostal != ListpacChoice::Todos)
        where += (f.codigoPostal == ListpacChoice::Si ? QStringLiteral(" and p.CP in (")
                                                      : QStringLiteral(" and not p.CP in (")) +
                 values.list(variants(postcodes)) + u')';
    // For "No", patients with no insurer are kept explicitly, because NOT IN is never true for a
    // NULL SEGURO.
    if (!f.seguros.isEmpty() && f.seguro != ListpacChoice::Todos) {
        const QString ids = values.list(variants(f.seguros));
        where += f.seguro == ListpacChoice::Si ? QStringLiteral(" and p.SEGURO in (") + ids + u')'
                                               : QStringLiteral(" and (not p.SEGURO in (") + ids +
                                                     QStringLiteral(") or p.SEGURO is null)");
    }
    where += flag(f.firmadoLopd, "LOPD");
    where += flag(f.cancelacionLopd, "LOPDNO");
    where += flag(f.inactivos, "DESACTIVADO");
    const QString birth =
        dates(f.nacimiento, QStringLiteral("p.FNACI"), f.nacimientoDesde, f.nacimientoHasta, values);
    if (!birth.isEmpty())
        where += QStringLiteral(" and ") + birth;
    // The town: any of the texts inside the patient's town ("Si"), or none of them ("No").
    const QStringList towns = listpacPieces(f.poblaciones.toUpper());
    // Both sides are upper-cased and matched with CONTAINING, so "mad" typed finds a town stored
    // as "Madrid"; a NULL town counts as empty.
    if (!towns.isEmpty() && f.poblacion != ListpacChoice::Todos) {
        QStringList any;
        for (const QString& town : towns)
            any << QStringLiteral("upper(coalesce(p.POBLACION,'')) containing ") + values.add(town);
        const QString joined = u'(' + any.join(QStringLiteral(" or ")) + u')';
        where += f.poblacion == ListpacChoice::Si ? QStringLiteral(" and ") + joined
                                                  : QStringLiteral(" and not ") + joined;
    }
    // A non-administrator never sees patients who cancelled LOPD, whatever the LOPDNO choice asked
    // for.
    if (!administrator)
        where += QStringLiteral(" and (p.LOPDNO is null or p.LOPDNO<>'S')");
    return where;
}

// One service filter as a condition on the patient p:
//   "Tiene" + "Todos": every code occurs;     "Tiene" + "Cualquiera": at least one occurs;
//   "No tiene" + "Todos": none occurs;       "No tiene" + "Cualquiera": at least one is missing.
QString servicesCondition(const ListpacServices& s, const QStringList& codes, Values& values) {
    // The subquery is correlated on p.HISTORIA, so it looks only at this patient's billed lines,
    // on visits within the optional dates.
    QString from =
        QStringLiteral(" from VISITAS v join FRALIN f on f.IDVISITA=v.ID where v.HISTORIA=p.HISTORIA");
    if (s.desde.isValid())
        from += QStringLiteral(" and v.FECHA>=") + values.add(s.desde.startOfDay());
    // The end date is taken to its last millisecond, so a visit at any time on that day counts.
    if (s.hasta.isValid())
        from += QStringLiteral(" and v.FECHA<=") + values.add(QDateTime(s.hasta, QTime(23, 59, 59, 999)));
    from += QStringLiteral(" and f.CODSER in (") + values.list(variants(codes)) + u')';
    const QString distinct = QStringLiteral("(select count(distinct f.CODSER)") + from + u')';
    if (s.tiene && s.todos)
        return distinct + QStringLiteral("=") + values.add(static_cast<int>(codes.size()));
    if (s.tiene)
        return QStringLiteral("exists (select 1") + from + u')';
    if (s.todos)
        return QStringLiteral("not exists (select 1") + from + u')';
    // For "No tiene" with "Cualquiera", finding fewer distinct codes than were asked for means at
    // least one is missing.
    return distinct + QStringLiteral("<") + values.add(static_cast<int>(codes.size()));
}

// Both service filters combined; empty without codes in the first.
QString services(const ListpacFilter& f, Values& values) {
    const QStringList codes1 = listpacCodes(f.servicios1.codes);
    if (codes1.isEmpty())
        return {};
    const QString r1 = servicesCondition(f.servicios1, codes1, values);
    const QStringList codes2 = listpacCodes(f.servicios2.codes);
    // The second filter is ignored when it has no codes or SinFiltro2 is chosen, and the first
    // alone decides.
    if (codes2.isEmpty() || f.combinar == ListpacCombine::SinFiltro2)
        return QStringLiteral(" and ") + r1;
    const QString r2 = servicesCondition(f.servicios2, codes2, values);
    // With Y both conditions must hold; with any other choice, either one is enough.
    return QStringLiteral(" and ((") + r1 +
           (f.combinar == ListpacCombine::Y ? QStringLiteral(") and (") : QStringLiteral(") or (")) + r2 +
           QStringLiteral("))");
}

bool lastVisitNeeded(const ListpacFilter& f) {
    return f.ultimaVisita != ListpacDates::Todos || f.calcularUltimaVisita;
}

// The date of the patient's last visit (with one of the chosen practitioners, when chosen).
QString lastVisit(const ListpacFilter& f, Values& values) {
    // When neither a last-visit limit nor the computed column is asked for, a typed NULL keeps
    // CALCULTVIS in the select without a subquery per patient.
    if (!lastVisitNeeded(f))
        return QStringLiteral("cast(null as date)");
    QString sql =
        QStringLiteral("(select cast(max(v.FECHA) as date) from VISITAS v where v.HISTORIA=p.HISTORIA");
    // Practitioners narrow the last visit only when the selection is on and not empty.
    if (f.medicosSeleccionados && !f.medicos.isEmpty())
        sql += QStringLiteral(" and v.MEDICO in (") + values.list(variants(f.medicos)) + u')';
    return sql + u')';
}

QString lastVisitCondition(const ListpacFilter& f, Values& values) {
    const QString limits =
        dates(f.ultimaVisita, QStringLiteral("CALCULTVIS"), f.ultimaDesde, f.ultimaHasta, values);
    if (limits.isEmpty())
        return {};
    // A patient with no visit has a NULL CALCULTVIS, which fails any limit, so incluirSinVisitas
    // adds those patients back explicitly.
    return f.incluirSinVisitas
               ? QStringLiteral(" where (") + limits + QStringLiteral(" or CALCULTVIS is null)")
               : QStringLiteral(" where ") + limits;
}

QString orderBy(const ListpacFilter& f) {
    QStringList parts;
    for (const ListpacSort& s : f.orden) {
        // Each sort field must pass checkedIdentifier and be one of the listing's columns before
        // it enters the ORDER BY text; anything else throws.
        const QString field = fb::checkedIdentifier(s.field);
        if (listpacCaption(field).isEmpty())
            throw fb::Error(QStringLiteral("%1 is not a column of the patient listing.").arg(field));
        parts << field + (s.desc ? QStringLiteral(" desc") : QString());
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" order by ") + parts.join(QStringLiteral(", "));
}

} // namespace

// These are the listing's columns in order: buildListpacQuery selects exactly these, and orderBy
// accepts only these as sort fields.
const std::vector<ListpacColumn>& listpacColumns() {
    static const std::vector<ListpacColumn> columns = {
        {"HISTORIA", "Historia"},
        {"APPNOM", "Apellidos y Nombre"},
        {"NOMBRE", "Nombre"},
        {"APP1", "Primer apellido"},
        {"APP2", "Segundo apellido"},
        {"APELLIDOS", "Apellidos"},
        {"FNACI", "Fecha de nacimiento"},
        {"SEXO", "Sexo"},
        {"DIRECCION", "Dirección 1"},
        {"DIRECCION2", "Dirección 2"},
        {"CP", "Código postal"},
        {"POBLACION", "Población"},
        {"PROVINCIA", "Provincia"},
        {"TELEFONO", "Teléfono"},
        {"MOVIL", "Móvil"},
        {"EMAIL", "Email"},
        {"GS1", "Gr.Sanguineo"},
        {"GS2", "Rh"},
        {"DNI", "DNI"},
        {"PROFESION", "Profesión"},
        {"NOM_SEGURO", "Seguro"},
        {"POLIZA", "Poliza"},
        {"LOPD", "Firmado LOPD"},
        {"LOPDNO", "Cancelado LOPD"},
        {"DESACTIVADO", "Inactivo"},
        {"CALCULTVIS", "Ultima Visita"},
    };
    return columns;
}

QString listpacCaption(const QString& field) {
    // Matching ignores case, and an unknown field gives an empty caption.
    for (const ListpacColumn& c : listpacColumns())
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.caption;
    return {};
}

QStringList listpacPieces(const QString& text) {
    QStringList out;
    for (const QString& piece : text.split(u';')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

QStringList listpacCodes(const QStringList& entered) {
    QStringList out;
    for (const QString& code : entered) {
        const QString trimmed = code.trimmed();
        // Blank codes and repeats are dropped, keeping the order of first appearance; " A", "B",
        // "A", "" gives A and B.
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out << trimmed;
    }
    return out;
}

ListpacQuery buildListpacQuery(const ListpacFilter& filter, bool administrator) {
    ListpacQuery q;
    Values values;
    // orderBy runs first, so a bad sort field throws before anything is built.
    const QString order = orderBy(filter);
    // The patient conditions take the first parameter numbers. The count text uses only these,
    // while the later numbers appear only in the listing.
    const QString patient = patientConditions(filter, administrator, values);
    q.countSql = QStringLiteral("select count(1) as NUMREG from PACIENTES p where 1=1") + patient;
    QStringList columns;
    for (const ListpacColumn& c : listpacColumns()) {
        // lastVisit runs after the patient conditions, so its practitioner parameters come next in
        // the numbering, followed by the services' parameters and then the last-visit limits'.
        if (c.field == QLatin1String("NOM_SEGURO"))
            columns << QStringLiteral("s.NOMBRE as NOM_SEGURO");
        else if (c.field == QLatin1String("CALCULTVIS"))
            columns << lastVisit(filter, values) + QStringLiteral(" as CALCULTVIS");
        else
            columns << QStringLiteral("p.") + c.field;
    }
    const QString inner = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                          QStringLiteral(" from PACIENTES p left join SEGUROS s on s.ID=p.SEGURO where 1=1") +
                          patient + services(filter, values);
    // Wrapping the inner select in the derived table l lets WHERE and ORDER BY name CALCULTVIS and
    // NOM_SEGURO, which are only aliases inside it.
    q.sql = QStringLiteral("select * from (") + inner + QStringLiteral(") l") +
            lastVisitCondition(filter, values) + order;
    q.params = std::move(values.params);
    return q;
}

int countListpac(fb::Transaction& transaction, const ListpacQuery& query) {
    // NamedSql turns the :Pn names into positional markers and lists them in order of appearance.
    // Each one is bound from the shared map, and at() throws for a name the map lacks.
    const fb::NamedSql named = fb::NamedSql::parse(query.countSql);
    fb::Statement count(transaction, named.sql);
    for (int i = 0; i < named.names.size(); ++i)
        count.bind(i, query.params.at(named.names[i]));
    // When no row is fetched, the count is 0.
    return count.executeAndFetch() ? count.asInt(0) : 0;
}

void openListpac(fb::DataSet& rows, const ListpacQuery& query) {
    // The data set is closed before its SQL and parameters are replaced.
    rows.close();
    rows.setSelectSql(query.sql);
    for (const auto& [name, value] : query.params)
        rows.setParam(name, value);
    rows.open();
    rows.fetchAll(); // the result window counts them, prints and exports them
}

namespace {

std::vector<std::pair<int, QString>> idsAndNames(fb::Transaction& reading, const QString& sql) {
    // Column 0 of each row is read as the id and column 1 as the name.
    std::vector<std::pair<int, QString>> out;
    for (const auto& row : fb::queryRows(reading, sql))
        out.emplace_back(static_cast<int>(fb::value::toInt64(row.at(0))), fb::value::toString(row.at(1)));
    return out;
}

} // namespace

std::vector<std::pair<int, QString>> listpacInsurers(fb::Transaction& reading) {
    return idsAndNames(reading, QStringLiteral("select id, nombre from seguros order by nombre"));
}

std::vector<std::pair<int, QString>> listpacPractitioners(fb::Transaction& reading) {
    // Only practitioners whose tipo is 'M' are offered.
    return idsAndNames(reading,
                       QStringLiteral("select id, nombre from medicos where tipo='M' order by nombre"));
}

QString serviceName(fb::Transaction& reading, const QString& code) {
    return fb::value::toString(
        fb::queryValue(reading, QStringLiteral("select nombre from servicios where codigo=?"), {code}));
}

} // namespace pv
