/*
 * Presents the diary data set as a read-only grid whose columns come from one table of field,
 * title and hint, so a column index maps to a field by its position in every method. The
 * constructor registers the fields and titles with the base model and blanks the display text of
 * the four icon columns. data then adds badges, a background, red text and centring per role, and
 * hands every other role to the base model. cellOf turns a column into the kind of double-click
 * target, and refreshWaitingTimes re-announces the last column so its view repaints.
 */
#include "clinical/visitdiarymodel.h"

#include "common/dialogparts.h"
#include "platform/fb/dataset.h"

#include <QColor>
#include <QIcon>

namespace pv {

namespace {

// One grid column: the data set field, its header title, and an optional header tooltip that is
// null when there is none.
struct DiaryColumn {
    const char* field;
    const char* title;
    const char* hint;
};

// The order here is the column order: fieldAt, headerData and refreshWaitingTimes all index this
// table by position, and refreshWaitingTimes takes the last entry, CALCTIEMPO, as the waiting
// column. Reordering the entries moves those meanings too.
const DiaryColumn kColumns[] = {
    {"VISTO", ".", "Visto / Pendiente"},
    {"ID", "Visita", nullptr},
    {"CALCFECHA", "Fecha", nullptr},
    {"CALCMEDICO", "Médico", nullptr},
    {"CALCSEGURO", "Seguro", nullptr},
    {"CALCAPPNOM", "Apellidos y nombre", nullptr},
    {"HISTORIA", "Historia", nullptr},
    {"NUMFRA", "Fac", "Facturas emitidas"},
    {"VACIOP", "OP", "Observaciones de paciente"},
    {"VACIO", "OV", "Observaciones de visita"},
    {"CALCDOC", "Doc", "Documentos adjuntos en esta visita"},
    {"CALCTIEMPO", "Espera", "Tiempo de espera"},
};

// The columns drawn as an icon only.
bool iconColumn(const QString& field) {
    // Used both to blank the formatted text in the constructor and to centre the cell in data, so
    // the two always cover the same columns.
    return field == QLatin1String("VISTO") || field == QLatin1String("VACIOP") ||
           field == QLatin1String("VACIO") || field == QLatin1String("CALCDOC");
}

const QIcon& seenIcon() {
    // Built once on the first call and kept for the rest of the program; each of the four badges
    // works the same way.
    static const QIcon icon = letterBadge(QLatin1Char('V'), QColor(0x2e, 0x8b, 0x57));
    return icon;
}
const QIcon& waitingIcon() {
    static const QIcon icon = letterBadge(QLatin1Char('P'), QColor(0xd2, 0x69, 0x1e));
    return icon;
}
const QIcon& notesIcon() {
    static const QIcon icon = letterBadge(QLatin1Char('O'), QColor(0x1e, 0x64, 0xc8));
    return icon;
}
const QIcon& documentsIcon() {
    static const QIcon icon = letterBadge(QLatin1Char('D'), QColor(0x80, 0x50, 0xa0));
    return icon;
}

} // namespace

// Titles are read as UTF-8 because some carry accents; the field names are plain ASCII.
VisitDiaryModel::VisitDiaryModel(fb::DataSet* diary, QObject* parent) : fb::DataSetModel(diary, parent) {
    QStringList fields, titles;
    for (const DiaryColumn& c : kColumns) {
        fields << QLatin1String(c.field);
        titles << QString::fromUtf8(c.title);
    }
    setColumns(fields, titles);
    setReadOnly(true);
    for (const DiaryColumn& c : kColumns)
        if (iconColumn(QLatin1String(c.field)))
            setFormatter(QLatin1String(c.field), [](const QVariant&) { return QString(); });
}

// An out-of-range column, including the -1 of an invalid index, gives an empty field. That matches
// no name below, so it yields Other in cellOf and no role data in data.
QString VisitDiaryModel::fieldAt(int column) const {
    return column >= 0 && column < static_cast<int>(std::size(kColumns))
               ? QLatin1String(kColumns[column].field)
               : QString();
}

DiaryCell VisitDiaryModel::cellOf(int column) const {
    const QString field = fieldAt(column);
    if (field == QLatin1String("NUMFRA"))
        return DiaryCell::Invoices;
    if (field == QLatin1String("VACIOP"))
        return DiaryCell::PatientNotes;
    if (field == QLatin1String("VACIO"))
        return DiaryCell::VisitNotes;
    if (field == QLatin1String("CALCDOC"))
        return DiaryCell::Documents;
    return DiaryCell::Other;
}

void VisitDiaryModel::refreshWaitingTimes() {
    // The waiting-time column is the table's last entry: with 12 entries, that is column 11.
    const int last = static_cast<int>(std::size(kColumns)) - 1;
    // With no rows, index(0, last) would be invalid, so nothing is emitted.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, last), index(rowCount() - 1, last), {Qt::DisplayRole});
}

QVariant VisitDiaryModel::data(const QModelIndex& index, int role) const {
    const fb::DataSet* diary = dataSet();
    // Rows beyond the data set's record count get no data, even if the view asks for them.
    if (!diary || !index.isValid() || index.row() >= diary->recordCount())
        return {};
    const QString field = fieldAt(index.column());
    const fb::RecordView row = diary->record(index.row());
    switch (role) {
    case Qt::DecorationRole:
        // A row counts as seen only when the trimmed VISTO is exactly "S". Any other value,
        // including null or "N", shows the pending badge.
        if (field == QLatin1String("VISTO"))
            return row.asString("VISTO").trimmed() == QLatin1String("S") ? seenIcon() : waitingIcon();
        // The observation badge appears when the field's value converts to false; a true value
        // leaves the cell blank. The document badge works the other way round.
        if ((field == QLatin1String("VACIOP") || field == QLatin1String("VACIO")) &&
            !row.value(field).toBool())
            return notesIcon();
        if (field == QLatin1String("CALCDOC") && row.value(field).toBool())
            return documentsIcon();
        return {};
    case Qt::BackgroundRole:
        // Only a positive NUMFRA paints the cell; zero or null keeps the default background.
        if (field == QLatin1String("NUMFRA") && row.asInt("NUMFRA") > 0)
            return QColor(Qt::green); // lime
        return {};
    case Qt::ForegroundRole:
        // Applies to every column of the row, not to one cell.
        if (row.asString("LOPDNO").trimmed() == QLatin1String("S"))
            return QColor(Qt::red);
        return {};
    case Qt::TextAlignmentRole:
        if (iconColumn(field))
            return int(Qt::AlignCenter);
        return {};
    default:
        // The display role lands here, so the base model applies the blank formatters set in the
        // constructor.
        return fb::DataSetModel::data(index, role);
    }
}

QVariant VisitDiaryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal) {
        // Only columns with a non-null hint get a tooltip. Vertical headers and other roles go to
        // the base model.
        if (section >= 0 && section < static_cast<int>(std::size(kColumns)) && kColumns[section].hint)
            return QString::fromUtf8(kColumns[section].hint);
        return {};
    }
    return fb::DataSetModel::headerData(section, orientation, role);
}

} // namespace pv
