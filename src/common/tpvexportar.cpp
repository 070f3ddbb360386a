/*
 * Exports a data set as delimited text or as XML. Exportar checks its setup, asks for a file when
 * none is set (taking the format from the extension), sets the separator and calls one writer.
 * Both writers fetch all rows and skip rows whose "valido" value is not 1. They classify each
 * value with kindOf and leave out fields of unknown kind, warning once per field. The delimited
 * writer builds the whole file in memory as Windows-1252 and writes it in one call; the XML writer
 * streams to the file.
 */
#include "common/tpvexportar.h"

#include "platform/codec/cp1252.h"
#include "platform/fb/dataset.h"
#include "platform/runtime/uiservice.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

namespace pv {

namespace {

// Matched against field names case-sensitively.
const QString kValido = QStringLiteral("valido");

enum class Kind { Text, Integer, Number, Date, Unknown };

// The column type decides first. Only a Null-typed (calculated) column is judged by each row's
// value, so its kind can differ from row to row.
Kind kindOf(const fb::FieldDef& field, const QVariant& sample) {
    switch (field.type) {
    case fb::ColumnType::Text:
        return Kind::Text;
    case fb::ColumnType::Integer:
        return Kind::Integer;
    case fb::ColumnType::Numeric:
    case fb::ColumnType::Float:
        return Kind::Number;
    case fb::ColumnType::Date:
    case fb::ColumnType::Time:
    case fb::ColumnType::Timestamp:
        return Kind::Date;
    case fb::ColumnType::Null:
        break; // a calculated field: judged by its value
    default:
        return Kind::Unknown;
    }
    switch (sample.typeId()) {
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Kind::Integer;
    case QMetaType::Double:
        return Kind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return Kind::Date;
    default:
        // A Money value counts as a number. A NULL sample (invalid variant) counts as text, so it
        // is written empty instead of being reported as unknown.
        return sample.metaType() == QMetaType::fromType<Money>() ? Kind::Number
               : sample.isValid()                                ? Kind::Unknown
                                                                 : Kind::Text;
    }
}

// A time alone gives "9:05:00". Other values become a date, with the time added only when it is
// not midnight: "25/03/2016 14:30:00" or "25/03/2016".
QString dateText(const QVariant& v) {
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("H:mm:ss"));
    const QDateTime dt = fb::value::toDateTime(v);
    QString text = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (dt.time() != QTime(0, 0))
        text += u' ' + dt.time().toString(QStringLiteral("H:mm:ss"));
    return text;
}

// A value's text in the delimited forms; NULL is empty.
QString delimitedText(Kind kind, const QVariant& v) {
    if (fb::value::isNull(v))
        return {};
    switch (kind) {
    case Kind::Text: {
        QString t = fb::value::toString(v);
        // Line breaks become spaces and semicolons become commas, so a value cannot split a record
        // line or a CSV column.
        t.replace(u'\n', u' ').replace(u'\r', u' ').replace(u';', u',');
        return t;
    }
    case Kind::Integer:
        return QString::number(fb::value::toInt64(v));
    case Kind::Number:
        return exportNumber(fb::value::toDouble(v));
    case Kind::Date:
        return dateText(v);
    case Kind::Unknown:
        break;
    }
    // Reached only for Unknown, which both writers skip before calling this.
    return {};
}

// A field of a type the files cannot hold is reported once per export, not once per record.
class UnknownFields {
public:
    // The ending is appended to the warning text: "." for the text forms and nothing for XML.
    explicit UnknownFields(const char* ending) : ending_(QString::fromLatin1(ending)) {}
    void report(int field, const QString& name) {
        // Keyed by field index, so each field is warned about at most once per UnknownFields
        // object.
        if (reported_.contains(field))
            return;
        reported_.insert(field);
        ui().warning(QStringLiteral("Campo ") + name + QStringLiteral(" tipo desconocido") + ending_,
                     QStringLiteral("Atención"));
    }

private:
    QString ending_;
    QSet<int> reported_;
};

bool openOutput(QFile& file) {
    // Truncate empties an existing file before it is written.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    ui().error(QStringLiteral(
        "Ha ocurrido un error al crear el fichero. Compruebe que no lo tiene abierto y que tiene "
        "permisos de escritura."));
    return false;
}

// Returns -1 when no field is named "valido", which turns row filtering off.
int validoField(const fb::DataSet& ds) {
    for (int f = 0; f < ds.fieldCount(); ++f)
        if (ds.field(f).name == kValido)
            return f;
    return -1;
}

} // namespace

QString exportNumber(double value) {
    // Formats with up to 15 significant digits and upper-cases the result, so the exponent letter
    // is always 'E'.
    QString text = QString::number(value, 'g', 15).toUpper();
    // C's "1E+20" and "1E-05" are written "1E20" and "1E-5".
    const qsizetype e = text.indexOf(u'E');
    if (e >= 0) {
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(u'-');
        exponent.remove(0, (negative || exponent.startsWith(u'+')) ? 1 : 0);
        // Strips leading zeros but keeps one digit: "1E+20" becomes exponent "20", and "1E-05"
        // becomes "-" plus "5", giving "1E-5".
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        text = mantissa + u'E' + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    // The decimal point becomes a comma: "12.5" becomes "12,5", and "1.5E-7" becomes "1,5E-7".
    return text.replace(u'.', u',');
}

bool TpvExportar::exported(int field) const {
    // With no check list, every field is exported.
    if (CheckListBox.empty())
        return true;
    const QString& name = Tabla->field(field).name;
    // The first case-insensitive match decides. When the list is not empty, a field missing from
    // it is not exported.
    for (const auto& [entry, ticked] : CheckListBox)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return ticked;
    return false;
}

QString TpvExportar::title(int field) const {
    const QString& name = Tabla->field(field).name;
    // The caption is taken by the entry's position in CheckListBox, when slCaption has that index;
    // otherwise the field name is the title.
    for (std::size_t i = 0; i < CheckListBox.size(); ++i)
        if (CheckListBox[i].first.compare(name, Qt::CaseInsensitive) == 0 &&
            i < static_cast<std::size_t>(slCaption.size()))
            return slCaption[static_cast<qsizetype>(i)];
    return name;
}

bool TpvExportar::Exportar() {
    // Captions make sense only beside a check list, so captions without one are refused.
    if (!slCaption.isEmpty() && CheckListBox.empty()) {
        ui().error(QStringLiteral("Error en ClaseExportar : slCaption asignado pero CheckListBox no."));
        return false;
    }
    if (!Tabla)
        return false;
    if (Fichero.isEmpty()) {
        QString chosen = ui().saveFileName(
            QString(), QString(),
            QStringLiteral("Fichero CSV (*.csv);;Fichero Excel (*.xls);;Fichero XML (*.xml)"));
        if (chosen.isEmpty())
            return false;
        const QString suffix = QFileInfo(chosen).suffix().toLower();
        if (suffix == QLatin1String("xls"))
            TipoExportacion = TTipoExportacion::XLS;
        else if (suffix == QLatin1String("xml"))
            TipoExportacion = TTipoExportacion::XML;
        else if (suffix == QLatin1String("csv"))
            TipoExportacion = TTipoExportacion::CSV;
        else {
            // An unknown or missing extension exports CSV and appends ".csv": "ventas" becomes
            // "ventas.csv", and "a.txt" becomes "a.txt.csv".
            TipoExportacion = TTipoExportacion::CSV;
            chosen += QStringLiteral(".csv");
        }
        // The chosen name is kept, so a later Exportar on the same object writes there again
        // without asking.
        Fichero = chosen;
    }
    if (TipoExportacion == TTipoExportacion::XML)
        return writeXml();
    // Overwrites any Separador set beforehand: a tab for XLS, a semicolon otherwise.
    Separador = TipoExportacion == TTipoExportacion::XLS ? QStringLiteral("\t") : QStringLiteral(";");
    return writeDelimited();
}

bool TpvExportar::writeDelimited() {
    QFile file(Fichero);
    if (!openOutput(file))
        return false;
    Tabla->fetchAll(); // every row goes out, not only those a grid has shown
    const fb::DataSet& ds = *Tabla;
    // The exported field list is worked out once, without "valido", and used for the header and
    // for every row.
    const int valido = validoField(ds);
    std::vector<int> fields;
    for (int f = 0; f < ds.fieldCount(); ++f)
        if (f != valido && exported(f))
            fields.push_back(f);

    QString line;
    for (int f : fields)
        line += title(f) + Separador;
    QByteArray out = cp1252::encode(line) + "\r\n";

    UnknownFields unknown(".");
    for (int row = 0; row < ds.recordCount(); ++row) {
        // Rows whose "valido" value is not 1 are left out, including NULL values as far as toInt64
        // does not turn them into 1.
        if (valido >= 0 && fb::value::toInt64(ds.valueAt(row, valido)) != 1)
            continue;
        line.clear();
        for (int f : fields) {
            const QVariant v = ds.valueAt(row, f);
            const Kind kind = kindOf(ds.field(f), v);
            if (kind == Kind::Unknown) {
                unknown.report(f, ds.field(f).name);
                continue;
            }
            line += delimitedText(kind, v) + Separador;
        }
        out += cp1252::encode(line) + "\r\n";
        // The number passed is the data-set row plus one, so rows skipped by "valido" still
        // advance it.
        if (OnRecordSave)
            OnRecordSave(row + 1);
    }
    // The whole file goes out in one write; a short write or a failed flush is reported and the
    // export fails.
    if (file.write(out) != out.size() || !file.flush()) {
        ui().error(QStringLiteral("Ha ocurrido un error al crear el fichero : ") + file.errorString());
        return false;
    }
    return true;
}

bool TpvExportar::writeXml() {
    QFile file(Fichero);
    if (!openOutput(file))
        return false;
    Tabla->fetchAll(); // every row goes out, not only those a grid has shown
    const fb::DataSet& ds = *Tabla;
    const int valido = validoField(ds);
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("datos"));
    UnknownFields unknown("");
    for (int row = 0; row < ds.recordCount(); ++row) {
        if (valido >= 0 && fb::value::toInt64(ds.valueAt(row, valido)) != 1)
            continue;
        xml.writeStartElement(QStringLiteral("linea"));
        // Unlike the text forms, this loop keeps the "valido" field when it is exported, and
        // writes each value as an attribute named after its field.
        for (int f = 0; f < ds.fieldCount(); ++f) {
            if (!exported(f))
                continue;
            const QVariant v = ds.valueAt(row, f);
            const Kind kind = kindOf(ds.field(f), v);
            if (kind == Kind::Unknown) {
                unknown.report(f, ds.field(f).name);
                continue;
            }
            QString text;
            if (!fb::value::isNull(v))
                text = kind == Kind::Date     ? dateText(v)
                       : kind == Kind::Number ? QString::number(fb::value::toDouble(v), 'g', 15)
                                              : fb::value::toString(v);
            xml.writeAttribute(ds.field(f).name, text);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // hasError also covers failed writes to the file, which is why the file's error string is
    // shown.
    if (xml.hasError()) {
        ui().error(QStringLiteral("Ha ocurrido un error al crear el fichero : ") + file.errorString());
        return false;
    }
    return true;
}

} // namespace pv
