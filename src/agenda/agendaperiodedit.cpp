/*
 * Edits one Period as two HH:mm time fields and a combo box of slot lengths in minutes. Every
 * change in the three children is re-emitted as changed, except while setPeriod shows a stored
 * period with their signals blocked. Each time field carries a HoursFirst filter that moves the
 * selection to the hours section on focus.
 */
#include "agenda/agendaperiodedit.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>

namespace pv {

namespace {

// Entering a time field by click or tab selects its hours, so that typing "0930" gives 09:30
// wherever the click fell.
class HoursFirst : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QTimeEdit*>(watched))
                QTimer::singleShot(0, edit, [edit] { edit->setSelectedSection(QDateTimeEdit::HourSection); });
        // Returning false lets the event reach the editor as usual.
        return false;
    }
};

QTimeEdit* timeEdit(QWidget* parent, const QString& name) {
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    // The filter is parented to the edit, so it is deleted together with the edit.
    edit->installEventFilter(new HoursFirst(edit));
    return edit;
}

QString lengthText(int minutes) {
    // Pads to two digits, so 5 gives "05". Zero or a negative length gives an empty string.
    return minutes > 0 ? QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) : QString();
}

} // namespace

AgendaPeriodEdit::AgendaPeriodEdit(const QString& name, QWidget* parent) : QWidget(parent) {
    start_ = timeEdit(this, name + QStringLiteral("I"));
    end_ = timeEdit(this, name + QStringLiteral("F"));
    length_ = new QComboBox(this);
    length_->setObjectName(name + QStringLiteral("INT"));
    length_->addItems(slotLengthChoices());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("desde"), this));
    layout->addWidget(start_);
    layout->addWidget(new QLabel(QStringLiteral("hasta"), this));
    layout->addWidget(end_);
    layout->addWidget(new QLabel(QStringLiteral("Intervalo"), this));
    layout->addWidget(length_);
    connect(start_, &QTimeEdit::timeChanged, this, &AgendaPeriodEdit::changed);
    connect(end_, &QTimeEdit::timeChanged, this, &AgendaPeriodEdit::changed);
    connect(length_, &QComboBox::currentIndexChanged, this, &AgendaPeriodEdit::changed);
}

Period AgendaPeriodEdit::period() const {
    // The combo's text is parsed as a number, so an empty or non-numeric entry yields 0.
    return {start_->time(), end_->time(), length_->currentText().toInt()};
}

void AgendaPeriodEdit::setPeriod(const Period& period) {
    const QSignalBlocker a(start_), b(end_), c(length_);
    start_->setTime(period.start);
    end_->setTime(period.end);
    const QString text = lengthText(period.length);
    int index = length_->findText(text);
    // For example, a stored length of 7 gives "07"; if the choices lack it, it is appended and
    // selected. A length of 0 gives an empty text that is not appended, so a missing match leaves
    // index -1 and no selection.
    if (index < 0 && !text.isEmpty()) {
        // A length the lists do not offer, kept as stored.
        length_->addItem(text);
        index = length_->count() - 1;
    }
    length_->setCurrentIndex(index);
}

void AgendaPeriodEdit::setEditable(bool editable) {
    for (QWidget* w :
         {static_cast<QWidget*>(start_), static_cast<QWidget*>(end_), static_cast<QWidget*>(length_)})
        w->setEnabled(editable);
}

} // namespace pv
