// The user screens as a person uses them: the sign-in and password windows, the user editor
// and the two menu-access editors, found by their object names.

#include "config/tpvconfig.h"
#include "platform/fb/dataset.h"
#include "platform/ini/inifile.h"
#include "users/signin.h"
#include "users/tfaccesomenu.h"
#include "users/tfaccesos.h"
#include "users/tflogin.h"
#include "users/tfmedicos.h"
#include "users/tfmedicos2.h"
#include "users/tfpassword.h"
#include "users/usersdata.h"
#include "usersfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace pv;

namespace {

// Same lookup as the shared helper, but over a non-const widget. A missing control is a non-fatal
// failure that returns null, so the next dereference crashes the test.
template <class T> T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class ScreensTest : public pvtest::UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        // The config is built over the fixture's program folder, and the ini file is opened at the
        // path the config gives. Sign-in later writes the remembered user there.
        config = std::make_unique<TpvConfig>(folder.path());
        ini = std::make_unique<IniFile>(config->iniPath());
    }
    void TearDown() override {
        // The config is released before the base teardown, while the ini object lives until the
        // fixture itself is destroyed.
        config.reset();
        UsersTest::TearDown();
    }
    std::unique_ptr<TpvConfig> config;
    std::unique_ptr<IniFile> ini;
};

TEST_F(ScreensTest, SignInWindow) {
    const int id = addUser({QStringLiteral("DR. GIL"), QStringLiteral("M"), QStringLiteral("clave")});
    SignIn signIn(*dm, *ini, scrambler);
    signIn.open();
    TfLogin window(signIn);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Control de acceso"));
    EXPECT_FALSE(child<QLabel>(window, "PnAviso")->isHidden()) << "the administrator has no password";
    auto* list = child<QListWidget>(window, "LbUsuarios");
    // The list holds the administrator and the added user, with DR. GIL in row 1.
    ASSERT_EQ(list->count(), 2);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(signIn.selected(), -1) << "showing the window chooses nobody";
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("DR. GIL"));

    auto* password = child<QLineEdit>(window, "EdContrasena");
    auto* label = child<QLabel>(window, "LbContrasena");
    // keyClicks sends capitals without a Shift modifier, and the window reads that as Caps Lock
    // being on.
    QTest::keyClicks(password, QStringLiteral("AB"));
    EXPECT_EQ(label->text(), QStringLiteral("CONTRASEÑA")) << "capitals without Shift: Caps Lock is on";
    QTest::keyClicks(password, QStringLiteral("c"));
    EXPECT_EQ(label->text(), QStringLiteral("Contraseña"));
    // The event is built by hand because keyClicks would send the capital without ShiftModifier.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_D, Qt::ShiftModifier, QStringLiteral("D"));
    QApplication::sendEvent(password, &shifted);
    EXPECT_EQ(label->text(), QStringLiteral("Contraseña"))
        << "a capital with Shift says nothing of Caps Lock";

    auto* show = child<QToolButton>(window, "SbMostrar");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    show->click();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(show->toolTip(), QStringLiteral("Ocultar contraseña"));
    show->click();
    EXPECT_EQ(show->toolTip(), QStringLiteral("Mostrar contraseña"));

    // No row is selected yet, since showing the window chose nobody.
    child<QPushButton>(window, "BbAceptar")->click();
    EXPECT_TRUE(ui->texts().isEmpty()) << "nothing happens while no entry is chosen";

    list->setCurrentRow(1);
    password->setText(QStringLiteral("mala"));
    child<QPushButton>(window, "BbAceptar")->click();
    // A wrong password produces exactly one message and clears the field.
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("\nContraseña incorrecta\n\n")});
    EXPECT_TRUE(password->text().isEmpty());
    password->setText(QStringLiteral("clave"));
    // With the remember box ticked, a successful sign-in stores the user's id under Config/DefUser
    // in the ini file.
    child<QCheckBox>(window, "CbRecordar")->setChecked(true);
    child<QPushButton>(window, "BbAceptar")->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(runState().CurrentUserId, id);
    EXPECT_EQ(ini->readInteger(QStringLiteral("Config"), QStringLiteral("DefUser"), 0), id);
}

TEST_F(ScreensTest, ClosingTheSignInWindowWithoutSigningInIsARejection) {
    // Storing an administrator password is what hides the warning panel.
    setConfig(QStringLiteral("pwdadm=?"), {storedpassword::make(QStringLiteral("x"))});
    SignIn signIn(*dm, *ini, scrambler);
    signIn.open();
    TfLogin window(signIn);
    EXPECT_TRUE(child<QLabel>(window, "PnAviso")->isHidden());
    child<QPushButton>(window, "BbSalir")->click();
    // Leaving through BbSalir rejects the dialog, and the sign-in records no success.
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(signIn.succeeded());
}

TEST_F(ScreensTest, PasswordWindow) {
    // Policy for this test: at least 4 characters, digits required, and no reuse of earlier
    // passwords.
    setConfig(QStringLiteral("uacminlong=4, uacswnum='S', uacswpwdnorepeat='S'"));
    PasswordRequest request;
    request.caption = QStringLiteral("DR. GIL");
    request.pwdold = storedpassword::make(QStringLiteral("vieja1"));
    // The history is the current password plus four empty slots.
    request.earlier = {request.pwdold, QString(), QString(), QString(), QString()};
    TfPassword window(*dm, scrambler, request);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Modificar contraseña"));
    EXPECT_EQ(child<QLabel>(window, "LbCaption")->text(), QStringLiteral("DR. GIL"));
    auto* current = child<QLineEdit>(window, "EdActual");
    auto* fresh = child<QLineEdit>(window, "EdNueva");
    auto* repeat = child<QLineEdit>(window, "EdRepetir");
    EXPECT_EQ(fresh->maxLength(), 15);

    struct Step {
        const char* current;
        const char* fresh;
        const char* repeat;
        QString message;
    };
    // Each step breaks one rule and expects exactly that one message: wrong current password,
    // mismatched repeat, policy lines, then reuse.
    const std::vector<Step> steps = {
        {"otra", "nueva1", "nueva1", QStringLiteral("La contraseña actual no es correcta.")},
        {"vieja1", "nueva1", "nueva2", QStringLiteral("La nueva contraseña no coincide.")},
        {"vieja1", "abc", "abc",
         QStringLiteral(
             "La contraseña debe tener por lo menos 4 carácteres.\nLa contraseña debe contener números.\n")},
        {"vieja1", "vieja1", "vieja1",
         QStringLiteral("Contraseña no válida por haberla usado anteriormente.\n")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fresh);
        // Messages are cleared so that each step compares only its own.
        ui->clear();
        current->setText(QLatin1String(s.current));
        fresh->setText(QLatin1String(s.fresh));
        repeat->setText(QLatin1String(s.repeat));
        EXPECT_FALSE(window.Guardar());
        EXPECT_EQ(ui->texts(), QStringList{s.message});
        // A failed Guardar leaves swCancel set.
        EXPECT_TRUE(window.swCancel);
    }
    // The current field still holds "vieja1" from the last step.
    fresh->setText(QStringLiteral("nueva1"));
    repeat->setText(QStringLiteral("nueva1"));
    EXPECT_TRUE(window.Guardar());
    EXPECT_FALSE(window.swCancel);
    // pwdnew holds a stored form, so it is matched against the typed password rather than compared
    // as text.
    EXPECT_TRUE(storedpassword::matchesExactly(window.pwdnew, QStringLiteral("nueva1"), scrambler));

    child<QPushButton>(window, "BbMostrar")->click();
    EXPECT_EQ(fresh->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(child<QPushButton>(window, "BbMostrar")->text(), QStringLiteral("Ocultar contraseña"));
}

TEST_F(ScreensTest, APasswordWindowWithoutACurrentPassword) {
    PasswordRequest request;
    request.pwdold = storedpassword::make(QString());
    // With encrypt off and no old password, the window switches to its "Introducir" title and
    // hides the current-password field.
    request.encrypt = false;
    request.pwdold.clear();
    TfPassword window(*dm, scrambler, request);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Introducir contraseña"));
    EXPECT_TRUE(child<QLineEdit>(window, "EdActual")->isHidden());
    child<QLineEdit>(window, "EdNueva")->setText(QStringLiteral("llana"));
    child<QLineEdit>(window, "EdRepetir")->setText(QStringLiteral("llana"));
    EXPECT_TRUE(window.Guardar());
    EXPECT_EQ(window.pwdnew, QStringLiteral("llana")) << "returned as typed when no stored form is asked";
}

class UserEditorTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        users = std::make_unique<UsersData>(*dm, scrambler);
    }
    void TearDown() override {
        users.reset();
        ScreensTest::TearDown();
    }
    void openOn(int id) {
        // Filters to every kind before locating the row by ID. A missing row is a fatal failure
        // that returns from this helper only.
        users->filter(UserKindFilter::Todos, false);
        ASSERT_TRUE(users->medicos().locate(QStringLiteral("ID"), id));
    }
    std::unique_ptr<UsersData> users;
};

TEST_F(UserEditorTest, AnOlderPermissionsValueAndTheBoxes) {
    const int id = addUser({QStringLiteral("DR. GIL")});
    // An eight-flag permissions value and a null LOPDSW are committed behind the editor's back.
    sql(QStringLiteral("update medicos set permisos='SSNSSSSS', lopdsw=null where id=?"), {id});
    openOn(id);
    TfMedicos2 editor(*users, scrambler, false);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Editar usuario"));
    // The eight-flag value reads as nine flags, with the third flag copied into the new fourth
    // place.
    EXPECT_EQ(writePermisos(editor.permissions()), QStringLiteral("SSNNSSSSS"));
    EXPECT_EQ(users->medicos().asString("LOPDSW"), QStringLiteral("N"))
        << "an empty flag is set to N on opening";
    EXPECT_EQ(users->medicos().state(), fb::DataSetState::Browse);

    // The box flips the fourth flag from N to S and puts the dataset into Edit.
    child<QCheckBox>(editor, "CbPermiso4")->click();
    EXPECT_EQ(users->medicos().state(), fb::DataSetState::Edit) << "ticking a box is a change";
    child<QPushButton>(editor, "BbGuardar")->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // The stored value is trimmed because of CHAR padding.
    EXPECT_EQ(users->medicos().asString("PERMISOS").trimmed(), QStringLiteral("SSNSSSSSS"));
}

TEST_F(UserEditorTest, WhatAUserMayChangeOnTheOwnRow) {
    const int own = addUser(
        {QStringLiteral("ANA"), QStringLiteral("A"), {}, false, QStringLiteral("S"), QStringLiteral("S")});
    // Signing in as ANA makes this the editing of one's own row.
    signInAs(own);
    openOn(own);
    TfMedicos2 editor(*users, scrambler, false);
    for (const char* off :
         {"CbTipo", "CbSinAgenda", "CbActivo", "GbPermisos", "BbAccesoMenu", "BbDesbloquear"})
        EXPECT_FALSE(child<QWidget>(editor, off)->isEnabled()) << off;
    for (const char* on : {"EdNombre", "CbEspecialidad", "EdColegiado", "EdDni", "BbContrasena", "CbInforme"})
        EXPECT_TRUE(child<QWidget>(editor, on)->isEnabled()) << on;

    // The DNI typed in lower case is stored in upper case.
    QTest::keyClicks(child<QLineEdit>(editor, "EdDni"), QStringLiteral("12345678z"));
    EXPECT_EQ(users->medicos().asString("DNI"), QStringLiteral("12345678Z"));
    // The scripted Yes answers the save prompt that rejecting with unsaved changes raises.
    ui->thenAnswer(Answer::Yes);
    editor.reject();
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Tiene cambios sin guardar.\n\n¿ Desea guardar los cambios "
                                         "antes de salir ?")});
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("¿ ?"));
    EXPECT_EQ(committed(QStringLiteral("select dni from medicos where id=?"), {own}).toString(),
              QStringLiteral("12345678Z"))
        << "saved as a unit of work of its own";
}

TEST_F(UserEditorTest, KindTabsAndDiscardingANewUser) {
    users->filter(UserKindFilter::Todos, false);
    // Nuevo adds an unsaved row, and the editor is opened in new-user mode.
    ASSERT_TRUE(users->Nuevo());
    TfMedicos2 editor(*users, scrambler, true);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Nuevo usuario"));
    EXPECT_EQ(child<QPushButton>(editor, "BbContrasena")->text(), QStringLiteral("Introducir contraseña"));
    auto* tabs = child<QTabWidget>(editor, "PageControl");
    EXPECT_TRUE(tabs->isTabVisible(1));
    auto* kind = child<QComboBox>(editor, "CbTipo");
    kind->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
    // editor's kind handler.
    Q_EMIT kind->activated(1);
    // Index 1 stores kind "A", which hides tabs 1 and 2.
    EXPECT_EQ(users->medicos().asString("TIPO"), QStringLiteral("A"));
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_FALSE(tabs->isTabVisible(2));
    editor.reject();
    EXPECT_TRUE(ui->texts().isEmpty()) << "a new user never saved goes silently";
    // The never-saved row is dropped, leaving the dataset empty.
    EXPECT_EQ(users->medicos().recordCount(), 0);
}

TEST_F(ScreensTest, PerUserMenuAccess) {
    const int id = addUser({QStringLiteral("DR. GIL")});
    TfAccesos window(*dm, id, QStringLiteral("DR. GIL"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("DR. GIL"));
    auto* tree = child<QTreeWidget>(window, "TreeMenu");
    // The seven top-level items match the seven roots of the rights tree.
    EXPECT_EQ(tree->topLevelItemCount(), 7);
    EXPECT_EQ(window.item(QStringLiteral("Facturacin1"))->text(0), QStringLiteral("Facturación"));
    // Unticking Facturacin1 unticks its descendants. Ticking miCopiarBaremos back then ticks its
    // ancestors, while miSeguros stays unticked.
    window.toggle(QStringLiteral("Facturacin1"));
    EXPECT_EQ(window.item(QStringLiteral("miCopiarBaremos"))->checkState(0), Qt::Unchecked);
    window.toggle(QStringLiteral("miCopiarBaremos"));
    EXPECT_EQ(window.item(QStringLiteral("Facturacin1"))->checkState(0), Qt::Checked);
    EXPECT_EQ(window.item(QStringLiteral("miSeguros"))->checkState(0), Qt::Unchecked);
    child<QPushButton>(window, "BbGuardar")->click();
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Los cambios se aplicarán la próxima vez que el usuario inicie "
                                         "sesión.")});
    // Facturacin1 plus its 17 descendants, minus the three ticked back, leaves 15 denied rows.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from menusu where idusu=?"), {id}).toInt(), 15);
}

TEST_F(ScreensTest, PerCommandMenuAccessAsksBeforeLeavingUnsavedChanges) {
    const int a = addUser({QStringLiteral("A")});
    addUser({QStringLiteral("B")});
    TfAccesomenu window(*dm);
    auto* users = window.usersList();
    ASSERT_EQ(users->count(), 2);
    auto* save = child<QPushButton>(window, "BbGuardar");
    // Saving stays disabled until a mark changes.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(child<QGroupBox>(window, "GbUsuarios")->title(), QStringLiteral("Menú"));
    window.selectEntry(QStringLiteral("miAgenda"));
    // The group title shows the tree path of the selected entry.
    EXPECT_EQ(child<QGroupBox>(window, "GbUsuarios")->title(), QStringLiteral("Menú : Agenda"));
    // Item 0 is user a, as the committed row below shows.
    users->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(save->isEnabled());
    ui->thenAnswer(Answer::Yes);
    // Moving to another entry with unsaved marks asks first. The scripted Yes saves before the
    // move and disables saving again.
    window.selectEntry(QStringLiteral("miPacientes"));
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("¿ Desea guardar los cambios ?")});
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Tiene cambios sin guardar"));
    EXPECT_FALSE(save->isEnabled());
    // Firebird's list() joins the rows, so a single miAgenda means a has exactly one row.
    EXPECT_EQ(committed(QStringLiteral("select list(opcion) from menusu where idusu=?"), {a}).toString(),
              QStringLiteral("miAgenda"));
    // miPacientes has no row for a, so a shows as ticked there.
    EXPECT_EQ(users->item(0)->checkState(), Qt::Checked) << "the new entry shows its own marks";
}

// A practitioner with visits made inactive from the list leaves it at once while "Sólo Activos" is
// pressed.
TEST_F(ScreensTest, AUserMadeInactiveLeavesTheListOfActiveUsers) {
    addUser({QStringLiteral("DR. ALBA")});
    const int busy = addUser({QStringLiteral("DR. OCUPADO")});
    // update or insert makes patient 1 exist whether or not it is already there.
    sql(QStringLiteral("update or insert into pacientes (historia) values (1) matching (historia)"));
    // A visit makes DR. OCUPADO a practitioner with visits, so deleting offers to make him
    // inactive instead.
    sql(QStringLiteral("insert into visitas (id, medico, historia) values (gen_id(idvisitas, 1), ?, 1)"),
        {busy});
    TfMedicos list(*dm, scrambler);
    auto* grid = child<QTableView>(list, "DbgMedicos");
    // Reads column 0 of every grid row, which holds the names.
    auto names = [grid] {
        QStringList out;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            out << grid->model()->index(row, 0).data().toString();
        return out;
    };
    ASSERT_EQ(names(), (QStringList{"DR. ALBA", "DR. OCUPADO"}));
    // Row 1 is DR. OCUPADO.
    grid->selectRow(1);
    ui->thenAnswer(Answer::Yes);
    child<QPushButton>(list, "BbBorrar")->click();
    // Only the end of the last message is checked.
    EXPECT_TRUE(ui->texts().last().endsWith(QStringLiteral("¿ Desea pasarlo a inactivo ?")));
    // The row leaves the grid right after the answer, without a refresh by the test.
    EXPECT_EQ(names(), QStringList{"DR. ALBA"});
}

} // namespace
