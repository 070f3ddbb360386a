// Favourite settings of a screen in FAVORITOS.

#include "common/tpvformsave.h"
#include "support/datamodulefixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace pv;

namespace {

// A screen with one control of each kind the favourites keep.
struct Screen {
    // Its object name, TfListpac, is the nomform the saved rows are stored under.
    QWidget form;
    QGroupBox* group;
    // Radio buttons inside the group box; only QGroupBox is listed for saving, yet the checked
    // option comes back.
    QRadioButton* options[3];
    QCheckBox* check;
    QLineEdit* edit;
    // Named in IgnoreObjectName, so its text must not come back.
    QLineEdit* ignored;
    QDateEdit* date;
    QListWidget* list;

    Screen() {
        form.setObjectName(QStringLiteral("TfListpac"));
        group = new QGroupBox(&form);
        group->setObjectName(QStringLiteral("RgOrden"));
        for (int i = 0; i < 3; ++i) {
            options[i] = new QRadioButton(group);
            options[i]->setObjectName(QStringLiteral("Rb%1").arg(i));
        }
        check = new QCheckBox(&form);
        check->setObjectName(QStringLiteral("CbActivos"));
        edit = new QLineEdit(&form);
        edit->setObjectName(QStringLiteral("EdPoblacion"));
        ignored = new QLineEdit(&form);
        ignored->setObjectName(QStringLiteral("EdNoGuardar"));
        date = new QDateEdit(&form);
        date->setObjectName(QStringLiteral("DtDesde"));
        list = new QListWidget(&form);
        list->setObjectName(QStringLiteral("ClbSeguros"));
        for (const char* name : {"PRIVADO", "MAPFRE", "ASISA"}) {
            auto* item = new QListWidgetItem(QString::fromLatin1(name), list);
            // Made checkable so that each item's check state is what gets stored.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
};

class FormSaveTest : public pvtest::DataModuleTest {};

TEST_F(FormSaveTest, SavesAndRestoresEveryKindOfControl) {
    Screen original;
    original.options[2]->setChecked(true);
    original.check->setChecked(true);
    original.edit->setText(QStringLiteral("León; 'centro'"));
    original.ignored->setText(QStringLiteral("no"));
    original.date->setDate(QDate(2016, 3, 25));
    original.list->item(1)->setCheckState(Qt::Checked);

    TpvFormSave save(&original.form);
    save.NomConfig = QStringLiteral("Mi listado");
    save.SaveObjectType = {QStringLiteral("QGroupBox"), QStringLiteral("QCheckBox"),
                           QStringLiteral("QLineEdit"), QStringLiteral("QDateEdit"),
                           QStringLiteral("QListWidget")};
    save.IgnoreObjectName = {QStringLiteral("EdNoGuardar")};
    // SaveAll gathers the control values and write stores them; the whole pair is done twice here.
    save.SaveAll();
    save.write();
    save.SaveAll();
    save.write(); // saving again replaces, never duplicates
    EXPECT_EQ(committed(QStringLiteral("select count(*) from favoritos where nomform='TfListpac'")).toInt(),
              7);

    Screen restored;
    TpvFormSave load(&restored.form);
    // Same configuration name on a fresh screen, so every restored value must come from the
    // database.
    load.NomConfig = QStringLiteral("Mi listado");
    load.LoadAll();
    EXPECT_TRUE(restored.options[2]->isChecked());
    EXPECT_TRUE(restored.check->isChecked());
    EXPECT_EQ(restored.edit->text(), QStringLiteral("León; 'centro'"));
    EXPECT_EQ(restored.ignored->text(), QString());
    EXPECT_EQ(restored.date->date(), QDate(2016, 3, 25));
    EXPECT_EQ(restored.list->item(1)->checkState(), Qt::Checked);
    // Only MAPFRE at index 1 was checked; PRIVADO must stay unchecked rather than pick up a
    // neighbour's state.
    EXPECT_EQ(restored.list->item(0)->checkState(), Qt::Unchecked);

    Screen other;
    TpvFormSave otherConfig(&other.form);
    // A different configuration name on the same form finds none of the saved values.
    otherConfig.NomConfig = QStringLiteral("Otro");
    otherConfig.LoadAll();
    EXPECT_FALSE(other.check->isChecked()) << "configurations are kept apart";
}

TEST_F(FormSaveTest, SingleKeys) {
    Screen s;
    TpvFormSave save(&s.form);
    save.NomConfig = QStringLiteral("x");
    save.SaveBoolean(QStringLiteral("Ver"), true);
    save.SaveInteger(QStringLiteral("Columnas"), 4);
    save.SaveString(QStringLiteral("Lista"), QStringLiteral("uno"));
    // A second SaveString on the same key adds to it, and LoadStringList returns both values in
    // order.
    save.SaveString(QStringLiteral("Lista"), QStringLiteral("dos"));
    save.write();
    EXPECT_TRUE(save.LoadBoolean(QStringLiteral("Ver")));
    // A key never saved reads as false.
    EXPECT_FALSE(save.LoadBoolean(QStringLiteral("Nada")));
    EXPECT_EQ(save.LoadInteger(QStringLiteral("Columnas")), 4);
    EXPECT_EQ(save.LoadStringList(QStringLiteral("Lista")),
              (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));

    s.list->item(2)->setCheckState(Qt::Checked);
    save.SaveObjectType = {QStringLiteral("QListWidget")};
    save.SaveAll();
    save.write();
    // Clearing the list removes its items, so LoadFullClb must rebuild all three from storage, not
    // just set their check states.
    s.list->clear();
    EXPECT_TRUE(save.LoadFullClb(QStringLiteral("ClbSeguros")));
    ASSERT_EQ(s.list->count(), 3);
    EXPECT_EQ(s.list->item(2)->checkState(), Qt::Checked);
    // Returns false for ClbNoExiste, which neither the form nor the saved data contains.
    EXPECT_FALSE(save.LoadFullClb(QStringLiteral("ClbNoExiste")));
}

} // namespace
