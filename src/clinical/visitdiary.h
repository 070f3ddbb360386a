#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class DataSet;
}

// Which visits the diary lists and in what order.
struct DiaryFilter {
    bool onlyToday = false;
    int practitioner = 0; // 0: all of them
    int historia = 0;     // 0: every patient
    bool byTime = false;  // by the visit's moment, else by number; newest first either way
};

// A patient named in the diary's history filter.
struct DiaryPatient {
    QString appnom;
    bool cancelled = false; // asked for the cancellation of his data
};

// The visit diary's store: the visits the filter lets through with their patient, practitioner,
// insurer, invoices not corrected, observations and documents (IbqDiario, read only), and the one
// change the diary makes, marking a visit seen or pending. Lists read committed data, so other
// workstations' visits show at the next reload.
class VisitDiary {
public:
    explicit VisitDiary(Tdm& dm);
    ~VisitDiary();

    // Columns: ID, HISTORIA, FECHA, MEDICO, SEGURO, OBS, VISTO, APPNOM, OBSP, LOPDNO, NUMFRA (the
    // visit's invoices that are not corrected), and the calculated CALCFECHA, CALCMEDICO,
    // CALCSEGURO, CALCAPPNOM (masked), VACIO and VACIOP (blank observations of the visit and of
    // the patient), CALCDOC (documents attached to the visit) and CALCTIEMPO (waiting time).
    fb::DataSet& IbqDiario() { return *diary_; }

    // Reads the diary again with the filter (and the names and document marks it shows); the
    // first row becomes current.
    void load(const DiaryFilter& filter);
    const DiaryFilter& filter() const { return filter_; }

    // Marks a visit seen ('S') or pending ('N') as one unit of work. `shown` is the mark the
    // diary showed: when another workstation changed it meanwhile to something else than asked,
    // fb::RowChangedElsewhere (Changed) is thrown and nothing is written; a visit deleted
    // meanwhile throws it with Deleted. A visit already so marked is left as it is.
    void setSeen(int visit, const QVariant& shown, bool seen);

    // The patient of a typed history number, or nothing when there is none.
    std::optional<DiaryPatient> patient(int historia);
    // The active practitioners (id, name) by name.
    std::vector<std::pair<int, QString>> practitioners();
    QString practitionerName(int id) const { return userNames_.value(id); }

private:
    bool hasDocuments(int historia, int visit) const;

    Tdm& dm_;
    DiaryFilter filter_;
    std::unique_ptr<fb::DataSet> diary_;
    QHash<int, QString> userNames_;
    QHash<int, QString> insurerNames_;
    QSet<std::pair<int, int>> documents_; // (history, visit) of the visits' documents
};

} // namespace pv
