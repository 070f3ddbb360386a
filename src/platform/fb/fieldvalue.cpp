/*
 * Converts loosely typed QVariant values, as read from or bound to the database, into the C++
 * types the program uses. Each converter maps an invalid or null variant, and in most cases a
 * blank string, to the type's empty or zero value. It accepts the listed types and text in the
 * program's dd/MM/yyyy style, and throws the layer's Error for anything else. toString is the
 * display form, and toBytes goes through it for values that are not bytes.
 */
#include "platform/fb/fieldvalue.h"

#include "platform/codec/cp1252.h"
#include "platform/fb/error.h"

#include <cmath>

namespace pv::fb::value {

namespace {

// The message holds the value's own text and the target's name, e.g. "'abc' is not a valid integer
// value."
[[noreturn]] void notConvertible(const QVariant& v, const char* target) {
    throw Error(QStringLiteral("'%1' is not a valid %2 value.").arg(v.toString(), QLatin1String(target)));
}

// Only these six integer metatypes count; any other type goes through the later branches of each
// caller.
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

std::int64_t toInt64(const QVariant& v) {
    if (isNull(v))
        return 0;
    if (isInteger(v))
        return v.toLongLong();
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().cents() / 100;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return std::llround(v.toDouble());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok)
            notConvertible(v, "integer");
        return n;
    }
    notConvertible(v, "integer");
}

Money toMoney(const QVariant& v) {
    if (isNull(v))
        return {};
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    if (isInteger(v))
        return Money::fromCents(v.toLongLong()) * 100;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return Money::fromDouble(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        if (v.toString().trimmed().isEmpty())
            return {};
        // Text that Money::parse rejects falls through to the throw below.
        if (const auto m = Money::parse(v.toString()))
            return *m;
    }
    notConvertible(v, "amount");
}

double toDouble(const QVariant& v) {
    if (isNull(v))
        return 0.0;
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDouble();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0.0;
        bool ok = false;
        // A decimal comma is accepted by turning it into a point, so "3,5" gives 3.5; t is copied
        // first because replace works in place.
        const double d = QString(t).replace(u',', u'.').toDouble(&ok);
        if (!ok)
            notConvertible(v, "number");
        return d;
    }
    bool ok = false;
    // Other types, integers and Bool among them, use QVariant's own conversion, and one it cannot
    // make throws.
    const double d = v.toDouble(&ok);
    if (!ok)
        notConvertible(v, "number");
    return d;
}

QString toString(const QVariant& v) {
    if (isNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight prints as the date alone, so a value with no time of day
        // reads as dd/MM/yyyy.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QByteArray:
        // Bytes of a binary blob that holds text: the program's UTF-8, or the Windows-1252 of
        // the installations before it.
        return cp1252::decodeUtf8OrCp1252(v.toByteArray());
    case QMetaType::Double:
        // FloatingPointShortest gives the fewest digits that read back to the same double, so 0.1
        // prints as 0.1.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        // Booleans print as the capitalised words True and False.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    // Money is a registered custom type, not a built-in id, so it is checked after the switch.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString();
    return v.toString();
}

QDate toDate(const QVariant& v) {
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) {
        // Only dd/MM/yyyy text is accepted; an ISO-style date string throws.
        const QDate d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            return d;
    }
    notConvertible(v, "date");
}

QDateTime toDateTime(const QVariant& v) {
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        // Text with a time of day is tried first, then a bare date taken as the start of that day.
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (!dt.isValid())
            dt = QDate::fromString(t, QStringLiteral("dd/MM/yyyy")).startOfDay();
        if (dt.isValid())
            return dt;
    }
    notConvertible(v, "date and time");
}

QTime toTime(const QVariant& v) {
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    // Text is not parsed here; only time and date-time values convert.
    notConvertible(v, "time");
}

QByteArray toBytes(const QVariant& v) {
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Any other value goes through toString, so a date becomes its dd/MM/yyyy text encoded as
    // UTF-8.
    return toString(v).toUtf8();
}

} // namespace pv::fb::value
