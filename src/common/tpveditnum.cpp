/*
 * Numeric line edits that pass values as fixed-point integers in ten-thousandths. Each printable
 * key press goes through numericKey, which accepts it, refuses it with a beep, or puts a different
 * character in its place. The bound subclass shows the current record's field according to its
 * type and writes the text back on editingFinished, but only when the user changed it.
 */
#include "common/tpveditnum.h"

#include "common/numericentry.h"
#include "platform/fb/dataset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <cmath>

namespace pv {

void wholeNumberField(QLineEdit* edit) {
    // The validator accepts zero to nine digits, so an empty text passes; the edit owns the
    // validator.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
}

TpvEditNum::TpvEditNum(QWidget* parent) : QLineEdit(parent) {}

qint64 TpvEditNum::GetValue() const {
    return numericValue(text());
}

void TpvEditNum::SetValue(qint64 tenThousandths) {
    setText(numericText(tenThousandths));
}

qint64 TpvEditNum::GetAsCurrency() const {
    // Rounds the ten-thousandths value to decimals_ places through roundToDecimals.
    return roundToDecimals(GetValue(), decimals_);
}

qint64 TpvEditNum::GetAsInteger() const {
    return integerValue(text());
}

void TpvEditNum::SetAsInteger(qint64 value) {
    setText(QString::number(value));
}

void TpvEditNum::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool printable = typed.size() == 1 && (typed[0].isPrint() || typed[0] == u'\b');
    // Non-printable keys and Ctrl or Alt combinations go straight to QLineEdit, so navigation,
    // shortcuts and clipboard keys keep working; backspace is the one control character filtered.
    if (!printable || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Tells numericKey whether the whole text is selected, meaning the key will replace everything
    // rather than be inserted into the text.
    const bool whole = hasSelectedText() && selectedText() == text();
    const NumericKey key = numericKey(typed[0], text(), cursorPosition(), whole, decimals_);
    if (!key.accepted) {
        QApplication::beep();
        return;
    }
    // A key accepted as typed goes through normal processing; a substituted character is inserted
    // instead of the original one.
    if (key.insert == typed[0]) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    insert(QString(key.insert));
}

TpvDBEditNum::TpvDBEditNum(QWidget* parent) : TpvEditNum(parent) {
    connect(this, &QLineEdit::editingFinished, this, &TpvDBEditNum::writeField);
}

void TpvDBEditNum::bind(fb::DataSet* dataSet, const QString& field) {
    dataSet_ = dataSet;
    field_ = field;
    connect(dataSet, &fb::DataSet::currentRowChanged, this, &TpvDBEditNum::showField);
    connect(dataSet, &fb::DataSet::resetDone, this, &TpvDBEditNum::showField);
    // Every state change re-shows the field, including a change into edit, unlike the date edit.
    connect(dataSet, &fb::DataSet::stateChanged, this, &TpvDBEditNum::showField);
    showField();
}

void TpvDBEditNum::showField() {
    if (!dataSet_ || !dataSet_->isOpen() || dataSet_->currentRow() < 0) {
        clear();
        return;
    }
    const QVariant v = dataSet_->value(field_);
    if (fb::value::isNull(v)) {
        clear();
        return;
    }
    const fb::FieldDef& def = dataSet_->field(dataSet_->fieldIndex(field_));
    if (def.type == fb::ColumnType::Integer)
        SetAsInteger(fb::value::toInt64(v));
    else if (v.metaType() == QMetaType::fromType<Money>())
        SetValue(v.value<Money>().cents() * 100);
    else // four decimals or a float: shown as it is, not cut to cents
        SetValue(std::llround(fb::value::toDouble(v) * 10000.0));
    setModified(false);
}

void TpvDBEditNum::writeField() {
    if (!dataSet_ || !dataSet_->isOpen() || dataSet_->currentRow() < 0 || !isModified())
        return;
    const fb::FieldDef& def = dataSet_->field(dataSet_->fieldIndex(field_));
    QVariant v;
    // Empty or blank text leaves v an invalid QVariant, so the field is cleared.
    if (!text().trimmed().isEmpty()) {
        const qint64 value = GetValue();
        if (def.type == fb::ColumnType::Integer)
            v = QVariant(static_cast<qlonglong>(value / 10000));
        else if (def.type == fb::ColumnType::Float || def.scale < -2) // more decimals than cents
            v = QVariant(static_cast<double>(value) / 10000.0);
        else
            v = QVariant::fromValue(Money::fromScaled(value, -4));
    }
    dataSet_->edit();
    dataSet_->setValue(field_, v);
    setModified(false);
}

} // namespace pv
