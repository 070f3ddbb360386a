// First-run content of a new main database.

#include "db/firstrun.h"
#include "db/images.h"
#include "platform/fb/generator.h"
#include "support/datamodulefixture.h"

#include <QDir>
#include <QFile>

using namespace pv;

namespace {

// Runs against the fixture's main database and program folder. The helpers read one committed
// value, read a counter's current value, and load the example files from the folder's ejemplos
// subfolder.
class FirstRunTest : public pvtest::DataModuleTest {
protected:
    // Returns the committed value as text. It is used with list() aggregates that join several
    // rows into one string.
    QString list(const QString& sql) { return committed(sql).toString(); }
    qint64 generator(const char* name) {
        // Reads the counter through its own transaction on the main database.
        fb::Transaction tr(dm->mainDatabase());
        return fb::currentGeneratorValue(tr, QString::fromLatin1(name));
    }
    QByteArray example(const char* name) {
        return folder.readFile(QStringLiteral("ejemplos/") + QLatin1String(name));
    }
};

TEST_F(FirstRunTest, WritesEveryGroupWithItsKeys) {
    // Writes every group into the fixture's new database, taking the example files from the given
    // folder.
    WriteFirstRunContent(*dm, folder.path());
    // Any message means a group failed, and the joined texts are printed to show which one.
    EXPECT_TRUE(ui->shown().empty()) << ui->texts().join(u'|').toStdString();

    // The settings row has id 1, and its fields are joined into one string so that a single
    // comparison covers them all.
    EXPECT_EQ(list(QStringLiteral("select fontname || fontsize || fontbold || tfontbold || tfontunderline || "
                                  "uacminlong || uacswletras || lopd from config where id=1")),
              QStringLiteral("Arial10011"
                             "6NN"));
    // The logo blob must decode into an image, and the footer is copied byte for byte from
    // PiePagina.rtf.
    EXPECT_FALSE(
        BlobToImage(committed(QStringLiteral("select logo from config where id=1")).toByteArray()).isNull());
    EXPECT_EQ(committed(QStringLiteral("select pie from config where id=1")).toByteArray(),
              example("PiePagina.rtf"));

    EXPECT_EQ(list(QStringLiteral(
                  "select list(id || ':' || nombre || ':' || tipo, ',') from (select * from formaspago "
                  "order by id)")),
              QStringLiteral("1:CONTADO:P,2:TARJETA SEGURO:S,3:TALON:S"));
    // Each counter is left at the highest id its group wrote: three payment methods give counter
    // 3.
    EXPECT_EQ(generator("IDFORMASPAGO"), 3);
    // The one insurer, PRIVADO, pays by method 1, CONTADO.
    EXPECT_EQ(list(QStringLiteral("select id || ':' || nombre || ':' || formap from seguros")),
              QStringLiteral("1:PRIVADO:1"));
    EXPECT_EQ(generator("IDSEGUROS"), 1);
    EXPECT_EQ(list(QStringLiteral("select id || ':' || nombre from smsplan")), QStringLiteral("1:Ejemplo"));
    EXPECT_EQ(list(QStringLiteral("select texto from smsplan")),
              QStringLiteral(
                  "El [Medico] le recuerda que tiene cita el [DiaDeLaSemana] [Fecha] a las [Hora] Para mas "
                  "informacion llame al 987654321"));
    EXPECT_EQ(generator("IDSMSPLAN"), 1);

    // All three forms have pie and logo set to S, and form 2 carries the text of lopd.rtf.
    EXPECT_EQ(
        list(QStringLiteral("select list(id || ':' || nombre || ':' || tipo || ':' || pie || logo, ',') from "
                            "(select * from formularios order by id)")),
        QStringLiteral("1:JUSTIFICANTE DE ASISTENCIA A CONSULTA:JUSTIFICANTES:SS,2:LOPD:LOPD:SS,"
                       "3:FICHA DE VISITA:FICHA:SS"));
    EXPECT_EQ(committed(QStringLiteral("select texto from formularios where id=2")).toByteArray(),
              example("lopd.rtf"));
    EXPECT_EQ(generator("IDFORMULARIOS"), 3);

    // Nine paragraphs, with recupera and aler joined right after each name, so ALERGIAS reads "SS"
    // and most read "..".
    EXPECT_EQ(
        list(QStringLiteral("select list(id || nombre || recupera || aler, ',') from (select * from parrafos "
                            "order by id)")),
        QStringLiteral(
            "1MOTIVO DE CONSULTA..,2ANTECEDENTES CLINICOSS.,3ALERGIASSS,4ANAMNESIS..,5EXPLORACION..,"
            "6PRUEBAS COMPLEMENTARIAS..,7DIAGNOSTICO..,8TRATAMIENTO..,9RECOMENDACIONES.."));
    EXPECT_EQ(generator("IDPARRAFOS"), 9);
    EXPECT_EQ(list(QStringLiteral("select nombre from informescab where id=1")),
              QStringLiteral("INFORME BASICO"));
    // The basic report lists the nine paragraphs in id order with orden starting at 0: line n
    // points at paragraph n with orden n − 1.
    EXPECT_EQ(
        list(QStringLiteral("select list(id || '/' || parrafo || '/' || orden, ',') from (select * from "
                            "informeslin where idcab=1 order by id)")),
        QStringLiteral("1/1/0,2/2/1,3/3/2,4/4/3,5/5/4,6/6/5,7/7/6,8/8/7,9/9/8"));
    EXPECT_EQ(generator("IDCABINFORMES"), 1);
    EXPECT_EQ(generator("IDLININFORMES"), 9);
    EXPECT_EQ(list(QStringLiteral("select nombre from impresoscab where id=1")),
              QStringLiteral("IMPRESO BASICO"));
    // The basic printed form has nine lines, all with npage N.
    EXPECT_EQ(list(QStringLiteral(
                  "select count(*) || ':' || min(npage) || max(npage) from impresoslin where idcab=1")),
              QStringLiteral("9:NN"));
    EXPECT_EQ(generator("IDCABIMPRESOS"), 1);
    EXPECT_EQ(generator("IDLINIMPRESOS"), 9);
    EXPECT_EQ(list(QStringLiteral("select nombre from histclicab where id=1")),
              QStringLiteral("HISTORIA CLINICA BASICA"));
    // The basic clinical history uses paragraphs 3, 2 and 7, in that order.
    EXPECT_EQ(list(QStringLiteral(
                  "select list(id || '/' || parrafo || '/' || orden || '/' || tipo, ',') from (select * "
                  "from histclilin order by id)")),
              QStringLiteral("1/3/0/3,2/2/1/3,3/7/2/2"));
    EXPECT_EQ(generator("IDHISTCLICAB"), 1);
    EXPECT_EQ(generator("IDHISTCLILIN"), 3);

    // The desktop entries are config2 rows with usu = -1 and option ESCRITORIO. opcioni skips
    // values (1, 3, 5, 7, 8…), while the row ids run from 1 to 17 and IDCONFIG ends at 17.
    EXPECT_EQ(list(QStringLiteral(
                  "select list(opcioni || '=' || valorc, ',') from (select * from config2 where usu=-1 "
                  "and opcion='ESCRITORIO' order by id)")),
              QStringLiteral(
                  "1=miVisitas,3=miMedicos,5=miConfiguracion,7=miSalir,8=miAgenda,10=miParrafos,"
                  "12=miAccesoamenu,14=miAcercade,15=miDocumentos,17=miInformes,19=miNumeros,20=miVerLog,"
                  "21=miAyuda,22=miPacientes,24=miImpresos,26=miCopiadeseguridad,27=miSugerencias"));
    EXPECT_EQ(list(QStringLiteral("select min(id) || '-' || max(id) from config2 where opcion='ESCRITORIO'")),
              QStringLiteral("1-17"));
    EXPECT_EQ(generator("IDCONFIG"), 17);

    // The three template files are copied unchanged from ejemplos into fr3.
    for (const char* file : {"logo-pulvana.png", "AnularCita.html", "RecordatorioCita.html"})
        EXPECT_EQ(folder.readFile(QStringLiteral("fr3/") + QLatin1String(file)), example(file)) << file;
}

// Rows already in a table make its whole group be skipped, so no base row is added beside them and
// the existing names stay.
TEST_F(FirstRunTest, ExistingRowsAreKeptAndGroupsSkipped) {
    sql(QStringLiteral("insert into formaspago (id, nombre) values (1, 'EFECTIVO')"));
    sql(QStringLiteral("insert into seguros (id, nombre) values (1, 'MI SEGURO')"));
    // A paragraph at id 40 is enough to skip the paragraphs group, and with it the report layouts,
    // which stay empty.
    sql(QStringLiteral("insert into parrafos (id, nombre) values (40, 'PROPIO')"));
    // A counter that has already moved, with no rows, also makes the SMS group be skipped.
    sql(QStringLiteral("set generator IDSMSPLAN to 5"));
    WriteFirstRunContent(*dm, folder.path());
    EXPECT_EQ(list(QStringLiteral("select list(nombre) from formaspago")), QStringLiteral("EFECTIVO"));
    EXPECT_EQ(list(QStringLiteral("select list(nombre) from seguros")), QStringLiteral("MI SEGURO"));
    EXPECT_EQ(list(QStringLiteral("select list(nombre) from parrafos")), QStringLiteral("PROPIO"));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from smsplan")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from informescab")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from formularios")).toInt(), 3)
        << "examples are always written";
}

TEST_F(FirstRunTest, AFailingGroupLeavesNothingOfItselfAndTheNextGroupsRun) {
    // The report layout row already exists: the paragraphs group fails after its paragraphs.
    sql(QStringLiteral("insert into informescab (id, nombre) values (1, 'YA EXISTE')"));
    // The paragraphs are inserted first, and then the report header with id 1 collides and fails
    // the group.
    WriteFirstRunContent(*dm, folder.path());
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Info"));
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Error);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(
        QStringLiteral("Ha ocurrido un error al crear los párrafos de ejemplo.\n\n")));
    // The error detail sits between the group's message and the two closing line breaks.
    EXPECT_TRUE(ui->shown()[0].text.endsWith(QStringLiteral("\n\n")));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from parrafos")).toInt(), 0)
        << "no half group is committed";
    // The other groups are still committed: the desktop entries and the payment methods.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from config2 where opcion='ESCRITORIO'")).toInt(),
              17);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from formaspago")).toInt(), 3);
}

TEST_F(FirstRunTest, WithoutTheExamplesTheirRowsAreLeftOut) {
    // Without the ejemplos folder, the rows that need its files are left out and no error is
    // shown.
    QDir(folder.file(QStringLiteral("ejemplos"))).removeRecursively();
    WriteFirstRunContent(*dm, folder.path());
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_TRUE(committed(QStringLiteral("select pie from config where id=1")).isNull());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from formularios")).toInt(), 0);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("fr3/AnularCita.html"))));
}

} // namespace

namespace {

// Each case starts from empty formaspago and seguros tables with both counters at 0. The case's
// statements are applied, any messages are dropped, and RestoreBaseBillingRows is run.
class BaseBillingRowsTest : public FirstRunTest {
protected:
    void start(const QStringList& statements) {
        for (const QString& s :
             {QStringLiteral("delete from formaspago"), QStringLiteral("delete from seguros"),
              QStringLiteral("set generator IDFORMASPAGO to 0"),
              QStringLiteral("set generator IDSEGUROS to 0")})
            sql(s);
        for (const QString& s : statements)
            sql(s);
        // Messages left by the setup statements are dropped, so only those from the restore are
        // checked.
        ui->clear();
        RestoreBaseBillingRows(*dm);
    }
    QString methods() {
        // A null tipo or formap shows as empty text, so its row still appears in the list.
        return list(QStringLiteral("select list(id || ':' || nombre || ':' || coalesce(tipo, ''), ',') from "
                                   "(select * from formaspago order by id)"));
    }
    QString insurers() {
        return list(
            QStringLiteral("select list(id || ':' || nombre || ':' || coalesce(formap, ''), ',') from "
                           "(select * from seguros order by id)"));
    }
};

// The three base payment methods as the first run writes them.
const QString kAllMethods = QStringLiteral("1:CONTADO:P,2:TARJETA SEGURO:S,3:TALON:S");

} // namespace

// An older practice that lost one of the rows billing needs gets it back at start, each in its
// group, and its counters never go below the rows added since.
TEST_F(BaseBillingRowsTest, EachMissingRowIsWrittenAgainAndCountersOnlyGoUp) {
    struct Case {
        const char* what;
        QStringList before;
        QString methods;
        qint64 methodsCounter;
        QString insurers;
        qint64 insurersCounter;
    };
    // Rows are matched by id, not by name. In the second case EFECTIVO and TARJETA at ids 1 and 2
    // count as present, so only TALON is written at id 3, and the counter stays at 5 instead of
    // dropping to 3.
    const Case cases[] = {
        {"none of them", {}, kAllMethods, 3, QStringLiteral("1:PRIVADO:1"), 1},
        {"TALON deleted, a method added since",
         {QStringLiteral("insert into formaspago (id, nombre, tipo) values (1, 'EFECTIVO', 'P')"),
          QStringLiteral("insert into formaspago (id, nombre, tipo) values (2, 'TARJETA', 'S')"),
          QStringLiteral("insert into formaspago (id, nombre, tipo) values (5, 'BIZUM', 'P')"),
          QStringLiteral("set generator IDFORMASPAGO to 5"),
          QStringLiteral("insert into seguros (id, nombre, formap) values (1, 'PARTICULAR', 1)"),
          QStringLiteral("set generator IDSEGUROS to 1")},
         QStringLiteral("1:EFECTIVO:P,2:TARJETA:S,3:TALON:S,5:BIZUM:P"),
         5,
         QStringLiteral("1:PARTICULAR:1"),
         1},
        {"PRIVADO deleted, insurers added since",
         {QStringLiteral("insert into formaspago (id, nombre, tipo) values (1, 'CONTADO', 'P')"),
          QStringLiteral("insert into formaspago (id, nombre, tipo) values (2, 'TARJETA SEGURO', 'S')"),
          QStringLiteral("insert into formaspago (id, nombre, tipo) values (3, 'TALON', 'S')"),
          QStringLiteral("set generator IDFORMASPAGO to 3"),
          QStringLiteral("insert into seguros (id, nombre, formap) values (4, 'ASISA', 2)"),
          QStringLiteral("set generator IDSEGUROS to 4")},
         kAllMethods,
         3,
         QStringLiteral("1:PRIVADO:1,4:ASISA:2"),
         4},
        {"the rows there, their counters behind",
         {QStringLiteral("insert into formaspago (id, nombre, tipo) values (1, 'CONTADO', 'P')"),
          QStringLiteral("insert into formaspago (id, nombre, tipo) values (2, 'TARJETA SEGURO', 'S')"),
          QStringLiteral("insert into formaspago (id, nombre, tipo) values (3, 'TALON', 'S')"),
          QStringLiteral("insert into seguros (id, nombre, formap) values (1, 'PRIVADO', 1)")},
         kAllMethods,
         3,
         QStringLiteral("1:PRIVADO:1"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.before);
        EXPECT_TRUE(ui->shown().empty()) << ui->texts().join(u'|').toStdString();
        // When the rows are present but the counters were reset to 0, the counters are raised to
        // the highest base id, 3 and 1.
        EXPECT_EQ(methods(), c.methods);
        EXPECT_EQ(generator("IDFORMASPAGO"), c.methodsCounter);
        EXPECT_EQ(insurers(), c.insurers);
        // PRIVADO returns at id 1 while IDSEGUROS stays at 4, since ASISA took id 4.
        EXPECT_EQ(generator("IDSEGUROS"), c.insurersCounter);
    }
}

// With every row there nothing is written: tables and counters that refuse any change are not
// touched. A group that fails is told, leaves nothing of itself, and the other group still runs.
TEST_F(BaseBillingRowsTest, NothingIsWrittenWhenAllAreThereAndAFailingGroupIsTold) {
    // This exception is what the triggers below raise to refuse a write.
    sql(QStringLiteral("create exception write_refused 'refused'"));
    // The triggers refuse every insert, update or delete on both tables and any change of a
    // sequence, so any write by the restore would surface as a message.
    start({QStringLiteral("insert into formaspago (id, nombre, tipo) values (1, 'CONTADO', 'P')"),
           QStringLiteral("insert into formaspago (id, nombre, tipo) values (2, 'TARJETA SEGURO', 'S')"),
           QStringLiteral("insert into formaspago (id, nombre, tipo) values (3, 'TALON', 'S')"),
           QStringLiteral("set generator IDFORMASPAGO to 3"),
           QStringLiteral("insert into seguros (id, nombre, formap) values (1, 'PRIVADO', 1)"),
           QStringLiteral("set generator IDSEGUROS to 1"),
           QStringLiteral("create trigger formaspago_refuse for formaspago before insert or update or delete "
                          "as begin exception write_refused; end"),
           QStringLiteral("create trigger seguros_refuse for seguros before insert or update or delete as "
                          "begin exception write_refused; end"),
           QStringLiteral("create trigger counters_refuse before alter sequence as begin exception "
                          "write_refused; end")});
    EXPECT_TRUE(ui->shown().empty()) << ui->texts().join(u'|').toStdString();

    // The refusing triggers are dropped and two base rows are removed. Then only inserts into
    // formaspago are refused, so the methods group fails while seguros can still be written.
    for (const char* trigger : {"formaspago_refuse", "seguros_refuse", "counters_refuse"})
        sql(QStringLiteral("drop trigger %1").arg(QLatin1String(trigger)));
    sql(QStringLiteral("delete from seguros"));
    sql(QStringLiteral("delete from formaspago where id=3"));
    sql(QStringLiteral("create trigger formaspago_refuse for formaspago before insert as begin exception "
                       "write_refused; end"));
    ui->clear();
    RestoreBaseBillingRows(*dm);
    ASSERT_EQ(ui->shown().size(), 1u) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Info"));
    EXPECT_TRUE(ui->shown()[0].text.startsWith(
        QStringLiteral("Ha ocurrido un error al crear las formas de pago.\n\n")))
        << ui->shown()[0].text.toStdString();
    // TALON is not written, and ids 1 and 2 are left untouched.
    EXPECT_EQ(methods(), QStringLiteral("1:CONTADO:P,2:TARJETA SEGURO:S"))
        << "nothing of the failed group stays";
    // The insurers group still restores PRIVADO.
    EXPECT_EQ(insurers(), QStringLiteral("1:PRIVADO:1"));
}
