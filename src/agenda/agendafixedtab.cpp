/*
 * Builds the fixed-schedule tab: one grid row per weekday, Monday in row 1 through Sunday in row
 * 7, each with a check box and a morning and an afternoon AgendaPeriodEdit, plus a save button.
 * load fetches the agenda's FixedSchedule from the store, and show puts it on screen with signals
 * blocked, so a load leaves saving disabled. Any later toggle or period change enables the button,
 * and that enabled state is what unsaved reports. save writes shown() through the store; only on
 * success does it disable the button again and emit saved.
 */
#include "agenda/agendafixedtab.h"

#include "agenda/agendaperiodedit.h"
#include "agenda/agendastore.h"
#include "config/runstate.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pv {

namespace {

// Indexed by dayOfWeek - 1, so entry 0 is Monday, the same 1 = Monday numbering that
// QDate::dayOfWeek and FixedSchedule::weekday use.
const QStringList& dayNames() {
    static const QStringList names = {QStringLiteral("Lunes"),     QStringLiteral("Martes"),
                                      QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
                                      QStringLiteral("Viernes"),   QStringLiteral("Sábado"),
                                      QStringLiteral("Domingo")};
    return names;
}

} // namespace

AgendaFixedTab::AgendaFixedTab(AgendaStore& store, bool editable, QWidget* parent)
    : QWidget(parent), store_(store), editable_(editable) {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("<b>Mañana</b>"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("<b>Tarde</b>"), this), 0, 2);
    save_ = new QPushButton(QStringLiteral("Guardar cambios"), this);
    save_->setObjectName(QStringLiteral("BbGuardarHorario"));
    // Day runs from 1 to 7, so one number serves as the weekday, the grid row (row 0 holds the
    // headings) and the suffix of the object names, such as "CbDia3", "D3M" and "D3T".
    for (int day = 1; day <= 7; ++day) {
        DayRow& row = days_[static_cast<std::size_t>(day - 1)];
        row.box = new QCheckBox(dayNames().at(day - 1), this);
        row.box->setObjectName(QStringLiteral("CbDia%1").arg(day));
        row.morning = new AgendaPeriodEdit(QStringLiteral("D%1M").arg(day), this);
        row.afternoon = new AgendaPeriodEdit(QStringLiteral("D%1T").arg(day), this);
        // The columns keep their width while a day's periods are hidden.
        for (AgendaPeriodEdit* period : {row.morning, row.afternoon}) {
            QSizePolicy policy = period->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            period->setSizePolicy(policy);
        }
        grid->addWidget(row.box, day, 0);
        grid->addWidget(row.morning, day, 1);
        grid->addWidget(row.afternoon, day, 2);
        // A user toggle shows or hides the day's periods and marks the tab unsaved. show blocks
        // this signal while loading, so a load never enables saving.
        connect(row.box, &QCheckBox::toggled, this, [this, day] {
            showDay(day);
            save_->setEnabled(true);
        });
        for (AgendaPeriodEdit* period : {row.morning, row.afternoon}) {
            // The save button is the context object, so this connection lasts only as long as the
            // button.
            connect(period, &AgendaPeriodEdit::changed, save_, [this] { save_->setEnabled(true); });
            period->setEditable(editable);
        }
        row.box->setEnabled(editable);
    }
    // Column 3 holds no widgets. Stretching it keeps the three used columns at their natural width
    // on the left.
    grid->setColumnStretch(3, 1);
    save_->setVisible(editable);
    // Disabled until a change is made; unsaved reads this state.
    save_->setEnabled(false);
    connect(save_, &QPushButton::clicked, this, &AgendaFixedTab::save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    layout->addLayout(buttons);
}

void AgendaFixedTab::load(int agenda) {
    agenda_ = agenda;
    show(store_.fixedSchedule(agenda));
}

void AgendaFixedTab::show(const FixedSchedule& schedule) {
    for (int day = 1; day <= 7; ++day) {
        DayRow& row = days_[static_cast<std::size_t>(day - 1)];
        const WeekdaySchedule& w = schedule.weekday(day);
        // Blocking the box keeps setChecked from running the toggled handler, which would enable
        // saving. setPeriod blocks its own children likewise. showDay is then called by hand
        // because the handler did not run.
        const QSignalBlocker blocker(row.box);
        row.box->setChecked(w.consults);
        row.morning->setPeriod(w.morning);
        row.afternoon->setPeriod(w.afternoon);
        showDay(day);
    }
    save_->setEnabled(false);
}

void AgendaFixedTab::showDay(int dayOfWeek) {
    const DayRow& row = days_[static_cast<std::size_t>(dayOfWeek - 1)];
    row.morning->setVisible(row.box->isChecked());
    row.afternoon->setVisible(row.box->isChecked());
}

// Unticked days are read too. Their hidden editors keep their values, so the saved schedule keeps
// their periods.
FixedSchedule AgendaFixedTab::shown() const {
    FixedSchedule schedule;
    for (int day = 1; day <= 7; ++day) {
        const DayRow& row = days_[static_cast<std::size_t>(day - 1)];
        schedule.weekday(day) = {row.box->isChecked(), row.morning->period(), row.afternoon->period()};
    }
    return schedule;
}

bool AgendaFixedTab::unsaved() const {
    // A read-only tab never reports unsaved work.
    return editable_ && save_->isEnabled();
}

bool AgendaFixedTab::save() {
    try {
        store_.saveFixedSchedule(agenda_, shown());
    } catch (const fb::RowChangedElsewhere& e) {
        if (e.kind() == fb::RowChangedElsewhere::Kind::Deleted) {
            ui().warning(e.message() + blankLine() + QStringLiteral("El horario no se ha guardado."));
            return false;
        }
        // What the user typed stays on screen unless he prefers to see what was saved.
        if (ui().confirm(
                e.message() + blankLine() + QStringLiteral("El horario no se ha guardado.") + blankLine() +
                    QStringLiteral("¿ Desea ver el horario guardado ? (se perderá lo que ha escrito)"),
                QStringLiteral("¡ Atención !"), Answer::No))
            load(agenda_);
        return false;
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return false;
    }
    // Reached only when the store threw nothing, so unsaved becomes false only after a real save.
    save_->setEnabled(false);
    Q_EMIT saved();
    return true;
}

} // namespace pv
