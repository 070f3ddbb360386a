/*
 * Saves and restores a form's control values in the favoritos table, keyed by the form's object
 * name and the configuration name. SaveAll and the Save methods only queue rows in pending_.
 * write() then executes the queued rows in one unit of work, first deleting the configuration's
 * rows when SaveAll asked for a replace. LoadAll and LoadFullClb read rows back and find their
 * controls by object name; the other Load methods and configurations query single keys or names
 * directly.
 */
#include "common/tpvformsave.h"

#include "db/datamod.h"
#include "platform/fb/query.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace pv {

namespace {

// The option buttons of a group, in order: the group's "selected index" counts among them.
QList<QRadioButton*> optionsOf(QGroupBox* group) {
    return group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// Matches by class name through inherits, so subclasses of a listed type are saved too.
bool isType(const QObject* object, const QStringList& types) {
    for (const QString& type : types) {
        if (object->inherits(type.toLatin1().constData()))
            return true;
    }
    return false;
}

} // namespace

// NomForm is read once here; renaming the form later does not change the key its rows are saved
// under.
TpvFormSave::TpvFormSave(QWidget* form) : Form(form), NomForm(form ? form->objectName() : QString()) {}

void TpvFormSave::insert(const QString& object, const char* column, const QVariant& value,
                         const QVariant& flag) {
    // Keeps the column pointer itself; every caller in this file passes a string literal.
    pending_.push_back({object, column, value, flag});
}

void TpvFormSave::write() {
    fb::UnitOfWork unit(Tdm::instance().mainDatabase());
    // A replace deletes every row of this form and configuration first, so controls no longer
    // saved leave nothing behind.
    if (replace_)
        fb::execute(unit.main(), QStringLiteral("delete from favoritos where nomform=? and nomconfig=?"),
                    {NomForm, NomConfig});
    for (const Row& row : pending_) {
        // A row with a flag (a list item) fills both texto and bool. Any other row fills only the
        // column it names.
        if (row.flag.isValid())
            fb::execute(unit.main(),
                        QStringLiteral("insert into favoritos (nomform,nomconfig,nomobject,texto,bool) "
                                       "values (?,?,?,?,?)"),
                        {NomForm, NomConfig, row.object, row.value, row.flag});
        else
            fb::execute(
                unit.main(),
                QStringLiteral("insert into favoritos (nomform,nomconfig,nomobject,%1) values (?,?,?,?)")
                    .arg(QLatin1String(row.column)),
                {NomForm, NomConfig, row.object, row.value});
    }
    unit.commit();
    pending_.clear();
    // After writing, the queue is empty and later writes append again, unless SaveAll runs first.
    replace_ = false;
}

void TpvFormSave::SaveAll() {
    // Only queues rows; nothing is stored until write() is called.
    replace_ = true;
    // findChildren is recursive, so controls inside containers are included.
    for (QWidget* control : Form->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        // Controls' own inner parts ("qt_…") are not the screen's controls.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || IgnoreObjectName.contains(name) ||
            !isType(control, SaveObjectType))
            continue;
        if (auto* group = qobject_cast<QGroupBox*>(control)) {
            const QList<QRadioButton*> options = optionsOf(group);
            // Stays -1 when no option is checked, and the last checked option wins.
            int selected = -1;
            for (int i = 0; i < options.size(); ++i)
                if (options[i]->isChecked())
                    selected = i;
            insert(name, "num", selected);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // Check boxes and radio buttons alike are stored as "1" or "0".
            insert(name, "bool", button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            insert(name, "texto", edit->text());
        } else if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
            insert(name, "fecha", picker->dateTime());
        } else if (auto* list = qobject_cast<QListWidget*>(control)) {
            // One row per list item, all under the list's name, each with its text and its check
            // state.
            for (int i = 0; i < list->count(); ++i)
                insert(name, "texto", list->item(i)->text(),
                       list->item(i)->checkState() == Qt::Checked ? QStringLiteral("1")
                                                                  : QStringLiteral("0"));
        }
    }
}

void TpvFormSave::LoadAll() {
    fb::DataSet rows(Tdm::instance().reading());
    OpenDataSetSql(rows,
                   QStringLiteral("select * from favoritos where nomform=:NOMFORM and nomconfig=:NOMCONFIG"),
                   {{QStringLiteral("NOMFORM"), NomForm}, {QStringLiteral("NOMCONFIG"), NomConfig}});
    rows.fetchAll();
    for (int r = 0; r < rows.recordCount(); ++r) {
        const fb::RecordView row = rows.record(r);
        // findChild searches recursively by object name; rows whose control no longer exists are
        // skipped.
        QWidget* control = Form->findChild<QWidget*>(row.asString("NOMOBJECT"));
        if (!control)
            continue;
        const bool flag = row.asString("BOOL") == QLatin1String("1");
        if (auto* group = qobject_cast<QGroupBox*>(control)) {
            const QList<QRadioButton*> options = optionsOf(group);
            const int index = row.asInt("NUM");
            // An index out of range, including the -1 saved for no selection, leaves the group as
            // it is.
            if (index >= 0 && index < options.size())
                options[index]->setChecked(true);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setChecked(flag);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(row.asString("TEXTO"));
        } else if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
            picker->setDateTime(row.asDateTime("FECHA"));
        } else if (auto* list = qobject_cast<QListWidget*>(control)) {
            // Items are matched by exact text: every item with that text is set, and items with no
            // saved row keep their state.
            const QList<QListWidgetItem*> items = list->findItems(row.asString("TEXTO"), Qt::MatchExactly);
            for (QListWidgetItem* item : items)
                item->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// Like SaveAll, these only queue a row for write().
void TpvFormSave::SaveBoolean(const QString& key, bool value) {
    insert(key, "bool", value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TpvFormSave::SaveInteger(const QString& key, int value) {
    insert(key, "num", value);
}

void TpvFormSave::SaveString(const QString& key, const QString& value) {
    insert(key, "texto", value);
}

bool TpvFormSave::LoadBoolean(const QString& key) {
    return fb::value::toString(fb::queryValue(
               Tdm::instance().reading(),
               QStringLiteral("select bool from favoritos where nomform=? and nomconfig=? and nomobject=?"),
               {NomForm, NomConfig, key})) == QLatin1String("1");
}

int TpvFormSave::LoadInteger(const QString& key) {
    return static_cast<int>(fb::value::toInt64(fb::queryValue(
        Tdm::instance().reading(),
        QStringLiteral("select num from favoritos where nomform=? and nomconfig=? and nomobject=?"),
        {NomForm, NomConfig, key})));
}

QStringList TpvFormSave::LoadStringList(const QString& key) {
    QStringList list;
    for (const auto& row : fb::queryRows(
             Tdm::instance().reading(),
             QStringLiteral("select texto from favoritos where nomform=? and nomconfig=? and nomobject=?"),
             {NomForm, NomConfig, key}))
        list << fb::value::toString(row.at(0));
    return list;
}

bool TpvFormSave::LoadFullClb(const QString& name) {
    auto* list = Form->findChild<QListWidget*>(name);
    if (!list)
        return false;
    // Unlike LoadAll, which only ticks items already present, this rebuilds the list entirely from
    // the saved rows and returns false when no list has that name.
    list->clear();
    for (const auto& row : fb::queryRows(
             Tdm::instance().reading(),
             QStringLiteral(
                 "select texto, bool from favoritos where nomform=? and nomconfig=? and nomobject=?"),
             {NomForm, NomConfig, name})) {
        auto* item = new QListWidgetItem(fb::value::toString(row.at(0)), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(fb::value::toString(row.at(1)) == QLatin1String("1") ? Qt::Checked
                                                                                 : Qt::Unchecked);
    }
    return true;
}

QStringList TpvFormSave::configurations(const QString& form) {
    QStringList names;
    for (const auto& row : fb::queryRows(
             Tdm::instance().reading(),
             QStringLiteral("select distinct nomconfig from favoritos where nomform=? order by nomconfig"),
             {form}))
        names << fb::value::toString(row.at(0));
    return names;
}

// Deletes at once in its own committed unit, apart from any rows queued in pending_.
void TpvFormSave::remove(const QString& form, const QString& configuration) {
    fb::UnitOfWork unit(Tdm::instance().mainDatabase());
    fb::execute(unit.main(), QStringLiteral("delete from favoritos where nomform=? and nomconfig=?"),
                {form, configuration});
    unit.commit();
}

} // namespace pv
