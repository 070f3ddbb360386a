#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace pv {

class TpvComboBox;
namespace fb {
class DataSet;
}

// Ties plain widgets to the fields of a data set's current record, the way data-aware controls
// do: each widget shows its field whenever the record changes, and a change the user makes
// puts the record in edit and writes the field at once. Changes made by the program (showing
// a record) never count as the user's.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(fb::DataSet* dataSet, QObject* parent = nullptr);

    // Text; `upperCase` turns what is typed into capitals. The field's length limits the edit
    // when `maxLength` is 0.
    void bindText(QLineEdit* edit, const QString& field, bool upperCase = false, int maxLength = 0);
    // An editable drop-down whose text is the field (lists of suggestions).
    void bindEditableText(QComboBox* combo, const QString& field, bool upperCase = false);
    // A tick box over a one-character flag: ticked when the field equals `on` (after trimming).
    void bindFlag(QCheckBox* box, const QString& field, const QString& on = QStringLiteral("S"),
                  const QString& off = QStringLiteral("N"));
    // A fixed drop-down whose item i stands for `values[i]` of a text field.
    void bindChoice(QComboBox* combo, const QString& field, const QStringList& values);
    // A drop-down of keyed items (integers) over an integer field.
    void bindLookup(TpvComboBox* combo, const QString& field);

    // Shows the current record again in every bound widget.
    void showRecord();
    fb::DataSet* dataSet() const;

Q_SIGNALS:
    // The user changed the field (after it was written).
    void fieldEdited(const QString& field);

private:
    struct Binding {
        QPointer<QObject> widget;
        std::function<void()> show;
    };
    void write(const QString& field, const QVariant& value);
    bool hasRecord() const;

    QPointer<fb::DataSet> dataSet_;
    std::vector<Binding> bindings_;
    bool showing_ = false; // the program is filling the widgets
    bool writing_ = false; // a user's change is being written
};

} // namespace pv
