#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace pv {

class Tdm;
namespace fb {
class DataSet;
}

// The patient data module: the patient data set IbdPac over PACIENTES on the main transaction,
// with the derivation of the names before every post and the documents flag CALCDOC per row.
// It lives while the patient list is open.
class Tdmpax {
public:
    explicit Tdmpax(Tdm& dm);
    ~Tdmpax();

    fb::DataSet& IbdPac() { return *ibdPac_; }
    // Reads which patients have documents of their own (CALCDOC); the list does it on refresh.
    void refreshDocumentFlags();
    Tdm& dm() { return dm_; }

    // The number a new patient is offered: the highest history number plus one.
    int proposedHistoryNumber();
    bool historyNumberInUse(int historia);
    // Keeps the history generator at or above a number given by hand, so the visit screen's
    // next patient does not collide with it.
    void raiseHistoryGenerator(int historia);

private:
    Tdm& dm_;
    std::unique_ptr<fb::DataSet> ibdPac_;
    QSet<int> documented_;
};

// Every column the patient data set writes (all of PACIENTES but IDETIQUETA).
extern const QStringList kPatientColumns;

} // namespace pv
