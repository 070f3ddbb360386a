// The sign-in rules: attempts and lock-out, expiry, the administrator, legacy passwords, the
// remembered user and users changed on another workstation while the window is open.

#include "platform/ini/inifile.h"
#include "platform/runtime/programend.h"
#include "users/signin.h"
#include "usersfixture.h"

using namespace pv;

namespace {

// Fixture for the sign-in window. It adds a settings file in the test's folder to the users
// fixture, so the remembered user has a place to be written and read back.
class SignInTest : public pvtest::UsersTest {
protected:
    // The base set-up runs first. The settings file is then made inside the fixture's folder, so
    // each test starts with a file of its own.
    void SetUp() override {
        UsersTest::SetUp();
        ini = std::make_unique<IniFile>(folder.file(QStringLiteral("pulvana.ini")));
    }
    // Each window is opened before it is returned, because entries() and selected() show what
    // open() loaded. A SignIn that was never opened is used once, to check that accept gives
    // NothingSelected.
    std::unique_ptr<SignIn> openWindow() {
        auto s = std::make_unique<SignIn>(*dm, *ini, scrambler);
        s->open();
        return s;
    }
    // Gives the user's position in the window's list, or -1 if the user is absent. select refuses
    // -1, so a missing user fails at the select and is never signed in by mistake.
    int indexOf(const SignIn& s, int id) {
        for (std::size_t i = 0; i < s.entries().size(); ++i)
            if (s.entries()[i].id == id)
                return static_cast<int>(i);
        return -1;
    }
    // Reads one column of the user's row as committed. The column name is put into the SQL text
    // rather than bound, so only the fixed names in these tests pass through it. CONTRAS holds the
    // current password and UACPWD2 and UACPWD3 the earlier ones.
    QString stored(int id, const char* column = "CONTRAS") {
        return committed(QStringLiteral("select %1 from medicos where id=?").arg(QLatin1String(column)), {id})
            .toString();
    }
    // Shared by every window opened in a test, so a user remembered by one window is seen by the
    // next.
    std::unique_ptr<IniFile> ini;
};

// The administrator comes first with id -1, followed by the users sorted by name. The user of kind
// G and the one whose active flag is "." are left out.
TEST_F(SignInTest, TheListHoldsTheAdministratorThenActiveUsersByName) {
    addUser({QStringLiteral("DRA. RUIZ")});
    addUser({QStringLiteral("ANA"), QStringLiteral("A")});
    addUser({QStringLiteral("SALA 1"), QStringLiteral("G")});
    addUser({QStringLiteral("DR. BAJA"), QStringLiteral("M"), {}, false, QStringLiteral(".")});
    const auto s = openWindow();
    QStringList names;
    for (const SignInEntry& e : s->entries())
        names << e.name;
    EXPECT_EQ(names, (QStringList{"Administrador", "ANA", "DRA. RUIZ"}));
    EXPECT_EQ(s->entries()[0].id, -1);
    EXPECT_EQ(s->selected(), -1) << "nobody is preselected when others can sign in";
}

// With a limit of 3, the first refusal says 2 attempts remain and the second warns that the next
// mistake locks the account. The third commits the lock and ends the run by throwing ProgramEnd,
// so it returns no result.
TEST_F(SignInTest, ThreeWrongPasswordsLockTheAccountAndEndTheRun) {
    setConfig(QStringLiteral("uacmaxtry=3"));
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("buena")});
    auto s = openWindow();
    ASSERT_TRUE(s->select(indexOf(*s, id)));
    EXPECT_EQ(s->accept(QStringLiteral("mala")), SignIn::Result::Refused);
    EXPECT_EQ(s->accept(QStringLiteral("mala")), SignIn::Result::Refused);
    EXPECT_THROW(s->accept(QStringLiteral("mala")), ProgramEnd);
    EXPECT_EQ(
        ui->texts(),
        (QStringList{QStringLiteral("Contraseña incorrecta. Le quedan 2 intentos"),
                     QStringLiteral("Contraseña incorrecta. Si vuelve a equivocarse se bloqueará su cuenta."),
                     QStringLiteral("\n\nSu cuenta ha sido bloqueada por sobrepasar el número de intentos de "
                                    "acceso permitidos.\n\nConsulte con el administrador para "
                                    "desbloquearla.\n\n")}));
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(ui->shown()[2].kind, MessageKind::Error);
    // A committed query is used here, so the lock must be visible outside the window's own work
    // before the run ends.
    EXPECT_EQ(committed(QStringLiteral("select bloqueado from medicos where id=?"), {id}).toString(),
              QStringLiteral("S"))
        << "the lock is committed before the run ends";
    // Each refused attempt is logged as the id followed by 3, as a sign-in is logged with 1. All
    // three refusals appear, including the one that ended the run.
    EXPECT_EQ(logged(), QStringList(3, QStringLiteral("%1:3").arg(id)));

    // At the next start the account is reported when it is chosen.
    ui->clear();
    // A new window stands for the next start. Choosing the locked user is refused, nothing stays
    // selected, and the message names the user.
    s = openWindow();
    EXPECT_FALSE(s->select(indexOf(*s, id)));
    EXPECT_EQ(s->selected(), -1);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral(
                               "\n\nLa cuenta de DR. GIL esta bloqueada por sobrepasar el número de "
                               "intentos de acceso permitidos.\n\nConsulte con el administrador para "
                               "desbloquearla.\n\n")});
}

// The attempt count belongs to the window, not to the user. Two failures on A and one on B reach
// the limit of 3. Only B, the user being tried at that moment, is locked, which the expected
// "%1N,%2S" shows as each id followed by its lock flag.
TEST_F(SignInTest, TheAttemptsAreSharedByEveryoneTriedInTheWindow) {
    setConfig(QStringLiteral("uacmaxtry=3"));
    const int a = addUser({QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("uno")});
    const int b = addUser({QStringLiteral("B"), QStringLiteral("M"), QStringLiteral("dos")});
    auto s = openWindow();
    s->select(indexOf(*s, a));
    s->accept(QStringLiteral("x"));
    s->accept(QStringLiteral("x"));
    s->select(indexOf(*s, b));
    EXPECT_THROW(s->accept(QStringLiteral("x")), ProgramEnd);
    EXPECT_EQ(committed(QStringLiteral("select list(id || bloqueado) from medicos")).toString(),
              QStringLiteral("%1N,%2S").arg(a).arg(b));
}

// No uacmaxtry is set here. Each refusal gets the same plain message with no count, and the right
// password still works after five failures.
TEST_F(SignInTest, WithoutALimitWrongPasswordsAreNeverCounted) {
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("buena")});
    auto s = openWindow();
    s->select(indexOf(*s, id));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s->accept(QStringLiteral("mala")), SignIn::Result::Refused);
    EXPECT_EQ(ui->texts(), QStringList(5, QStringLiteral("\nContraseña incorrecta\n\n")));
    EXPECT_EQ(s->accept(QStringLiteral("buena")), SignIn::Result::SignedIn);
}

// With uacpwdtimeout=90 the warning starts 15 days before expiry. A change 74 days ago gives no
// message, 75 gives "caduca en 15" (90 - 75), and 80 gives 10. At 90 it gives 0 and is still
// accepted. At 91 the user cannot be chosen at all.
TEST_F(SignInTest, PasswordExpiry) {
    setConfig(QStringLiteral("uacpwdtimeout=90"));
    struct Case {
        int daysAgo;
        bool selectable;
        QString warning;
    };
    // Every warning ends with this text; only the number of days before it differs between cases.
    const QString tail = QStringLiteral(
        " dias.\n\nEs IMPRESCINDIBLE que la cambie antes de que caduque, de lo contrario no podrá acceder al "
        "programa.\n\nUtilice la opción 'Menú' -> 'Cambiar mi contraseña' si tiene acceso a ella\no contacte "
        "con el administrador para que le proporcione una nueva contraseña");
    const std::vector<Case> cases = {
        {74, true, {}},
        {75, true, QStringLiteral("Su contraseña caduca en 15") + tail},
        {80, true, QStringLiteral("Su contraseña caduca en 10") + tail},
        {90, true, QStringLiteral("Su contraseña caduca en 0") + tail},
        {91, false,
         QStringLiteral("Su contraseña ha caducado.\n\nConsulte con el administrador para que le "
                        "proporcione una nueva contraseña.")},
    };
    // Each case clears the messages and the run state and adds its own user, named after its day
    // count, so no case sees another's sign-in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        ui->clear();
        resetRunState();
        // The last field is the date of the last password change: daysAgo days and one more hour
        // before the fixture's clock.
        const int id = addUser({QStringLiteral("U%1").arg(c.daysAgo), QStringLiteral("M"),
                                QStringLiteral("clave"), false, QStringLiteral("S"), QStringLiteral("N"),
                                clock->now().addDays(-c.daysAgo).addSecs(-3600)});
        auto s = openWindow();
        EXPECT_EQ(s->select(indexOf(*s, id)), c.selectable);
        if (c.selectable) {
            EXPECT_EQ(s->accept(QStringLiteral("clave")), SignIn::Result::SignedIn);
        }
        // An empty warning means no message was shown, not that an empty one was.
        EXPECT_EQ(ui->texts(), c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
    }
}

// A user added without a change date is never warned or refused, even with an expiry of one day.
TEST_F(SignInTest, AUserWithoutAChangeDateNeverExpires) {
    setConfig(QStringLiteral("uacpwdtimeout=1"));
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("clave")});
    auto s = openWindow();
    ASSERT_TRUE(s->select(indexOf(*s, id)));
    EXPECT_EQ(s->accept(QStringLiteral("clave")), SignIn::Result::SignedIn);
    EXPECT_TRUE(ui->texts().isEmpty());
}

// A sign-in copies the row's id, name, colegiado, the kind M as a doctor, and sinagenda into the
// run state, and logs the id with 1 once.
TEST_F(SignInTest, ASuccessfulSignInFillsTheRunStateAndIsLogged) {
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("clave")});
    sql(QStringLiteral("update medicos set colegiado='2801', sinagenda='S' where id=?"), {id});
    auto s = openWindow();
    s->select(indexOf(*s, id));
    // "clave" with three trailing blanks matches, because a user's password is compared under the
    // padded rule.
    EXPECT_EQ(s->accept(QStringLiteral("clave   ")), SignIn::Result::SignedIn)
        << "trailing blanks do not matter to a user's password";
    const RunState& r = runState();
    EXPECT_EQ(r.CurrentUserId, id);
    EXPECT_EQ(r.CurrentUserName, QStringLiteral("DR. GIL"));
    EXPECT_EQ(r.CurrentUserColegiado, QStringLiteral("2801"));
    EXPECT_TRUE(r.CurrentUserIsDoctor);
    EXPECT_TRUE(r.CurrentUserSinAgenda);
    EXPECT_EQ(logged(), QStringList{QStringLiteral("%1:1").arg(id)});
}

// With no users and no administrator password, the administrator is the only entry and is chosen
// already, and an empty password signs in.
TEST_F(SignInTest, TheAdministratorWithAndWithoutPassword) {
    {
        auto s = openWindow();
        EXPECT_TRUE(s->administratorWithoutPassword());
        EXPECT_EQ(s->selected(), 0) << "the only entry is chosen";
        EXPECT_EQ(s->accept(QString()), SignIn::Result::SignedIn);
        EXPECT_EQ(runState().CurrentUserId, -1);
        EXPECT_EQ(runState().CurrentUserName, QStringLiteral("Administrador"));
    }
    // pwdadm becomes a hash of "Jefe1" with a limit of 1. The administrator is compared exactly,
    // so an empty text, a trailing blank and other letter case are all refused. None of them
    // counts, or the first refusal would end the run.
    setConfig(QStringLiteral("pwdadm=?, uacmaxtry=1"), {storedpassword::make(QStringLiteral("Jefe1"))});
    auto s = openWindow();
    EXPECT_FALSE(s->administratorWithoutPassword());
    ASSERT_TRUE(s->select(0));
    for (const QString& wrong : {QString(), QStringLiteral("Jefe1 "), QStringLiteral("jefe1")})
        EXPECT_EQ(s->accept(wrong), SignIn::Result::Refused) << "and never counted, even with a limit of 1";
    EXPECT_EQ(s->accept(QStringLiteral("Jefe1")), SignIn::Result::SignedIn);
    // The first sign-in from the block above, three refusals, then the sign-in, all under id -1.
    EXPECT_EQ(logged(), (QStringList{"-1:1", "-1:3", "-1:3", "-1:3", "-1:1"}));
}

// A user whose password is stored in the legacy form signs in with it once. After that, CONTRAS
// and the earlier UACPWD2 are stored as hashes, and the empty UACPWD3 stays empty. The
// administrator's legacy value, "Jefe" padded to 15 and scrambled, is upgraded the same way at its
// own sign-in.
TEST_F(SignInTest, LegacyPasswordsAreAcceptedOnceAndReplacedByHashes) {
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("vieja"), true});
    sql(QStringLiteral("update medicos set uacpwd2=? where id=?"),
        {legacyForm(QStringLiteral("previa")), id});
    setConfig(QStringLiteral("pwdadm=?"), {scrambler.Encripta(QStringLiteral("Jefe").leftJustified(15))});
    auto s = openWindow();
    s->select(indexOf(*s, id));
    ASSERT_EQ(s->accept(QStringLiteral("vieja")), SignIn::Result::SignedIn);
    const QString contras = stored(id);
    EXPECT_FALSE(storedpassword::isLegacy(contras));
    EXPECT_TRUE(storedpassword::matchesPadded(contras, QStringLiteral("vieja"), scrambler));
    EXPECT_TRUE(storedpassword::matchesExactly(stored(id, "UACPWD2"), QStringLiteral("previa"), scrambler))
        << "the history is hashed too, so the no-repeat rule still sees it";
    EXPECT_TRUE(stored(id, "UACPWD3").isEmpty());

    s = openWindow();
    // Entry 0 is the administrator, who always heads the list.
    s->select(0);
    ASSERT_EQ(s->accept(QStringLiteral("Jefe")), SignIn::Result::SignedIn);
    const QString pwdadm = committed(QStringLiteral("select pwdadm from config where id=1")).toString();
    EXPECT_FALSE(storedpassword::isLegacy(pwdadm));
    EXPECT_TRUE(storedpassword::matchesExactly(pwdadm, QStringLiteral("Jefe"), scrambler));
}

// The remembered user lives under Config/DefUser in the settings file. Reading with a default of
// 99 tells an absent value from a written 0. Signing in without the box writes 0, after which
// nobody is preselected. Signing in as the administrator with the box writes -1, which preselects
// entry 0.
TEST_F(SignInTest, TheRememberedUser) {
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("clave")});
    addUser({QStringLiteral("DRA. RUIZ"), QStringLiteral("M"), QStringLiteral("clave")});
    ini->writeInteger(QStringLiteral("Config"), QStringLiteral("DefUser"), id);
    auto s = openWindow();
    EXPECT_EQ(s->selected(), indexOf(*s, id));
    EXPECT_TRUE(s->remember());
    s->setRemember(false);
    ASSERT_EQ(s->accept(QStringLiteral("clave")), SignIn::Result::SignedIn);
    // The setting is read only after close(), once the window is done.
    s->close();
    EXPECT_EQ(ini->readInteger(QStringLiteral("Config"), QStringLiteral("DefUser"), 99), 0)
        << "signing in without the box forgets the user";

    s = openWindow();
    EXPECT_EQ(s->selected(), -1);
    s->select(0);
    s->setRemember(true);
    ASSERT_EQ(s->accept(QString()), SignIn::Result::SignedIn);
    s->close();
    EXPECT_EQ(ini->readInteger(QStringLiteral("Config"), QStringLiteral("DefUser"), 99), -1);
    s = openWindow();
    EXPECT_EQ(s->selected(), 0);
    EXPECT_TRUE(s->remember());
    EXPECT_TRUE(s->select(indexOf(*s, id)));
    EXPECT_FALSE(s->remember()) << "choosing another entry clears the box";
}

// A second attachment locks one user, deletes another and deactivates a third after the window has
// loaded its list. accept checks the user again before any password is compared, so none signs in
// and each shows exactly one message.
TEST_F(SignInTest, AUserChangedOnAnotherWorkstationWhileTheWindowIsOpen) {
    const int locked = addUser({QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("clave")});
    const int gone = addUser({QStringLiteral("B"), QStringLiteral("M"), QStringLiteral("clave")});
    const int inactive = addUser({QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("clave")});
    auto s = openWindow();
    {
        // A connection of its own on the same database. Its transaction is committed before the
        // loop, so the window sees the changes only when it reads again.
        fb::Attachment other = fb::Attachment::attach(run.PathDb);
        fb::Transaction tr(other);
        fb::Statement(tr, QStringLiteral("update medicos set bloqueado='S' where id=?")).execute({locked});
        fb::Statement(tr, QStringLiteral("delete from medicos where id=?")).execute({gone});
        fb::Statement(tr, QStringLiteral("update medicos set activo='.' where id=?")).execute({inactive});
        tr.commit();
    }
    for (int id : {locked, gone, inactive}) {
        SCOPED_TRACE(id);
        ui->clear();
        s->select(indexOf(*s, id));
        EXPECT_NE(s->accept(QStringLiteral("clave")), SignIn::Result::SignedIn);
        EXPECT_FALSE(s->succeeded());
        ASSERT_EQ(ui->texts().size(), 1);
    }
    // ui->clear() runs at the start of each pass, so only the last case's message remains here:
    // the one for the deactivated user.
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("El usuario C ya no puede iniciar sesión.\n\nConsulte con "
                                         "el administrador.")});
    EXPECT_TRUE(logged().isEmpty()) << "no password was even compared";
}

// 100000 characters, or "clave" followed by 20 blanks (more than 15 characters), are simply
// refused with no error. A window that was never opened gives NothingSelected, and an index past
// the end or -1 is refused by select.
TEST_F(SignInTest, AbsurdInputIsJustAWrongPassword) {
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("clave")});
    auto s = openWindow();
    s->select(indexOf(*s, id));
    EXPECT_EQ(s->accept(QString(100000, u'x')), SignIn::Result::Refused);
    EXPECT_EQ(s->accept(QStringLiteral("clave") + QString(20, u' ')), SignIn::Result::Refused)
        << "longer than any password that can be set";
    EXPECT_EQ(s->accept(QStringLiteral("clave")), SignIn::Result::SignedIn);
    EXPECT_EQ(SignIn(*dm, *ini, scrambler).accept(QStringLiteral("x")), SignIn::Result::NothingSelected);
    EXPECT_FALSE(s->select(99));
    EXPECT_FALSE(s->select(-1));
}

} // namespace
