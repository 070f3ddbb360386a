#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <vector>

namespace pv {

class Tdm;
class TSortCol;

// Which SMS a list shows: those whose kind starts with `tipo` ("AG" takes both the single
// messages of an appointment, "AG1", and the day's reminders, "AGM") and whose ids match; an
// empty kind or a 0 id does not filter.
struct SmsFilter {
    QString tipo;
    int idtipo1 = 0;
    int idtipo2 = 0;
    int idtipo3 = 0;
};

// An SMS that went out, as its log keeps it.
struct SentSms {
    QDateTime fecha;
    QString movil;
    QString remitente;
    QString texto;
    QString resultado;
};

// An e-mail sent for an appointment: its address, the transcript of its sending and its content
// (HTML, or typed text with the line-break marks of the reminder templates).
struct SentEmail {
    QDateTime fecha;
    QString emailTo;
    QString log;
    QString content;
};

// The logs of the SMS and e-mails that went out, as the program's lists show them. Reads only.
class SentMessages {
public:
    explicit SentMessages(Tdm& dm);

    // The newest first.
    std::vector<SentSms> sms(const SmsFilter& filter);
    // The e-mails of one appointment, the newest first. The log keeps them in Windows-1252.
    std::vector<SentEmail> emailsOfAppointment(int appointment);
    // How many SMS went out from the first day to the last, both whole.
    int smsCountBetween(const QDate& from, const QDate& to);

private:
    Tdm& dm_;
};

// The SMS log of a date range as the log window's data set reads it: every column of the rows
// sent from the first day to the last, in the order of the grid's sort column (a column of the
// sort's list only; by date within it).
struct SmsLogQuery {
    QString sql;
    std::map<QString, QVariant> params;
};
SmsLogQuery smsLogQuery(const QDate& from, const QDate& to, const TSortCol& sort);

// Where an SMS was sent from, as the log describes it ("Enviado desde la visita 12").
QString smsOrigin(const QString& tipo, int idtipo1, int idtipo2);

// An e-mail's content as the viewer shows it: each "$$SALTOLINEA$$" mark, in any case, becomes a
// line break.
QString emailContentHtml(const QString& content);

} // namespace pv
