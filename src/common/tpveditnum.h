#pragma once

#include <QLineEdit>
#include <QPointer>

namespace pv {

namespace fb {
class DataSet;
}

// A number typed as digits only (nine at most), which may also be left empty: leaving the field
// empty is leaving it too (editingFinished), for screens where an empty number means something.
void wholeNumberField(QLineEdit* edit);

// Numeric entry: digits, a decimal comma when `decimals` allows it, a leading minus. Values
// pass in ten-thousandths (four fixed decimals).
class TpvEditNum : public QLineEdit {
    Q_OBJECT
public:
    explicit TpvEditNum(QWidget* parent = nullptr);

    int Fdecimales() const { return decimals_; }
    void setFdecimales(int decimals) { decimals_ = decimals; }

    qint64 GetValue() const;
    void SetValue(qint64 tenThousandths);
    // As GetValue, rounded to the edit's decimals.
    virtual qint64 GetAsCurrency() const;
    void SetAsCurrency(qint64 tenThousandths) { SetValue(tenThousandths); }
    qint64 GetAsInteger() const;
    void SetAsInteger(qint64 value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int decimals_ = 0;
};

// A numeric edit bound to a field of a data set: it shows the current record's value and
// writes what was typed back to the field when the user leaves it.
class TpvDBEditNum : public TpvEditNum {
    Q_OBJECT
public:
    explicit TpvDBEditNum(QWidget* parent = nullptr);
    void bind(fb::DataSet* dataSet, const QString& field);
    qint64 GetAsCurrency() const override { return GetValue(); }

private:
    void showField();
    void writeField();
    QPointer<fb::DataSet> dataSet_;
    QString field_;
};

} // namespace pv
