/*
 * Builds the printed day list of an agenda and the values for one appointment's reminder sheet.
 * dayListTemplate lays out the report's bands: a page header with logo and column captions, an
 * observations band, one data row per line with child bands for reason and remarks under it, and a
 * footer with page numbers. dayListRows fills the in-memory table that feeds the template's
 * "Citas" data set. The template reaches that table's columns by name through field(), so each
 * column name must be spelled the same in both functions. That includes the flag columns
 * (HAYHISTORIA, HAYMOTIVO, HAYOBS, SEPARADOR), which switch objects and bands on.
 */
#include "agenda/bookprint.h"

#include "agenda/appointmentrules.h"

#include <QLocale>

namespace pv {

using report::Band;
using report::BandType;
using report::HAlign;
using report::makeObject;
using report::ObjectType;
using report::ReportObject;
using report::textLine;

namespace {

// The data set the rows band reads, and the same name that field() writes into every column
// reference.
const QString kDataSet = QStringLiteral("Citas");

// Builds a reference to a column of the Citas data set: field("HORA") gives [Citas."HORA"].
QString field(const char* name) {
    return QStringLiteral("[Citas.\"%1\"]").arg(QLatin1String(name));
}

} // namespace

// The locale is fixed to Spanish (Spain) whatever the system's locale, so the day and month names
// always come out in Spanish, separated only by spaces.
QString longDate(const QDate& date) {
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(date, QStringLiteral("dddd d MMMM yyyy"));
}

report::ReportTemplate dayListTemplate() {
    report::TemplatePage page;
    // The printable width, which is the page width less the left and right margins; every object's
    // x and width below are laid out within it.
    const double width = page.setup.width - page.setup.left - page.setup.right;

    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("Cabecera");
    header.height = 36;
    // The logo picture takes its content from the [logo] variable, and the agenda and day lines
    // sit to its right from x 50.
    header.objects.push_back(makeObject(ObjectType::Picture, QStringLiteral("Logo"), QRectF(0, 0, 45, 22),
                                        QStringLiteral("[logo]")));
    header.objects.push_back(textLine(QStringLiteral("Agenda"), QRectF(50, 2, width - 50, 8),
                                      QStringLiteral("[agenda]"), 14, true));
    header.objects.push_back(
        textLine(QStringLiteral("Dia"), QRectF(50, 11, width - 50, 7), QStringLiteral("[dia]"), 12));
    // The columns: time, first visit, patient, telephones, insurer and record number.
    struct Column {
        const char* name;
        const char* caption;
        double x;
        double w;
    };
    // Each x is the previous x plus its width (0+14=14, 14+8=22, 22+62=84 … 136+38=174). The
    // record column takes whatever width is left, width - 174.
    const Column columns[] = {{"HORA", "Hora", 0, 14},
                              {"PRIMERA", "1ª", 14, 8},
                              {"PACIENTE", "Paciente", 22, 62},
                              {"TELEFONO", "Teléfono", 84, 26},
                              {"MOVIL", "Móvil", 110, 26},
                              {"SEGURO", "Seguro", 136, 38},
                              {"HISTORIA", "Hist.", 174, width - 174}};
    // Captions are named "T" plus the column name (e.g. "THORA") and sit at y 29. That puts them
    // just above the rule at y 35 in the 36-high header.
    for (const Column& c : columns)
        header.objects.push_back(textLine(QStringLiteral("T") + QLatin1String(c.name),
                                          QRectF(c.x, 29, c.w, 5), QString::fromUtf8(c.caption), 9, true));
    header.objects.push_back(makeObject(ObjectType::Line, QStringLiteral("Raya"), QRectF(0, 35, width, 0)));

    // This band prints only when [obs] has text, and its stretching text lets long observations
    // make it taller than 6.
    Band notes;
    notes.type = BandType::Header;
    notes.name = QStringLiteral("Observaciones");
    notes.height = 6;
    ReportObject obs =
        textLine(QStringLiteral("ObsAgenda"), QRectF(0, 0, width, 5), QStringLiteral("[obs]"), 9);
    obs.stretch = true;
    notes.objects.push_back(obs);
    notes.visibleIf = QStringLiteral("[obs]");

    // The data band repeats once per row of the Citas table.
    Band rows;
    rows.type = BandType::MasterData;
    rows.name = QStringLiteral("Citas");
    rows.dataSet = kDataSet;
    rows.height = 5.5;
    for (const Column& c : columns) {
        // The first-visit column prints a checkbox instead of text, shown only on rows whose
        // PRIMERA flag is set.
        if (QLatin1String(c.name) == QLatin1String("PRIMERA")) {
            ReportObject tick = makeObject(ObjectType::CheckBox, QStringLiteral("Primera"),
                                           QRectF(c.x + 1.5, 0.8, 3.5, 3.5), field("PRIMERA"));
            tick.visibleIf = field("PRIMERA");
            rows.objects.push_back(tick);
            continue;
        }
        // Each cell is one unit narrower than its column so neighbouring texts keep a gap. Word
        // wrap is off so a long value cannot make the 5.5-high row taller.
        ReportObject cell = textLine(QLatin1String(c.name), QRectF(c.x, 0.5, c.w - 1, 4.5), field(c.name), 9);
        cell.wordWrap = false;
        // The record number is hidden on rows whose HAYHISTORIA flag is unset, that is, where the
        // record is below 1.
        if (QLatin1String(c.name) == QLatin1String("HISTORIA"))
            cell.visibleIf = field("HAYHISTORIA");
        rows.objects.push_back(cell);
    }
    // On separator rows a grey rule is drawn across the full width at half the row's 5.5 height.
    ReportObject rule = makeObject(ObjectType::Line, QStringLiteral("Separador"), QRectF(0, 2.75, width, 0));
    rule.color = Qt::gray;
    rule.visibleIf = field("SEPARADOR");
    rows.objects.push_back(rule);

    // Makes a child band printed only when the given flag column is set. Its stretching, dark grey
    // text starts at x 22, under the patient column, and shows the prefix followed by the column's
    // value.
    const auto child = [&](const char* name, const char* flag, const char* content, const QString& prefix) {
        Band b;
        b.type = BandType::Child;
        b.name = QLatin1String(name);
        b.height = 4.5;
        b.condition = field(flag);
        ReportObject text = textLine(QLatin1String(name) + QStringLiteral("Texto"),
                                     QRectF(22, 0, width - 22, 4), prefix + field(content), 8);
        text.stretch = true;
        text.color = QColor(0x40, 0x40, 0x40);
        b.objects.push_back(text);
        return b;
    };
    Band reason = child("Motivo", "HAYMOTIVO", "MOTIVOC", QStringLiteral("Motivo: "));
    Band remarks = child("Obs", "HAYOBS", "OBS", QStringLiteral("Obs.: "));

    Band footer;
    footer.type = BandType::PageFooter;
    footer.name = QStringLiteral("Pie");
    footer.height = 8;
    footer.objects.push_back(makeObject(ObjectType::Line, QStringLiteral("RayaPie"), QRectF(0, 1, width, 0)));
    ReportObject pages = textLine(QStringLiteral("Paginas"), QRectF(0, 2, width / 2, 5),
                                  QStringLiteral("[Page] / [TotalPages]"), 8);
    footer.objects.push_back(pages);
    ReportObject printed =
        textLine(QStringLiteral("Impreso"), QRectF(width / 2, 2, width / 2, 5), QStringLiteral("[Now]"), 8);
    printed.halign = HAlign::Right;
    footer.objects.push_back(printed);

    // The bands in page order: header, observations, data rows, then the two child bands (reason
    // before remarks) and the footer.
    page.bands = {header, notes, rows, reason, remarks, footer};
    report::ReportTemplate tpl;
    tpl.name = QStringLiteral("Agenda del dia");
    tpl.pages.push_back(page);
    return tpl;
}

// One table row per day-list line, in the list's order, separators included.
std::unique_ptr<report::MemoryTable> dayListRows(const DayList& day) {
    auto rows = std::make_unique<report::MemoryTable>(
        QStringList{"HORA", "PRIMERA", "PACIENTE", "TELEFONO", "MOVIL", "SEGURO", "HISTORIA", "HAYHISTORIA",
                    "MOTIVOC", "HAYMOTIVO", "OBS", "HAYOBS", "SEPARADOR"});
    // Flag columns hold "S" when set and a null string otherwise.
    const auto yes = [](bool on) { return on ? QStringLiteral("S") : QString(); };
    for (const DayLine& l : day.lines) {
        const int r = rows->append();
        // A separator row carries no time.
        rows->setValue(r, QStringLiteral("HORA"), l.isSeparator() ? QString() : l.hora);
        // A continuation line has kContinuationText as its text, so an appointment that spans
        // several lines gets its first-visit tick only once.
        rows->setValue(r, QStringLiteral("PRIMERA"), yes(l.primera == u"S" && l.texto != kContinuationText));
        rows->setValue(r, QStringLiteral("PACIENTE"), l.texto);
        rows->setValue(r, QStringLiteral("TELEFONO"), l.telefono);
        rows->setValue(r, QStringLiteral("MOVIL"), l.movil);
        rows->setValue(r, QStringLiteral("SEGURO"), l.calcSeguro);
        rows->setValue(r, QStringLiteral("HISTORIA"), l.historia);
        // Records of 0 or below (such as -1) hide the record cell.
        rows->setValue(r, QStringLiteral("HAYHISTORIA"), yes(l.historia >= 1));
        rows->setValue(r, QStringLiteral("MOTIVOC"), l.motivoc);
        // The flags test trimmed text so that a reason or remark made only of spaces prints no
        // empty child band. OBS is also stored trimmed, while MOTIVOC goes in as it is.
        rows->setValue(r, QStringLiteral("HAYMOTIVO"), yes(!l.motivoc.trimmed().isEmpty()));
        rows->setValue(r, QStringLiteral("OBS"), l.obs.trimmed());
        rows->setValue(r, QStringLiteral("HAYOBS"), yes(!l.obs.trimmed().isEmpty()));
        rows->setValue(r, QStringLiteral("SEPARADOR"), yes(l.isSeparator()));
    }
    return rows;
}

// Resolves the line to the appointment that owns it through appointmentOwnerLine. It gives nullopt
// when there is no owner, or when the owner is empty or a separator.
std::optional<ReminderValues> reminderFor(const DayList& day, int line, const QDate& date,
                                          const QString& agenda) {
    const std::optional<int> owner = appointmentOwnerLine(day, line);
    if (!owner)
        return std::nullopt;
    const DayLine& l = day.lines[static_cast<std::size_t>(*owner)];
    if (l.texto.isEmpty() || l.isSeparator())
        return std::nullopt;
    return ReminderValues{agenda, longDate(date), l.hora, l.texto};
}

} // namespace pv
