// Two workstations on the users of one practice, on the loopback server: changes to different
// fields of a user both survive, one to the same field is reported to the second without losing
// what it typed, a user deleted elsewhere is never "saved", and a failure at the last step of a
// save or a deletion leaves nothing written.

#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "db/datamod.h"
#include "platform/crypto/tpvencrypt.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "users/menurights.h"
#include "users/tfmedicos2.h"
#include "users/usersdata.h"

#include <QLineEdit>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

constexpr int kUser = 10;

// One workstation: its data module and its users list.
struct Workstation {
    Workstation(const RunState& run, const fb::Credentials& credentials, const TpvEncrypt& scrambler)
        : dm(run, credentials), users(dm, scrambler), scrambler(scrambler) {
        users.filter(UserKindFilter::Todos, false);
    }
    // The editor on a user, as the list opens it.
    std::unique_ptr<TfMedicos2> openUser(int id) {
        EXPECT_TRUE(users.medicos().locate(QStringLiteral("ID"), id));
        EXPECT_TRUE(users.reloadForEdit());
        return std::make_unique<TfMedicos2>(users, scrambler, false);
    }
    Tdm dm;
    UsersData users;
    const TpvEncrypt& scrambler;
};

class UsersTwoWorkstationsTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        if (HasFatalFailure())
            return;
        runState().CurrentUserId = -1; // the administrator
        sql(QStringLiteral("insert into medicos (id, nombre, tipo, activo, sinagenda, lopdsw, bloqueado, "
                           "permisos) values (?, 'ANA ROS', 'A', 'S', 'N', 'N', 'N', 'SSSSSSSSS')"),
            {kUser});
        other = std::make_unique<Workstation>(run, credentials(), scrambler);
        mine = std::make_unique<Workstation>(run, credentials(), scrambler);
    }
    void TearDown() override {
        mine.reset();
        other.reset();
        ServerDatabasesTest::TearDown();
    }
    QVariant stored(const char* column) {
        return committed(QStringLiteral("select %1 from medicos where id=?").arg(QLatin1String(column)),
                         {kUser});
    }
    // Replaces a field's text as a person types it.
    static void type(TfMedicos2& editor, const char* field, const QString& text) {
        auto* edit = child<QLineEdit>(editor, field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    const TpvEncrypt scrambler;
    std::unique_ptr<Workstation> other, mine;
};

TEST_F(UsersTwoWorkstationsTest, EditsOfDifferentFieldsBothSurvive) {
    auto theirs = other->openUser(kUser);
    auto ours = mine->openUser(kUser);
    type(*theirs, "EdDni", QStringLiteral("12345678Z"));
    ASSERT_TRUE(theirs->Guardar()) << ui->texts().join(u'|').toStdString();
    type(*ours, "EdColegiado", QStringLiteral("28/123"));
    ASSERT_TRUE(ours->Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(stored("DNI").toString(), QStringLiteral("12345678Z"));
    EXPECT_EQ(stored("COLEGIADO").toString(), QStringLiteral("28/123"));
    EXPECT_EQ(stored("NOMBRE").toString(), QStringLiteral("ANA ROS"));
}

TEST_F(UsersTwoWorkstationsTest, AnEditOfTheSameFieldIsReportedToTheSecondAndKeepsWhatItTyped) {
    auto theirs = other->openUser(kUser);
    auto ours = mine->openUser(kUser);
    type(*theirs, "EdNombre", QStringLiteral("ANA MARÍA ROS"));
    ASSERT_TRUE(theirs->Guardar());
    type(*ours, "EdNombre", QStringLiteral("ANABEL ROS"));

    ui->thenAnswer(Answer::No);
    EXPECT_FALSE(ours->Guardar());
    ASSERT_FALSE(ui->texts().isEmpty());
    EXPECT_TRUE(ui->texts().last().startsWith(
        QStringLiteral("Otro puesto ha cambiado estos mismos datos mientras usted los tenía abiertos.")))
        << ui->texts().last().toStdString();
    EXPECT_EQ(child<QLineEdit>(*ours, "EdNombre")->text(), QStringLiteral("ANABEL ROS"))
        << "nothing typed is lost";
    EXPECT_EQ(stored("NOMBRE").toString(), QStringLiteral("ANA MARÍA ROS"));

    ui->thenAnswer(Answer::Yes);
    EXPECT_FALSE(ours->Guardar());
    EXPECT_EQ(child<QLineEdit>(*ours, "EdNombre")->text(), QStringLiteral("ANA MARÍA ROS"))
        << "asked to, the editor shows the user as the other workstation left it";
    type(*ours, "EdNombre", QStringLiteral("ANABEL ROS"));
    ASSERT_TRUE(ours->Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(stored("NOMBRE").toString(), QStringLiteral("ANABEL ROS"));
}

TEST_F(UsersTwoWorkstationsTest, AUserDeletedElsewhereIsNeverSaved) {
    auto ours = mine->openUser(kUser);
    ASSERT_TRUE(other->users.medicos().locate(QStringLiteral("ID"), kUser));
    ui->thenAnswer(Answer::Yes);
    ASSERT_TRUE(other->users.Borrar());

    type(*ours, "EdDni", QStringLiteral("12345678Z"));
    ui->clear();
    EXPECT_FALSE(ours->Guardar());
    ASSERT_FALSE(ui->texts().isEmpty());
    EXPECT_TRUE(ui->texts().last().startsWith(
        QStringLiteral("Otro puesto ha borrado este registro mientras usted lo tenía abierto.")));
    EXPECT_EQ(child<QLineEdit>(*ours, "EdDni")->text(), QStringLiteral("12345678Z"))
        << "it can still be copied";
    EXPECT_EQ(committed(QStringLiteral("select count(*) from medicos where id=?"), {kUser}).toInt(), 0);
    ui->thenAnswer(Answer::No); // leaving: the changes are not to be saved
    ours->reject();
    ours.reset();

    // Deleting it again from a list that still shows it does nothing but drop it from the list.
    ui->clear();
    ui->thenAnswer(Answer::Yes);
    EXPECT_FALSE(mine->users.Borrar());
    EXPECT_TRUE(ui->texts().last().startsWith(
        QStringLiteral("Otro puesto ha borrado este registro mientras usted lo tenía abierto.")));
    EXPECT_FALSE(mine->users.medicos().locate(QStringLiteral("ID"), kUser));
}

TEST_F(UsersTwoWorkstationsTest, OpeningAUserDeletedElsewhereSaysSoAndDropsIt) {
    ASSERT_TRUE(mine->users.medicos().locate(QStringLiteral("ID"), kUser));
    sql(QStringLiteral("delete from medicos where id=?"), {kUser});
    EXPECT_FALSE(mine->users.reloadForEdit());
    EXPECT_EQ(ui->texts().last(), QStringLiteral("Otro puesto ha borrado este usuario."));
    EXPECT_FALSE(mine->users.medicos().locate(QStringLiteral("ID"), kUser));
}

// A failure at the last step of a unit of work leaves nothing of it: the desktop of a new user
// (refused here by a trigger) takes the user and the agenda with it; the user's own row in a
// deletion takes the agenda and the access rights with it.
TEST_F(UsersTwoWorkstationsTest, AFailureAtTheLastStepLeavesNothingWritten) {
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    sql(QStringLiteral(
        "create trigger config2_nunca for config2 before insert as begin exception NO_HOY; end"));
    ASSERT_TRUE(mine->users.Nuevo());
    auto editor = std::make_unique<TfMedicos2>(mine->users, scrambler, true);
    type(*editor, "EdNombre", QStringLiteral("DR. NUEVO"));
    EXPECT_FALSE(editor->Guardar());
    EXPECT_TRUE(ui->texts().last().contains(QStringLiteral("Hoy no se escribe")))
        << ui->texts().last().toStdString();
    const QString users = QStringLiteral("select count(*) from medicos where nombre='DR. NUEVO'");
    EXPECT_EQ(committed(users).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from agendas")).toInt(), 0);
    EXPECT_EQ(mine->users.medicos().state(), fb::DataSetState::Insert) << "still a new user, as typed";

    sql(QStringLiteral("drop trigger config2_nunca"));
    ui->clear();
    ASSERT_TRUE(editor->Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(committed(users).toInt(), 1);
    const int id = mine->users.medicos().asInt("ID");
    EXPECT_EQ(committed(QStringLiteral("select count(*) from agendas where id=?"), {id}).toInt(), 1);
    editor.reset();

    sql(QStringLiteral(
        "create trigger medicos_nunca for medicos before delete as begin exception NO_HOY; end"));
    ASSERT_TRUE(mine->users.medicos().locate(QStringLiteral("ID"), id));
    ui->thenAnswer(Answer::Yes);
    EXPECT_THROW(mine->users.Borrar(), fb::Error);
    EXPECT_EQ(committed(users).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from agendas where id=?"), {id}).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from accesos where idusuario=?"), {id}).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from config2 where usu=?"), {id}).toInt(),
              static_cast<int>(defaultUserDesktop().size()));
    EXPECT_EQ(mine->users.medicos().asInt("ID"), id) << "and stays in the list";
}

// The menu rights of one user changed from two workstations, each from what it read: both
// workstations' entries stay, and one entry denied by both is stored once.
TEST_F(UsersTwoWorkstationsTest, MenuRightsFromTwoWorkstationsBothStay) {
    const MenuTree& tree = MenuTree::rights();
    UserMenuRights theirs(tree, deniedMenuKeys(other->dm, kUser));
    UserMenuRights ours(tree, deniedMenuKeys(mine->dm, kUser));
    theirs.setTicked(tree.indexOf(QStringLiteral("miCopiarBaremos")), false);
    ours.setTicked(tree.indexOf(QStringLiteral("miAumentarBaremos")), false);
    ours.setTicked(tree.indexOf(QStringLiteral("miCopiarBaremos")), false);
    theirs.save(other->dm, kUser);
    ASSERT_NO_THROW(ours.save(mine->dm, kUser));
    QStringList denied = QStringList(deniedMenuKeys(mine->dm, kUser).values());
    denied.sort();
    EXPECT_EQ(denied, (QStringList{"miAumentarBaremos", "miCopiarBaremos"}));
}

} // namespace
