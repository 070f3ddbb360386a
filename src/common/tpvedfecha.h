#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>

namespace pv {

namespace fb {
class DataSet;
}

// Date entry under a day/month/year mask. An empty field is "no date"; leaving the field with
// digits that do not make a date shows "La fecha introducida no es una fecha valida." and
// keeps the focus there.
class TpvEdFecha : public QLineEdit {
    Q_OBJECT
public:
    explicit TpvEdFecha(QWidget* parent = nullptr);

    // The last accepted date; invalid for no date.
    QDate GetAsDate() const { return vFecha_; }
    void SetAsDate(const QDate& date);
    // Checks what was typed as leaving the field does; false (and the message) when invalid.
    // The message is not repeated for the same text: a "Guardar" clicked right after leaving the
    // field refuses quietly, the user has just been told.
    bool accept();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QDate vFecha_;
    QString refusedText_;
};

// A date edit bound to a date field of a data set: all eight digits, shown "dd/mm/yyyy" (empty
// for NULL) and written back when the user leaves the field; a text that is not a date shows
// "La fecha introducida es incorrecta" and keeps the focus. An emptied field writes NULL.
class TpvDBEdFecha : public QLineEdit {
    Q_OBJECT
public:
    explicit TpvDBEdFecha(QWidget* parent = nullptr);
    void bind(fb::DataSet* dataSet, const QString& field);
    bool accept();
    // Shows the field again (a value the program set while the record was in edit).
    void showField();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<fb::DataSet> dataSet_;
    QString field_;
};

} // namespace pv
