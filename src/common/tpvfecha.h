#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace pv {

// A date-time with the calendar helpers every screen shares: month and year arithmetic that
// keeps to the end of the month, Spanish month names, and the text forms the program writes
// (including the month-first form of dates written into SQL text that is shown or stored).
class TpvFecha {
public:
    TpvFecha() = default;
    explicit TpvFecha(const QDateTime& value) : value_(value) {}
    explicit TpvFecha(const QDate& date) : value_(date.startOfDay()) {}

    void SetAsDate(const QDate& date) { value_ = date.startOfDay(); }
    void SetAsDateTime(const QDateTime& value) { value_ = value; }
    QDate AsDate() const { return value_.date(); }
    const QDateTime& AsDateTime() const { return value_; }
    bool isNull() const { return !value_.isValid(); }

    // Day from characters 1-2, month from 3-4, year from 5-8; an impossible date gives no date.
    void SetAsDdMmAaaa(const QString& digits);
    QString AsDdMmAaaa() const; // "25032016"
    QString AsAaaaMmDd() const; // "20160325"
    QString YYYYMMDD() const { return AsAaaaMmDd(); }
    QString Asdd_mm_aaaa() const;   // "25/03/2016"
    QString yyyymmddhhmmss() const; // "2016/03/25 14:30:00"
    // "03/25/2016 14:30:00", or "03/25/2016" at midnight.
    QString FechaUSA() const;
    QString FechaUSADate() const; // "03/25/2016"

    int Dia() const { return value_.date().day(); }
    int Mes() const { return value_.date().month(); }
    int Ano() const { return value_.date().year(); }
    int Horas() const { return value_.time().hour(); }
    int Minutos() const { return value_.time().minute(); }
    int Segundos() const { return value_.time().second(); }

    QDateTime InicioDia() const;
    QDateTime FinDia() const; // 23:59:59.999

    // Move the value by whole years or months and return it. The time of day is dropped; a day
    // that does not exist in the new month, or a value on the last day of its month, gives the
    // last day of the new month.
    QDateTime SumaAnos(int years);
    QDateTime SumaMeses(int months);

    // The name of the month k months after the value's ("marzo"); with the year ("marzo de 2016").
    QString NomMes(int k) const;
    QString NomMesAno(int k) const;
    // "1 h 5 m" for 1:05:00; empty for 00:00:00.
    QString TiempoDelta() const;

    static const QStringList& arMeses();

private:
    QDateTime value_;
};

} // namespace pv
