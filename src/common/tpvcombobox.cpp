/*
 * A combo box whose item data are key strings. Integer keys are stored as their decimal text, so
 * GetKeyInt converts back and SetKeyInt looks items up by that text. LoadAll refills the box from
 * every row of a data set.
 */
#include "common/tpvcombobox.h"

#include "platform/fb/dataset.h"

namespace pv {

TpvComboBox::TpvComboBox(QWidget* parent) : QComboBox(parent) {}

void TpvComboBox::Zap() {
    clear();
}

void TpvComboBox::LoadInt(const QString& text, int key) {
    addItem(text, QString::number(key));
}

void TpvComboBox::LoadStr(const QString& text, const QString& key) {
    addItem(text, key);
}

void TpvComboBox::LoadAll(fb::DataSet& dataSet, const QString& textField, const QString& allText,
                          const QString& keyField) {
    Zap();
    if (!allText.isEmpty())
        LoadInt(allText, 0);
    // All rows are fetched before the loop, which reads them by index up to recordCount.
    dataSet.fetchAll();
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        const fb::RecordView record = dataSet.record(row);
        LoadInt(record.asString(textField), record.asInt(keyField));
    }
    // With no "all" entry nothing is selected, so the key getters return their nothing-selected
    // values.
    setCurrentIndex(allText.isEmpty() ? -1 : 0);
}

int TpvComboBox::GetKeyInt() const {
    // A selected item whose key text is not a number also gives 0, the value toInt returns on
    // failure.
    return currentIndex() < 0 ? 0 : currentData().toString().toInt();
}

QString TpvComboBox::GetKeyStr() const {
    return currentIndex() < 0 ? QStringLiteral("0") : currentData().toString();
}

bool TpvComboBox::SetKeyInt(int key) {
    // The lookup compares decimal text, so SetKeyInt(7) finds key "7", whether it was added by
    // LoadInt or by LoadStr, but not "07". A miss sets index -1, which clears the selection.
    const int index = findData(QString::number(key));
    setCurrentIndex(index);
    return index >= 0;
}

} // namespace pv
