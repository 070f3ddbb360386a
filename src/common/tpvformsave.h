#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QWidget;
class QListWidget;

namespace pv {

// Named favourite settings of a screen, kept in FAVORITOS: the state of the screen's chosen
// controls (option groups, check boxes and option buttons, one-line edits, date pickers, check
// lists) under the screen's name and the configuration's name. What SaveAll and the Save…
// calls gather is stored by write(), as one unit of work that replaces the configuration's rows.
class TpvFormSave {
public:
    explicit TpvFormSave(QWidget* form);

    QWidget* Form;
    QString NomForm;
    QString NomConfig;
    // Class names of the controls to save ("QCheckBox", "QLineEdit", "QDateEdit", "QListWidget",
    // "QGroupBox" for a group of option buttons, "QRadioButton").
    QStringList SaveObjectType;
    QStringList IgnoreObjectName;

    // Gathers the controls' state, to replace the configuration's rows.
    void SaveAll();
    // Stores what was gathered: the configuration's old rows go, the new ones are written, all
    // or nothing.
    void write();
    // Restores every control that still exists from the saved rows.
    void LoadAll();

    void SaveBoolean(const QString& key, bool value);
    void SaveInteger(const QString& key, int value);
    void SaveString(const QString& key, const QString& value);
    bool LoadBoolean(const QString& key);
    int LoadInteger(const QString& key);
    QStringList LoadStringList(const QString& key);
    // Refills a check list from the key's rows; false when the form has no control of that name.
    bool LoadFullClb(const QString& name);

    // The names of a form's saved configurations, in order.
    static QStringList configurations(const QString& form);
    // Deletes a saved configuration (a unit of work of its own).
    static void remove(const QString& form, const QString& configuration);

private:
    struct Row {
        QString object;
        const char* column;
        QVariant value;
        QVariant flag;
    };
    void insert(const QString& object, const char* column, const QVariant& value, const QVariant& flag = {});
    std::vector<Row> pending_;
    bool replace_ = false;
};

} // namespace pv
