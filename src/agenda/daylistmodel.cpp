/*
 * Shows a DayList as a ten-column table for a Qt view. setDay replaces the whole list inside a
 * model reset, and data answers each role from the line at that row. Separators answer only with
 * their background colour. Every line with text, continuation lines included, gets the insurer's
 * colour and black text, but hints appear only on lines that carry their own appointment's data.
 * The delegate reads the same lines through day() to paint separators as a plain fill and to keep
 * the Seguro cell out of the selection highlight.
 */
#include "agenda/daylistmodel.h"

#include "platform/color/wincolor.h"

#include <QPainter>

namespace pv {

namespace {

// Given to wincolor::toQColor in the same integer form as the insurers' stored colours; the
// separator's row shows it as its background.
constexpr std::int32_t kSeparatorColour = 0x544CFF;
// The fallback for booked lines whose stored colour is zero, does not fit in 32 bits, or gives an
// invalid QColor.
constexpr std::int32_t kBookedWithoutInsurerColour = 0xC0DCC0;

} // namespace

DayListModel::DayListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset makes attached views drop every row and read the new count and data; without it a view
// could still index rows of the old, longer list.
void DayListModel::setDay(const DayList& day) {
    beginResetModel();
    day_ = day;
    endResetModel();
}

// The rows are flat, so an index that is already valid (a child) has no rows under it.
int DayListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(day_.lines.size());
}

int DayListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Only a non-zero value that fits in int32 is converted, because narrowing a larger qint64 would
// wrap into an unrelated value. For example, 0 or 2^32 both fall through to the book's own colour.
QColor DayListModel::lineColour(const DayLine& line) {
    const qint64 stored = line.colorSeguro;
    if (stored != 0 && stored >= std::numeric_limits<std::int32_t>::min() &&
        stored <= std::numeric_limits<std::int32_t>::max()) {
        const QColor c = wincolor::toQColor(static_cast<std::int32_t>(stored));
        if (c.isValid())
            return c;
    }
    return wincolor::toQColor(kBookedWithoutInsurerColour);
}

QVariant DayListModel::data(const QModelIndex& index, int role) const {
    // The bound check covers an index that a view made before a reset shortened the list.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DayLine& l = day_.lines[static_cast<std::size_t>(index.row())];
    // A separator's hora holds the time the morning stopped at, and its other fields are empty;
    // returning nothing for display keeps that time out of the grid.
    if (l.isSeparator()) {
        if (role == Qt::BackgroundRole)
            return wincolor::toQColor(kSeparatorColour);
        return {};
    }
    // `booked` covers continuation lines, which carry their owner's colour, while `data` excludes
    // them so that they show no hints.
    const bool booked = !l.texto.isEmpty();
    const bool data = booked && l.texto != kContinuationText;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Hora:
            return l.hora;
        case Paciente:
            return l.texto;
        case Movil:
            return l.movil;
        case Telefono:
            return l.telefono;
        case Seguro:
            return l.calcSeguro;
        case Obs:
            // Only a flag word is shown, never the observations themselves, and only when the text
            // is not blank.
            return !l.obs.trimmed().isEmpty() ? QStringLiteral("Obs") : QString();
        case Primera:
            // Only "S" counts as a first visit; any other stored value shows nothing.
            return l.primera == u"S" ? QStringLiteral("1ª") : QString();
        case Sms:
            return l.smsEnviado > 0 ? QStringLiteral("Sms") : QString();
        case Email:
            return l.emailEnviado > 0 ? QStringLiteral("@") : QString();
        case Fuera:
            return l.marked() ? QStringLiteral("!") : QString();
        default:
            return {};
        }
    case Qt::BackgroundRole:
        // Free lines return an empty variant, so the view keeps its default background for them.
        return booked ? QVariant(lineColour(l)) : QVariant();
    case Qt::ForegroundRole:
        return booked ? QVariant(QColor(Qt::black)) : QVariant();
    case Qt::ToolTipRole:
        // The hint belongs to the column, not to the cell's value: a booked line with its own data
        // shows "Observaciones" over Obs even when that cell is blank.
        if (!data)
            return {};
        switch (index.column()) {
        case Obs:
            return QStringLiteral("Observaciones");
        case Primera:
            return QStringLiteral("Primera visita");
        case Sms:
            return QStringLiteral("SMS enviado");
        case Email:
            return QStringLiteral("Correo electrónico enviado");
        case Fuera:
            return QStringLiteral("Fuera de horario");
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        // This depends on the enum order: Obs through Fuera, the short mark columns, are centred.
        return index.column() >= Obs ? QVariant(Qt::AlignCenter) : QVariant();
    default:
        return {};
    }
}

QVariant DayListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The captions follow the Column enum order. value() returns an empty string for any section
    // outside 0 to 9.
    static const QStringList captions = {QStringLiteral("Hora"),   QStringLiteral("Paciente"),
                                         QStringLiteral("Móvil"),  QStringLiteral("Teléfono"),
                                         QStringLiteral("Seguro"), QStringLiteral("Obs"),
                                         QStringLiteral("1ª"),     QStringLiteral("Sms"),
                                         QStringLiteral("@"),      QStringLiteral("!")};
    return captions.value(section);
}

void DayListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // If the delegate sits on a view with another model, the cast fails and the cell gets the
    // style's default painting.
    const auto* model = qobject_cast<const DayListModel*>(index.model());
    if (model && index.row() < model->rowCount()) {
        const DayLine& l = model->day().lines[static_cast<std::size_t>(index.row())];
        // Each cell of a separator row fills its own rect with the same colour, so the row reads
        // as one band with no text or selection drawn.
        if (l.isSeparator()) {
            painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
            return;
        }
        // Clearing the selected state lets the style paint the BackgroundRole insurer colour
        // instead of the highlight. This applies to any line with text, continuation lines
        // included.
        if (index.column() == DayListModel::Seguro && !l.texto.isEmpty()) {
            QStyleOptionViewItem plain(option);
            plain.state &= ~QStyle::State_Selected;
            QStyledItemDelegate::paint(painter, plain, index);
            return;
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}

} // namespace pv
