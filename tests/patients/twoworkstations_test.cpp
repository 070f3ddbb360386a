// Two workstations on one patient, through a Firebird server on loopback: edits of different
// fields both survive, an edit of the same field is reported to the second workstation without
// losing what it typed, a patient deleted elsewhere is never "saved", a failure at the last step of
// a save or a deletion leaves nothing written, and a server that dies and comes back under an
// open patient file is reconnected and the save goes through.

#include "support/fbserver.h"
#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "config/runstate.h"
#include "db/datamod.h"
#include "patients/customfields.h"
#include "patients/patientlist.h"
#include "patients/tdmpax.h"
#include "patients/tfintrocp.h"
#include "patients/tfpacientes.h"
#include "patients/tfpacientes2.h"
#include "platform/fb/dataset.h"
#include "platform/fb/query.h"

#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace pv;
using pvtest::child;

namespace {

// One workstation: its data module, its patient list and the patient file on patient 1.
struct Workstation {
    // Each workstation builds its own data module, patient list and custom field store, so the two
    // work through separate connections.
    explicit Workstation(const RunState& run, const fb::Credentials& credentials)
        : dm(run, credentials), list(dm), customFields(dm.mainDatabase()) {}
    // Locates the patient and reloads the current row, so the file opens on committed values.
    // EXPECT is used because the helper returns a value.
    std::unique_ptr<TfPacientes2> openPatient(int historia) {
        EXPECT_TRUE(list.pax().IbdPac().locate(QStringLiteral("HISTORIA"), historia));
        EXPECT_TRUE(list.pax().reloadCurrent());
        return std::make_unique<TfPacientes2>(list.pax(), customFields, false, false);
    }
    Tdm dm;
    TfPacientes list;
    CustomFieldStore customFields;
};

class TwoWorkstationsTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        // Stops when the server databases could not be prepared, instead of running against them.
        if (HasFatalFailure())
            return;
        sql(QStringLiteral("insert into pacientes (historia, nombre, app1, apellidos, appnom, telefono, "
                           "direccion) values (1, 'ANA', 'ROS', 'ROS', 'ROS, ANA', '900', 'C/ MAYOR 1')"));
        // The other workstation first: the data module of the run is the last one made, this one's.
        other = std::make_unique<Workstation>(run, credentials());
        mine = std::make_unique<Workstation>(run, credentials());
    }
    void TearDown() override {
        // Torn down in the reverse order of creation.
        mine.reset();
        other.reset();
        ServerDatabasesTest::TearDown();
    }
    // Reads one committed column of patient 1.
    QVariant stored(const QString& column) {
        return committed(QStringLiteral("select %1 from pacientes where historia=1").arg(column));
    }
    static void type(TfPacientes2& file, const char* field, const QString& text) {
        child<QLineEdit>(file, field)->setText(text);
    }

    std::unique_ptr<Workstation> other, mine;
};

// The other workstation changes the address and we change the phone. Both values end up stored, so
// our later save does not overwrite the address with the value we read.
TEST_F(TwoWorkstationsTest, EditsOfDifferentFieldsBothSurvive) {
    auto theirs = other->openPatient(1);
    auto ours = mine->openPatient(1);
    type(*theirs, "EdDireccion", QStringLiteral("C/ NUEVA 2"));
    ASSERT_TRUE(theirs->Guardar());
    type(*ours, "EdTelefono", QStringLiteral("987 111 222"));
    ASSERT_TRUE(ours->Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("direccion")).toString(), QStringLiteral("C/ NUEVA 2"));
    EXPECT_EQ(stored(QStringLiteral("telefono")).toString(), QStringLiteral("987 111 222"));
}

TEST_F(TwoWorkstationsTest, AnEditOfTheSameFieldIsReportedToTheSecondAndKeepsWhatItTyped) {
    auto theirs = other->openPatient(1);
    auto ours = mine->openPatient(1);
    type(*theirs, "EdTelefono", QStringLiteral("111"));
    ASSERT_TRUE(theirs->Guardar());
    type(*ours, "EdTelefono", QStringLiteral("222"));
    // Answering No leaves our typed 222 in the file and the other workstation's 111 in the
    // database.
    ui->thenAnswer(Answer::No);
    EXPECT_FALSE(ours->Guardar());
    ASSERT_FALSE(ui->texts().isEmpty());
    EXPECT_TRUE(ui->texts().last().startsWith(
        QStringLiteral("Otro puesto ha cambiado estos mismos datos mientras usted los tenía abiertos.")))
        << ui->texts().last().toStdString();
    EXPECT_EQ(child<QLineEdit>(*ours, "EdTelefono")->text(), QStringLiteral("222"))
        << "nothing typed is lost";
    EXPECT_EQ(stored(QStringLiteral("telefono")).toString(), QStringLiteral("111"));

    // Answering Yes reloads the file with the stored 111 and still does not save. Typing 222 again
    // then saves.
    ui->thenAnswer(Answer::Yes);
    EXPECT_FALSE(ours->Guardar());
    EXPECT_EQ(child<QLineEdit>(*ours, "EdTelefono")->text(), QStringLiteral("111"))
        << "asked to, the file shows the patient as the other workstation left them";
    type(*ours, "EdTelefono", QStringLiteral("222"));
    ASSERT_TRUE(ours->Guardar());
    EXPECT_EQ(stored(QStringLiteral("telefono")).toString(), QStringLiteral("222"));
}

TEST_F(TwoWorkstationsTest, APatientDeletedElsewhereIsNeverSaved) {
    auto ours = mine->openPatient(1);
    // The other workstation deletes patient 1 while our file is open on it.
    ASSERT_TRUE(other->list.pax().IbdPac().locate(QStringLiteral("HISTORIA"), 1));
    ui->thenAnswer(Answer::Yes);
    ASSERT_TRUE(deletePatient(other->list.pax()));
    type(*ours, "EdTelefono", QStringLiteral("333"));
    ui->clear();
    EXPECT_FALSE(ours->Guardar());
    ASSERT_FALSE(ui->texts().isEmpty());
    EXPECT_TRUE(ui->texts().last().startsWith(
        QStringLiteral("Otro puesto ha borrado este registro mientras usted lo tenía abierto.")));
    // After our refused save there is no row for history 1, so the save did not insert the patient
    // again.
    EXPECT_FALSE(stored(QStringLiteral("historia")).isValid());
}

// A failure at the last step of a unit of work leaves nothing of it: the history generator of a
// new patient (here gone from the database), the documents database's part of a deletion (here
// refused by a trigger).
TEST_F(TwoWorkstationsTest, AFailureAtTheLastStepLeavesNothingWritten) {
    // Without the sequence, the generator step of the new patient's save fails, and the patient
    // row is not committed either.
    sql(QStringLiteral("drop sequence IDHISTORIA"));
    TfPacientes2 file(mine->list.pax(), mine->customFields, false, true);
    child<QLineEdit>(file, "EdHistoria")->setText(QStringLiteral("50"));
    type(file, "EdNombre", QStringLiteral("LUIS"));
    type(file, "EdApp1", QStringLiteral("VEGA"));
    EXPECT_FALSE(file.Guardar());
    EXPECT_EQ(ui->texts().last(), QStringLiteral("Error al guardar la historia."));
    EXPECT_TRUE(file.swAlta);
    const QString saved = QStringLiteral("select count(*) from pacientes where historia=50");
    EXPECT_EQ(committed(saved).toInt(), 0) << "the patient is not saved without its generator step";
    // With the sequence recreated, the same window, still in new mode, saves history 50.
    sql(QStringLiteral("create sequence IDHISTORIA"));
    EXPECT_TRUE(file.Guardar()) << "the same file saves once the cause is gone, as a new patient";
    EXPECT_EQ(committed(saved).toInt(), 1);

    sqlDocuments(
        QStringLiteral("insert into documentos (id, tipo, idtipo1, idtipo2) values (1, 'PAX', 1, 0)"));
    // The trigger refuses every delete in documentos, so a deletion's step in the documents
    // database fails.
    sqlDocuments(QStringLiteral("create exception NO_BORRAR 'Los documentos no se borran hoy'"));
    sqlDocuments(QStringLiteral(
        "create trigger documentos_nunca for documentos before delete as begin exception NO_BORRAR; end"));
    ASSERT_TRUE(mine->list.pax().IbdPac().locate(QStringLiteral("HISTORIA"), 1));
    ui->clear();
    ui->thenAnswer(Answer::Yes);
    EXPECT_FALSE(deletePatient(mine->list.pax()));
    EXPECT_TRUE(ui->texts().last().startsWith(
        QStringLiteral("Ha ocurrido el siguiente error al borrar el paciente:")));
    // The patient row is kept and stays in the list, still matching the documents that remain.
    EXPECT_EQ(stored(QStringLiteral("appnom")).toString(), QStringLiteral("ROS, ANA"))
        << "the patient stays with the documents the other database kept";
    EXPECT_EQ(mine->list.pax().IbdPac().asInt("HISTORIA"), 1) << "and stays in the list";
}

// The custom values of one patient, from two workstations: each keeps the other's change to another
// field, a change to the same field is reported to the second, and a patient deleted elsewhere
// gets no values.
TEST_F(TwoWorkstationsTest, CustomValuesFromTwoWorkstations) {
    // Two text fields are defined, and their values are stored in TEXTO001 and TEXTO002.
    ASSERT_TRUE(other->customFields.defineField(QStringLiteral("HIST"), QStringLiteral("Mutua"),
                                                CustomFieldType::Text));
    ASSERT_TRUE(other->customFields.defineField(QStringLiteral("HIST"), QStringLiteral("Apodo"),
                                                CustomFieldType::Text));
    auto valueEditor = [](TfIntrocp& window, int row) {
        return qobject_cast<QLineEdit*>(window.grid()->cellWidget(row, 1));
    };
    auto customValue = [this](const char* column) {
        return committed(QStringLiteral("select %1 from cpdatos where tabla='HIST' and id1=1")
                             .arg(QLatin1String(column)))
            .toString();
    };
    {
        // A first save creates the patient's values row, so both windows below open on an existing
        // row.
        TfIntrocp first(other->customFields, QStringLiteral("HIST"), 1);
        valueEditor(first, 0)->setText(QStringLiteral("SANITAS"));
        ASSERT_TRUE(first.Guardar());
    }
    TfIntrocp theirs(other->customFields, QStringLiteral("HIST"), 1);
    TfIntrocp ours(mine->customFields, QStringLiteral("HIST"), 1);
    // The windows change different fields. Both changes are kept, as in the patient file.
    valueEditor(theirs, 1)->setText(QStringLiteral("ANITA"));
    ASSERT_TRUE(theirs.Guardar());
    valueEditor(ours, 0)->setText(QStringLiteral("ADESLAS"));
    ASSERT_TRUE(ours.Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(customValue("TEXTO001"), QStringLiteral("ADESLAS"));
    EXPECT_EQ(customValue("TEXTO002"), QStringLiteral("ANITA")) << "the other field's change stays";

    TfIntrocp theirsAgain(other->customFields, QStringLiteral("HIST"), 1);
    TfIntrocp oursAgain(mine->customFields, QStringLiteral("HIST"), 1);
    valueEditor(theirsAgain, 1)->setText(QStringLiteral("ANA"));
    ASSERT_TRUE(theirsAgain.Guardar());
    // Both change the second field. Our save is refused with the same-data message, keeping
    // "ANUCHI" on No and showing the stored "ANA" on Yes.
    valueEditor(oursAgain, 1)->setText(QStringLiteral("ANUCHI"));
    ui->thenAnswer(Answer::No);
    EXPECT_FALSE(oursAgain.Guardar());
    EXPECT_TRUE(ui->texts().last().startsWith(
        QStringLiteral("Otro puesto ha cambiado estos mismos datos mientras usted los tenía abiertos.")));
    EXPECT_EQ(valueEditor(oursAgain, 1)->text(), QStringLiteral("ANUCHI")) << "nothing typed is lost";
    EXPECT_EQ(customValue("TEXTO002"), QStringLiteral("ANA"));
    ui->thenAnswer(Answer::Yes);
    EXPECT_FALSE(oursAgain.Guardar());
    EXPECT_EQ(valueEditor(oursAgain, 1)->text(), QStringLiteral("ANA"))
        << "asked to, it shows the current values";

    // This window opens before the other workstation deletes the patient. Its save is refused, and
    // no values row is created.
    TfIntrocp late(mine->customFields, QStringLiteral("HIST"), 1);
    ASSERT_TRUE(other->list.pax().IbdPac().locate(QStringLiteral("HISTORIA"), 1));
    ui->thenAnswer(Answer::Yes);
    ASSERT_TRUE(deletePatient(other->list.pax()));
    valueEditor(late, 0)->setText(QStringLiteral("MAPFRE"));
    ui->clear();
    EXPECT_FALSE(late.Guardar());
    EXPECT_TRUE(ui->texts().last().startsWith(QStringLiteral("Otro puesto ha borrado este paciente.")));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from cpdatos")).toInt(), 0);
}

TEST_F(TwoWorkstationsTest, AServerThatDiesAndComesBackIsReconnectedAndTheSaveGoesThrough) {
    // pause and resume stop and restart the shared server under the open file.
    pvtest::FirebirdServer& server = pvtest::FirebirdServer::shared();
    auto ours = mine->openPatient(1);
    type(*ours, "EdTelefono", QStringLiteral("444"));
    ASSERT_TRUE(server.pause());

    // Asked to reconnect while the server is still away: it cannot, and says so; not asked again.
    ui->thenAnswer(Answer::Yes).thenAnswer(Answer::No);
    EXPECT_FALSE(ours->Guardar());
    const QStringList whileAway = ui->texts();
    ASSERT_GE(whileAway.size(), 3);
    EXPECT_TRUE(whileAway[0].startsWith(
        QStringLiteral("Se ha perdido la conexión con el servidor de bases de datos.")));
    EXPECT_TRUE(whileAway[1].startsWith(QStringLiteral("Todavía no se puede conectar con el servidor")));
    EXPECT_EQ(child<QLineEdit>(*ours, "EdTelefono")->text(), QStringLiteral("444")) << "what was typed stays";

    ASSERT_TRUE(server.resume());
    ui->clear();
    // The first save after resume fails on the old connection and reports that the connection is
    // back. The next save stores the phone.
    ui->thenAnswer(Answer::Yes);
    EXPECT_FALSE(ours->Guardar()) << "the first try after the server came back meets the old connection";
    EXPECT_TRUE(ui->texts().last().startsWith(
        QStringLiteral("Se ha recuperado la conexión con el servidor de bases de datos.")));
    ASSERT_TRUE(ours->Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("telefono")).toString(), QStringLiteral("444"));
}

} // namespace
