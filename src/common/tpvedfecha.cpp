/*
 * Provides two masked date line edits: one that holds its own accepted date, and one that reads
 * and writes a date field of a data set. Both parse the display text with typedDate, treat an
 * empty result as no date, and run accept() when focus leaves. When accept() refuses, focus is
 * queued to come back to the edit. The bound edit refreshes itself from the data set and writes
 * back only text the user has changed.
 */
#include "common/tpvedfecha.h"

#include "common/dateentry.h"
#include "platform/fb/dataset.h"
#include "platform/runtime/uiservice.h"

#include <QTimer>

namespace pv {

namespace {

// Qt's mask characters are the reverse of the original's: "0" is an optional digit here and
// "9" a required one.
const QString kOptionalDigits = QStringLiteral("00/00/0000;_");
const QString kRequiredDigits = QStringLiteral("99/99/9999;_");

// Focus is restored through a zero-delay single shot, so setFocus runs after the focus change now
// under way has finished. With the edit as context object, the call is dropped if the edit is
// destroyed first.
void keepFocus(QLineEdit* edit) {
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
}

} // namespace

TpvEdFecha::TpvEdFecha(QWidget* parent) : QLineEdit(parent) {
    setInputMask(kOptionalDigits);
}

void TpvEdFecha::SetAsDate(const QDate& date) {
    vFecha_ = date.isValid() ? date : QDate();
    // Only the digits are set and the mask supplies the slashes: 25 March 2016 is set as
    // "25032016" and shown as "25/03/2016".
    setText(vFecha_.isValid() ? vFecha_.toString(QStringLiteral("ddMMyyyy")) : QString());
}

bool TpvEdFecha::accept() {
    const TypedDate typed = typedDate(displayText());
    // An empty field is accepted as no date; only digits that do not form a date are refused.
    if (!typed.empty && !typed.date.isValid()) {
        // The text is compared with the last refused text, so leaving the field and then calling
        // accept() on the same text shows the message once.
        if (refusedText_ != displayText())
            ui().error(QStringLiteral("La fecha introducida no es una fecha valida."));
        refusedText_ = displayText();
        return false;
    }
    // Cleared on success, so refusing the same text again later shows the message again.
    refusedText_.clear();
    vFecha_ = typed.empty ? QDate() : typed.date;
    return true;
}

void TpvEdFecha::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!accept())
        keepFocus(this);
}

TpvDBEdFecha::TpvDBEdFecha(QWidget* parent) : QLineEdit(parent) {
    setInputMask(kRequiredDigits);
}

void TpvDBEdFecha::bind(fb::DataSet* dataSet, const QString& field) {
    dataSet_ = dataSet;
    field_ = field;
    connect(dataSet, &fb::DataSet::currentRowChanged, this, &TpvDBEdFecha::showField);
    connect(dataSet, &fb::DataSet::resetDone, this, &TpvDBEdFecha::showField);
    // A record going into edit keeps what is being typed here; a post or a cancel shows the field.
    connect(dataSet, &fb::DataSet::stateChanged, this, [this](fb::DataSetState state) {
        if (state == fb::DataSetState::Browse || state == fb::DataSetState::Inactive)
            showField();
    });
    showField();
}

void TpvDBEdFecha::showField() {
    QDate date;
    // With no data set, a closed one or no current row, the date stays invalid and the field is
    // shown empty.
    if (dataSet_ && dataSet_->isOpen() && dataSet_->currentRow() >= 0)
        date = fb::value::toDate(dataSet_->value(field_));
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    // Marks the shown value as unmodified, so accept() does not write a value that was only
    // displayed.
    setModified(false);
}

bool TpvDBEdFecha::accept() {
    // Returns true without touching the record when nothing was typed, so merely passing through
    // the field never puts the record into edit.
    if (!dataSet_ || !dataSet_->isOpen() || dataSet_->currentRow() < 0 || !isModified())
        return true;
    const TypedDate typed = typedDate(displayText());
    if (!typed.empty && !typed.date.isValid()) {
        ui().error(QStringLiteral("La fecha introducida es incorrecta"));
        return false;
    }
    dataSet_->edit();
    dataSet_->setValue(field_, typed.empty ? QVariant() : QVariant(typed.date));
    setModified(false);
    return true;
}

void TpvDBEdFecha::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!accept())
        keepFocus(this);
}

} // namespace pv
