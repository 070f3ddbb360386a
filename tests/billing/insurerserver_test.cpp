// Two workstations on the insurers and payment methods of one practice, on the loopback server,
// each with its own data module and windows: changes to different fields of an insurer both
// survive, one to the same field is refused to the second with what it typed kept, an insurer
// deleted elsewhere is never saved, and a deletion is refused when the other workstation puts the
// insurer or the payment method to use while the question is open.

#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "billing/insurerstore.h"
#include "billing/paymentmethodstore.h"
#include "billing/tfformasp2.h"
#include "billing/tfseguros2.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <utility>

using namespace pv;
using pvtest::child;

namespace {

// Saving shows these texts at the start of longer messages, so the tests compare them with
// startsWith.
const QString kChangedMeanwhile = QStringLiteral("Otro puesto ha cambiado estos mismos datos");
const QString kDeletedMeanwhile = QStringLiteral("Otro puesto ha borrado este registro");
// Both are 3, but in different tables: seguros for kMapfre and formaspago for kTalon.
constexpr int kMapfre = 3;
constexpr int kTalon = 3;

// The scripted answers, with something another workstation does while a question is open.
class QuestionHook : public pvtest::ScriptedUi {
public:
    std::function<void()> whileAsking;
    Answer ask(MessageKind kind, const QString& caption, const QString& text,
               const std::vector<Answer>& buttons, Answer defaultAnswer) override {
        // std::exchange clears the callback before calling it, so it runs for the first question
        // only and a question raised inside it does not run it again.
        if (whileAsking)
            std::exchange(whileAsking, nullptr)();
        return ScriptedUi::ask(kind, caption, text, buttons, defaultAnswer);
    }
};

// One workstation: its data module and its insurer and payment-method lists.
struct Workstation {
    // Each workstation has its own Tdm and so its own connection and transactions. insurers and
    // methods are built on dm, so dm must stay declared before them.
    Workstation(const RunState& run, const fb::Credentials& credentials)
        : dm(run, credentials), insurers(dm), methods(dm) {}
    // The editor on an insurer, as the list opens it.
    std::unique_ptr<TfSeguros2> openInsurer(int id) {
        // Locates the row and rereads it for editing before the editor is built, as the list does.
        // Each step is only EXPECTed, so a failure still returns an editor.
        EXPECT_TRUE(insurers.seguros().locate(QStringLiteral("ID"), id));
        EXPECT_TRUE(insurers.reloadForEdit());
        return std::make_unique<TfSeguros2>(insurers);
    }
    std::unique_ptr<TfFormasp2> openMethod(int id) {
        EXPECT_TRUE(methods.formasPago().locate(QStringLiteral("ID"), id));
        EXPECT_TRUE(methods.mayEdit());
        return std::make_unique<TfFormasp2>(methods);
    }
    Tdm dm;
    InsurerStore insurers;
    PaymentMethodStore methods;
};

class InsurerServerTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        // Stops before seeding when the base setup already failed fatally, such as when the server
        // is unavailable.
        if (HasFatalFailure())
            return;
        // The fixture keeps a raw pointer to the hook while setUi takes ownership. ui is pointed
        // at it so the scripted answers and the whileAsking callback share one object.
        auto hooked = std::make_unique<QuestionHook>();
        hook = hooked.get();
        setUi(std::move(hooked));
        ui = hook;
        sql(QStringLiteral("insert into formaspago (id, nombre, tipo) values (1, 'CONTADO', 'P')"));
        sql(QStringLiteral("insert into formaspago (id, nombre, tipo) values (3, 'TALON', 'S')"));
        sql(QStringLiteral("insert into seguros (id, nombre, formap) values (1, 'PRIVADO', 1)"));
        sql(QStringLiteral("insert into seguros (id, nombre, formap) values (3, 'MAPFRE', 3)"));
        // ANA starts on PRIVADO, so nothing uses MAPFRE until a test moves her there while the
        // deletion question is open.
        sql(QStringLiteral("insert into pacientes (historia, nombre, seguro) values (1, 'ANA', 1)"));
        // A price row for MAPFRE (cia 3), checked after a refused deletion to prove it was left in
        // place.
        sql(QStringLiteral(
            "insert into serviciocia (id, cia, tarifa, codigo, precio) values (1, 3, 0, 'C1', 35)"));
        sqlDocuments(QStringLiteral(
            "insert into documentos (id, tipo, idtipo1, archivo) values (1, 'SEG', 3, 'a.pdf')"));
        other = std::make_unique<Workstation>(run, credentials());
        mine = std::make_unique<Workstation>(run, credentials());
    }
    // The workstations are destroyed, in reverse order of creation, before the base teardown runs,
    // so their connections are closed first.
    void TearDown() override {
        mine.reset();
        other.reset();
        ServerDatabasesTest::TearDown();
    }
    QString stored(const char* column) {
        return committed(QStringLiteral("select %1 from seguros where id=?").arg(QLatin1String(column)),
                         {kMapfre})
            .toString();
    }
    static void type(QWidget& window, const char* field, const QString& text) {
        auto* edit = child<QLineEdit>(window, field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QuestionHook* hook = nullptr;
    std::unique_ptr<Workstation> other, mine;
};

// Both editors read MAPFRE before either saves. Each changes a different field, so the second save
// keeps the first one's telephone.
TEST_F(InsurerServerTest, EditsOfDifferentFieldsBothSurvive) {
    auto theirs = other->openInsurer(kMapfre);
    auto ours = mine->openInsurer(kMapfre);
    type(*theirs, "EdTelefono", QStringLiteral("910000000"));
    ASSERT_TRUE(theirs->Guardar()) << ui->texts().join(u'|').toStdString();
    type(*ours, "EdContacto", QStringLiteral("SR. GIL"));
    ASSERT_TRUE(ours->Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(stored("TELEFONO"), QStringLiteral("910000000"));
    EXPECT_EQ(stored("CONTACTO"), QStringLiteral("SR. GIL"));
    EXPECT_EQ(stored("NOMBRE"), QStringLiteral("MAPFRE"));
}

TEST_F(InsurerServerTest, AnEditOfTheSameFieldIsRefusedToTheSecondAndKeepsWhatItTyped) {
    auto theirs = other->openInsurer(kMapfre);
    auto ours = mine->openInsurer(kMapfre);
    type(*theirs, "EdNombre", QStringLiteral("MAPFRE SALUD"));
    ASSERT_TRUE(theirs->Guardar());
    type(*ours, "EdNombre", QStringLiteral("MAPFRE CAJA"));

    // Answering No to the conflict question keeps the typed name in the field and leaves the other
    // workstation's value stored.
    ui->thenAnswer(Answer::No); // keeps what it typed
    EXPECT_FALSE(ours->Guardar());
    ASSERT_FALSE(ui->texts().isEmpty());
    EXPECT_TRUE(ui->texts().first().startsWith(kChangedMeanwhile)) << ui->texts().first().toStdString();
    EXPECT_EQ(child<QLineEdit>(*ours, "EdNombre")->text(), QStringLiteral("MAPFRE CAJA"));
    EXPECT_EQ(stored("NOMBRE"), QStringLiteral("MAPFRE SALUD"));

    ui->clear();
    // Answering Yes reloads the insurer into the editor, and the save still reports failure.
    // Typing again over the fresh row then saves normally.
    ui->thenAnswer(Answer::Yes); // lets it go and sees the insurer as it now is
    EXPECT_FALSE(ours->Guardar());
    EXPECT_EQ(child<QLineEdit>(*ours, "EdNombre")->text(), QStringLiteral("MAPFRE SALUD"));
    type(*ours, "EdNombre", QStringLiteral("MAPFRE CAJA"));
    ASSERT_TRUE(ours->Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(stored("NOMBRE"), QStringLiteral("MAPFRE CAJA"));
}

TEST_F(InsurerServerTest, AnInsurerDeletedElsewhereIsNeverSaved) {
    auto ours = mine->openInsurer(kMapfre);
    ASSERT_TRUE(other->insurers.seguros().locate(QStringLiteral("ID"), kMapfre));
    // Confirms the deletion asked on the other workstation.
    ui->thenAnswer(Answer::Yes);
    ASSERT_TRUE(other->insurers.Borrar());

    ui->clear();
    type(*ours, "EdTelefono", QStringLiteral("910000000"));
    // The save is refused with exactly one message, and the typed telephone stays in the field.
    EXPECT_FALSE(ours->Guardar());
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_TRUE(ui->texts().first().startsWith(kDeletedMeanwhile)) << ui->texts().first().toStdString();
    EXPECT_EQ(child<QLineEdit>(*ours, "EdTelefono")->text(), QStringLiteral("910000000"))
        << "it can be copied";

    // Its colour is not stored either.
    ui->clear();
    // The colour is normally stored as soon as it is picked, but for a deleted row it is refused
    // with the same message and nothing is inserted again.
    ours->setColourChooser([](const QColor&, QWidget*) { return QColor(Qt::blue); });
    child<QPushButton>(*ours, "PnColor")->click();
    EXPECT_TRUE(ui->texts().last().startsWith(kDeletedMeanwhile));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from seguros where id=?"), {kMapfre}).toInt(), 0);
    // The editor is closed before deleting from this workstation's list, which still holds the
    // row.
    ours->reject();
    ours.reset();

    // Deleting it again from a list that still shows it only drops it from the list.
    ui->clear();
    ui->thenAnswer(Answer::Yes);
    // Borrar reports failure with the deleted-meanwhile message and removes the row from the list,
    // so locate no longer finds it.
    EXPECT_FALSE(mine->insurers.Borrar());
    EXPECT_TRUE(ui->texts().last().startsWith(kDeletedMeanwhile)) << ui->texts().join(u'|').toStdString();
    EXPECT_FALSE(mine->insurers.seguros().locate(QStringLiteral("ID"), kMapfre));
}

TEST_F(InsurerServerTest, ADeletionIsRefusedWhenAPatientWasGivenTheInsurerMeanwhile) {
    ASSERT_TRUE(mine->insurers.seguros().locate(QStringLiteral("ID"), kMapfre));
    // Runs while the deletion's confirmation question is open, so the in-use check must happen
    // after the answer, not only before the question.
    hook->whileAsking = [this] {
        sql(QStringLiteral("update pacientes set seguro=? where historia=1"), {kMapfre});
    };
    ui->thenAnswer(Answer::Yes);
    EXPECT_FALSE(mine->insurers.Borrar());
    // shown()[0] is the confirmation question and shown()[1] is the refusal.
    ASSERT_EQ(ui->shown().size(), 2u);
    EXPECT_EQ(ui->shown()[1].caption, QStringLiteral("Info"));
    EXPECT_EQ(ui->shown()[1].text, insurerInUseMessage(1));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from seguros where id=?"), {kMapfre}).toInt(), 1);
    // The refused deletion also leaves MAPFRE's price row and its document alone. The document is
    // read in a fresh read-only committed transaction on the documents database.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from serviciocia where cia=?"), {kMapfre}).toInt(),
              1);
    fb::Attachment docs = fb::Attachment::attach(run.PathDbDoc, credentials());
    fb::Transaction reading(docs, fb::TransactionOptions::readOnlyCommitted());
    EXPECT_EQ(fb::queryValue(reading, QStringLiteral("select count(*) from documentos")).toInt(), 1);
}

TEST_F(InsurerServerTest, APaymentMethodDeletionIsRefusedWhenALineTookItMeanwhile) {
    ASSERT_TRUE(mine->methods.formasPago().locate(QStringLiteral("ID"), kTalon));
    // An invoice line taking TALON while the question is open makes the deletion be refused after
    // Yes.
    hook->whileAsking = [this] {
        sql(QStringLiteral("insert into fralin (id, idfra, idvisita, idmedico, idempresa, formap) "
                           "values (1, 0, 1, 1, 1, ?)"),
            {kTalon});
    };
    ui->thenAnswer(Answer::Yes);
    EXPECT_FALSE(mine->methods.Borrar());
    ASSERT_EQ(ui->shown().size(), 2u);
    EXPECT_EQ(ui->shown()[1].text,
              QStringLiteral("Esta forma de pago está siendo utilizada y no se puede borrar."));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from formaspago where id=?"), {kTalon}).toInt(), 1);
}

TEST_F(InsurerServerTest, APaymentMethodEditedOnBothKeepsDisjointChangesAndRefusesTheSameField) {
    // First round: one workstation changes the kind and the other the name, and both changes are
    // kept.
    auto theirs = other->openMethod(kTalon);
    auto ours = mine->openMethod(kTalon);
    child<QRadioButton>(*theirs, "RbPrivados")->click();
    ASSERT_TRUE(theirs->Guardar()) << ui->texts().join(u'|').toStdString();
    type(*ours, "EdNombre", QStringLiteral("CHEQUE"));
    ASSERT_TRUE(ours->Guardar()) << ui->texts().join(u'|').toStdString();
    const QString method = QStringLiteral("select %1 from formaspago where id=3");
    EXPECT_EQ(committed(method.arg(QStringLiteral("nombre"))).toString(), QStringLiteral("CHEQUE"));
    EXPECT_EQ(committed(method.arg(QStringLiteral("tipo"))).toString(), QStringLiteral("P"));

    // Reassigning the pointers destroys the earlier editors and opens new ones on the row as now
    // saved, for the same-field round.
    theirs = other->openMethod(kTalon);
    ours = mine->openMethod(kTalon);
    type(*theirs, "EdNombre", QStringLiteral("CHEQUE BANCARIO"));
    ASSERT_TRUE(theirs->Guardar());
    type(*ours, "EdNombre", QStringLiteral("PAGARE"));
    ui->clear();
    // No keeps PAGARE in the field while the other workstation's name stays stored.
    ui->thenAnswer(Answer::No); // keeps what it typed
    EXPECT_FALSE(ours->Guardar());
    ASSERT_FALSE(ui->texts().isEmpty());
    EXPECT_TRUE(ui->texts().first().startsWith(kChangedMeanwhile)) << ui->texts().first().toStdString();
    EXPECT_EQ(committed(method.arg(QStringLiteral("nombre"))).toString(), QStringLiteral("CHEQUE BANCARIO"));
    EXPECT_EQ(child<QLineEdit>(*ours, "EdNombre")->text(), QStringLiteral("PAGARE"));
}

} // namespace
