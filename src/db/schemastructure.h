#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace pv {

namespace fb {
class Transaction;
}

// The user tables, views, columns, indexes, constraints and triggers of a database, read in a few
// queries so that the upgrade's checks cost nothing more. Names are compared in upper case.
class SchemaStructure {
public:
    static SchemaStructure read(fb::Transaction& transaction);

    bool tableExists(const QString& table) const;
    bool viewExists(const QString& view) const;
    bool columnExists(const QString& table, const QString& column) const;
    bool indexExists(const QString& index) const;
    bool constraintExists(const QString& constraint) const;
    bool triggerExists(const QString& trigger) const;
    // The declared length of a text column in characters; 0 when the column does not exist.
    int columnLength(const QString& table, const QString& column) const;
    bool columnNullable(const QString& table, const QString& column) const;
    // The column's default as declared ("DEFAULT 'N'"), empty when it has none.
    QString columnDefault(const QString& table, const QString& column) const;

private:
    struct Column {
        int length = 0;
        bool nullable = true;
        QString defaultSource;
    };
    static QString key(const QString& table, const QString& column);

    QSet<QString> tables_;
    QSet<QString> views_;
    QSet<QString> indexes_;
    QSet<QString> constraints_;
    QSet<QString> triggers_;
    QHash<QString, Column> columns_;
};

} // namespace pv
