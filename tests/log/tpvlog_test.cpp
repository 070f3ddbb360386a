// The activity-log writer.

#include "logfixture.h"

#include "db/schemastructure.h"
#include "log/logactions.h"
#include "platform/fb/script.h"
#include "platform/runtime/programend.h"

using namespace pv;

namespace {

// The fixture adds nothing, so each test opens the writer itself and can choose which database it
// uses.
class TpvLogTest : public pvtest::LogTest {};

// Three entries are set field by field one second apart, so ordering by fecha gives posting order,
// with action codes stored as 1, 10 and 2.
TEST_F(TpvLogTest, PostsEntriesWithTheWorkstationsIdentity) {
    openLog();
    log->Usuario(-1);
    log->Accion(LogLogin);
    log->Post();
    clock->advanceSeconds(1);
    log->Usuario(7);
    log->Accion(LogVisitaBorrar);
    log->Comentario(QStringLiteral("HIST=40 VISITA=7 D'ANGELO"));
    log->Post();
    clock->advanceSeconds(1);
    log->Usuario(7);
    log->Accion(LogLogout);
    log->Post(); // no comment: the previous one is not repeated
    const QString pc = log->NombrePc();
    const QString ip = log->IpCompleta();
    // The workstation name must fit in 30 characters.
    EXPECT_LE(pc.size(), 30);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("-1|1|%1|%2|").arg(pc, ip),
                                   QStringLiteral("7|10|%1|%2|HIST=40 VISITA=7 D'ANGELO").arg(pc, ip),
                                   QStringLiteral("7|2|%1|%2|").arg(pc, ip)}));
    EXPECT_EQ(log->RecordCount(), 3);
    // A separate attachment reads the earliest fecha, which must be the fixed clock's 9:15 on 10
    // March.
    fb::Attachment db = fb::Attachment::attach(folder.logDatabase());
    fb::Transaction tr(db);
    fb::Statement when(tr, QStringLiteral("select min(fecha) from tabla"));
    when.executeAndFetch();
    EXPECT_EQ(when.asDateTime(0), QDateTime(QDate(2016, 3, 10), QTime(9, 15)))
        << "the moment comes from the clock";
}

// A 600-character comment is stored as 512 characters, and section from field 4 picks out the
// comment text.
TEST_F(TpvLogTest, LongCommentsAreCutNotRejected) {
    openLog();
    log->post(1, LogInformeVer, QString(600, QChar(u'ñ')));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].section(u'|', 4).size(), 512);
}

TEST_F(TpvLogTest, DeleteAllEmptiesTheLog) {
    openLog();
    log->post(1, LogLogin);
    log->post(1, LogLogout);
    log->DeleteAll();
    EXPECT_EQ(log->RecordCount(), 0);
}

// After disconnect, both posts are dropped and only the first one warns the user.
TEST_F(TpvLogTest, WhileDisconnectedNothingIsWrittenAndTheUserIsToldOnce) {
    openLog();
    log->disconnect();
    EXPECT_FALSE(log->Connected());
    log->post(1, LogLogin, QStringLiteral("uno"));
    log->post(1, LogLogout, QStringLiteral("dos"));
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Aviso"));
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(ui->shown()[0].text,
              QStringLiteral("No está conectado con la base de datos logs.db\n\nNo se grabará su "
                             "actividad."));
    EXPECT_TRUE(rows().isEmpty());
}

// A table with only the old columns and a 255-character comment must gain PC and IP4 and have
// COMENTARIO widened to 512 when opened; the 400-character post needs that width, and the old row
// must survive.
TEST_F(TpvLogTest, AnOldLogTableIsBroughtUpToDateOnce) {
    const QString old = folder.file(QStringLiteral("oldlogs.db"));
    {
        fb::Attachment db = fb::Attachment::create(old);
        fb::executeScript(db,
                          QStringLiteral("CREATE TABLE TABLA (FECHA TIMESTAMP, IP SMALLINT, USUARIO INTEGER, "
                                         "ACCION INTEGER, COMENTARIO VARCHAR(255));"
                                         "INSERT INTO TABLA (FECHA, IP, USUARIO, ACCION, COMENTARIO) "
                                         "VALUES ('2010-01-01', 5, 1, 1, 'antigua');"));
        db.detach();
    }
    openLog(old);
    log->post(2, LogLogin, QString(400, QChar(u'x')));
    // The writer is closed before the schema is read through another attachment.
    log.reset();
    fb::Attachment db = fb::Attachment::attach(old);
    fb::Transaction tr(db);
    const SchemaStructure s = SchemaStructure::read(tr);
    EXPECT_TRUE(s.columnExists(QStringLiteral("TABLA"), QStringLiteral("PC")));
    EXPECT_TRUE(s.columnExists(QStringLiteral("TABLA"), QStringLiteral("IP4")));
    EXPECT_EQ(s.columnLength(QStringLiteral("TABLA"), QStringLiteral("COMENTARIO")), 512);
    tr.commit();
    db.detach();
    EXPECT_EQ(rows(old).size(), 2);
    // Reopening the upgraded database must show no message.
    openLog(old); // a second start changes nothing and reports nothing
    EXPECT_TRUE(ui->shown().empty());
}

// A missing file must throw ProgramEnd with exit code 1 after one Info message that gives the
// path, the I/O error detail and a closing notice.
TEST_F(TpvLogTest, AnUnreachableLogDatabaseStopsTheProgram) {
    try {
        openLog(folder.file(QStringLiteral("no/such/logs.db")));
        FAIL() << "the program went on without its log";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 1);
    }
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Info"));
    EXPECT_TRUE(ui->shown()[0].text.startsWith(
        QStringLiteral(
            "Ha ocurrido el siguiente error :\n\nError en la base de datos del registro de actividad ") +
        folder.file(QStringLiteral("no/such/logs.db")) + QStringLiteral(". No se puede abrir")))
        << ui->shown()[0].text.toStdString();
    EXPECT_TRUE(ui->shown()[0].text.contains(QStringLiteral("\n\nDetalle: I/O error")));
    EXPECT_TRUE(ui->shown()[0].text.endsWith(
        QStringLiteral("\n\nEl programa no puede continuar.\nConsulte con el administrador del sistema.\n")));
}

// Codes 1 to 31 have texts and both 0 and 32 give empty strings, so the viewer's code-0 entry has
// no process name.
TEST(LogActions, ProcessTexts) {
    EXPECT_EQ(processText(1), QStringLiteral("Login"));
    EXPECT_EQ(processText(6), QStringLiteral("Informe - Pestaña"));
    EXPECT_EQ(processText(18), QStringLiteral("Historia Clínica - Pestaña"));
    EXPECT_EQ(processText(30), QStringLiteral("Documento emp/pro - Borrar"));
    EXPECT_EQ(processText(31), QStringLiteral("Documento seguro - Borrar"));
    EXPECT_EQ(processText(0), QString());
    EXPECT_EQ(processText(32), QString());
}

} // namespace
