#pragma once

#include <QDateTime>
#include <QString>

namespace pv {

class Tdm;

// A message the gateway accepted, as its log row (SMSLOG) keeps it.
struct SmsLogEntry {
    QString tipo;    // where it was sent from: "AG1", "AGM", "HIS", "VIS", "SMS"
    int idtipo1 = 0; // the patient's history number
    int idtipo2 = 0; // the visit, for "VIS"
    int idtipo3 = 0; // the appointment, for "AG1" and "AGM"
    QDateTime fecha;
    QString movil;
    QString texto;
    QString resultado;
    QString remitente;
};

// The log of the SMS that went out. Each append is a unit of work of its own: the row is there,
// committed, or not at all.
class SmsLogStore {
public:
    explicit SmsLogStore(Tdm& dm);

    // The characters of the entry's text and sender that the database cannot store (a database of
    // the Windows installations keeps Windows-1252): checked before a message goes out, since its
    // log row must be written after. Empty when all can be stored.
    QString unstorableCharacters(const QString& texto, const QString& remitente) const;
    // Appends the row (ID from IDSMSLOG); its number. Texts longer than their columns keep what
    // fits: the message went out, and its log row must not be refused for it.
    int append(const SmsLogEntry& entry);

private:
    Tdm& dm_;
};

} // namespace pv
