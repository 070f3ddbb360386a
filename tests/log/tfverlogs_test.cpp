// The activity-log viewer on a real log database.

#include "logfixture.h"

#include "common/tpvcombobox.h"
#include "config/tpvconfig.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tfverlogs.h"
#include "platform/fb/dataset.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

using namespace pv;

namespace {

// Main database with three medicos rows and a log holding five entries (four on 10 March, one on
// the 11th), then the viewer opened on that log.
class ViewerTest : public pvtest::LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        RunState run;
        run.PathDb = folder.mainDatabase();
        run.PathDbDoc = folder.documentsDatabase();
        dm = std::make_unique<Tdm>(run, fb::Credentials::configured());
        fb::UnitOfWork users(dm->mainDatabase());
        // Id 7 has kind M, id 9 kind G and id 8 no kind; of these, only id 7 is expected in the
        // user list.
        for (const char* row : {"7, 'DRA. RUIZ', 'M'", "9, 'SALA 2', 'G'", "8, 'SIN TIPO', null"})
            fb::execute(
                users.main(),
                QStringLiteral("insert into medicos (id, nombre, tipo) values (%1)").arg(QLatin1String(row)));
        users.commit();
        openLog();
        log->post(-1, LogLogin);
        log->post(7, LogVisitaBorrar, QStringLiteral("HIST=40 VISITA=7"));
        log->post(55, LogInformeVer, QStringLiteral("HIST=41 D'ANGELO"));
        log->post(7, 0, QStringLiteral("código desconocido"));
        // The logout is stamped at midnight of the 11th, just past the searched day, and the clock
        // then goes back to 23:00 on the 10th, the moment the report header prints.
        clock->set(QDateTime(QDate(2016, 3, 11), QTime(0, 0, 0)));
        log->post(7, LogLogout);
        clock->set(QDateTime(QDate(2016, 3, 10), QTime(23, 0)));
        viewer = std::make_unique<Tfverlogs>();
        ASSERT_TRUE(viewer->open(folder.logDatabase(), fb::Credentials::configured()));
    }
    void TearDown() override {
        viewer.reset();
        dm.reset();
        LogTest::TearDown();
    }
    QStringList shown() {
        QStringList out;
        // One text per row: the viewer's computed user name, its computed process text and the
        // stored comment.
        fb::DataSet* r = viewer->result();
        for (int row = 0; row < r->recordCount(); ++row)
            out << QStringLiteral("%1|%2|%3")
                       .arg(r->record(row).asString("CALCUSUARIO"), r->record(row).asString("CALCPROCESO"),
                            r->record(row).asString("COMENTARIO"));
        out.sort(); // the viewer adds no order: the database's own
        return out;
    }
    template <class T> T* child(const char* name) { return viewer->findChild<T*>(QString::fromLatin1(name)); }

    std::unique_ptr<Tdm> dm;
    std::unique_ptr<Tfverlogs> viewer;
};

TEST_F(ViewerTest, OpensOnTodayWithEveryProcessAndTheUsers) {
    auto* users = child<TpvComboBox>("CbUsuario");
    QStringList names;
    for (int i = 0; i < users->count(); ++i)
        names << users->itemText(i);
    EXPECT_EQ(names, (QStringList{"TODOS", "Administrador", "DRA. RUIZ"}))
        << "generic agendas are not users, nor are rows without a kind";
    EXPECT_EQ(viewer->processes().size(), 31);
    EXPECT_EQ(viewer->filter().from, QDate(2016, 3, 10));
}

TEST_F(ViewerTest, SearchesAWholeDayAndNamesUsersAndProcesses) {
    ASSERT_TRUE(viewer->Buscar());
    // The row with an unknown action is not among the processes searched for.
    EXPECT_EQ(shown(), (QStringList{"???|Informe - Ver|HIST=41 D'ANGELO", "Administrador|Login|",
                                    "DRA. RUIZ|Visita - Borrar|HIST=40 VISITA=7"}));
}

// User 7 has the visit deletion, the unknown action and the logout of the 11th, so only the
// deletion is expected.
TEST_F(ViewerTest, FiltersTakeAnythingTyped) {
    child<TpvComboBox>("CbUsuario")->SetKeyInt(7);
    ASSERT_TRUE(viewer->Buscar());
    EXPECT_EQ(shown().size(), 1) << "the logout of the 11th is another day";

    child<TpvComboBox>("CbUsuario")->SetKeyInt(0);
    // Lower-case text with a quote is expected to find the upper-case comment.
    child<QLineEdit>("EdTexto1")->setText(QStringLiteral("d'angelo"));
    ASSERT_TRUE(viewer->Buscar());
    EXPECT_EQ(shown(), QStringList{"???|Informe - Ver|HIST=41 D'ANGELO"})
        << "quotes and letter case are no problem";

    child<QLineEdit>("EdTexto1")->clear();
    // A number for the old column, a fragment, an overflowing number and SQL-like text: each
    // search must succeed and find nothing.
    for (const char* ip : {"5", "192.16", "99999999999", "';--"}) {
        child<QLineEdit>("EdIp")->setText(QString::fromLatin1(ip));
        EXPECT_TRUE(viewer->Buscar()) << ip;
        EXPECT_TRUE(shown().isEmpty()) << ip;
    }
    // With the writer's own address and workstation, three rows are expected when the address is
    // known and none when it is empty.
    child<QLineEdit>("EdIp")->setText(log->IpCompleta());
    child<QLineEdit>("EdPc")->setText(log->NombrePc());
    ASSERT_TRUE(viewer->Buscar());
    EXPECT_EQ(shown().size(), log->IpCompleta().isEmpty() ? 0 : 3);
}

// Buscar is expected to show the message and open the picker modally; the zero-delay timer runs
// inside that modal loop, records which dialog is active and closes it so Buscar can return.
TEST_F(ViewerTest, WithoutProcessesItAsksForOneAndOpensThePicker) {
    viewer->processes().clear();
    bool pickerShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* picker = QApplication::activeModalWidget()) {
            pickerShown = picker->objectName() == QLatin1String("TfVerlogsProcesos");
            picker->close();
        }
    });
    EXPECT_FALSE(viewer->Buscar());
    EXPECT_TRUE(pickerShown);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Seleccione por lo menos un proceso.")});
}

TEST_F(ViewerTest, ExportsTheResult) {
    ASSERT_TRUE(viewer->Buscar());
    const QString file = folder.file(QStringLiteral("registro.csv"));
    // The scripted UI supplies this path when the export asks where to save.
    ui->thenPick(file);
    EXPECT_TRUE(viewer->exportResult());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_TRUE(
        lines[0].startsWith("FECHA;IP;IP4;USUARIO;ACCION;PC;COMENTARIO;CALCUSUARIO;CALCIP;CALCPROCESO;"));
    // The final newline leaves an empty last piece after the split, so the title line and three
    // rows give five pieces.
    EXPECT_EQ(lines.size(), 5) << "a title line, three rows and the end";
}

// prepareReport searches by itself when no search has been run yet, and the practice name from the
// configuration heads the page.
TEST_F(ViewerTest, PrintsTheResultUnderThePracticesName) {
    TpvConfig config{folder.path()};
    config.setRnom(QStringLiteral("Clínica [Sur]"));
    const std::unique_ptr<report::Report> printed = viewer->prepareReport();
    ASSERT_NE(printed, nullptr) << "nothing searched yet: printing searches first";
    ASSERT_EQ(printed->prepared().pageCount(), 1);
    const QStringList lines = printed->prepared().pageText(0).split(u'\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Clínica [Sur] - Registro de actividad"));
    EXPECT_EQ(lines[1], QStringLiteral("10/03/2016 23:00   Pag. 1 / 1"));
    // The six column titles each take their own line of page text.
    EXPECT_EQ(lines.mid(2, 6).join(u'|'), QStringLiteral("Fecha|Usuario|PC|IP|Proceso|Comentario"));
    EXPECT_TRUE(printed->prepared().pageText(0).contains(QStringLiteral("Informe - Ver\nHIST=41 D'ANGELO")))
        << printed->prepared().pageText(0).toStdString();
    EXPECT_TRUE(printed->problems().isEmpty()) << printed->problems().join(u'|').toStdString();
}

// Cancel is the scripted answer to the connection error, and the single message shown must name
// the path.
TEST(ViewerConnection, AnUnreachableLogDatabaseIsReported) {
    auto& ui = pvtest::ScriptedUi::install();
    ui.thenAnswer(Answer::Cancel);
    Tfverlogs viewer;
    EXPECT_FALSE(viewer.open(QStringLiteral("/no/such/logs.db"), fb::Credentials::configured()));
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral(
        "No se ha podido conectar con la base de datos /no/such/logs.db\nRevise su configuración en "
        "pulvana.ini\nError : ")));
}

TEST(ViewerColumns, UserAndAddress) {
    const QHash<int, QString> names{{7, QStringLiteral("DRA. RUIZ")}};
    EXPECT_EQ(logUserName(-1, names), QStringLiteral("Administrador"));
    EXPECT_EQ(logUserName(7, names), QStringLiteral("DRA. RUIZ"));
    EXPECT_EQ(logUserName(8, names), QStringLiteral("???"));
    EXPECT_EQ(logAddress(QStringLiteral("10.0.0.1"), QVariant(5)), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(logAddress(QString(), QVariant(5)), QStringLiteral("5"));
    EXPECT_EQ(logAddress(QString(), QVariant()), QString());
}

} // namespace
