#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pv {

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// Fields the administrator adds to patients ("HIST") or visits ("PAX"): each is a row of CPM1
// and a column of CPDATOS (TEXTOnnn, NUMEROnnn or DESPLEnnn) added and dropped at run time; a
// drop-down's options are rows of CPM2; an owner's values are one row of CPDATOS.
enum class CustomFieldType { Text = 0, Number = 1, List = 2 };

struct CustomField {
    int id = 0;
    QString name; // what the user sees
    CustomFieldType type = CustomFieldType::Text;
    QString column; // in CPDATOS
};

struct CustomOption {
    int id = 0;
    QString text;
};

// The custom-field store: it reads through a read-only transaction of its own and makes each
// change a unit of work. Failures are shown with the system's messages and leave nothing half
// done.
class CustomFieldStore {
public:
    explicit CustomFieldStore(fb::Attachment& database);
    ~CustomFieldStore();

    // The fields of one kind in the order the database gives them.
    std::vector<CustomField> fields(const QString& kind);
    // Adds a field: its column first, then its CPM1 row, in one transaction. The new ID, or
    // nothing when it failed (reported).
    std::optional<int> defineField(const QString& kind, const QString& name, CustomFieldType type);
    bool renameField(int id, const QString& name);
    // Drops the column (and every owner's values with it), the options and the field.
    bool deleteField(const CustomField& field);

    std::vector<CustomOption> options(int fieldId);
    void addOption(int fieldId, const QString& text);
    void removeOption(int optionId);

    // The owner's values by column; empty when it has none yet.
    std::map<QString, QVariant> values(const QString& kind, int id1);
    // Writes the owner's values: text and drop-down values as given; numbers as typed, trimmed, 0
    // when blank. The first save creates the owner's row with every field; later ones write only
    // the fields whose typed value differs from `read` (what values() gave when the user began),
    // and only where they still hold it: another workstation's change to other fields stays.
    // Throws fb::RowChangedElsewhere when another workstation changed one of the same fields, or
    // deleted the patient, and fb::Error when the database refuses a value; nothing is changed
    // then.
    void saveValues(const QString& kind, int id1, const std::map<QString, QString>& typed,
                    const std::map<QString, QVariant>& read);

    // The column name the next field of that type takes ("TEXTO004").
    QString nextColumn(CustomFieldType type);

private:
    fb::Attachment& database_;
    std::unique_ptr<fb::Transaction> reading_;
};

// A value as the values window shows it: numbers as digits (0 when empty), the rest as text.
QString shownCustomValue(CustomFieldType type, const QVariant& value);

// Tells the user that no patient custom field is defined yet, and where the administrator does it.
void showNoPatientCustomFields();

// Whether a column name is one of ours (TEXTOnnn, NUMEROnnn, DESPLEnnn): the only names that
// ever reach a statement's text.
bool isCustomColumn(const QString& column);

} // namespace pv
