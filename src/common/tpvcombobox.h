#pragma once

#include <QComboBox>

namespace pv {

namespace fb {
class DataSet;
}

// A drop-down list whose items carry keys: integers written in decimal, or texts.
class TpvComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TpvComboBox(QWidget* parent = nullptr);

    void Zap();
    void LoadInt(const QString& text, int key);
    void LoadStr(const QString& text, const QString& key);
    // Zap; the "all" entry first (key 0) when `allText` is given; one item per row of the data set;
    // the first item selected when there is an "all" entry, none otherwise.
    void LoadAll(fb::DataSet& dataSet, const QString& textField, const QString& allText,
                 const QString& keyField);

    int GetKeyInt() const;     // 0 when nothing is selected
    QString GetKeyStr() const; // "0" when nothing is selected
    bool SetKeyInt(int key);   // false, and nothing selected, when no item has the key
    bool Selected() const { return currentIndex() >= 0; }
    bool SelectedNoPrimero() const { return currentIndex() > 0; }
};

} // namespace pv
