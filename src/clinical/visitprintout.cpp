/*
 * Turns a visit's stored entries into printable pages. PrintoutBuilder reads the visit, patient,
 * practitioner and configuration into named variables. It also collects, for each paragraph of a
 * layout, the active non-blank entries into RTF groups, closing a group wherever a layout line
 * asks for a new page. GroupText assembles each group in its own QTextDocument.
 * VisitPrintout::prepare runs the fixed template once per group, each time with a one-row "Cds"
 * table, and appends all the pages into one prepared report.
 */
#include "clinical/visitprintout.h"

#include "clinical/reportentries.h"
#include "clinical/visitrules.h"
#include "db/datamod.h"
#include "patients/patientrules.h"
#include "platform/fb/query.h"
#include "platform/report/engine.h"
#include "platform/report/reportdata.h"
#include "platform/rtf/rtf.h"
#include "platform/runtime/clock.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace pv {

namespace {

using report::Band;
using report::BandType;
using report::ObjectType;

// Narrows the database's 64-bit integer to int.
int toInt(const QVariant& v) {
    return static_cast<int>(fb::value::toInt64(v));
}

QString text(const QVariant& v) {
    return fb::value::toString(v);
}

// The body of one page group, written paragraph after paragraph.
class GroupText {
public:
    // The cursor writes into document_, which is declared before it, so the document exists when
    // the cursor is made.
    explicit GroupText(const PrintoutStyle& style) : style_(style), cursor_(&document_) {}

    // True until the first line or entry is written; the builder uses it to drop groups with
    // nothing in them.
    bool empty() const { return empty_; }
    // Writes the name in the title font, followed by a blank line.
    void heading(const QString& name) {
        QTextCharFormat title;
        title.setFont(style_.titleFont);
        line(name, title);
        line(QString(), QTextCharFormat());
    }
    // The entry in the paragraph font's family and size, its other formats kept, without its
    // trailing blank lines, and an empty line after it.
    void entry(const QByteArray& memo) {
        QTextDocument entry;
        rtf::read(memo, entry);
        QTextCursor all(&entry);
        all.select(QTextCursor::Document);
        QTextCharFormat font;
        font.setFontFamilies({style_.paragraphFont.family()});
        font.setFontPointSize(style_.paragraphFont.pointSizeF());
        // Only family and size are merged, so the entry's bold, italics and colours stay.
        all.mergeCharFormat(font);
        // Blank last blocks are removed one at a time while more than one block remains; for
        // example text, blank, blank leaves just the text. The selection starts before the last
        // block, so the break goes with it.
        while (entry.blockCount() > 1 && entry.lastBlock().text().trimmed().isEmpty()) {
            QTextCursor last(entry.lastBlock());
            last.movePosition(QTextCursor::PreviousCharacter);
            last.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            last.removeSelectedText();
        }
        // Each entry starts a new block unless it is the first thing in the group.
        if (!empty_)
            cursor_.insertBlock();
        cursor_.insertFragment(QTextDocumentFragment(&entry));
        empty_ = false;
        line(QString(), QTextCharFormat());
    }
    QByteArray rtf() const { return rtf::write(document_); }

private:
    // A new block comes before every line except the first, so the document does not begin with an
    // empty paragraph.
    void line(const QString& words, const QTextCharFormat& format) {
        if (!empty_)
            cursor_.insertBlock();
        cursor_.insertText(words, format);
        empty_ = false;
    }

    // A reference to the builder's style; each GroupText lives only inside a builder method.
    const PrintoutStyle& style_;
    QTextDocument document_;
    QTextCursor cursor_;
    bool empty_ = true;
};

// Codes other than "H" and "M", blank included, print nothing.
QString sexText(const QString& sexo) {
    if (sexo == QLatin1String("H"))
        return QStringLiteral("Hombre");
    if (sexo == QLatin1String("M"))
        return QStringLiteral("Mujer");
    return {};
}

// A blank number prints nothing, leaving that summary line empty.
QString colegiado(const QString& number) {
    return number.trimmed().isEmpty() ? QString() : QStringLiteral("Colegiado nº ") + number.trimmed();
}

} // namespace

QString printoutRefusalText(PrintoutRefusal refusal, const QString& layoutName) {
    switch (refusal) {
    case PrintoutRefusal::NoLines:
        return QStringLiteral("El impreso %1 no tiene definido ningún párrafo").arg(layoutName);
    case PrintoutRefusal::NoPractitioner:
        return QStringLiteral("El médico de la visita no existe.");
    case PrintoutRefusal::NothingToPrint:
        return QStringLiteral("No hay ningún párrafo para imprimir con este impreso.");
    }
    // Reached only with a value outside the enum.
    return {};
}

report::ReportTemplate visitPrintoutTemplate() {
    report::TemplatePage page;
    // The printable width is the page width less the left and right margins; every object below is
    // placed against it.
    page.setup.left = page.setup.top = page.setup.right = page.setup.bottom = 7.94;
    const double width = page.setup.width - page.setup.left - page.setup.right;

    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("Cabecera");
    header.height = 42;
    // Bracketed names are filled from the variables map, for example [nomreg] from the practice
    // name set in visitVariables.
    header.objects.push_back(report::textLine(QStringLiteral("Consulta"), QRectF(0, 0, width - 50, 7),
                                              QStringLiteral("[nomreg]"), 12, true));
    header.objects.push_back(report::makeObject(ObjectType::Picture, QStringLiteral("Logo"),
                                                QRectF(width - 45, 0, 45, 20), QStringLiteral("[logo]")));
    const char* left[] = {"Visita nº [vcodigo]", "Historia nº [vhistoria]", "Fecha visita : [vfecing]"};
    const char* right[] = {"Paciente : [vpaciente]", "F.nacimiento : [vfecnaci]", "Edad visita : [vedad]",
                           "Sexo : [vsexo]"};
    // Three visit lines on the left and four patient lines on the right, each 6 high from 10, so
    // they end at 28 and 34, before the rule at 38.
    for (int i = 0; i < 3; ++i)
        header.objects.push_back(report::textLine(
            QStringLiteral("Visita%1").arg(i), QRectF(0, 10 + i * 6, 70, 6), QString::fromUtf8(left[i]), 9));
    for (int i = 0; i < 4; ++i)
        header.objects.push_back(report::textLine(QStringLiteral("Paciente%1").arg(i),
                                                  QRectF(75, 10 + i * 6, width - 75 - 47, 6),
                                                  QString::fromUtf8(right[i]), 9));
    header.objects.push_back(
        report::makeObject(ObjectType::Line, QStringLiteral("Raya"), QRectF(0, 38, width, 0)));

    Band body;
    // The data band repeats for each record of "Cds"; prepare gives that table one row holding the
    // group's RTF.
    body.type = BandType::MasterData;
    body.name = QStringLiteral("Cuerpo");
    body.dataSet = QStringLiteral("Cds");
    body.height = 8;
    report::ReportObject memo = report::makeObject(ObjectType::RichText, QStringLiteral("Memo"),
                                                   QRectF(0, 0, width, 8), QStringLiteral("[Cds.\"MEMO\"]"));
    // Stretches, so a long group grows past its 8 height instead of being cut.
    memo.stretch = true;
    body.objects.push_back(memo);

    Band summary;
    summary.type = BandType::Summary;
    summary.name = QStringLiteral("Resumen");
    summary.height = 30;
    summary.objects.push_back(report::textLine(QStringLiteral("Colegiado"), QRectF(width - 80, 2, 80, 6),
                                               QStringLiteral("[vcolegiado]"), 9));
    summary.objects.push_back(report::textLine(QStringLiteral("Medico"), QRectF(width - 80, 8, 80, 6),
                                               QStringLiteral("[vnommedico]"), 9, true));
    report::ReportObject foot = report::makeObject(ObjectType::RichText, QStringLiteral("Lopd"),
                                                   QRectF(0, 16, width, 12), QStringLiteral("[vlopd]"));
    foot.stretch = true;
    foot.font.size = 7;
    summary.objects.push_back(foot);

    Band footer;
    footer.type = BandType::PageFooter;
    footer.name = QStringLiteral("Pie");
    footer.height = 16;
    footer.objects.push_back(
        report::makeObject(ObjectType::Line, QStringLiteral("RayaPie"), QRectF(0, 1, width, 0)));
    report::ReportObject practiceFooter =
        report::makeObject(ObjectType::RichText, QStringLiteral("PieConsulta"), QRectF(0, 2, width - 30, 12),
                           QStringLiteral("[pie]"));
    practiceFooter.font.size = 7;
    footer.objects.push_back(practiceFooter);
    footer.objects.push_back(report::textLine(QStringLiteral("Pagina"), QRectF(width - 28, 4, 28, 6),
                                              QStringLiteral("Pag. [Page]/[TotalPages]"), 8));

    page.bands = {header, body, summary, footer};
    return {QStringLiteral("Impreso de visita"), {page}};
}

report::PreparedReport VisitPrintout::prepare() const {
    const report::ReportTemplate tpl = visitPrintoutTemplate();
    report::PreparedReport pages;
    // One full template run per group, so each group begins on a fresh page with its own header
    // and summary.
    for (const QByteArray& group : groups) {
        report::MemoryTable cds({QStringLiteral("MEMO")});
        cds.setValue(cds.append(), QStringLiteral("MEMO"), group);
        report::PrepareInputs inputs;
        inputs.variables = variables;
        inputs.dataSets[QStringLiteral("Cds")] = &cds;
        // Each run stamps the clock's current time.
        inputs.now = clock().now();
        QStringList problems;
        pages.append(report::prepareReport(tpl, inputs, problems));
    }
    return pages;
}

PrintoutBuilder::PrintoutBuilder(Tdm& dm, ClinicalUser user, PrintoutStyle style)
    : dm_(dm), user_(std::move(user)), style_(std::move(style)) {}

std::map<QString, QVariant> PrintoutBuilder::visitVariables(int visit) {
    // Only nomreg is always set. Without the visit row the visit and patient fields are absent,
    // and without a config row there is no footer or logo.
    std::map<QString, QVariant> v;
    const auto rows = fb::queryRows(
        dm_.reading(),
        QStringLiteral(
            "select v.id, v.historia, v.fecha, p.appnom, p.sexo, p.fnaci from visitas v join pacientes p on "
            "p.historia=v.historia where v.id=?"),
        {visit});
    v[QStringLiteral("nomreg")] = style_.practiceName;
    if (!rows.empty()) {
        const auto& r = rows.front();
        const QDate fecha = fb::value::toDate(r.at(2));
        const QDate birth = fb::value::toDate(r.at(5));
        v[QStringLiteral("vcodigo")] = toInt(r.at(0));
        v[QStringLiteral("vhistoria")] = toInt(r.at(1));
        v[QStringLiteral("vfecing")] = fecha.toString(QStringLiteral("dd/MM/yyyy"));
        v[QStringLiteral("vpaciente")] = text(r.at(3));
        v[QStringLiteral("vsexo")] = sexText(text(r.at(4)).trimmed());
        // The age is computed at the visit date, not today.
        v[QStringLiteral("vedad")] = ageText(fecha, birth);
        v[QStringLiteral("vfecnaci")] =
            birth.isValid() ? birth.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    const auto config = fb::queryRows(dm_.reading(), QStringLiteral("select first 1 pie, logo from config"));
    if (!config.empty()) {
        v[QStringLiteral("pie")] = fb::value::toBytes(config.front().at(0));
        v[QStringLiteral("logo")] = fb::value::toBytes(config.front().at(1));
    }
    return v;
}

QByteArray PrintoutBuilder::footnote(int practitioner) {
    const auto own = fb::queryRows(
        dm_.reading(), QStringLiteral("select lopdsw, lopdtxt from medicos where id=?"), {practitioner});
    // The practitioner's own text is used only when lopdsw is "S". Otherwise, or when the
    // practitioner does not exist, the query below supplies the footnote.
    if (!own.empty() && text(own.front().at(0)).trimmed() == QLatin1String("S"))
        return fb::value::toBytes(own.front().at(1));
    // The practice-wide footnote: the one template of the reserved paragraph.
    return fb::value::toBytes(fb::queryValue(
        dm_.reading(),
        QStringLiteral("select first 1 texto from plantillas where idparrafo=-1 order by id")));
}

// Trimmed; empty when the layout id is not found.
QString PrintoutBuilder::layoutName(int layout) {
    return text(fb::queryValue(dm_.reading(), QStringLiteral("select nombre from impresoscab where id=?"),
                               {layout}))
        .trimmed();
}

std::variant<PrintoutRefusal, VisitPrintout> PrintoutBuilder::visitPrintout(int visit, int layout) {
    VisitPrintout out;
    // Set before any refusal, so the caller can name the layout in the refusal message.
    out.layoutName = layoutName(layout);
    const auto lines = fb::queryRows(
        dm_.reading(),
        QStringLiteral("select l.parrafo, l.npage, p.nombre from impresoslin l left outer join parrafos p on "
                       "p.id=l.parrafo where l.idcab=? order by l.orden"),
        {layout});
    // A layout without lines is refused before the visit is read.
    if (lines.empty())
        return PrintoutRefusal::NoLines;
    const int practitioner = toInt(
        fb::queryValue(dm_.reading(), QStringLiteral("select medico from visitas where id=?"), {visit}));
    const auto doctor = fb::queryRows(
        dm_.reading(), QStringLiteral("select nombre, colegiado from medicos where id=?"), {practitioner});
    // The visit's practitioner must exist in medicos; otherwise the printout is refused.
    if (doctor.empty())
        return PrintoutRefusal::NoPractitioner;
    out.variables = visitVariables(visit);
    out.variables[QStringLiteral("vinforme")] = out.layoutName;
    out.variables[QStringLiteral("vcolegiado")] = colegiado(text(doctor.front().at(1)));
    out.variables[QStringLiteral("vnommedico")] = text(doctor.front().at(0));
    out.variables[QStringLiteral("vlopd")] = footnote(practitioner);

    // The entries are read once, in id order. Every layout line scans them all, so an entry prints
    // under each layout line that names its paragraph.
    const auto entries = storedRows(
        dm_.reading(),
        QStringLiteral("select parrafo, activo, memo from resultados where visita=? order by id"), {visit});
    auto group = std::make_unique<GroupText>(style_);
    // Keeps the current group only if something was written, then starts a fresh one; page breaks
    // around empty groups therefore leave nothing behind.
    auto close = [&] {
        if (!group->empty())
            out.groups.push_back(group->rtf());
        group = std::make_unique<GroupText>(style_);
    };
    bool firstLine = true;
    for (const auto& line : lines) {
        const int paragraph = toInt(line.at(0));
        // A page-break flag on the first layout line is ignored, since nothing precedes it.
        if (text(line.at(1)).trimmed() == QLatin1String("S") && !firstLine)
            close(); // this paragraph starts a new page
        firstLine = false;
        bool headed = false;
        for (const auto& e : entries) {
            // Only the active entries ("S") of this line's paragraph.
            if (toInt(e.at(0)) != paragraph || text(e.at(1)).trimmed() != QLatin1String("S"))
                continue;
            const QByteArray memo = fb::value::toBytes(e.at(2));
            // Blank entries are skipped before the heading is written, so a paragraph whose
            // entries are all blank prints no heading.
            if (isBlankText(entryPlainText(memo)))
                continue;
            // The heading is written once per layout line, before its first printable entry.
            if (!headed) {
                group->heading(text(line.at(2)).trimmed());
                headed = true;
            }
            group->entry(memo);
        }
    }
    close();
    // For example, when none of the layout's paragraphs has an active, non-blank entry for this
    // visit.
    if (out.groups.empty())
        return PrintoutRefusal::NothingToPrint;
    return out;
}

// Prints one entry whatever the layout, active flag or blankness, and never refuses.
VisitPrintout PrintoutBuilder::entryPrintout(int visit, int entry) {
    VisitPrintout out;
    out.variables = visitVariables(visit);
    const int practitioner = toInt(
        fb::queryValue(dm_.reading(), QStringLiteral("select medico from visitas where id=?"), {visit}));
    const auto doctor = fb::queryRows(
        dm_.reading(), QStringLiteral("select nombre, colegiado from medicos where id=?"), {practitioner});
    const QString name = doctor.empty() ? QString() : text(doctor.front().at(0));
    // vmedico is the signed-in user's name when that user is the visit's practitioner; otherwise
    // it is the stored name, or blank when there is none.
    out.variables[QStringLiteral("vmedico")] = practitioner == user_.id ? user_.name : name;
    out.variables[QStringLiteral("vnommedico")] = name;
    out.variables[QStringLiteral("vcolegiado")] =
        doctor.empty() ? QString() : colegiado(text(doctor.front().at(1)));
    // The practice-wide footnote, whoever the practitioner.
    out.variables[QStringLiteral("vlopd")] = fb::value::toBytes(fb::queryValue(
        dm_.reading(),
        QStringLiteral("select first 1 texto from plantillas where idparrafo=-1 order by id")));
    const auto rows = storedRows(
        dm_.reading(),
        QStringLiteral(
            "select p.nombre, r.memo from resultados r left outer join parrafos p on p.id=r.parrafo where "
            "r.id=?"),
        {entry});
    GroupText group(style_);
    // An unknown entry id still yields one group with nothing written, so prepare still lays out
    // the header and summary.
    if (!rows.empty()) {
        group.heading(text(rows.front().at(0)).trimmed());
        group.entry(fb::value::toBytes(rows.front().at(1)));
    }
    out.groups.push_back(group.rtf());
    return out;
}

} // namespace pv
