#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>

namespace pv {

namespace fb {
class DataSet;
}

// What the caller of the keyed look-up window gives it. Table and field names come from the
// calling screen's constants and are checked against the identifier pattern before use; the
// filter is a condition written by the calling screen from constants, whose values are named
// parameters (":NAME") given in filterParams.
struct LookupParams {
    QString table;
    QString keyField, keyTitle;
    QString searchField, searchTitle;
    QString field3, title3;
    QString field4, title4;
    QString field5, title5;
    QString filter;
    std::map<QString, QVariant> filterParams;
    QChar keyKind = u'N'; // 'N' numeric key (returned as an integer), 'C' text key
    int keySearchLength = 6;
    int searchLength = 50;
    QString caption;        // empty: "Ayuda " + the table in upper case
    QStringList extraOrder; // further order columns after the search field
    bool largeTable = false;
    fb::DataSet* dataSource = nullptr; // the data set the grid shows; null: the window's own

    bool numericKey() const { return keyKind.toUpper() == u'N'; }
};

// A statement of the look-up with its bound values.
struct LookupSql {
    QString sql;
    std::map<QString, QVariant> params;
};

// The look-up's statements. Names are validated on construction (fb::Error when one is not an
// identifier). With `masked`, a look-up on PACIENTES leaves out the patients whose data were
// cancelled (LOPDNO = 'S'). The search field is compared and ordered without regard to case or
// accents; `win1252` says the database holds Windows-1252 text (fb::accentFreeText).
class LookupQuery {
public:
    LookupQuery(const LookupParams& params, bool masked, bool win1252 = false);

    // The columns shown, in order, and their titles (a field without a title shows its name).
    const QStringList& fields() const { return fields_; }
    const QStringList& titles() const { return titles_; }
    const QString& keyField() const { return fields_.at(0); }
    const QString& searchField() const { return fields_.at(1); }

    // The whole filtered table ordered by the search field (and the extra order).
    LookupSql full() const;
    // The whole filtered table ordered by the key.
    LookupSql fullByKey() const;
    // The large-table mode's first query: one row, to show the columns.
    LookupSql firstRow() const;
    // Rows whose field contains the text, whatever the case and accents, ordered by the search
    // field.
    LookupSql containing(const QString& field, const QString& text) const;
    // Rows whose numeric key is at least `from`, ordered by the key.
    LookupSql keyFrom(qint64 from) const;
    // Rows from the first whose field, compared without regard to case or accents, is at or after
    // the text, in that order: a seek on the field's index instead of a scan. `field` is the
    // search field (ordered as full() orders it) or a text key.
    LookupSql seekFrom(const QString& field, const QString& text) const;
    // The field's value in the first of those rows, alone.
    LookupSql firstFrom(const QString& field, const QString& text) const;

private:
    QString select() const;
    QString where(const QString& extra) const;
    QString searchOrder() const;
    QString orderOn(const QString& field) const;
    LookupSql withParams(const QString& sql) const;

    QString table_;
    QStringList fields_;
    QStringList titles_;
    QStringList extraOrder_;
    QString filter_;
    std::map<QString, QVariant> filterParams_;
    bool masked_;
    bool win1252_;
    bool numericKey_;
    bool largeTable_;
};

// The window's caption: the one given, or "Ayuda " + the table in upper case.
QString lookupCaption(const LookupParams& params);

// The look-up of services by code ("Código") and name ("Descripción").
LookupParams serviceLookupParams();

} // namespace pv
