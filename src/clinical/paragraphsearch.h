#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace pv {

class Tdm;

// How the words of "El párrafo contiene" must occur.
enum class WordMode { All, Any, Phrase };

struct ParagraphSearchCriteria {
    int medico = 0;  // 0: "TODOS"
    QDate from, to;  // creation date of the entry, both days included
    int parrafo = 0; // 0: "TODOS"
    QString text;
    WordMode mode = WordMode::All;
    int historia = 0; // 0: every patient; else the visit screen's patient
};

// The words searched for: the whole text for a phrase, otherwise the words between spaces; all
// in capitals. None for a text of spaces only.
QStringList searchWords(const QString& text, WordMode mode);
// Whether a text holds all the words (all, phrase) or any one of them, without regard to case.
bool textMatches(const QString& text, const QStringList& words, WordMode mode);

struct ParagraphHit {
    int entry = 0, visit = 0, medico = 0, parrafo = 0;
    QDateTime fecha;
    QString medicoName, parrafoName;
    QString preview; // the first 100 characters of the text
};

// The paragraph search over every entry of the practice (or of one patient): one streaming read
// of the entries and their texts, each matched on its plain text. Entries of patients who asked
// for the cancellation of their data are left out for everyone but the administrator.
class ParagraphSearch {
public:
    ParagraphSearch(Tdm& dm, int user);

    // How many entries the criteria cover (the progress bar's end).
    int count(const ParagraphSearchCriteria& criteria);
    // Runs the search; `progress` is told how many entries were read and stops it by answering
    // false. The hits by date; `cancelled` says whether it was stopped.
    std::vector<ParagraphHit> run(const ParagraphSearchCriteria& criteria,
                                  const std::function<bool(int read)>& progress, bool& cancelled);

private:
    // The statement's "from ... where ..." for the criteria, with their values.
    QString condition(const ParagraphSearchCriteria& criteria, std::vector<QVariant>& params) const;

    Tdm& dm_;
    int user_;
};

} // namespace pv
