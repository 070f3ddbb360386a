#pragma once

#include "clinical/tdmv.h"
#include "platform/report/prepared.h"
#include "platform/report/reporttemplate.h"

#include <QFont>
#include <QVariant>
#include <map>
#include <variant>
#include <vector>

namespace pv {

// Why a visit printout is not made.
enum class PrintoutRefusal {
    NoLines,        // "El impreso <name> no tiene definido ningún párrafo"
    NoPractitioner, // "El médico de la visita no existe."
    NothingToPrint, // "No hay ningún párrafo para imprimir con este impreso."
};
QString printoutRefusalText(PrintoutRefusal refusal, const QString& layoutName);

// A visit's printout ready to be laid out: the report variables and one body text (RTF) per page
// group, each group starting on a new page.
struct VisitPrintout {
    QString layoutName;
    std::map<QString, QVariant> variables;
    std::vector<QByteArray> groups;
    // The pages: the printout template laid out once per group, the groups one after the other.
    report::PreparedReport prepare() const;
};

// The template of a visit printout: A4, margins 7.94 mm; a page header with the practice, its
// logo and the visit's and patient's data; the body text split across pages; a summary with the
// practitioner's registration, the data-protection footnote and his name; a page footer with the
// practice footer and the page numbers.
report::ReportTemplate visitPrintoutTemplate();

// What a practice's printouts take from the run: its registered name and the report fonts.
struct PrintoutStyle {
    QString practiceName;
    QFont paragraphFont;
    QFont titleFont;
};

// Builds visit printouts through a printout layout (which paragraphs, in which order, where a
// new page starts) and single-entry printouts.
class PrintoutBuilder {
public:
    PrintoutBuilder(Tdm& dm, ClinicalUser user, PrintoutStyle style);

    std::variant<PrintoutRefusal, VisitPrintout> visitPrintout(int visit, int layout);
    // A printout layout's name (for the refusals' texts).
    QString layoutName(int layout);
    // One entry alone, whatever its active mark or emptiness.
    VisitPrintout entryPrintout(int visit, int entry);

private:
    std::map<QString, QVariant> visitVariables(int visit);
    QByteArray footnote(int practitioner);

    Tdm& dm_;
    ClinicalUser user_;
    PrintoutStyle style_;
};

} // namespace pv
