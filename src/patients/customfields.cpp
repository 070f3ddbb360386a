/*
 * Keeps the custom fields an administrator defines. Their definitions are in CPM1, drop-down
 * options in CPM2, and each owner's values in one CPDATOS row that has a column per field. Reads
 * go through a read-only committed transaction the store holds for its whole life, while each
 * change opens its own unit of work and commits it. defineField first takes a free column name
 * from nextColumn, then adds the column and its definition together. saveValues writes back only
 * the fields whose value changed, guarding each with the value read when editing began.
 */
#include "patients/customfields.h"

#include "config/runstate.h"
#include "platform/fb/attachment.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/uiservice.h"

#include <QRegularExpression>

namespace pv {

namespace {

// This prefix is each type's column prefix, and nextColumn appends a three-digit number to it,
// e.g. NUMERO007. Text, and any value outside the enum that the cast in fields() can produce, fall
// through to TEXTO.
QString prefixOf(CustomFieldType type) {
    switch (type) {
    case CustomFieldType::Number:
        return QStringLiteral("NUMERO");
    case CustomFieldType::List:
        return QStringLiteral("DESPLE");
    case CustomFieldType::Text:
        break;
    }
    return QStringLiteral("TEXTO");
}

// The leading space lets the result be appended straight after the column name in ALTER TABLE.
QString sqlTypeOf(CustomFieldType type) {
    switch (type) {
    case CustomFieldType::Number:
        return QStringLiteral(" INTEGER");
    case CustomFieldType::List:
        return QStringLiteral(" VARCHAR(50)");
    case CustomFieldType::Text:
        break;
    }
    return QStringLiteral(" VARCHAR(255)");
}

void reportFailure(const char* text, const QString& error) {
    ui().error(QString::fromUtf8(text) + blankLine() + error);
}

} // namespace

void showNoPatientCustomFields() {
    ui().info(QStringLiteral("No tiene definido ningún campo personalizado de pacientes.") + blankLine() +
              QStringLiteral("Para definir los campos personalizados entre como administrador y vaya a la "
                             "opción \"Administrador\" -> \"Campos personalizados\""));
}

bool isCustomColumn(const QString& column) {
    // Requires exactly three digits after one of the three prefixes and is anchored at both ends.
    // TEXTO004 matches, but TEXTO04, texto004 and TEXTO004X do not.
    static const QRegularExpression pattern(QStringLiteral("^(TEXTO|NUMERO|DESPLE)[0-9]{3}$"));
    return pattern.match(column).hasMatch();
}

// Read committed means the store's selects see what other transactions have committed since it was
// created.
CustomFieldStore::CustomFieldStore(fb::Attachment& database)
    : database_(database),
      reading_(std::make_unique<fb::Transaction>(database, fb::TransactionOptions::readOnlyCommitted())) {}

CustomFieldStore::~CustomFieldStore() = default;

std::vector<CustomField> CustomFieldStore::fields(const QString& kind) {
    std::vector<CustomField> out;
    fb::Statement q(*reading_, QStringLiteral("select id, nombre, tipo, campo from cpm1 where tabla=?"));
    q.execute({kind});
    // The stored tipo is cast to the enum without a check, and the column name is trimmed before
    // it is used as a column name anywhere.
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(),
                       static_cast<CustomFieldType>(q.value(2).toInt()), q.value(3).toString().trimmed()});
    return out;
}

QString CustomFieldStore::nextColumn(CustomFieldType type) {
    const QString prefix = prefixOf(type);
    // Reads the existing CPDATOS columns with this prefix from the system tables, highest name
    // first, and uses only the first row. Names compare as text, which with three digits gives the
    // same order as the numbers.
    fb::Statement q(*reading_, QStringLiteral("select rdb$field_name from rdb$relation_fields where "
                                              "rdb$relation_name='CPDATOS' and rdb$field_name like ? "
                                              "order by rdb$field_name desc"));
    int n = 0;
    if (q.bindAll({prefix + u'%'}).executeAndFetch()) {
        // Example: TEXTO004 gives the digits 004, stripped to 4, so n is 4 and the result is
        // TEXTO005. TEXTO000 strips to nothing, n stays 0 and the result is TEXTO001.
        QString digits = q.value(0).toString().trimmed().mid(prefix.size());
        while (digits.startsWith(u'0'))
            digits.remove(0, 1);
        // Only a non-empty tail that toInt rejects leaves ok false and throws, e.g. a column named
        // TEXTOABC.
        bool ok = digits.isEmpty();
        n = digits.isEmpty() ? 0 : digits.toInt(&ok);
        if (!ok)
            throw fb::Error(QStringLiteral("El nombre de columna %1 no tiene número")
                                .arg(q.value(0).toString().trimmed()));
    }
    // With no matching column n stays 0, so the first field of each type gets 001.
    return prefix + QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

std::optional<int> CustomFieldStore::defineField(const QString& kind, const QString& name,
                                                 CustomFieldType type) {
    QString column;
    try {
        // The name is picked outside the unit of work, so a failure here is reported as step (1)
        // and nothing is written.
        column = nextColumn(type);
    } catch (const fb::Error& e) {
        reportFailure("Ha ocurrido un error al crear el campo programado (1) :", e.message());
        return std::nullopt;
    }
    try {
        // The column and its definition together: a failure leaves neither.
        fb::UnitOfWork unit(database_);
        // The column name comes from nextColumn and the type text from sqlTypeOf, never from the
        // name the user gave the field.
        fb::execute(unit.main(), QStringLiteral("ALTER TABLE CPDATOS ADD ") + column + sqlTypeOf(type));
        const int newId = static_cast<int>(fb::value::toInt64(
            fb::queryValue(unit.main(), QStringLiteral("select gen_id(IDCPM1,1) from rdb$database"))));
        fb::execute(unit.main(),
                    QStringLiteral("insert into cpm1 (id, tabla, nombre, tipo, campo) values (?,?,?,?,?)"),
                    {newId, kind, name, static_cast<int>(type), column});
        unit.commit();
        return newId;
    } catch (const fb::Error& e) {
        reportFailure("Ha ocurrido un error al crear el campo programado (2) :", e.message());
        return std::nullopt;
    }
}

bool CustomFieldStore::renameField(int id, const QString& name) {
    fb::UnitOfWork unit(database_);
    // Returns true once committed; a database error here propagates to the caller instead of being
    // reported.
    fb::execute(unit.main(), QStringLiteral("update cpm1 set nombre=? where id=?"), {name, id});
    unit.commit();
    return true;
}

bool CustomFieldStore::deleteField(const CustomField& field) {
    try {
        // The stored column is checked again before it goes into DROP, so a CPM1 row naming
        // anything other than a custom column is reported instead of executed.
        if (!isCustomColumn(field.column))
            throw fb::Error(QStringLiteral("Columna no válida: ") + field.column);
        fb::UnitOfWork unit(database_);
        // The options and the definition are deleted in the same unit as the drop, so they
        // disappear only if the column could be dropped.
        fb::execute(unit.main(), QStringLiteral("ALTER TABLE CPDATOS DROP ") + field.column);
        fb::execute(unit.main(), QStringLiteral("delete from cpm2 where idrel=?"), {field.id});
        fb::execute(unit.main(), QStringLiteral("delete from cpm1 where id=?"), {field.id});
        unit.commit();
        return true;
    } catch (const fb::Error& e) {
        reportFailure("Ha ocurrido un error al borrar el campo programado :", e.message());
        return false;
    }
}

std::vector<CustomOption> CustomFieldStore::options(int fieldId) {
    std::vector<CustomOption> out;
    // Options come sorted by their text, not by ID.
    fb::Statement q(*reading_, QStringLiteral("select id, texto from cpm2 where idrel=? order by texto"));
    q.execute({fieldId});
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

void CustomFieldStore::addOption(int fieldId, const QString& text) {
    fb::UnitOfWork unit(database_);
    fb::execute(unit.main(),
                QStringLiteral("insert into cpm2 (id, idrel, texto) values (gen_id(IDCPM2,1),?,?)"),
                {fieldId, text});
    unit.commit();
}

void CustomFieldStore::removeOption(int optionId) {
    fb::UnitOfWork unit(database_);
    fb::execute(unit.main(), QStringLiteral("delete from cpm2 where id=?"), {optionId});
    unit.commit();
}

std::map<QString, QVariant> CustomFieldStore::values(const QString& kind, int id1) {
    std::map<QString, QVariant> out;
    // An owner's row is the one with id2 and id3 both 0, the same shape saveValues creates.
    fb::Statement q(*reading_,
                    QStringLiteral("select * from cpdatos where tabla=? and id1=? and id2=0 and id3=0"));
    if (!q.bindAll({kind, id1}).executeAndFetch())
        return out;
    // Keys are trimmed and upper-cased so they match the fields' column names, which saveValues
    // looks up in `read`. The row's fixed columns, such as ID and TABLA, are in the map too.
    for (int c = 0; c < q.columnCount(); ++c)
        out[q.column(c).name.trimmed().toUpper()] = q.value(c);
    return out;
}

void CustomFieldStore::saveValues(const QString& kind, int id1, const std::map<QString, QString>& typed,
                                  const std::map<QString, QVariant>& read) {
    // The fields are read through the store's reading transaction, outside the unit of work that
    // writes.
    const std::vector<CustomField> all = fields(kind);
    fb::UnitOfWork unit(database_);
    fb::Transaction& writer = unit.main();
    // A patient deleted elsewhere gets no values row of their own again.
    if (kind == u"HIST" &&
        !fb::queryExists(writer, QStringLiteral("select 1 from pacientes where historia=?"), {id1}))
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    QVariant rowId = fb::queryValue(
        writer, QStringLiteral("select id from cpdatos where tabla=? and id1=? and id2=0 and id3=0"),
        {kind, id1});
    // When there is no row yet, one is created with a new ID, and every field is written because
    // there is nothing to compare with.
    const bool created = !rowId.isValid();
    if (created) {
        rowId = fb::queryValue(writer, QStringLiteral("select gen_id(IDCPDATOS,1) from rdb$database"));
        fb::execute(writer, QStringLiteral("insert into cpdatos (id,tabla,id1,id2,id3) values (?,?,?,0,0)"),
                    {rowId, kind, id1});
    }
    QStringList sets, unchangedSince;
    std::vector<QVariant> setValues, readValues;
    for (const CustomField& f : all) {
        if (!isCustomColumn(f.column))
            continue;
        const auto found = typed.find(f.column);
        const QString text = found == typed.end() ? QString() : found->second;
        // For a number, a typed "  12 " is written as the text "12" and converted by the database,
        // and a blank or missing entry gives 0. Text and drop-down values keep their spaces.
        const QVariant value = f.type == CustomFieldType::Number
                                   ? (text.trimmed().isEmpty() ? QVariant(0) : QVariant(text.trimmed()))
                                   : QVariant(text);
        const auto before = read.find(f.column);
        const QVariant readValue = before == read.end() ? QVariant() : before->second;
        // The comparison goes through shownCustomValue, so for a number a NULL that was read and a
        // blank that was typed both show as 0 and count as unchanged.
        if (!created && shownCustomValue(f.type, value) == shownCustomValue(f.type, readValue))
            continue;
        sets << f.column + QStringLiteral("=?");
        setValues.push_back(value);
        if (!created) {
            // Each written field must still hold what was read. "is not distinct from" lets a NULL
            // that was read match a NULL still stored.
            unchangedSince << f.column + QStringLiteral(" is not distinct from ?");
            readValues.push_back(readValue);
        }
    }
    // When nothing differs no update runs, but a row created above is still committed.
    if (!sets.isEmpty()) {
        // Parameters follow the text order: the SET values, then the row id, then the read values
        // in the same field order. With fields A and B changed, the statement is "set A=?,B=?
        // where id=? and A is not distinct from ? and B ..." and the parameters are newA, newB,
        // id, oldA, oldB.
        std::vector<QVariant> params = setValues;
        params.push_back(rowId);
        params.insert(params.end(), readValues.begin(), readValues.end());
        QString update =
            QStringLiteral("update cpdatos set ") + sets.join(u',') + QStringLiteral(" where id=?");
        for (const QString& condition : unchangedSince)
            update += QStringLiteral(" and ") + condition;
        // Zero updated rows means one of these fields changed, or the row went away, since it was
        // read; throwing leaves the unit uncommitted.
        if (fb::execute(writer, update, params) == 0)
            throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Changed);
    }
    unit.commit();
}

QString shownCustomValue(CustomFieldType type, const QVariant& value) {
    // toLongLong gives 0 for an invalid or non-numeric value, so an empty read shows as 0 and "12"
    // shows as 12.
    if (type == CustomFieldType::Number)
        return QString::number(value.toLongLong());
    return value.toString();
}

} // namespace pv
