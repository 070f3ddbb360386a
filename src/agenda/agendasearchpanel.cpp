/*
 * Builds the advanced free-appointment search panel: a start date, seven weekday boxes, a time
 * restriction with hour and minute combos, and a duration combo, all read back together by
 * criteria. Every criterion edit goes through criterionChanged to setFound(false), so the search
 * button reads "Buscar" and asks for a fresh search. After the caller reports a hit with
 * setFound(true), the same button reads "Siguiente" and asks for the next one. searchRequested
 * carries true to continue and false to start over.
 */
#include "agenda/agendasearchpanel.h"

#include "platform/runtime/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv {

AgendaSearchPanel::AgendaSearchPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PnBusquedaAvanzada"));
    // Starts at today's date from the program's clock, which clear uses again.
    from_ = new QDateEdit(clock().now().date(), this);
    from_->setObjectName(QStringLiteral("DtpAPartirDel"));
    from_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    from_->setCalendarPopup(true);

    auto* daysBox = new QGroupBox(QStringLiteral("Dias"), this);
    auto* daysLayout = new QGridLayout(daysBox);
    const QStringList names = {QStringLiteral("Lunes"),     QStringLiteral("Martes"),
                               QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
                               QStringLiteral("Viernes"),   QStringLiteral("Sábado"),
                               QStringLiteral("Domingo")};
    for (int d = 0; d < 7; ++d) {
        auto* box = new QCheckBox(names.at(d), daysBox);
        box->setObjectName(QStringLiteral("CbDiaBus%1").arg(d + 1));
        box->setChecked(true);
        days_[static_cast<std::size_t>(d)] = box;
        daysLayout->addWidget(box, d / 2, d % 2);
        connect(box, &QCheckBox::toggled, this, &AgendaSearchPanel::criterionChanged);
    }
    auto* all = new QPushButton(QStringLiteral("Todos"), daysBox);
    auto* none = new QPushButton(QStringLiteral("Ninguno"), daysBox);
    // Each box that actually changes state fires criterionChanged, so these buttons also restart
    // the search.
    connect(all, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : days_)
            b->setChecked(true);
    });
    connect(none, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : days_)
            b->setChecked(false);
    });
    daysLayout->addWidget(all, 4, 0);
    daysLayout->addWidget(none, 4, 1);

    auto* timeBox = new QGroupBox(QStringLiteral("Horario"), this);
    any_ = new QRadioButton(QStringLiteral("Cualquiera"), timeBox);
    before_ = new QRadioButton(QStringLiteral("Antes de"), timeBox);
    after_ = new QRadioButton(QStringLiteral("A partir de"), timeBox);
    any_->setChecked(true);
    hour_ = new QComboBox(timeBox);
    for (int h = 0; h < 24; ++h)
        hour_->addItem(QString::number(h));
    minute_ = new QComboBox(timeBox);
    // Steps of 5 minutes: index i shows i * 5, giving 12 entries from 00 to 55. criteria turns the
    // index back into minutes.
    for (int m = 0; m < 60; m += 5)
        minute_->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    auto* timeLayout = new QGridLayout(timeBox);
    timeLayout->addWidget(any_, 0, 0, 1, 2);
    timeLayout->addWidget(before_, 1, 0, 1, 2);
    timeLayout->addWidget(after_, 2, 0, 1, 2);
    timeLayout->addWidget(new QLabel(QStringLiteral("Hora"), timeBox), 3, 0);
    auto* hourRow = new QHBoxLayout;
    hourRow->addWidget(hour_);
    hourRow->addWidget(minute_);
    timeLayout->addLayout(hourRow, 3, 1);
    // The hour and minute combos are shown only for "Antes de" or "A partir de".
    const auto showHour = [this] {
        hour_->setVisible(!any_->isChecked());
        minute_->setVisible(!any_->isChecked());
    };
    for (QRadioButton* b : {any_, before_, after_})
        connect(b, &QRadioButton::toggled, this, [this, showHour] {
            showHour();
            criterionChanged();
        });
    // Sets the initial state: with "Cualquiera" checked, the combos start hidden.
    showHour();

    duration_ = new QComboBox(this);
    duration_->setObjectName(QStringLiteral("CbDuracion"));
    search_ = new QPushButton(QStringLiteral("Buscar"), this);
    search_->setObjectName(QStringLiteral("BbBuscarHueco"));
    restart_ = new QPushButton(QStringLiteral("Reiniciar búsqueda"), this);
    auto* clean = new QPushButton(QStringLiteral("Limpiar"), this);
    auto* close = new QPushButton(QStringLiteral("Cerrar"), this);
    // found_ is false for a new search and true to go on after a hit. "Reiniciar búsqueda" always
    // asks for a new search.
    connect(search_, &QPushButton::clicked, this, [this] { Q_EMIT searchRequested(found_); });
    connect(restart_, &QPushButton::clicked, this, [this] { Q_EMIT searchRequested(false); });
    connect(clean, &QPushButton::clicked, this, &AgendaSearchPanel::clear);
    connect(close, &QPushButton::clicked, this, &AgendaSearchPanel::closeRequested);
    // from_ is not a combo box, so the cast skips it; its dateChanged signal is connected
    // separately below.
    for (QWidget* w : {static_cast<QWidget*>(from_), static_cast<QWidget*>(hour_),
                       static_cast<QWidget*>(minute_), static_cast<QWidget*>(duration_)})
        if (auto* combo = qobject_cast<QComboBox*>(w))
            connect(combo, &QComboBox::currentIndexChanged, this, &AgendaSearchPanel::criterionChanged);
    connect(from_, &QDateEdit::dateChanged, this, &AgendaSearchPanel::criterionChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("A partir del"), this));
    layout->addWidget(from_);
    layout->addWidget(daysBox);
    layout->addWidget(timeBox);
    layout->addWidget(new QLabel(QStringLiteral("Duración"), this));
    layout->addWidget(duration_);
    layout->addWidget(search_);
    layout->addWidget(restart_);
    auto* lower = new QHBoxLayout;
    lower->addWidget(clean);
    lower->addWidget(close);
    layout->addLayout(lower);
    layout->addStretch(1);
    setFound(false);
}

void AgendaSearchPanel::setDurations(const QStringList& durations) {
    duration_->clear();
    duration_->addItems(durations);
    // Selects the first duration, or nothing when the list is empty.
    duration_->setCurrentIndex(durations.isEmpty() ? -1 : 0);
}

SearchCriteria AgendaSearchPanel::criteria() const {
    SearchCriteria c;
    c.from = from_->date();
    for (std::size_t d = 0; d < 7; ++d)
        c.days[d] = days_[d]->isChecked();
    c.horario = before_->isChecked()  ? SearchCriteria::Horario::AntesDe
                : after_->isChecked() ? SearchCriteria::Horario::APartirDe
                                      : SearchCriteria::Horario::Cualquiera;
    // For example, hour index 9 and minute index 6 give 09:30. The time is filled in even when
    // "Cualquiera" is chosen.
    c.hora = QTime(hour_->currentIndex(), minute_->currentIndex() * 5);
    c.duracion = durationMinutes(duration_->currentText());
    return c;
}

bool AgendaSearchPanel::anyDay() const {
    return std::any_of(days_.begin(), days_.end(), [](const QCheckBox* b) { return b->isChecked(); });
}

void AgendaSearchPanel::setFound(bool found) {
    found_ = found;
    search_->setText(found ? QStringLiteral("Siguiente") : QStringLiteral("Buscar"));
    // Restarting is offered only while a search is under way.
    restart_->setEnabled(found);
}

void AgendaSearchPanel::criterionChanged() {
    setFound(false);
}

void AgendaSearchPanel::clear() {
    // These setters fire criterionChanged only when a value actually changes. The final
    // setFound(false) covers the case in which nothing changed.
    from_->setDate(clock().now().date());
    for (QCheckBox* b : days_)
        b->setChecked(true);
    any_->setChecked(true);
    hour_->setCurrentIndex(0);
    minute_->setCurrentIndex(0);
    duration_->setCurrentIndex(duration_->count() > 0 ? 0 : -1);
    setFound(false);
}

} // namespace pv
