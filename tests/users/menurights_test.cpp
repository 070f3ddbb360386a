// Menu access rights: the tree of keys, the tick propagation of the per-user editor and what
// both editors store.

#include "users/menurights.h"
#include "usersfixture.h"

using namespace pv;

namespace {

// Every test reads the same static rights tree, so node indices agree across the whole file.
const MenuTree& tree() {
    return MenuTree::rights();
}

// A key missing from the tree adds a non-fatal failure, and the -1 from indexOf is passed on to
// the caller.
int node(const char* key) {
    const int index = tree().indexOf(QLatin1String(key));
    EXPECT_GE(index, 0) << key;
    return index;
}

// Maps node indices back to their keys in the given order, so results can be compared with
// string-list literals.
QStringList keysOf(const std::vector<int>& nodes) {
    QStringList keys;
    for (int n : nodes)
        keys << tree().node(n).key;
    return keys;
}

TEST(MenuTree, TheSixtyEightKeysWithoutTheAdministratorsMenu) {
    EXPECT_EQ(tree().size(), 68);
    QStringList roots = keysOf(tree().roots());
    EXPECT_EQ(roots, (QStringList{"miMenu", "ablas1", "Facturacin1", "miCobrosPrincipal", "Listados1",
                                  "miEstadisticas", "Configuracion1"}));
    EXPECT_EQ(tree().indexOf(QStringLiteral("miAdministrador")), -1);
    EXPECT_EQ(tree().indexOf(QStringLiteral("miAccesoamenu")), -1);
    // Seventeen descendants is why unticking Facturacin1 later stores 18 rows: the menu itself
    // plus everything under it.
    EXPECT_EQ(tree().descendants(node("Facturacin1")).size(), 17u);
    EXPECT_EQ(keysOf(tree().node(node("miBaremosMenu")).children),
              (QStringList{"miBaremos", "miCopiarBaremos", "miAumentarBaremos"}));
    EXPECT_EQ(keysOf(tree().ancestors(node("miCopiarBaremos"))),
              (QStringList{"miBaremosMenu", "Facturacin1"}));
    EXPECT_EQ(tree().path(node("miCopiarBaremos")), QStringLiteral("Facturación : Baremos : Copiar Baremos"));
    // A 40-character key comes out of menuRightsKey cut to 30 characters.
    EXPECT_EQ(menuRightsKey(QString(40, u'x')).size(), 30);
}

TEST(UserMenuRights, UntickingGoesDownTickingGoesUp) {
    // An empty set of denied keys means every node starts ticked.
    UserMenuRights rights(tree(), {});
    rights.setTicked(node("Facturacin1"), false);
    for (int n : tree().descendants(node("Facturacin1")))
        EXPECT_FALSE(rights.ticked(n)) << tree().node(n).key.toStdString();
    // miSeguros lies under Facturacin1 and goes with it, while miVisitas lies outside and keeps
    // its tick.
    EXPECT_TRUE(rights.ticked(node("miSeguros")) == false);
    EXPECT_TRUE(rights.ticked(node("miVisitas")));

    // Ticking a leaf ticks each of its ancestors, here miBaremosMenu and Facturacin1, but no
    // sibling.
    rights.setTicked(node("miCopiarBaremos"), true);
    EXPECT_TRUE(rights.ticked(node("miCopiarBaremos")));
    EXPECT_TRUE(rights.ticked(node("miBaremosMenu")));
    EXPECT_TRUE(rights.ticked(node("Facturacin1")));
    EXPECT_FALSE(rights.ticked(node("miBaremos"))) << "siblings stay as they were";

    // invert flips each node on its own: miVisitas was ticked and becomes unticked, and miBaremos
    // goes the other way.
    rights.invert();
    EXPECT_FALSE(rights.ticked(node("miVisitas")));
    EXPECT_TRUE(rights.ticked(node("miBaremos")));
    rights.markAll();
    EXPECT_TRUE(rights.ticked(node("miBaremos")));
    rights.unmarkAll();
    EXPECT_FALSE(rights.ticked(node("miVisitas")));
}

class MenuRightsTest : public pvtest::UsersTest {
protected:
    QStringList rowsOf(int user) {
        // The denied keys come without a fixed order, so they are sorted before being compared
        // with the sorted literals below.
        QStringList keys = QStringList(deniedMenuKeys(*dm, user).values());
        keys.sort();
        return keys;
    }
};

TEST_F(MenuRightsTest, ThePerUserEditorStoresWhatIsUnticked) {
    const int id = addUser({QStringLiteral("DR. GIL")});
    UserMenuRights rights(tree(), deniedMenuKeys(*dm, id));
    rights.setTicked(node("Facturacin1"), false);
    rights.save(*dm, id);
    // The count is read through a separate attachment, so the rows must already be committed.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from menusu where idusu=?"), {id}).toInt(), 18)
        << "saved and committed at once";

    // Ticking "Copiar Baremos" back ticks both of its menus: three rows go.
    UserMenuRights again(tree(), deniedMenuKeys(*dm, id));
    // miHonorarios is still unticked, which shows that the second editor was loaded from the rows
    // the first one stored.
    EXPECT_FALSE(again.ticked(node("miHonorarios")));
    again.setTicked(node("miCopiarBaremos"), true);
    again.save(*dm, id);
    const QStringList left = rowsOf(id);
    // The 18 rows minus those of miCopiarBaremos and its two ancestors leave 15.
    EXPECT_EQ(left.size(), 15);
    for (const char* key : {"miCopiarBaremos", "miBaremosMenu", "Facturacin1"})
        EXPECT_FALSE(left.contains(QLatin1String(key))) << key;
    EXPECT_TRUE(left.contains(QStringLiteral("miBaremos")));
}

TEST_F(MenuRightsTest, ThePerCommandEditor) {
    const int a = addUser({QStringLiteral("A")});
    const int b = addUser({QStringLiteral("B")});
    // Column indices of ticked and setTicked follow the order of the user list: a is 0 and b is 1.
    CommandMenuRights rights(tree(), {a, b}, CommandMenuRights::loadRows(*dm));
    rights.selectNode(node("miBaremosMenu"));
    EXPECT_TRUE(rights.ticked(0));
    EXPECT_FALSE(rights.changed());
    rights.setTicked(0, false);
    EXPECT_TRUE(rights.changed());
    rights.save(*dm);
    EXPECT_FALSE(rights.changed());
    // Only the submenu and its three children are stored; the Facturacin1 row above it is not.
    EXPECT_EQ(rowsOf(a), (QStringList{"miAumentarBaremos", "miBaremos", "miBaremosMenu", "miCopiarBaremos"}))
        << "denying a submenu denies everything in it";
    EXPECT_TRUE(rowsOf(b).isEmpty());

    // Granting "Baremos" back removes its row and those of every menu above it.
    sql(QStringLiteral("insert into menusu (idusu, opcion) values (?, 'Facturacin1')"), {a});
    CommandMenuRights fresh(tree(), {a, b}, CommandMenuRights::loadRows(*dm));
    fresh.selectNode(node("miBaremos"));
    // User a reads as unticked for miBaremos because its parent miBaremosMenu is denied.
    EXPECT_FALSE(fresh.ticked(0));
    EXPECT_TRUE(fresh.ticked(1));
    // markAll ticks every user for the selected node, so saving drops a's rows for miBaremos,
    // miBaremosMenu and Facturacin1 and keeps the two siblings.
    fresh.markAll();
    fresh.save(*dm);
    EXPECT_EQ(rowsOf(a), (QStringList{"miAumentarBaremos", "miCopiarBaremos"}));
    // A total of 2 confirms that b has no rows and that nothing else was written.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from menusu")).toInt(), 2);
}

} // namespace
