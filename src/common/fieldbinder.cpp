/*
 * Keeps plain widgets and the current record of a data set in step in both directions. Each bind
 * call connects the widget's user-only signal to write() and stores a closure that fills the
 * widget from its field. The data set's row, reset and state signals run showRecord, which calls
 * every closure. write() puts the record in edit, sets the field and emits fieldEdited, and the
 * showing_ and writing_ flags keep the two directions from feeding each other.
 */
#include "common/fieldbinder.h"

#include "common/dialogparts.h"

#include "common/tpvcombobox.h"
#include "platform/fb/dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>

namespace pv {

FieldBinder::FieldBinder(fb::DataSet* dataSet, QObject* parent) : QObject(parent), dataSet_(dataSet) {
    connect(dataSet, &fb::DataSet::currentRowChanged, this, &FieldBinder::showRecord);
    connect(dataSet, &fb::DataSet::resetDone, this, &FieldBinder::showRecord);
    connect(dataSet, &fb::DataSet::stateChanged, this, &FieldBinder::showRecord);
}

fb::DataSet* FieldBinder::dataSet() const {
    return dataSet_;
}

bool FieldBinder::hasRecord() const {
    return dataSet_ && dataSet_->isOpen() && dataSet_->currentRow() >= 0;
}

void FieldBinder::showRecord() {
    if (writing_)
        return; // the record entering edit: the widgets already show what the user typed
    showing_ = true;
    // A binding whose widget was destroyed is skipped, since its closure holds a raw pointer to
    // that widget.
    for (const Binding& b : bindings_)
        if (b.widget)
            b.show();
    showing_ = false;
}

void FieldBinder::write(const QString& field, const QVariant& value) {
    // Without a current record the change is not stored; the widget keeps the typed text until the
    // next showRecord.
    if (showing_ || !hasRecord())
        return;
    {
        writing_ = true;
        // edit() can emit stateChanged, which would refill the widgets from the stored values and
        // drop what was just typed; writing_ makes showRecord skip that, and the guard clears the
        // flag even if edit() throws.
        const auto done = qScopeGuard([this] { writing_ = false; });
        dataSet_->edit();
    }
    dataSet_->setValue(field, value);
    Q_EMIT fieldEdited(field);
}

void FieldBinder::bindText(QLineEdit* edit, const QString& field, bool upperCase, int maxLength) {
    // With no explicit limit the field's declared length is used: a field of length 40 limits the
    // edit to 40 characters, while a length of 0 or an unknown field leaves it unlimited.
    if (maxLength == 0 && dataSet_ && dataSet_->isOpen()) {
        const int index = dataSet_->fieldIndex(field);
        if (index >= 0 && dataSet_->field(index).length > 0)
            maxLength = dataSet_->field(index).length;
    }
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field, upperCase](const QString& typed) {
        write(field, upperCase ? upperCaseTyped(edit, typed) : typed);
    });
    bindings_.push_back({edit, [this, edit, field] {
                             edit->setText(hasRecord() ? dataSet_->asString(field).trimmed() : QString());
                             edit->setCursorPosition(0);
                         }});
    // A widget bound while a record is current shows it at once; otherwise it waits for the next
    // data-set signal.
    if (hasRecord())
        bindings_.back().show();
}

void FieldBinder::bindEditableText(QComboBox* combo, const QString& field, bool upperCase) {
    combo->setEditable(true);
    // setEditable(true) must come first, because a non-editable combo has no line edit to bind.
    bindText(combo->lineEdit(), field, upperCase);
    // Picking a suggestion from the list is a change too.
    connect(combo, &QComboBox::activated, this,
            [this, combo, field](int) { write(field, combo->currentText()); });
}

void FieldBinder::bindFlag(QCheckBox* box, const QString& field, const QString& on, const QString& off) {
    connect(box, &QCheckBox::clicked, this,
            [this, field, on, off](bool ticked) { write(field, ticked ? on : off); });
    bindings_.push_back({box, [this, box, field, on] {
                             box->setChecked(hasRecord() && dataSet_->asString(field).trimmed() == on);
                         }});
    if (hasRecord())
        bindings_.back().show();
}

void FieldBinder::bindChoice(QComboBox* combo, const QString& field, const QStringList& values) {
    connect(combo, &QComboBox::activated, this, [this, field, values](int index) {
        if (index >= 0 && index < values.size())
            write(field, values[index]);
    });
    bindings_.push_back({combo, [this, combo, field, values] {
                             combo->setCurrentIndex(
                                 hasRecord() ? values.indexOf(dataSet_->asString(field).trimmed()) : -1);
                         }});
    if (hasRecord())
        bindings_.back().show();
}

void FieldBinder::bindLookup(TpvComboBox* combo, const QString& field) {
    connect(combo, &QComboBox::activated, this, [this, combo, field](int) {
        // When no item is selected, a null value is written, which the display closure shows back
        // as an empty selection.
        write(field, combo->Selected() ? QVariant(combo->GetKeyInt()) : QVariant());
    });
    bindings_.push_back({combo, [this, combo, field] {
                             if (!hasRecord() || dataSet_->isNull(field) ||
                                 !combo->SetKeyInt(dataSet_->asInt(field)))
                                 combo->setCurrentIndex(-1);
                         }});
    if (hasRecord())
        bindings_.back().show();
}

} // namespace pv
