/*
 * A painted month grid under a navigation bar. month_ holds a CalendarMonth whose 6 x 7 cells
 * carry a day number, colours, a mark and a count. InitMes resets month_ through pv::InitMes and
 * emits monthChanged, so the owner can answer with setMonth and coloured cells. Geometry is
 * computed on demand: gridRect starts below the bar, and cellRectAt divides it into 7 columns and
 * 6 rows under a header strip. paintEvent and dateAt both use cellRectAt, so drawing and
 * hit-testing agree. A click sets selected_ and emits dayClicked only for a real day, and only
 * while interactive_ is on.
 */
#include "agenda/tfrcalendario.h"

#include "platform/color/wincolor.h"
#include "platform/runtime/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// Height in pixels of the weekday header strip; cellRectAt places the six week rows below it.
constexpr int kHeaderHeight = 20;

QToolButton* navButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TfrCalendario::TfrCalendario(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TfrCalendario"));
    navigation_ = new QWidget(this);
    caption_ = new QLabel(navigation_);
    caption_->setObjectName(QStringLiteral("LbMes"));
    caption_->setAlignment(Qt::AlignCenter);
    QFont bold = caption_->font();
    bold.setBold(true);
    // The caption is 1.2 times the default size: for example, 9 points become 10.8.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    caption_->setFont(bold);
    QToolButton* previous = navButton(navigation_, "SbAnterior", QStringLiteral("◀"));
    QToolButton* next = navButton(navigation_, "SbSiguiente", QStringLiteral("▶"));
    QToolButton* now = navButton(navigation_, "SbHoy", QStringLiteral("Hoy"));
    previous->setToolTip(QStringLiteral("Mes anterior"));
    next->setToolTip(QStringLiteral("Mes siguiente"));
    connect(previous, &QToolButton::clicked, this, &TfrCalendario::previousMonth);
    connect(next, &QToolButton::clicked, this, &TfrCalendario::nextMonth);
    connect(now, &QToolButton::clicked, this, &TfrCalendario::today);
    auto* bar = new QHBoxLayout(navigation_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(previous);
    bar->addWidget(caption_, 1);
    bar->addWidget(next);
    bar->addWidget(now);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigation_);
    // The stretch leaves the space below the bar empty in the layout; the grid is painted there by
    // paintEvent, not placed by the layout.
    layout->addStretch(1);
    setMinimumSize(280, 230);
    const QDate now_ = clock().now().date();
    // No monthChanged is emitted here, so the month stays in plain colours until the owner calls
    // today() or InitMes, as TfFestivos does.
    month_ = pv::InitMes(now_.year(), now_.month(), now_);
    caption_->setText(monthCaption(month_.year, month_.month));
}

// This takes the month first and the year second, the reverse of pv::InitMes. The selection is
// cleared because it belonged to the old month, and the signal goes last so the owner's setMonth
// replaces the plain month just built.
void TfrCalendario::InitMes(int month, int year) {
    month_ = pv::InitMes(year, month, clock().now().date());
    selected_ = QDate();
    caption_->setText(monthCaption(year, month));
    update();
    Q_EMIT monthChanged(year, month);
}

void TfrCalendario::setMonth(const CalendarMonth& month) {
    // The selection is kept when the same month is repainted, for example after a toggle, and
    // dropped when a different month arrives.
    if (month.year != month_.year || month.month != month_.month)
        selected_ = QDate();
    month_ = month;
    caption_->setText(monthCaption(month.year, month.month));
    update();
}

void TfrCalendario::previousMonth() {
    // Stepping from day 1 with addMonths handles the change of year: month 1 minus one month gives
    // month 12 of the year before.
    const QDate first = QDate(month_.year, month_.month, 1).addMonths(-1);
    InitMes(first.month(), first.year());
}

void TfrCalendario::nextMonth() {
    const QDate first = QDate(month_.year, month_.month, 1).addMonths(1);
    InitMes(first.month(), first.year());
}

void TfrCalendario::today() {
    const QDate now = clock().now().date();
    InitMes(now.month(), now.year());
}

void TfrCalendario::setNavigationEnabled(bool enabled) {
    navigation_->setEnabled(enabled);
    // interactive_ also gates mousePressEvent, so turning navigation off also makes clicks on days
    // be ignored.
    interactive_ = enabled;
}

const CalendarCell* TfrCalendario::selectedCell() const {
    return selected_.isValid() ? &month_.cell(selected_.day()) : nullptr;
}

QRect TfrCalendario::gridRect() const {
    // The grid begins 4 pixels below the bottom edge of the navigation bar and spans the full
    // width.
    const int top = navigation_->geometry().bottom() + 4;
    return QRect(0, top, width() - 1, height() - top - 1);
}

QRect TfrCalendario::cellRectAt(int week, int column) const {
    const QRect grid = gridRect();
    // Integer division: a grid 419 pixels wide gives columns of 59 pixels, which leaves 6 pixels
    // unused on the right.
    const int w = grid.width() / 7;
    const int h = (grid.height() - kHeaderHeight) / 6;
    return QRect(grid.left() + column * w, grid.top() + kHeaderHeight + week * h, w, h);
}

QRect TfrCalendario::cellRect(int day) const {
    // CalculaPosicion gives week and column counted from 1; cellRectAt takes them counted from 0.
    const GridPlace p = CalculaPosicion(day, month_.firstWeekday());
    return cellRectAt(p.week - 1, p.column - 1);
}

QDate TfrCalendario::dateAt(const QPoint& point) const {
    // All 42 cells are scanned. A point on an empty cell (day 0) or outside the grid gives an
    // invalid date.
    for (int week = 0; week < 6; ++week)
        for (int column = 0; column < 7; ++column)
            if (cellRectAt(week, column).contains(point)) {
                const int day = month_.cells[week][column].day;
                return day > 0 ? QDate(month_.year, month_.month, day) : QDate();
            }
    return {};
}

void TfrCalendario::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect grid = gridRect();
    const int w = grid.width() / 7;
    for (int column = 0; column < 7; ++column) {
        const QRect header(grid.left() + column * w, grid.top(), w, kHeaderHeight);
        // The headers of the last two columns are drawn in red.
        p.setPen(column >= 5 ? QColor(Qt::red) : palette().color(QPalette::WindowText));
        p.drawText(header, Qt::AlignCenter, weekdayHeaders().at(column));
    }
    for (int week = 0; week < 6; ++week)
        for (int column = 0; column < 7; ++column) {
            const CalendarCell& cell = month_.cells[week][column];
            const QRect r = cellRectAt(week, column);
            // Empty cells get the window background, with no border and no number.
            if (cell.day == 0) {
                p.fillRect(r, palette().color(QPalette::Window));
                continue;
            }
            p.fillRect(r, wincolor::toQColor(static_cast<std::int32_t>(cell.background)));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(wincolor::toQColor(static_cast<std::int32_t>(cell.font)));
            p.drawText(r.adjusted(4, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, QString::number(cell.day));
            // The mark is an 8 x 8 square in the cell's bottom-left corner.
            if (cell.marked)
                p.fillRect(QRect(r.left() + 2, r.bottom() - 9, 8, 8),
                           wincolor::toQColor(static_cast<std::int32_t>(cell.markColour)));
            // The count is drawn right-aligned in a small font, and the font is restored
            // afterwards so later cells' day numbers keep the normal font.
            if (cell.count > 0) {
                QFont small(QStringLiteral("Courier New"));
                small.setPointSize(8);
                const QFont normal = p.font();
                p.setFont(small);
                p.setPen(Qt::black);
                p.drawText(QRect(r.left(), r.top() + 10, r.width() - 3, r.height() - 10),
                           Qt::AlignRight | Qt::AlignTop, QString::number(cell.count));
                p.setFont(normal);
            }
            // The selected day is outlined with a 2-pixel highlight pen inside the cell border.
            if (selected_.isValid() && selected_.day() == cell.day) {
                QPen pen(palette().color(QPalette::Highlight));
                pen.setWidth(2);
                p.setPen(pen);
                p.drawRect(r.adjusted(1, 1, -2, -2));
            }
        }
}

void TfrCalendario::mousePressEvent(QMouseEvent* event) {
    if (!interactive_)
        return;
    // Any click replaces the selection. A click on an empty cell clears it and emits nothing.
    selected_ = dateAt(event->position().toPoint());
    update();
    if (selected_.isValid())
        Q_EMIT dayClicked(selected_, event->button(), event->globalPosition().toPoint());
}

} // namespace pv
