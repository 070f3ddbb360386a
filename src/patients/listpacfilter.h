#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

namespace pv {

namespace fb {
class DataSet;
class Transaction;
} // namespace fb

// A column of the patient listing: its field in the listing's rows and its caption.
struct ListpacColumn {
    QString field;
    QString caption;
};
// The listing's columns, in their order.
const std::vector<ListpacColumn>& listpacColumns();
// The caption of a listing field; empty when the field is not one of them.
QString listpacCaption(const QString& field);

// "Todos" / "Si" / "No".
enum class ListpacChoice { Todos, Si, No };
// "Todos" / "Antes de" / "A partir de" / "Entre".
enum class ListpacDates { Todos, AntesDe, APartirDe, Entre };
// "Todos" / "Hombre" / "Mujer".
enum class ListpacSexo { Todos, Hombre, Mujer };
// "Sin filtro nº 2" / "1 Y 2" / "1 O 2".
enum class ListpacCombine { SinFiltro2, Y, O };

// One of the two service filters: the services of the patient's visits between two dates.
struct ListpacServices {
    QDate desde;       // invalid: no lower limit
    QDate hasta;       // invalid: no upper limit
    bool tiene = true; // "Tiene"; false: "No tiene"
    bool todos = true; // "Todos"; false: "Cualquiera"
    QStringList codes; // as entered: repeats and empty rows are ignored
};

struct ListpacSort {
    QString field;
    bool desc = false;
};

// What the patient listing selects and how it orders the patients.
struct ListpacFilter {
    // "Filtros"
    ListpacChoice movil = ListpacChoice::Todos;
    ListpacChoice email = ListpacChoice::Todos;
    ListpacChoice codigoPostal = ListpacChoice::Todos;
    QString codigosPostales; // pieces separated by ";"
    ListpacChoice poblacion = ListpacChoice::Todos;
    QString poblaciones; // pieces separated by ";"
    ListpacChoice telefono = ListpacChoice::Todos;
    ListpacChoice seguro = ListpacChoice::Todos;
    QList<int> seguros; // the insurers ticked
    // "Filtros 2"
    ListpacChoice firmadoLopd = ListpacChoice::Todos;
    ListpacChoice cancelacionLopd = ListpacChoice::Todos;
    ListpacChoice inactivos = ListpacChoice::Todos;
    ListpacDates nacimiento = ListpacDates::Todos;
    QDate nacimientoDesde, nacimientoHasta; // "Antes de"/"A partir de" use the first
    ListpacSexo sexo = ListpacSexo::Todos;
    // "Última visita"
    ListpacDates ultimaVisita = ListpacDates::Todos;
    QDate ultimaDesde, ultimaHasta;
    bool incluirSinVisitas = false;
    bool medicosSeleccionados = false; // "Cualquiera de los siguientes"
    QList<int> medicos;                // the practitioners ticked
    bool calcularUltimaVisita = false;
    // "Servicios"
    ListpacServices servicios1, servicios2;
    ListpacCombine combinar = ListpacCombine::SinFiltro2;
    // "Orden"
    std::vector<ListpacSort> orden = {{QStringLiteral("HISTORIA"), false}};
};

// The statements of one listing: the count that sizes the progress bar and the rows, each with
// its named values.
struct ListpacQuery {
    QString countSql;
    QString sql;
    std::map<QString, QVariant> params;
};

// The pieces of a text split at ";", trimmed; empty pieces are left out.
QStringList listpacPieces(const QString& text);
// The codes entered, trimmed, without repeats or empty rows, in their order.
QStringList listpacCodes(const QStringList& entered);

// Builds the listing's statements. Every value is bound; the sort fields must be listing
// columns (fb::Error otherwise). Unless `administrator`, patients whose data were cancelled are
// left out. Services and the last visit are judged by the database in the same statement.
ListpacQuery buildListpacQuery(const ListpacFilter& filter, bool administrator);

// The number of patients the listing's own conditions select (before the town, service and
// last-visit tests): the progress bar's size.
int countListpac(fb::Transaction& transaction, const ListpacQuery& query);

// What the listing's tick lists offer, by name: the insurers, and the practitioners of the last
// visit ("tipo='M'"); (id, name) each.
std::vector<std::pair<int, QString>> listpacInsurers(fb::Transaction& reading);
std::vector<std::pair<int, QString>> listpacPractitioners(fb::Transaction& reading);
// The practice's name of a service code; empty when there is no such service.
QString serviceName(fb::Transaction& reading, const QString& code);
// Opens the listing's rows into `rows`.
void openListpac(fb::DataSet& rows, const ListpacQuery& query);

} // namespace pv
