#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QWidget;
class QListWidget;

namespace pv {

// Named favourite settings of a screen, kept in FAVORITOS: the state of the screen's chosen
// controls (option groups, check boxes and option buttons, one-line edits, date pickers, check
// lists) under the screen's name and the configuration's name. Runs on the main transaction.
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

    // Replaces the saved rows of this configuration with the controls' state; commits retaining.
    void SaveAll();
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

private:
    void insert(const QString& object, const char* column, const QVariant& value, const QVariant& flag = {});
};

} // namespace pv
