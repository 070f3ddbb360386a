#pragma once

#include "agenda/daylist.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <map>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class Transaction;
}

// An agenda's account on the web agenda: its changes are queued for it only while the practice
// has the service's address and the agenda its user and password and its switch on.
struct WebAgendaAccount {
    QString user;
    QString password;
    bool on = false;
    bool synchronised(const QString& serviceUrl) const {
        return on && !serviceUrl.trimmed().isEmpty() && !user.trimmed().isEmpty() &&
               !password.trimmed().isEmpty();
    }
};

// What a write of blocking texts did: the slots written, and those another workstation booked
// since the day was read (left as they are).
struct BlockingTextResult {
    int written = 0;
    int takenMeanwhile = 0;
};

// What the appointment book reads and writes of appointments. Reads see what other workstations
// committed; every write is one unit of work, with its web-agenda queue rows in it.
class BookStore {
public:
    explicit BookStore(Tdm& dm);

    // The appointments of an agenda's day with their insurers, in the order they were made.
    std::vector<Appointment> dayAppointments(int agenda, const QDate& date);
    // The appointments of every day from one date to another, for the searches that walk days.
    std::map<QDate, std::vector<Appointment>> appointmentsBetween(int agenda, const QDate& from,
                                                                  const QDate& to);
    // The appointments of a day, blocking texts left out.
    int countDay(int agenda, const QDate& date);
    WebAgendaAccount webAccount(int agenda);
    // The practice's logo picture, for the prints.
    QByteArray practiceLogo();

    // Puts a text on the given free slots of a day ("HH:MM" each); a slot another workstation
    // booked meanwhile keeps its appointment. `queueWeb` queues each new row for the web agenda.
    BlockingTextResult putBlockingText(int agenda, const QDate& date, const QStringList& slots,
                                       const QString& text, bool queueWeb);
    // Takes a blocking text off a day, whatever its letter case; never a patient's appointment.
    // The number of rows taken off.
    int removeBlockingText(int agenda, const QDate& date, const QString& text, bool queueWeb);

    // Queues a change of an appointment for the web agenda: 'A' created or changed, 'B' deleted.
    static void queueWebAgenda(fb::Transaction& writer, int agenda, int appointment, QChar action, int user);

private:
    Tdm& dm_;
};

} // namespace pv
