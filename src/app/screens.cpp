/*
 * Registers each main-menu item by name with a callback that builds its window when the item is
 * chosen, runs it modally and destroys it when the callback returns. The callbacks capture menu
 * and startup by reference, so both must outlive the menu's use of them; in main, both live until
 * app.run() returns. Configuration and run state are read through TpvConfig::instance() and
 * runState() at the moment of each click, not when the item is registered. One backup callback
 * serves both the manual menu item and the automatic backup.
 */
#include "app/screens.h"

#include "agenda/agendastore.h"
#include "agenda/tfagendasnomed.h"
#include "agenda/tfagendatabs.h"
#include "app/startup.h"
#include "app/tfmenu.h"
#include "backup/backupfolder.h"
#include "backup/tfcopiaseg.h"
#include "backup/tfcopiasegrest.h"
#include "billing/tfaumentarbaremos.h"
#include "billing/tfbaremos.h"
#include "billing/tfcopiarbaremo.h"
#include "billing/tfempresas.h"
#include "billing/tfformasp.h"
#include "billing/tfseguros.h"
#include "billing/tfservicios.h"
#include "billing/tfvisitaspendientes.h"
#include "clinical/paragraphstore.h"
#include "clinical/tfordenplan.h"
#include "clinical/tfparrafos.h"
#include "clinical/tfplantillas.h"
#include "clinical/tfteclastxt.h"
#include "clinical/tfvisitas.h"
#include "common/helppages.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/datamod.h"
#include "log/tfverlogs.h"
#include "log/tpvlog.h"
#include "messaging/tfsmsuno.h"
#include "messaging/tfsmsverlog.h"
#include "patients/customfields.h"
#include "patients/tfcamposp.h"
#include "patients/tflistpac.h"
#include "patients/tfpacientes.h"
#include "platform/crypto/tpvencrypt.h"
#include "users/passwordcommands.h"
#include "users/storedpassword.h"
#include "users/tfaccesomenu.h"
#include "users/tfmedicos.h"
#include "users/tfpassword.h"

#include <QDir>

namespace pv {

namespace {

// The appointment book as the main menu and the visit diary open it.
BookContext bookContext(const TpvConfig& config, const RunState& run, TfMenu& menu) {
    // The last field lets the appointment book ask the menu to run SyncWagenda; it holds the menu
    // by reference.
    return BookContext{run.CurrentUserId,
                       run.CurrentUserName,
                       run.CurrentUserIsDoctor,
                       config.WagendaUrl,
                       config.AgendaPermisoUsuarios,
                       config.AgendaPermisoHorarios,
                       run.PathFr3,
                       config.iniPath(),
                       helpPageUrl(config, QStringLiteral("agendaweb")),
                       helpPageUrl(config, QStringLiteral("citasfuerahorario")),
                       [&menu] { menu.SyncWagenda(); }};
}

VisitScreenContext visitScreenContext(const TpvConfig& config, const RunState& run, TfMenu& menu) {
    VisitScreenContext context;
    context.user.id = run.CurrentUserId;
    context.user.name = run.CurrentUserName;
    context.user.isDoctor = run.CurrentUserIsDoctor;
    context.user.periods = {config.SeguridadVisitasBorrar, config.SeguridadVisitasModificar,
                            config.SeguridadObsModificar, config.SeguridadDocBorrar};
    context.user.parrafoModificar = config.SeguridadParrafoModificar;
    // Administrators may always edit the history; other users may do so only when SoloAdmModHist
    // is off.
    context.mayEditHistory = run.isAdministrator() || !config.SoloAdmModHist;
    context.lopdAvisar = config.LopdAvisar;
    // Templates go at the caret only for an exact "C".
    context.templatesAtCaret = config.RicheditAlt == QLatin1String("C");
    context.printoutStyle = {config.Rnom(), run.ParagraphFont, run.TitleFont};
    context.zipPassword = config.Pwdzip;
    // absolutePath resolves a relative PathZip against the current working directory, and the
    // trailing slash lets file names be appended directly.
    context.zipFolder = QDir(config.PathZip).absolutePath() + QLatin1Char('/');
    context.reportCopies = run.CopiasInforme;
    context.iniPath = config.iniPath();
    context.activePatientFilter = run.ActivePatientFilter;
    context.doubleClickTab = run.DobleClic;
    // The visit screen gets the same book context as miAgenda, so an appointment book opened from
    // there has the same rights and settings.
    context.agenda = bookContext(config, run, menu);
    return context;
}

} // namespace

void registerScreens(TfMenu& menu, StartupSequence& startup) {
    menu.setScreen(QStringLiteral("miVerLog"), [&menu, &startup] {
        Tfverlogs viewer(&menu);
        // The log viewer opens only when it can open the log database with the start-up
        // credentials; otherwise nothing is shown.
        if (viewer.open(runState().PathDbLog, startup.credentials()))
            viewer.exec();
    });
    menu.setScreen(QStringLiteral("miMedicos"), [&menu] {
        // A scrambler is built on each click, so it reflects the workstation at that moment.
        const TpvEncrypt scrambler = workstationScrambler();
        TfMedicos list(Tdm::instance(), scrambler, &menu);
        list.exec();
    });
    menu.setScreen(QStringLiteral("miCambiarmicontrasea"), [&menu] {
        const TpvEncrypt scrambler = workstationScrambler();
        changeOwnPassword(Tdm::instance(), scrambler, TfPassword::modal(Tdm::instance(), scrambler, &menu));
    });
    menu.setScreen(QStringLiteral("miCambiocontraseaadministrador"), [&menu] {
        const TpvEncrypt scrambler = workstationScrambler();
        changeAdministratorPassword(Tdm::instance(), TfPassword::modal(Tdm::instance(), scrambler, &menu));
    });
    menu.setScreen(QStringLiteral("miPacientes"), [&menu] {
        TfPacientes list(Tdm::instance(), &menu);
        list.exec();
    });
    menu.setScreen(QStringLiteral("miListadoPacientes"), [&menu] { openPatientListing(&menu); });
    // Both items share one callback that differs only in the kind of field. The kind is captured
    // by value as a QLatin1String over a string literal, whose storage lasts for the whole
    // program.
    for (const auto& [item, kind] : {std::pair{"miCpPacientes", "HIST"}, std::pair{"miCpVisitas", "PAX"}})
        menu.setScreen(QLatin1String(item), [&menu, kind = QLatin1String(kind)] {
            CustomFieldStore store(Tdm::instance().mainDatabase());
            TfCamposp fields(store, kind, &menu);
            fields.exec();
        });
    menu.setScreen(QStringLiteral("miAgenda"), [&menu] {
        TfAgendaTabs book(Tdm::instance(), bookContext(TpvConfig::instance(), runState(), menu), &menu);
        // The book is opened with one tab already started before it runs.
        book.AddTab()->start();
        book.exec();
    });
    menu.setScreen(QStringLiteral("miVisitas"), [&menu] {
        const RunState& run = runState();
        // When mayOpen refuses, the screen is never built.
        if (!TfVisitas::mayOpen(Tdm::instance(), run.CurrentUserId))
            return;
        TfVisitas screen(Tdm::instance(), visitScreenContext(TpvConfig::instance(), run, menu), &menu);
        screen.exec();
    });
    menu.setScreen(QStringLiteral("miParrafos"), [&menu] {
        ParagraphStore store(Tdm::instance());
        TfParrafos list(store, runState().CurrentUserId,
                        helpPageUrl(TpvConfig::instance(), QStringLiteral("parrafos")), &menu);
        list.exec();
    });
    menu.setScreen(QStringLiteral("miPlantillas"), [&menu] {
        ParagraphStore store(Tdm::instance());
        TfPlantillas window(store, &menu);
        window.exec();
    });
    menu.setScreen(QStringLiteral("miOrdenarplantillas"), [&menu] {
        ParagraphStore store(Tdm::instance());
        TfOrdenplan window(store, &menu);
        window.exec();
    });
    menu.setScreen(QStringLiteral("miTeclasdetexto"), [&menu] {
        ParagraphStore store(Tdm::instance());
        TfTeclastxt window(store, runState().CurrentUserId, runState().CurrentUserName, false, &menu);
        window.exec();
    });
    menu.setScreen(QStringLiteral("miEmpresasAutonomos"), [&menu] {
        TfEmpresas list(Tdm::instance(), &menu);
        list.exec();
    });
    menu.setScreen(QStringLiteral("miSeguros"), [&menu] {
        TfSeguros list(Tdm::instance(), &menu);
        list.exec();
    });
    menu.setScreen(QStringLiteral("miServicios"), [&menu] {
        TfServicios list(Tdm::instance(), TpvConfig::instance().Rnom(), &menu);
        list.exec();
    });
    menu.setScreen(QStringLiteral("miBaremos"), [&menu] {
        TfBaremos window(Tdm::instance(), TpvConfig::instance().Rnom(), &menu);
        window.exec();
    });
    menu.setScreen(QStringLiteral("miCopiarBaremos"), [&menu] {
        TfCopiarBaremo window(Tdm::instance(), &menu);
        window.exec();
    });
    menu.setScreen(QStringLiteral("miAumentarBaremos"), [&menu] {
        TfAumentarBaremos window(Tdm::instance(), &menu);
        window.exec();
    });
    menu.setScreen(QStringLiteral("miVisitaspendientesdefacturar"), [&menu] {
        TfVisitasPendientes listing(Tdm::instance(), TpvConfig::instance().Rnom(), &menu);
        listing.exec();
    });
    menu.setScreen(QStringLiteral("miFormasdePago"), [&menu] {
        TfFormasp list(Tdm::instance(), &menu);
        list.exec();
    });
    menu.setScreen(QStringLiteral("miAgendas"), [&menu] {
        AgendaStore store(Tdm::instance());
        TfAgendasNomed list(store, runState().CurrentUserId, &menu);
        list.exec();
    });
    menu.setScreen(QStringLiteral("miEnviarSMS"),
                   [&menu] { menuEnviarSms(Tdm::instance(), TpvConfig::instance(), &menu); });
    menu.setScreen(QStringLiteral("miSMSEnviados"), [&menu] {
        Tfsmsverlog log(Tdm::instance(), &menu);
        log.exec();
    });
    menu.setScreen(QStringLiteral("miAccesoamenu"), [&menu] {
        TfAccesomenu editor(Tdm::instance(), &menu);
        editor.exec();
    });

    // The automatic flag is false for the menu item and true for the menu's automatic backup hook.
    // The lambda is copied into both callbacks, and each copy holds menu and startup by reference.
    auto backup = [&menu, &startup](bool automatic) {
        Tfcopiaseg window(backupSetup(TpvConfig::instance(), runState(), startup.credentials()), automatic,
                          &menu);
        window.exec();
    };
    menu.setScreen(QStringLiteral("miCopiadeseguridad"), [backup] { backup(false); });
    menu.setAutomaticBackup([backup] { backup(true); });
    menu.setScreen(QStringLiteral("miRestaurarCopiadeseguridad"), [&menu, &startup] {
        // The restore window gets two callbacks: the first disconnects the main database and, if a
        // log exists, the log; the second reconnects only the log.
        Tfcopiasegrest window(
            backupSetup(TpvConfig::instance(), runState(), startup.credentials()),
            [] {
                Tdm::instance().disconnect();
                if (TpvLog::exists())
                    TpvLog::instance().disconnect();
            },
            [] {
                if (TpvLog::exists())
                    TpvLog::instance().reconnect();
            },
            &menu);
        window.exec();
    });
}

} // namespace pv
