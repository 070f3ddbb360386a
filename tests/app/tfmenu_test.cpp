// The main window: its menu, status bar, first show for each kind of user, the dimming overlay
// and the shutdown refused while the web agenda synchronises.

#include "app/tfmenu.h"
#include "app/tfsombra.h"
#include "app/tfsplash.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "support/scriptedui.h"

#include "support/eventloop.h"
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pv;

namespace {

using pvtest::processUntil;

// The sign-in of these tests: the administrator, without a window.
bool signInAsAdministrator() {
    // Sign-in functions set the current user in the run state and return true to let show() go on.
    // With user id -1 the tests below get the administrator's behaviour.
    runState().CurrentUserId = -1;
    runState().CurrentUserName = QStringLiteral("Administrador");
    return true;
}

// Each top-level menu as the user sees it: component names in order, "-" for a separator and
// ">name" for a submenu.
const std::vector<std::pair<const char*, QStringList>> kLayout = {
    {"miMenu",
     {"miVisitas", "miAgenda", "miPacientes", "miDocumentos", "-", "miCambiarmicontrasea", "miEnviarSMS",
      "miAyuda", "miSalir"}},
    {"ablas1",
     {"miMedicos", "miAgendas", "miParrafos", "miPlantillas", "miOrdenarplantillas", "miInformes",
      "miImpresos", "miHistoriaClinica", "miFormularios", "miTeclasdetexto", "miDiagnsticoscodificados"}},
    {"Facturacin1",
     {"miEmpresasAutonomos", "miSeguros", "miServicios", "miFormasdePago", ">miBaremosMenu",
      ">miHonorariosMenu", "miRelacindeservicios", "miVisitaspendientesdefacturar", "miFacturarperiodo",
      "miDiariodefacturacion", "miImprimirFacturas", "miFacturacionmensual"}},
    {"miBaremosMenu", {"miBaremos", "miCopiarBaremos", "miAumentarBaremos"}},
    {"miHonorariosMenu", {"miHonorarios", "miHonorariosListado"}},
    {"miCobrosPrincipal", {"miIntroducciondecobros", "miDiariodecobros", "miFacturaspendientesdecobro"}},
    {"Listados1", {"miListadoPacientes", "miListadoVisitas", "miExportarDatos2", "miSMSEnviados"}},
    {"miEstadisticas",
     {"miPacientespormedico", "miPacientesporseguro", "miPacientespormes", "-", "miFacturacionpormedico",
      "miFacturacionporseguro", "miFacturacionpormes", "-", "miEstDiag", "miNumeros", "miExportardatos"}},
    {"Configuracion1",
     {"miConfiguracion", "miWagenda", "miCopiadeseguridad", "miLOPD", "miPiedepagina",
      "miRectificarHistorias", "miVerLog", "miSugerencias", "-", "miAcercade"}},
    {"miAdministrador",
     {"miAccesoamenu", "miCambiocontraseaadministrador", ">miCamposprogramables",
      "miRestaurarCopiadeseguridad", "miBorrardatosdepruebas", "miImportarCIE10"}},
    {"miCamposprogramables", {"miCpPacientes", "miCpVisitas"}},
};

// Entries are looked up by component name, since captions repeat: Pacientes, Visitas, Cobros,
// Baremos and Configuración each name more than one entry. Submenu names carry captions too.
const std::vector<std::pair<const char*, const char*>> kCaptions = {
    {"miMenu", "Menú"},
    {"ablas1", "Maestros"},
    {"Facturacin1", "Facturación"},
    {"miCobrosPrincipal", "Cobros"},
    {"Listados1", "Listados"},
    {"miEstadisticas", "Estadísticas"},
    {"Configuracion1", "Configuración"},
    {"miAdministrador", "Administrador"},
    {"miVisitas", "Visitas"},
    {"miAgenda", "Agenda"},
    {"miPacientes", "Pacientes"},
    {"miDocumentos", "Documentos"},
    {"miCambiarmicontrasea", "Cambiar mi contraseña"},
    {"miEnviarSMS", "Enviar SMS"},
    {"miAyuda", "Ayuda"},
    {"miSalir", "Salir"},
    {"miMedicos", "Usuarios"},
    {"miAgendas", "Agendas"},
    {"miParrafos", "Párrafos"},
    {"miPlantillas", "Plantillas"},
    {"miOrdenarplantillas", "Ordenar plantillas"},
    {"miInformes", "Informes"},
    {"miImpresos", "Impresos"},
    {"miHistoriaClinica", "Historia Clínica"},
    {"miFormularios", "Formularios"},
    {"miTeclasdetexto", "Teclas de texto"},
    {"miDiagnsticoscodificados", "Diagnósticos codificados"},
    {"miEmpresasAutonomos", "Empresas / Profesionales"},
    {"miSeguros", "Seguros"},
    {"miServicios", "Servicios"},
    {"miFormasdePago", "Formas de Pago"},
    {"miBaremosMenu", "Baremos"},
    {"miBaremos", "Baremos"},
    {"miCopiarBaremos", "Copiar Baremos"},
    {"miAumentarBaremos", "Aumentar Baremos"},
    {"miHonorariosMenu", "Honorarios"},
    {"miHonorarios", "Mantenimiento de Honorarios"},
    {"miHonorariosListado", "Listado de Honorarios"},
    {"miRelacindeservicios", "Relación de servicios"},
    {"miVisitaspendientesdefacturar", "Visitas pendientes de facturar"},
    {"miFacturarperiodo", "Facturar periodo"},
    {"miDiariodefacturacion", "Diario de facturación"},
    {"miImprimirFacturas", "Imprimir Facturas"},
    {"miFacturacionmensual", "Facturación mensual"},
    {"miIntroducciondecobros", "Cobros"},
    {"miDiariodecobros", "Diario de cobros"},
    {"miFacturaspendientesdecobro", "Facturas pendientes de cobro"},
    {"miListadoPacientes", "Pacientes"},
    {"miListadoVisitas", "Visitas"},
    {"miExportarDatos2", "Exportar Datos"},
    {"miSMSEnviados", "SMS Enviados"},
    {"miPacientespormedico", "Pacientes por médico"},
    {"miPacientesporseguro", "Pacientes por seguro"},
    {"miPacientespormes", "Pacientes por mes"},
    {"miFacturacionpormedico", "Facturación por médico"},
    {"miFacturacionporseguro", "Facturación por seguro"},
    {"miFacturacionpormes", "Facturación por mes"},
    {"miEstDiag", "Diagnóstico"},
    {"miNumeros", "Números"},
    {"miExportardatos", "Exportar datos"},
    {"miConfiguracion", "Configuración"},
    {"miWagenda", "Agenda web"},
    {"miCopiadeseguridad", "Copia de seguridad"},
    {"miLOPD", "LOPD"},
    {"miPiedepagina", "Pie de página"},
    {"miRectificarHistorias", "Rectificar Historias"},
    {"miVerLog", "Registro de actividad"},
    {"miSugerencias", "Sugerencias"},
    {"miAcercade", "Acerca de"},
    {"miAccesoamenu", "Acceso a menú"},
    {"miCambiocontraseaadministrador", "Cambio contraseña administrador"},
    {"miCamposprogramables", "Campos personalizados"},
    {"miCpPacientes", "Pacientes"},
    {"miCpVisitas", "Visitas"},
    {"miRestaurarCopiadeseguridad", "Restaurar Copia de seguridad"},
    {"miBorrardatosdepruebas", "Borrar datos de pruebas"},
    {"miImportarCIE10", "Importar CIE10"},
};

class TfMenuTest : public ::testing::Test {
protected:
    // A fresh run state and scripted UI for each test; the practice name set here is what status
    // panel 0 shows.
    void SetUp() override {
        resetRunState();
        ui = &pvtest::ScriptedUi::install();
        config.setRnom(QStringLiteral("Clínica Ejemplo"));
    }

    // The folder is declared before config because members are built in declaration order and
    // config takes the folder's path.
    QTemporaryDir folder;
    TpvConfig config{folder.path()};
    pvtest::ScriptedUi* ui = nullptr;
};

TEST_F(TfMenuTest, MenuLayoutNamesAndCaptions) {
    TfMenu menu(config);
    menu.setSignIn(signInAsAdministrator);
    QStringList topLevel;
    // The top level is read from each bar action's menu object name, not from the action's own
    // name.
    for (QAction* a : menu.menuBar()->actions())
        topLevel << a->menu()->objectName();
    EXPECT_EQ(topLevel, (QStringList{"miMenu", "ablas1", "Facturacin1", "miCobrosPrincipal", "Listados1",
                                     "miEstadisticas", "Configuracion1", "miAdministrador"}));
    for (const auto& [name, expected] : kLayout) {
        SCOPED_TRACE(name);
        const QMenu* m = menu.findChild<QMenu*>(QString::fromLatin1(name));
        ASSERT_NE(m, nullptr);
        QStringList shown;
        // Encodes each entry the way kLayout does, so a moved, renamed or missing entry shows as a
        // list difference.
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                shown << QStringLiteral("-");
            else if (a->menu())
                shown << u'>' + a->menu()->objectName();
            else
                shown << a->objectName();
        }
        EXPECT_EQ(shown, expected);
    }
    for (const auto& [component, caption] : kCaptions) {
        SCOPED_TRACE(component);
        // menuAction finds submenus as well as commands by component name.
        const QAction* action = menu.menuAction(QString::fromLatin1(component));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(caption));
    }
}

TEST_F(TfMenuTest, OnlyCommandsWithAScreenAreEnabled) {
    TfMenu menu(config);
    menu.setSignIn(signInAsAdministrator);
    for (const auto& [component, caption] : kCaptions) {
        const QAction* action = menu.menuAction(QString::fromLatin1(component));
        // Submenu entries are skipped; of the commands, only miSalir works before any screen is
        // attached.
        if (action->menu())
            continue;
        EXPECT_EQ(action->isEnabled(), QLatin1String(component) == QLatin1String("miSalir")) << component;
    }
    int opened = 0;
    // Attaching a screen enables its command, and triggering the action calls the opener once.
    menu.setScreen(QStringLiteral("miPacientes"), [&] { ++opened; });
    QAction* pacientes = menu.menuAction(QStringLiteral("miPacientes"));
    EXPECT_TRUE(pacientes->isEnabled());
    pacientes->trigger();
    EXPECT_EQ(opened, 1);
}

TEST_F(TfMenuTest, FirstShowForTheAdministrator) {
    TfMenu menu(config);
    menu.setSignIn(signInAsAdministrator);
    menu.show();
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("Administrador"));
    // The administrator's patient filter, 1=1, lets every patient through.
    EXPECT_EQ(runState().ActivePatientFilter, QStringLiteral("1=1"));
    // The administrator has no own-password entry but does get the Administrador menu; for an
    // ordinary user, checked below, it is the other way round.
    EXPECT_FALSE(menu.menuAction(QStringLiteral("miCambiarmicontrasea"))->isVisible());
    EXPECT_TRUE(menu.menuAction(QStringLiteral("miAdministrador"))->isVisible());
    // Panel 0 shows the practice name, panel 2 the version and panel 3 the distributor's short
    // address.
    EXPECT_EQ(menu.statusPanel(0)->text(), QStringLiteral("Clínica Ejemplo"));
    EXPECT_TRUE(menu.statusPanel(2)->text().startsWith(QStringLiteral("Ver. ")));
    EXPECT_TRUE(menu.statusPanel(3)->text().contains(config.Distribuidor.UrlCorta));
    EXPECT_EQ(menu.tabs()->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < menu.tabs()->count(); ++i)
        tabs << menu.tabs()->tabText(i);
    // Three tabs, with the first, Escritorio, selected.
    EXPECT_EQ(tabs, (QStringList{"Escritorio", "Notas", "Novedades"}));
    menu.close();
}

TEST_F(TfMenuTest, FirstShowForAnOrdinaryUser) {
    TfMenu menu(config);
    menu.setSignIn(signInAsAdministrator);
    // The second setSignIn replaces the first; the function in force when show() runs decides who
    // signs in.
    menu.setSignIn([] {
        runState().CurrentUserId = 5;
        runState().CurrentUserName = QStringLiteral("DRA. RUIZ");
        return true;
    });
    menu.show();
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("DRA. RUIZ"));
    // An ordinary user sees only patients not marked desactivado or lopdno, and a null flag counts
    // as not marked.
    EXPECT_EQ(
        runState().ActivePatientFilter,
        QStringLiteral("(desactivado is null or desactivado<>'S') and (lopdno is null or lopdno<>'S')"));
    EXPECT_TRUE(menu.menuAction(QStringLiteral("miCambiarmicontrasea"))->isVisible());
    EXPECT_FALSE(menu.menuAction(QStringLiteral("miAdministrador"))->isVisible());
    menu.close();
}

TEST_F(TfMenuTest, AUsersRightsHideAndDisableEntriesAtEveryDepth) {
    TfMenu menu(config);
    int opened = 0;
    // Screens are attached before sign-in, so the rights applied at show() must win over the
    // enabling that setScreen does.
    for (const char* component : {"miBaremos", "miPacientes", "miAgenda", "miAccesoamenu"})
        menu.setScreen(QLatin1String(component), [&opened] { ++opened; });
    menu.setSignIn([] {
        runState().CurrentUserId = 5;
        runState().CurrentUserName = QStringLiteral("DRA. RUIZ");
        return true;
    });
    // The reader gets the signed-in user's id and returns the component names to deny; naming a
    // top-level menu hides everything under it.
    menu.setDeniedKeys([](int user) {
        EXPECT_EQ(user, 5);
        return QSet<QString>{QStringLiteral("Facturacin1"), QStringLiteral("miDiagnsticoscodificados"),
                             QStringLiteral("miAgenda")};
    });
    menu.show();
    for (const char* hidden : {"Facturacin1", "miDiagnsticoscodificados", "miAgenda"}) {
        SCOPED_TRACE(hidden);
        EXPECT_FALSE(menu.menuAction(QLatin1String(hidden))->isVisible());
        EXPECT_FALSE(menu.menuAction(QLatin1String(hidden))->isEnabled());
    }
    // miBaremos lies two levels under the hidden Facturacin1, inside miBaremosMenu, and is still
    // disabled even though it has a screen.
    EXPECT_FALSE(menu.menuAction(QStringLiteral("miBaremos"))->isEnabled()) << "under a hidden menu";
    EXPECT_TRUE(menu.menuAction(QStringLiteral("miPacientes"))->isEnabled());
    // Denying miDiagnsticoscodificados also clears this run-state flag.
    EXPECT_FALSE(runState().MayUseCodedDiagnoses);

    // However a command is asked for (a desktop cell, a shortcut), the rights hold.
    menu.runCommand(QStringLiteral("miBaremos"));
    // runCommand applies the same rights as the menu: neither the command under a hidden menu nor
    // the denied one opens its screen.
    menu.runCommand(QStringLiteral("miAgenda"));
    EXPECT_EQ(opened, 0);
    menu.runCommand(QStringLiteral("miPacientes"));
    EXPECT_EQ(opened, 1);
    // miAccesoamenu has a screen and is not denied, yet for an ordinary user it shows the
    // administrator-only message instead, the one message this test sees.
    menu.runCommand(QStringLiteral("miAccesoamenu"));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Solo el administrador puede usar esta opción.\n\n"
                                                      "Inicie sesión como administrador.")});
    menu.close();
}

// The automatic backup: offered after signing in when the workstation asks for it and the user
// may make backups, and as the program closes when it asks for that.
TEST_F(TfMenuTest, TheAutomaticBackupRunsAfterSignInAndAtClosingWhenAsked) {
    // in and out set AutoBackupIn and AutoBackupOut. The expected counts are running totals, so in
    // and out both true give one backup after sign-in and two after closing. Denying the backup
    // entry stops even the one asked for at sign-in.
    const struct {
        bool in, out;
        bool denied; // "Copia de seguridad" hidden by the user's rights
        int afterSignIn, afterClosing;
    } cases[] = {
        {false, false, false, 0, 0}, {true, false, false, 1, 1}, {false, true, false, 0, 1},
        {true, true, false, 1, 2},   {true, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in << c.out << c.denied);
        // SetUp runs once for the whole loop, so each case clears the run state itself before
        // setting its flags.
        resetRunState();
        runState().AutoBackupIn = c.in;
        runState().AutoBackupOut = c.out;
        TfMenu menu(config);
        int backups = 0;
        menu.setAutomaticBackup([&backups] { ++backups; });
        // User 5 is not the administrator, so the denied keys are read.
        menu.setSignIn([] {
            runState().CurrentUserId = 5;
            return true;
        });
        menu.setDeniedKeys([&c](int) {
            return c.denied ? QSet<QString>{QStringLiteral("miCopiadeseguridad")} : QSet<QString>{};
        });
        menu.show();
        // Pending events are processed before counting, so a backup the menu starts from the event
        // loop after showing is counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(backups, c.afterSignIn);
        menu.close();
        // close() runs the closing backup before returning, so it is counted at once.
        EXPECT_EQ(backups, c.afterClosing);
    }
}

TEST_F(TfMenuTest, TheAdministratorIsNotSubjectToMenuRights) {
    TfMenu menu(config);
    menu.setSignIn(signInAsAdministrator);
    // Any call to the reader fails the test; its answer would hide miPacientes, which the check
    // below also guards against.
    menu.setDeniedKeys([](int) -> QSet<QString> {
        ADD_FAILURE() << "the administrator's rights are not read";
        return {QStringLiteral("miPacientes")};
    });
    menu.show();
    EXPECT_TRUE(menu.menuAction(QStringLiteral("miPacientes"))->isVisible());
    // For the administrator the coded-diagnoses flag is set.
    EXPECT_TRUE(runState().MayUseCodedDiagnoses);
    menu.close();
}

TEST_F(TfMenuTest, TheSplashPictureIsDeletedAtSignIn) {
    // A small picture saved beside the program under the name the sign-in removes.
    QImage(10, 10, QImage::Format_RGB32).save(config.PathExe + QStringLiteral("splash.jpg"));
    TfMenu menu(config);
    menu.setSignIn(signInAsAdministrator);
    menu.show();
    EXPECT_FALSE(QFile::exists(config.PathExe + QStringLiteral("splash.jpg")));
    menu.close();
}

TEST_F(TfMenuTest, AModalWindowDimsTheMainWindowWhenTheWorkstationAsks) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active);
        config.SombraActivo = active;
        // Set before the menu is built; when dimming is on, the overlay's alpha must equal this
        // value.
        config.SombraAlpha = 96;
        TfMenu menu(config);
        menu.setSignIn(signInAsAdministrator);
        menu.show();
        bool dimmed = false;
        int alpha = -1;
        QDialog dialog(&menu);
        // The check runs from a timer inside dialog.exec()'s own event loop, so it sees the main
        // window while the modal dialog is up, then accepts the dialog to end exec().
        QTimer::singleShot(50, &dialog, [&] {
            dimmed = menu.overlay() != nullptr && menu.overlay()->isVisible();
            alpha = menu.overlay() ? menu.overlay()->alpha() : -1;
            dialog.accept();
        });
        dialog.exec();
        EXPECT_EQ(dimmed, active);
        if (active) {
            EXPECT_EQ(alpha, 96);
        }
        // The overlay may be removed by a later event, so the test waits for it to go before
        // asserting.
        processUntil([&] { return menu.overlay() == nullptr; });
        EXPECT_EQ(menu.overlay(), nullptr) << "the overlay goes when the modal window closes";
        menu.close();
    }
}

TEST_F(TfMenuTest, ClosingIsRefusedWhileTheWebAgendaSynchronises) {
    TfMenu menu(config);
    menu.setSignIn(signInAsAdministrator);
    menu.show();
    QSemaphore release;
    // A failed check must not leave the worker waiting, or closing the window would wait for ever.
    const auto unblock = qScopeGuard([&release] { release.release(); });
    // The worker's body is replaced: it reports progress and then blocks on the semaphore, keeping
    // the synchronisation running while closing is tried.
    menu.sync().setBody([&](WagendaWorkerContext& context) {
        context.progress(QStringLiteral("Sincronizando agenda 10 %"));
        release.acquire();
    });
    menu.SyncWagenda();
    // Status panel 1 showing the progress text proves the worker has started.
    ASSERT_TRUE(processUntil([&] { return !menu.statusPanel(1)->text().isEmpty(); }));
    // close() returns false, and the only message is the refusal.
    EXPECT_FALSE(menu.close());
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Agenda web"));
    EXPECT_EQ(ui->shown()[0].text,
              QStringLiteral("El programa está sincronizando la agenda web.\n\nEspere a que finalice."));
    // Lets the worker finish; the guard's release at scope exit then only adds a permit nobody
    // waits for.
    release.release();
    // Once swSyncing() is false, the status panel is cleared and the window closes.
    ASSERT_TRUE(processUntil([&] { return !menu.sync().swSyncing(); }));
    EXPECT_TRUE(menu.statusPanel(1)->text().isEmpty());
    EXPECT_TRUE(menu.close());
}

TEST(TFsplashTest, APictureLargerThanTheScreenIsHalvedUntilItFits) {
    QTemporaryDir folder;
    const QString big = folder.filePath(QStringLiteral("splash.jpg"));
    QImage(3000, 1000, QImage::Format_RGB32).save(big);
    // A 3000x1000 picture does not fit 1280x800. Halving once gives 1500x500, still wider than
    // 1280, and halving again gives 750x250, which fits. On a 4000x3000 screen the picture fits
    // and keeps its size.
    EXPECT_EQ(TFsplash::pictureFor(big, QSize(1280, 800)).size(), QSize(750, 250));
    EXPECT_EQ(TFsplash::pictureFor(big, QSize(4000, 3000)).size(), QSize(3000, 1000));
    // A missing file gives the program's own 480x260 picture.
    EXPECT_EQ(TFsplash::pictureFor(folder.filePath(QStringLiteral("none.jpg")), QSize(1280, 800)).size(),
              QSize(480, 260))
        << "the program's own picture when there is none";
}

} // namespace
