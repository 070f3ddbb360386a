// The appointment search on a practice's database brought from its Windows installation (default
// character set NONE, Windows-1252 text): names are found whatever their case and accents, as on
// the program's own databases.

#include "support/programfolder.h"
#include "support/scriptedui.h"

#include "agenda/appointmentrules.h"
#include "agenda/appointmentstore.h"
#include "config/runstate.h"
#include "db/agendarows.h"
#include "db/datamod.h"
#include "db/dbcreation.h"
#include "db/upgrade.h"
#include "platform/fb/attachment.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/script.h"
#include "platform/fb/unitofwork.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace pv;

namespace {

TEST(LegacyAppointmentSearchTest, FindsNamesWhateverTheirAccentsAndCase) {
    // Installs the scripted UI before any database work and clears the shared run state. The run
    // state is cleared again at the end so later tests do not inherit this one's paths.
    pvtest::ScriptedUi::install();
    resetRunState();
    pvtest::ProgramFolder folder;
    // The folder arrives with a main database. Removing it lets the NONE database created below
    // take the same path, and the assertion also proves the file was there.
    ASSERT_TRUE(QFile::remove(folder.mainDatabase()));
    {
        fb::CreateOptions options;
        options.charset = QStringLiteral("NONE");
        fb::Attachment created =
            fb::Attachment::create(folder.mainDatabase(), fb::Credentials::configured(), options);
        // The older installations' database lacks the index of names without accents (the upgrade
        // makes it in the collation of the database's own character set).
        QStringList statements = creationStatements(creationScript(CarriedDatabase::Main));
        // Every creation statement that mentions the index is dropped, so the search can only get
        // it through UpgradeMainDatabase below.
        statements.removeIf(
            [](const QString& sql) { return sql.contains(QLatin1String("PACIENTES_APPNOM_AI")); });
        fb::executeStatements(created, statements, false);
        // Detached inside the block, before Tdm attaches to the same file.
        created.detach();
    }
    RunState run;
    run.PathDb = folder.mainDatabase();
    run.PathDbDoc = folder.documentsDatabase();
    run.PathDbLog = folder.logDatabase();
    Tdm dm(run, fb::Credentials::configured());
    ASSERT_TRUE(dm.isConnected());
    // Checks that the connection reads the NONE database as Windows-1252; otherwise the test would
    // not exercise the legacy case at all.
    ASSERT_TRUE(dm.mainDatabase().talksWin1252());
    UpgradeMainDatabase(dm, run);
    int agenda = 0;
    {
        fb::UnitOfWork unit(dm.mainDatabase());
        // gen_id advances the doctor generator by one and returns the new value, which serves as
        // both the doctor's id and the agenda's.
        agenda = static_cast<int>(fb::value::toInt64(
            fb::queryValue(unit.main(), QStringLiteral("select gen_id(idmedico,1) from rdb$database"))));
        fb::execute(unit.main(),
                    QStringLiteral("insert into medicos (id, nombre, tipo, activo, sinagenda) values (?, "
                                   "'DR. GIL', 'M', 'S', 'N')"),
                    {agenda});
        SqlNuevaAgenda(unit.main(), agenda);
        unit.commit();
    }
    AppointmentStore store(dm);
    const QDate day(2026, 12, 14);
    const struct {
        const char* hora;
        const char* nombre;
        const char* app1;
    } rows[] = {{"09:00", "JOSÉ", "MARTÍNEZ"}, {"09:30", "ANA", "MARTINEZ"}, {"10:00", "MARÍA", "NÚÑEZ"}};
    for (const auto& r : rows) {
        AppointmentRow a;
        a.idagenda = agenda;
        a.fecha = day;
        // "09:30" gives horaini "09" from left(2) and minini "30" from mid(3, 2).
        a.horaini = QString::fromLatin1(r.hora).left(2);
        a.minini = QString::fromLatin1(r.hora).mid(3, 2);
        a.nombre = QString::fromUtf8(r.nombre);
        a.app1 = QString::fromUtf8(r.app1);
        a.tiempo = 30;
        store.insert(a, true, false);
    }
    // Labels come back as "APP1, NOMBRE" and EXPECT_EQ compares whole lists, so order counts.
    // "martinez" finds both spellings, "martínez ana" shows that each typed word must match, and
    // "nunez" matches Ñ with N.
    const std::pair<const char*, QStringList> cases[] = {
        {"martinez", {"MARTÍNEZ, JOSÉ", "MARTINEZ, ANA"}},
        {"martínez ana", {"MARTINEZ, ANA"}},
        {"jose", {"MARTÍNEZ, JOSÉ"}},
        {"nunez", {"NÚÑEZ, MARÍA"}},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        QStringList found;
        for (const AppointmentHit& h :
             store.search({agenda}, 0, searchWords(QString::fromUtf8(typed)), false, day))
            found << h.paciente;
        EXPECT_EQ(found, expected);
    }
    resetRunState();
}

} // namespace
