/*
 * A dialog that shows one month on a TfrCalendario with its holidays coloured, and turns a day
 * into a holiday, or back into a normal day, on each click, saving the change to the store at
 * once. The calendar's monthChanged signal drives reload, which repaints the shown month from
 * store_.holidays. The calendar's dayClicked signal drives toggle, which reads the clicked cell's
 * colour, writes the opposite state and then reloads.
 */
#include "agenda/tffestivos.h"

#include "agenda/agendastore.h"
#include "agenda/tfrcalendario.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "platform/fb/error.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

TfFestivos::TfFestivos(AgendaStore& store, QWidget* parent) : QDialog(parent), store_(store) {
    setObjectName(QStringLiteral("TfFestivos"));
    setWindowTitle(QStringLiteral("Calendario de dias festivos"));
    auto* note =
        new QLabel(QStringLiteral("Para marcar un día festivo, haga clic en la casilla correspondiente. "
                                  "Para quitarlo, lo mismo."),
                   this);
    note->setWordWrap(true);
    calendar_ = new TfrCalendario(this);
    calendar_->setMinimumSize(420, 320);
    // Every month change (the navigation buttons, InitMes, today) comes back here to be repainted;
    // without this connection the grid would keep its plain colours.
    connect(calendar_, &TfrCalendario::monthChanged, this, &TfFestivos::reload);
    connect(calendar_, &TfrCalendario::dayClicked, this,
            [this](const QDate& date, Qt::MouseButton) { toggle(date); });
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(calendar_, 1);
    layout->addLayout(buttonRow({quit}));
    rememberWindowState(this, 1);
    // today() emits monthChanged, so the first reload happens here. This works only because the
    // connection above already exists; called earlier, the first month would stay unpainted.
    calendar_->today();
}

void TfFestivos::reload() {
    const int year = calendar_->Ano();
    const int month = calendar_->Mes();
    // The month is rebuilt from the shown year and month, today's date and that month's holidays
    // as the store holds them now.
    calendar_->setMonth(holidayMonthView(year, month, clock().now().date(), store_.holidays(year, month)));
}

void TfFestivos::toggle(const QDate& date) {
    if (!date.isValid())
        return;
    // What the cell shows is what the click changes: a red day stops being a holiday.
    const bool holiday = calendar_->month().cell(date.day()).background == calendarcolour::kRed;
    try {
        store_.setHoliday(date, !holiday);
    } catch (const fb::Error& e) {
        ui().error(e.userText());
    }
    reload();
}

} // namespace pv
