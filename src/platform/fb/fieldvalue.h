#pragma once

#include "platform/money/money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstdint>

namespace pv::fb {

// A blob column's value as a data set first holds it: the blob's identifier, read on first use.
struct BlobId {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    bool text = false; // sub-type 1: the content is text in the connection's character set
    bool operator==(const BlobId&) const = default;
};

// Conversions of a column value (QVariant as the layer produces it: null, qint64, int, double,
// Money, QString, QByteArray, QDate, QTime, QDateTime, bool) to the type a caller asks for.
// Null gives 0, empty text or an invalid date; text that does not hold the asked type throws.
namespace value {
std::int64_t toInt64(const QVariant& v);
Money toMoney(const QVariant& v);
double toDouble(const QVariant& v);
// Dates as "dd/MM/yyyy", timestamps as "dd/MM/yyyy hh:mm:ss" (the date alone at midnight),
// numbers in C notation, Money with two decimals.
QString toString(const QVariant& v);
QDate toDate(const QVariant& v);
QDateTime toDateTime(const QVariant& v);
QTime toTime(const QVariant& v);
QByteArray toBytes(const QVariant& v);
bool isNull(const QVariant& v);
} // namespace value

// Typed access by column name or index for anything that can give a column's QVariant value
// (a statement's current row, a data set's current record).
template <class Source> class FieldAccess {
public:
    template <class Key> bool isNull(const Key& column) const { return value::isNull(self().value(column)); }
    template <class Key> std::int64_t asInt64(const Key& column) const {
        return value::toInt64(self().value(column));
    }
    template <class Key> int asInt(const Key& column) const {
        return static_cast<int>(value::toInt64(self().value(column)));
    }
    template <class Key> Money asMoney(const Key& column) const {
        return value::toMoney(self().value(column));
    }
    template <class Key> double asDouble(const Key& column) const {
        return value::toDouble(self().value(column));
    }
    template <class Key> QString asString(const Key& column) const {
        return value::toString(self().value(column));
    }
    template <class Key> QDate asDate(const Key& column) const { return value::toDate(self().value(column)); }
    template <class Key> QDateTime asDateTime(const Key& column) const {
        return value::toDateTime(self().value(column));
    }
    template <class Key> QTime asTime(const Key& column) const { return value::toTime(self().value(column)); }
    template <class Key> QByteArray asBytes(const Key& column) const {
        return value::toBytes(self().value(column));
    }

private:
    const Source& self() const { return static_cast<const Source&>(*this); }
};

} // namespace pv::fb

Q_DECLARE_METATYPE(pv::fb::BlobId)
