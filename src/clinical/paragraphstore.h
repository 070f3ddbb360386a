#pragma once

#include <QByteArray>
#include <QChar>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class Transaction;
}

// A column to write: its name, the value the user started from and the value to write.
struct ColumnChange {
    QString column;
    QVariant before, after;
};
// Writes the columns of the row `id` of `table` that changed, and only where they still hold what
// the user started from: another workstation's change to the same column, or a row deleted
// meanwhile, stops it (fb::RowChangedElsewhere) and nothing is written. An empty value read
// stands for both ways of storing nothing, NULL and an empty text or blob (older installations
// wrote empty blobs).
void writeChanges(fb::Transaction& tr, const QString& table, int id,
                  const std::vector<ColumnChange>& changes);

// A paragraph of the catalogue: its heading, whether it is carried over from the patient's
// previous visit, whether it is an allergy paragraph, and its default text (RTF).
struct Paragraph {
    int id = 0; // 0: not saved yet
    QString nombre;
    bool recupera = false;
    bool aler = false;
    QByteArray memo;
};

// Where a paragraph is used, counted before it is deleted.
struct ParagraphUses {
    int informes = 0, impresos = 0, visitas = 0, historias = 0;
    bool any() const { return informes || impresos || visitas || historias; }
    // "<n> informe(s) <n> impreso(s) <n> visita(s) <n> historia clínica(s)", the non-zero ones.
    QString text() const;
};

struct Template {
    int id = 0;
    int paragraph = 0;
    QString nombre;
    int orden = 0;
};

struct TextKey {
    int id = 0;
    QChar tecla;
    QString txt;
};

// One item a user may hide from the visit screen's lists: a paragraph ('PAR') or a
// clinical-history layout ('HC').
struct HideableItem {
    int id = 0;
    QString nombre;
    bool shown = true;
};

// The letters a user can give a text with Alt: A to Z but X, which closes the program's windows.
QString textKeyLetters();
// A template's name as stored: trimmed, in capitals, at most 90 characters.
QString templateName(const QString& typed);

// The practice's writing aids: the paragraph catalogue, the templates of each paragraph and their
// order, every user's text keys and each user's hidden paragraphs and clinical-history layouts.
// Every change is one unit of work; every item is found by its number, never by its name.
class ParagraphStore {
public:
    explicit ParagraphStore(Tdm& dm);

    // Paragraphs by name, the reserved -1 never among them.
    std::vector<Paragraph> paragraphs();
    std::optional<Paragraph> paragraph(int id);
    // Writes a new paragraph (its number from IDPARRAFOS; `read` with number 0) or what changed
    // of one since it was read, never over another workstation's change (fb::RowChangedElsewhere);
    // its number. Heading in capitals; flags 'S' or '.'.
    int saveParagraph(const Paragraph& read, const Paragraph& edited);
    // A carried-over mark that is neither 'S' nor '.' (an older row) becomes '.'.
    void normaliseRecupera(int id);
    ParagraphUses uses(int id);
    // Deletes the paragraph with every report template line, printout line, visit entry and
    // clinical-history line that uses it, and its templates, as one unit of work; logs action 27
    // "PAR=<name> ID=<id>" once it is done. Only the administrator deletes a paragraph in use:
    // false (nothing done) for anyone else.
    bool deleteParagraph(int id, int user);

    // A paragraph's templates by order, then name.
    std::vector<Template> templates(int paragraph);
    QByteArray templateText(int id);
    // A new template with the name (stored form) and order 0; its number.
    int addTemplate(int paragraph, const QString& name);
    // Changes of what the user started from (`before`), refused over another workstation's.
    void renameTemplate(int id, const QString& before, const QString& name);
    // A copy of the template (paragraph, name, order and text); the copy's number.
    int duplicateTemplate(int id);
    void deleteTemplate(int id);
    void saveTemplateText(int id, const QByteArray& before, const QByteArray& rtf);
    // The templates in the order given, each numbered from 0.
    void saveOrder(const std::vector<int>& templateIds);

    // The user's text keys by letter; the 25 rows are created together the first time.
    std::vector<TextKey> textKeys(int user);
    void saveTextKey(int id, const QString& before, const QString& text);

    // Every paragraph ('PAR') or clinical-history layout ('HC') by name, ticked unless hidden
    // from the user; and the user's choice saved as one unit (one row per unticked item).
    std::vector<HideableItem> hideableItems(int user, const QString& tipo);
    void saveHidden(int user, const QString& tipo, const QSet<int>& hidden);

private:
    Tdm& dm_;
};

} // namespace pv
