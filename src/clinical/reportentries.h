#pragma once

#include "clinical/paragraphstore.h"
#include "clinical/tdmv.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pv {

// One paragraph entry of a visit's report as the "Informe" tab lists it.
struct ReportEntry {
    int id = 0;
    int parrafo = 0;
    int medico = 0;
    QDateTime fecha;
    bool activo = true;
    QByteArray memo;
    QString paragraphName;
    QString authorName;  // "Administrador" for -1
    bool locked = false; // the security period of paragraphs is over (not for the administrator)
    bool empty = true;   // every line of its text is blank
};

// Every row of a statement, with each blob column as the bytes stored (NULL as a null QVariant),
// never decoded as text whatever kind of blob an older database declared the column: rich text as
// its reader takes it, accents an older editor wrote as raw code-page bytes included.
std::vector<std::vector<QVariant>> storedRows(fb::Transaction& tr, const QString& sql,
                                              const std::vector<QVariant>& params = {});

// Why an entry's text cannot be changed: "Debido a la configuración de seguridad este párrafo no
// se puede editar.".
QString lockedEntryMessage();

// An earlier visit the entries can be recovered from, as the "Recuperar" menu offers it.
struct RecoverableVisit {
    int id = 0;
    QDateTime fecha;
    QString practitioner;
};

// What a report template added to a visit: the new entries in order, and how many of its lines
// named a paragraph that no longer exists ("Esta añadiendo un párrafo que no existe" each).
struct AppliedTemplate {
    std::vector<int> entries;
    int missing = 0;
};

// A record of the allergy panel: the paragraph's name and its text.
struct AllergyNote {
    QString paragraph;
    QByteArray memo;
};

// The written report of a visit: its entries, added one by one, by report template or recovered
// from another visit, switched on and off, edited and deleted. Every change is one unit of work;
// deletions are logged (action 15).
class ReportEntries {
public:
    ReportEntries(Tdm& dm, ClinicalUser user);

    std::vector<ReportEntry> entries(int visit);

    // Adds an entry of the paragraph to the visit: the patient's previous visit's text when the
    // paragraph is carried over and that visit has it (even empty), otherwise the paragraph's
    // default text when it is not blank. The new entry's number; 0 when the paragraph does not
    // exist ("Esta añadiendo un párrafo que no existe").
    int addEntry(int visit, int paragraph);
    // Every paragraph of a report template in its order, as one unit: the entries added and how
    // many lines name a paragraph that no longer exists (neither: the template has no paragraph).
    AppliedTemplate applyTemplate(int visit, int header);
    // The patient's latest other visit by date (it may be later than this one); 0 when none.
    int previousVisit(int historia, int visit);
    // A visit's date and time; nothing when the visit is not there.
    std::optional<QDateTime> visitDate(int visit);
    // Copies every entry of `from` into `to`, in order, dated now and authored by `practitioner`.
    void recover(int from, int to, int practitioner);

    void toggleActive(int id);
    // Writes an entry's text when the user changed it, never over another workstation's change
    // (fb::RowChangedElsewhere) and never into an entry the paragraph security period has locked
    // for this user (WriteRefused with lockedEntryMessage()); nothing is written then.
    void saveText(int id, const QByteArray& before, const QByteArray& after);
    // Deletes one entry (refused when locked: false); logs action 15.
    bool deleteEntry(int id, int historia, int visit);
    // Deletes every entry but the locked ones; how many were kept.
    int deleteAll(int visit, int historia);

    // The allergy panel of a visit: the first entry of each allergy paragraph in this visit or,
    // when it has none of them, in the patient's previous visit.
    std::vector<AllergyNote> allergies(int historia, int visit);

    // The report templates and printout layouts (id, name) by name; whether the catalogue has any
    // allergy paragraph.
    std::vector<std::pair<int, QString>> reportTemplates();
    std::vector<std::pair<int, QString>> printoutLayouts();
    bool anyAllergyParagraph();

    // The texts and keys the editor inserts.
    std::vector<Template> templates(int paragraph);
    QByteArray templateText(int id);
    // The user's text for Alt and the letter (capital); empty when none.
    QString textKey(QChar letter);

    const ClinicalUser& user() const { return user_; }

private:
    int insertEntry(fb::Transaction& tr, int visit, int paragraph, int author, const QByteArray& memo,
                    const QString& activo);
    QByteArray startingText(fb::Transaction& tr, int visit, int paragraph);
    bool lockedAt(const QDateTime& fecha) const;
    void logEntry(int action, int historia, int visit, const QString& paragraph);

    Tdm& dm_;
    ClinicalUser user_;
};

} // namespace pv
