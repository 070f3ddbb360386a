#pragma once

#include "platform/fb/tabledescription.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class DataSet;
}

// The patient store: the patient data set IbdPac over PACIENTES, read through the read-only
// transaction (the names derived before every post, the documents flag CALCDOC per row), and the
// patients' units of work. It lives while the patient list is open.
class Tdmpax {
public:
    explicit Tdmpax(Tdm& dm);
    ~Tdmpax();

    // PACIENTES as the program writes it: every column but IDETIQUETA, keyed on HISTORIA.
    static const fb::TableDescription& table();

    fb::DataSet& IbdPac() { return *ibdPac_; }
    // Reads which patients have documents of their own (CALCDOC); the list does it on refresh.
    void refreshDocumentFlags();
    Tdm& dm() { return dm_; }

    // The number a new patient is offered: the highest history number plus one.
    int proposedHistoryNumber();
    bool historyNumberInUse(int historia);
    // The rate tables of an insurer (id, name), by name.
    std::vector<std::pair<int, QString>> rateTables(int insurer);

    // Re-reads the current patient, as the patient file does when it opens; false when another
    // workstation deleted it meanwhile (the row then leaves the list).
    bool reloadCurrent();
    // Saves the patient in edit (new or changed) as one unit of work: the row (a changed one only
    // in the columns that changed, and only where no other workstation changed them meanwhile),
    // and for a new patient the history generator raised to the number given by hand, so that
    // the visit screen's next patient does not collide with it. On failure nothing is written
    // and the record keeps what was typed: fb::RowChangedElsewhere, or the engine's error.
    void save();
    // Deletes the current patient with their own documents (documents database) and custom
    // values, as one unit of work over both databases.
    void remove();

private:
    Tdm& dm_;
    std::unique_ptr<fb::DataSet> ibdPac_;
    QSet<int> documented_;
};

} // namespace pv
