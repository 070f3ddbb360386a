// The users list and editor as commands on a real database: filters, new users, deleting,
// saving with the agenda rule and the default desktop, unlocking and changing passwords.

#include "platform/fb/dataset.h"
#include "users/passwordcommands.h"
#include "users/usersdata.h"
#include "usersfixture.h"

using namespace pv;

namespace {

// Drives UsersData, built on the data module and scrambler, through list filters, new users,
// saving, deleting, unlocking and password changes, and checks both its medicos dataset and rows
// read back with committed. Each test seeds rows with addUser, opens the list through filter, puts
// the cursor on a row with select, then runs one command and compares the texts the ui double
// collected. The helpers share the `users` object and the `asked` request, which answering's
// callback overwrites on every call. `users` is created after the base SetUp and released before
// the base TearDown.
class UsersDataTest : public pvtest::UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        users = std::make_unique<UsersData>(*dm, scrambler);
    }
    void TearDown() override {
        // Released before the base TearDown, so UsersData is gone before the fixture it was built
        // on is cleaned up.
        users.reset();
        UsersTest::TearDown();
    }
    void openList(UserKindFilter kind = UserKindFilter::Todos, bool onlyActive = true) {
        // With the defaults this lists every kind but only active users, which is the list most
        // tests open.
        users->filter(kind, onlyActive);
    }
    QStringList listed() {
        QStringList names;
        fb::DataSet& m = users->medicos();
        // Reads NOMBRE row by row in the dataset's own order, so the expected lists also check the
        // order the list query sorts by.
        for (int r = 0; r < m.recordCount(); ++r)
            names << m.valueAt(r, m.fieldIndex(QStringLiteral("NOMBRE"))).toString();
        return names;
    }
    // Puts the dataset cursor on the row with this ID; a failed locate is a fatal failure raised
    // inside this helper.
    void select(int id) { ASSERT_TRUE(users->medicos().locate(QStringLiteral("ID"), id)); }
    // Runs a query with one id parameter through committed and reads the first value as a 64-bit
    // count.
    qint64 count(const QString& query, int id) { return committed(query, {id}).toLongLong(); }
    void addVisits(int doctor, int n) {
        // "update or insert ... matching" makes sure patient 1 exists without adding a second row
        // when several doctors get visits in one test.
        sql(QStringLiteral("update or insert into pacientes (historia) values (1) matching (historia)"));
        for (int i = 0; i < n; ++i)
            sql(QStringLiteral(
                    "insert into visitas (id, medico, historia) values (gen_id(idvisitas, 1), ?, 1)"),
                {doctor});
    }
    // A password window that answers with the stored form of `password` and remembers what it was asked.
    PasswordWindow answering(const QString& password) {
        // The callback never returns nullopt, so the window always counts as accepted; it keeps
        // the last request in `asked` for the test to inspect.
        return [this, password](const PasswordRequest& r) -> std::optional<QString> {
            asked = r;
            return storedpassword::make(password);
        };
    }

    std::unique_ptr<UsersData> users;
    // Only the most recent request is kept; a later call replaces it.
    PasswordRequest asked;
};

TEST_F(UsersDataTest, ListFilters) {
    addUser({QStringLiteral("DR. GIL")});
    addUser({QStringLiteral("ANA"), QStringLiteral("A")});
    // An inactive practitioner, stored with ACTIVO "." as the fixture's active field.
    addUser({QStringLiteral("DR. BAJA"), QStringLiteral("M"), {}, false, QStringLiteral(".")});
    addUser({QStringLiteral("SALA"), QStringLiteral("G")});
    struct Case {
        UserKindFilter kind;
        bool onlyActive;
        QStringList names;
    };
    // Each case gives the names expected in list order: active only hides DR. BAJA, Medicos keeps
    // only kind M, Administrativos only kind A.
    const std::vector<Case> cases = {
        {UserKindFilter::Todos, true, {"ANA", "DR. GIL"}},
        {UserKindFilter::Todos, false, {"ANA", "DR. BAJA", "DR. GIL"}},
        {UserKindFilter::Medicos, false, {"DR. BAJA", "DR. GIL"}},
        {UserKindFilter::Administrativos, true, {"ANA"}},
    };
    for (const Case& c : cases) {
        openList(c.kind, c.onlyActive);
        // On a mismatch the SQL that userListSql builds for the case is printed next to the
        // failure.
        EXPECT_EQ(listed(), c.names) << userListSql(c.kind, c.onlyActive).toStdString();
    }
}

TEST_F(UsersDataTest, OnlyTheAdministratorCreatesUsersWithTheirDefaults) {
    openList();
    // User 3 is not the administrator, so Nuevo must refuse and show the message below.
    signInAs(3);
    EXPECT_FALSE(users->Nuevo());
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Solo el administrador puede crear usuarios.\n\nInicie sesión "
                                         "como administrador.")});
    // The tests use -1 as the administrator's id.
    signInAs(-1);
    ASSERT_TRUE(users->Nuevo());
    fb::DataSet& m = users->medicos();
    // A new user starts in Insert state with these defaults: kind M, active, with an agenda, all
    // nine permissions, report 1, a blank password and no USUARIO.
    EXPECT_EQ(m.state(), fb::DataSetState::Insert);
    EXPECT_EQ(m.asString("TIPO"), QStringLiteral("M"));
    EXPECT_EQ(m.asString("ACTIVO"), QStringLiteral("S"));
    EXPECT_EQ(m.asString("SINAGENDA"), QStringLiteral("N"));
    EXPECT_EQ(m.asString("PERMISOS"), QStringLiteral("SSSSSSSSS"));
    EXPECT_EQ(m.asInt("IDINFORME"), 1);
    EXPECT_TRUE(storedpassword::isBlank(m.asString("CONTRAS"), scrambler));
    EXPECT_TRUE(m.isNull("USUARIO"));
}

TEST_F(UsersDataTest, SavingANewPractitionerCreatesItsAgendaOnce) {
    openList();
    ui->clear();
    ASSERT_TRUE(users->Nuevo());
    // Saving with no name fails and only asks for the name.
    EXPECT_FALSE(users->Guardar(readPermisos(QStringLiteral("SSSSSSSSS"))));
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Introduzca el nombre del usuario.")});
    // Stored as "DRA. LUNA" below, so the name is trimmed and upper-cased on save.
    users->medicos().setValue(QStringLiteral("NOMBRE"), QStringLiteral("  dra. luna "));
    ui->clear();
    // The permissions come from this string, so the saved PERMISOS is "SSNSSSSSS", not the
    // default.
    ASSERT_TRUE(users->Guardar(readPermisos(QStringLiteral("SSNSSSSSS"))));
    const int id = users->medicos().asInt("ID");
    EXPECT_GT(id, 0);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Se ha creado la agenda de este médico.")});
    EXPECT_EQ(
        committed(QStringLiteral("select nombre || '|' || trim(permisos) from medicos where id=?"), {id})
            .toString(),
        QStringLiteral("DRA. LUNA|SSNSSSSSS"));
    // The new agenda is checked through the concatenation of three of its columns.
    EXPECT_EQ(
        committed(QStringLiteral("select d1mint || d7tint || dia3 from agendas where id=?"), {id}).toString(),
        QStringLiteral("30300"));
    // Exactly one access row ties the new agenda to its own user.
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from accesos where idagenda=? and idusuario=idagenda"),
                  {id})
            .toInt(),
        1);
    // A user without a desktop gets eight ESCRITORIO rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from config2 where usu=? and opcion='ESCRITORIO'"), id),
              8);

    ui->clear();
    // A second save must not create the agenda again, show its message or add desktop rows.
    ASSERT_TRUE(users->Guardar(readPermisos(QStringLiteral("SSNSSSSSS"))));
    EXPECT_TRUE(ui->texts().isEmpty()) << "the agenda exists already";
    EXPECT_EQ(count(QStringLiteral("select count(*) from agendas where id=?"), id), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from config2 where usu=? and opcion='ESCRITORIO'"), id),
              8)
        << "a user who has a desktop keeps it";
}

TEST_F(UsersDataTest, AUsersOwnDesktopSurvivesSavingTheUser) {
    const int id = addUser({QStringLiteral("ANA"), QStringLiteral("A")});
    // A single desktop entry of the user's own, which must be the only one left after saving.
    sql(QStringLiteral("insert into config2 (id, emp, usu, opcion, opcioni, valorc) "
                       "values (gen_id(idconfig, 1), 0, ?, 'ESCRITORIO', 3, 'miPacientes')"),
        {id});
    openList();
    select(id);
    ASSERT_TRUE(users->Guardar(readPermisos(QStringLiteral("SSSSSSSSS"))));
    // list() joins every ESCRITORIO row, so a result of exactly "3=miPacientes" also shows that no
    // default rows were added.
    EXPECT_EQ(committed(QStringLiteral("select list(opcioni || '=' || valorc) from config2 where usu=? and "
                                       "opcion='ESCRITORIO'"),
                        {id})
                  .toString(),
              QStringLiteral("3=miPacientes"));
}

TEST_F(UsersDataTest, APractitionerWhoShouldNoLongerHaveAnAgenda) {
    openList();
    ASSERT_TRUE(users->Nuevo());
    users->medicos().setValue(QStringLiteral("NOMBRE"), QStringLiteral("DR. SOL"));
    // An empty permissions string is enough to save.
    ASSERT_TRUE(users->Guardar(readPermisos(QString())));
    const int id = users->medicos().asInt("ID");
    // An appointment in the agenda, so that removing the agenda also has to remove its
    // appointments.
    sql(QStringLiteral("insert into apuntes (id, idagenda) values (gen_id(idapuntes, 1), ?)"), {id});

    // First the answer is No, then Yes; the same change is saved each time and asks the same one
    // question.
    for (Answer answer : {Answer::No, Answer::Yes}) {
        ui->clear();
        ui->thenAnswer(answer);
        users->medicos().edit();
        users->medicos().setValue(QStringLiteral("SINAGENDA"), QStringLiteral("S"));
        ASSERT_TRUE(users->Guardar(readPermisos(QString())));
        ASSERT_EQ(ui->shown().size(), 1u);
        EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Atención"));
        EXPECT_EQ(
            ui->shown()[0].text,
            QStringLiteral("Este usuario ya no debería tener agenda.\n\n¿ Desea eliminar su agenda y sus "
                           "citas ?\n\nAtención : no quedará nada de la agenda de este médico."));
        // After No the agenda, appointment and access rows stay; after Yes all three are gone.
        const int left = answer == Answer::No ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("select count(*) from agendas where id=?"), id), left);
        EXPECT_EQ(count(QStringLiteral("select count(*) from apuntes where idagenda=?"), id), left);
        EXPECT_EQ(count(QStringLiteral("select count(*) from accesos where idagenda=?"), id), left);
    }
    // After both rounds the activity log holds this single entry.
    EXPECT_EQ(logged(), QStringList{QStringLiteral("-1:26")});
}

TEST_F(UsersDataTest, DeletingUsers) {
    const int busy = addUser({QStringLiteral("DR. OCUPADO")});
    // Inactive (ACTIVO ".") and with one visit.
    const int former =
        addUser({QStringLiteral("DR. ANTIGUO"), QStringLiteral("M"), {}, false, QStringLiteral(".")});
    const int staff = addUser({QStringLiteral("ANA"), QStringLiteral("A")});
    addVisits(busy, 3);
    addVisits(former, 1);
    // ANA may use the busy doctor's agenda; deleting ANA as a user must remove this row.
    sql(QStringLiteral("insert into accesos (idagenda, idusuario) values (?, ?)"), {busy, staff});
    sql(QStringLiteral("insert into config2 (id, emp, usu, opcion) values (gen_id(idconfig,1), 0, ?, 'X')"),
        {staff});
    // Inactive users are listed too, so the former practitioner can be selected.
    openList(UserKindFilter::Todos, false);

    // An active practitioner with visits can only become inactive.
    select(busy);
    // Yes to the offer of making the doctor inactive; Borrar then returns true without deleting.
    ui->thenAnswer(Answer::Yes);
    EXPECT_TRUE(users->Borrar());
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Hay 3 visitas hechas por este médico y por lo tanto no se "
                                         "puede borrar.\n\n¿ Desea pasarlo a inactivo ?")});
    EXPECT_EQ(users->medicos().asString("ACTIVO"), QStringLiteral("."));

    // An inactive one is only told.
    ui->clear();
    select(former);
    // A practitioner with visits who is already inactive can be neither deleted nor made inactive:
    // only a warning is shown.
    EXPECT_FALSE(users->Borrar());
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("¡ Atención !"));

    // Office staff without visits goes with its rows as a user, but no agenda rows are touched.
    ui->clear();
    select(staff);
    ui->thenAnswer(Answer::Yes);
    EXPECT_TRUE(users->Borrar());
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("¿ Seguro que quiere borrar el usuario ANA ?")});
    EXPECT_EQ(committed(QStringLiteral("select count(*) from medicos where id=?"), {staff}).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from accesos where idusuario=?"), {staff}).toInt(),
              0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from config2 where usu=?"), {staff}).toInt(), 0);

    // Only active users: the busy doctor is now inactive, the former one was already, and ANA is
    // deleted.
    users->filter(UserKindFilter::Todos, true);
    EXPECT_EQ(listed(), QStringList()) << "the now inactive practitioner is not among the active ones";

    // Signed in as a practitioner, not the administrator, deleting is refused before anything is
    // asked.
    signInAs(busy);
    users->filter(UserKindFilter::Todos, false);
    ui->clear();
    EXPECT_FALSE(users->Borrar());
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Solo el administrador puede eliminar usuarios.\n\nInicie "
                                         "sesión como administrador.")});
}

TEST_F(UsersDataTest, DeletingAPractitionerTakesItsAgendaAlong) {
    openList();
    ASSERT_TRUE(users->Nuevo());
    users->medicos().setValue(QStringLiteral("NOMBRE"), QStringLiteral("DR. BREVE"));
    ASSERT_TRUE(users->Guardar(readPermisos(QString())));
    const int id = users->medicos().asInt("ID");
    sql(QStringLiteral("insert into apuntes (id, idagenda) values (gen_id(idapuntes, 1), ?)"), {id});
    ui->clear();
    ui->thenAnswer(Answer::Yes);
    // Having no visits, the practitioner is deleted, and its agenda, appointments and access rows
    // go too.
    ASSERT_TRUE(users->Borrar());
    for (const char* sql :
         {"select count(*) from agendas where id=?", "select count(*) from apuntes where idagenda=?",
          "select count(*) from accesos where idagenda=?", "select count(*) from medicos where id=?"})
        EXPECT_EQ(committed(QLatin1String(sql), {id}).toInt(), 0) << sql;
}

TEST_F(UsersDataTest, EditingOtherUsersIsTheAdministrators) {
    const int own = addUser({QStringLiteral("DR. GIL")});
    // The sixth value locks DRA. RUIZ, so the administrator is offered to unlock her.
    const int other = addUser({QStringLiteral("DRA. RUIZ"),
                               QStringLiteral("M"),
                               {},
                               false,
                               QStringLiteral("S"),
                               QStringLiteral("S")});
    openList();
    signInAs(own);
    select(other);
    // A non-administrator may not edit another user and gets a warning.
    EXPECT_FALSE(users->mayEdit());
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Acceso restringido al administrador.")});
    select(own);
    EXPECT_TRUE(users->mayEdit());
    // For their own row a user may change their own fields only: no administrator fields and no
    // unlocking.
    const UserEditorAccess ownAccess = users->editorAccess();
    EXPECT_TRUE(ownAccess.ownFields);
    EXPECT_FALSE(ownAccess.adminFields);
    EXPECT_FALSE(ownAccess.unlock);

    signInAs(-1);
    select(other);
    EXPECT_TRUE(users->editorAccess().unlock);
    ui->clear();
    ui->thenAnswer(Answer::Yes);
    // Answering Yes unlocks: first the question, then the confirmation, and BLOQUEADO becomes "N".
    EXPECT_TRUE(users->Desbloquear());
    EXPECT_EQ(ui->texts(),
              (QStringList{QStringLiteral("\n\nEste usuario está actualmente bloqueado.\n\n¿ Desea "
                                          "desbloquearlo ?\n\n"),
                           QStringLiteral("Usuario desbloqueado correctamente.")}));
    EXPECT_EQ(users->medicos().asString("BLOQUEADO"), QStringLiteral("N"));
    // Once unlocked, unlocking is no longer offered.
    EXPECT_FALSE(users->editorAccess().unlock);

    signInAs(own);
    // Refused even though the row is still selected, because the signed-in user is not the
    // administrator.
    EXPECT_FALSE(users->Desbloquear()) << "never for anybody but the administrator";
    ui->clear();
    EXPECT_FALSE(users->mayOpenMenuAccess());
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Solo el administrador puede modificar el acceso al "
                                                      "menú.\n\nInicie sesión como administrador.")});
}

TEST_F(UsersDataTest, ChangingAPasswordMovesTheHistory) {
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("primera")});
    // Fills the four older passwords so the shift of the whole history can be checked.
    sql(QStringLiteral(
            "update medicos set uacpwd2='P2', uacpwd3='P3', uacpwd4='P4', uacpwd5='P5' where id=?"),
        {id});
    const QString first =
        committed(QStringLiteral("select contras from medicos where id=?"), {id}).toString();
    openList();
    select(id);

    signInAs(id);
    ui->clear();
    // The user changes their own password: the request carries the name as caption, the current
    // stored password to confirm, and the current one plus the four older ones to compare against.
    ASSERT_TRUE(users->CambiarContrasena(answering(QStringLiteral("segunda"))));
    EXPECT_EQ(asked.caption, QStringLiteral("DR. GIL"));
    EXPECT_EQ(asked.pwdold, first) << "the user confirms the current password";
    EXPECT_EQ(asked.earlier, (std::vector<QString>{first, "P2", "P3", "P4", "P5"}));
    EXPECT_TRUE(asked.encrypt);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("La contraseña se ha cambiado correctamente.")});
    fb::DataSet& m = users->medicos();
    EXPECT_TRUE(storedpassword::matchesPadded(m.asString("CONTRAS"), QStringLiteral("segunda"), scrambler));
    // The history moves down one place: the old current password goes to UACPWD2, P2 to UACPWD3,
    // P4 to UACPWD5, and P5 drops out.
    EXPECT_EQ(m.asString("UACPWD2"), first);
    EXPECT_EQ(m.asString("UACPWD3"), QStringLiteral("P2"));
    EXPECT_EQ(m.asString("UACPWD5"), QStringLiteral("P4"));
    // The change date is the fixed clock's time.
    EXPECT_EQ(m.asDateTime("UACPWDFECHA"), clock->now());

    signInAs(-1);
    ASSERT_TRUE(users->CambiarContrasena(answering(QStringLiteral("tercera"))));
    EXPECT_TRUE(asked.pwdold.isEmpty()) << "the administrator is not asked the user's password";

    // Neither the administrator nor the selected user, so the change is refused with a message.
    signInAs(id + 100);
    ui->clear();
    EXPECT_FALSE(users->CambiarContrasena(answering(QStringLiteral("x"))));
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Sólo el administrador o el propio usuario pueden cambiar "
                                         "las contraseñas.")});
}

TEST_F(UsersDataTest, ThePasswordCommandsOfTheMenu) {
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("mia")});
    signInAs(id);
    // The menu command works without the users list open and commits the new password.
    ASSERT_TRUE(changeOwnPassword(*dm, scrambler, answering(QStringLiteral("nueva"))));
    EXPECT_TRUE(storedpassword::matchesPadded(
        committed(QStringLiteral("select contras from medicos where id=?"), {id}).toString(),
        QStringLiteral("nueva"), scrambler));

    signInAs(-1);
    // Without a settings row the administrator command has to create it, which the last check
    // confirms.
    sql(QStringLiteral("delete from config"));
    ui->clear();
    ASSERT_TRUE(changeAdministratorPassword(*dm, answering(QStringLiteral("Jefe1"))));
    EXPECT_EQ(asked.caption, QStringLiteral("Administrador"));
    EXPECT_TRUE(asked.pwdold.isEmpty());
    // The administrator's request has no old password and five empty earlier ones.
    EXPECT_EQ(asked.earlier, std::vector<QString>(5));
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Su contraseña se ha cambiado correctamente.")});
    // The administrator password is checked with matchesExactly, users' passwords above with
    // matchesPadded.
    EXPECT_TRUE(storedpassword::matchesExactly(
        committed(QStringLiteral("select pwdadm from config where id=1")).toString(), QStringLiteral("Jefe1"),
        scrambler))
        << "the settings row was created and the change committed";
}

TEST_F(UsersDataTest, ACancelledPasswordWindowChangesNothing) {
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("mia")});
    openList();
    select(id);
    // A window that returns nullopt cancels: the command returns false, the dataset is back in
    // Browse and nothing is shown.
    EXPECT_FALSE(users->CambiarContrasena([](const PasswordRequest&) { return std::nullopt; }));
    EXPECT_EQ(users->medicos().state(), fb::DataSetState::Browse);
    EXPECT_TRUE(ui->texts().isEmpty());
}

} // namespace
