/*
 * Takes one snapshot of a Firebird database's catalogue (the RDB$ system tables) and answers
 * schema questions about it from memory. read runs five queries in the caller's transaction. They
 * fill name sets for tables, views, indexes, constraints and triggers, and a hash of column facts
 * keyed by TABLE.COLUMN; after that the query methods never touch the database. Names are stored
 * as the catalogue returns them, trimmed, while every lookup upper-cases its argument. A schema
 * change made after the read is seen only through a fresh read.
 */
#include "db/schemastructure.h"

#include "platform/fb/statement.h"

namespace pv {

// Both parts are upper-cased, so ("ciepax", "Historia") and ("CIEPAX", "HISTORIA") give the same
// key, "CIEPAX.HISTORIA".
QString SchemaStructure::key(const QString& table, const QString& column) {
    return table.toUpper() + u'.' + column.toUpper();
}

SchemaStructure SchemaStructure::read(fb::Transaction& transaction) {
    SchemaStructure s;
    // A relation that has view BLR is a view, and a null or zero system flag keeps only user
    // relations, so the engine's own tables never count.
    fb::Statement relations(
        transaction,
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), RDB$VIEW_BLR IS NOT NULL FROM RDB$RELATIONS "
                       "WHERE RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL"));
    relations.execute();
    while (relations.next()) {
        if (relations.value(1).toBool())
            s.views_.insert(relations.asString(0));
        else
            s.tables_.insert(relations.asString(0));
    }

    // Lengths in characters: in a UTF8 database the stored field length counts bytes.
    fb::Statement columns(transaction,
                          QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), "
                                         "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), "
                                         "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
                                         "COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) "
                                         "FROM RDB$RELATION_FIELDS RF "
                                         "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                         "WHERE RF.RDB$SYSTEM_FLAG = 0 OR RF.RDB$SYSTEM_FLAG IS NULL"));
    columns.execute();
    while (columns.next()) {
        Column c;
        // COALESCE falls back to the stored byte length for types without a character length, so
        // an INTEGER column reports 4.
        c.length = columns.asInt(2);
        // The column's own NOT NULL flag wins over its domain's, and when neither is set the
        // column counts as nullable.
        c.nullable = columns.asInt(3) == 0;
        c.defaultSource = columns.asString(4).trimmed();
        s.columns_.insert(key(columns.asString(0), columns.asString(1)), c);
    }

    // Unlike relations, columns and triggers, indexes and constraints are not filtered by system
    // flag, so any name in these catalogue tables counts.
    fb::Statement indexes(transaction, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"));
    indexes.execute();
    while (indexes.next())
        s.indexes_.insert(indexes.asString(0));

    fb::Statement constraints(
        transaction, QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS"));
    constraints.execute();
    while (constraints.next())
        s.constraints_.insert(constraints.asString(0));

    fb::Statement triggers(transaction,
                           QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS "
                                          "WHERE RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL"));
    triggers.execute();
    while (triggers.next())
        s.triggers_.insert(triggers.asString(0));
    return s;
}

bool SchemaStructure::tableExists(const QString& table) const {
    return tables_.contains(table.toUpper());
}

bool SchemaStructure::viewExists(const QString& view) const {
    return views_.contains(view.toUpper());
}

bool SchemaStructure::columnExists(const QString& table, const QString& column) const {
    return columns_.contains(key(table, column));
}

bool SchemaStructure::indexExists(const QString& index) const {
    return indexes_.contains(index.toUpper());
}

bool SchemaStructure::constraintExists(const QString& constraint) const {
    return constraints_.contains(constraint.toUpper());
}

bool SchemaStructure::triggerExists(const QString& trigger) const {
    return triggers_.contains(trigger.toUpper());
}

// QHash::value returns a default Column for an unknown key, so a missing column reads as length 0,
// nullable, and without a default, and the upgrade checks treat it that way.
int SchemaStructure::columnLength(const QString& table, const QString& column) const {
    return columns_.value(key(table, column)).length;
}

bool SchemaStructure::columnNullable(const QString& table, const QString& column) const {
    return columns_.value(key(table, column)).nullable;
}

QString SchemaStructure::columnDefault(const QString& table, const QString& column) const {
    return columns_.value(key(table, column)).defaultSource;
}

} // namespace pv
