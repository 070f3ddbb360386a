// The payment methods store on a real database: CONTADO is neither edited nor deleted, a method in
// use is not deleted, the kind a method must have and the one it opens with, names as they are
// stored, and a deletion whose last step fails.

#include "billingfixture.h"

#include "billing/paymentmethodstore.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <optional>

using namespace pv;

namespace {

// Works on the BillingTest database. Only VISA is added here, without a kind; the other three ids
// are taken as the base rows hold them.
class PaymentMethodStoreTest : public pvtest::BillingTest {
protected:
    static constexpr int kContado = 1;
    static constexpr int kTarjeta = 2;
    static constexpr int kTalon = 3;
    static constexpr int kVisa = 4; // an older row, without a kind

    void SetUp() override {
        BillingTest::SetUp();
        sql(QStringLiteral("insert into formaspago (id, nombre) values (4, 'VISA')"));
        // Sets the generator to 4, so the next new method gets id 5.
        sql(QStringLiteral("set generator IDFORMASPAGO to 4"));
        // A pending line paid with TALON, so that method is in use.
        sql(QStringLiteral("insert into fralin (id, idfra, idvisita, idmedico, idempresa, formap) "
                           "values (1, 0, 1, 1, 1, ?)"),
            {kTalon});
        store = std::make_unique<PaymentMethodStore>(*dm);
    }
    void TearDown() override {
        store.reset();
        BillingTest::TearDown();
    }

    // Puts the store's list on the method with this id.
    void select(int id) { ASSERT_TRUE(store->formasPago().locate(QStringLiteral("ID"), id)) << id; }
    int methods(int id) { return count(QStringLiteral("select count(*) from formaspago where id=?"), {id}); }
    QString stored(const char* column, int id) {
        return committed(QStringLiteral("select %1 from formaspago where id=?").arg(QLatin1String(column)),
                         {id})
            .toString();
    }

    std::unique_ptr<PaymentMethodStore> store;
};

TEST_F(PaymentMethodStoreTest, DeletionGuardsAndTheirTexts) {
    struct Case {
        int method;
        std::optional<Answer> answer; // to the question, when it is asked
        QString caption;
        QString text;
        bool deleted;
    };
    // CONTADO and a method in use are refused without any question. TARJETA SEGURO asks for
    // confirmation and goes only on Yes. Every case shows exactly one message.
    const Case cases[] = {
        {kContado, std::nullopt, QStringLiteral("Atención"),
         QStringLiteral("La forma de pago CONTADO no se puede borrar ni editar."), false},
        {kTalon, std::nullopt, QStringLiteral("Info"),
         QStringLiteral("Esta forma de pago está siendo utilizada y no se puede borrar."), false},
        {kTarjeta, Answer::No, QStringLiteral("¿ ?"),
         QStringLiteral("¿ Seguro que quiere borrar la forma de pago TARJETA SEGURO ?"), false},
        {kTarjeta, Answer::Yes, QStringLiteral("¿ ?"),
         QStringLiteral("¿ Seguro que quiere borrar la forma de pago TARJETA SEGURO ?"), true},
    };
    for (const Case& c : cases) {
        ui->clear();
        select(c.method);
        // An answer is scripted only in the cases that ask a question.
        if (c.answer)
            ui->thenAnswer(*c.answer);
        EXPECT_EQ(store->Borrar(), c.deleted) << c.text.toStdString();
        ASSERT_EQ(ui->shown().size(), 1u) << c.text.toStdString();
        EXPECT_EQ(ui->shown()[0].caption, c.caption);
        EXPECT_EQ(ui->shown()[0].text, c.text);
        EXPECT_EQ(methods(c.method), c.deleted ? 0 : 1) << c.text.toStdString();
        // Every scripted answer was used up.
        EXPECT_TRUE(ui->scriptFinished());
    }
}

TEST_F(PaymentMethodStoreTest, CashIsNeverOpenedInTheEditor) {
    select(kContado);
    // CONTADO is kept out of the editor, and its message is shown.
    EXPECT_FALSE(store->mayEdit());
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("La forma de pago CONTADO no se puede borrar ni editar.")});
    ui->clear();
    select(kTalon);
    // TALON is in use but may still be edited, with no message.
    EXPECT_TRUE(store->mayEdit());
    EXPECT_TRUE(ui->texts().isEmpty());
}

TEST_F(PaymentMethodStoreTest, AMethodWithoutAKindOpensAsOneForInsurersAndAKindIsRequired) {
    select(kVisa);
    store->prepareEditor();
    // A method stored without a kind opens in the editor as 'S'.
    EXPECT_EQ(store->kind(), QChar(u'S'));
    store->Cancelar();
    // Cancelling after opening leaves TIPO empty in the database.
    EXPECT_TRUE(stored("TIPO", kVisa).isEmpty()) << "opening alone writes nothing";

    store->setKind(QChar(u'X'));
    // X is neither of the two kinds, so the save is refused with one warning and nothing is
    // stored.
    EXPECT_FALSE(store->Guardar());
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Atención"));
    EXPECT_EQ(ui->shown()[0].text, QStringLiteral("Seleccione el tipo : Privados o Seguros."));
    EXPECT_TRUE(stored("TIPO", kVisa).isEmpty());

    store->setKind(QChar(u'P'));
    ASSERT_TRUE(store->Guardar());
    // P is accepted and written to TIPO.
    EXPECT_EQ(stored("TIPO", kVisa), QStringLiteral("P"));
}

TEST_F(PaymentMethodStoreTest, ANewMethodIsStoredTrimmedInCapitals) {
    store->Nuevo();
    EXPECT_TRUE(store->isNew());
    store->prepareEditor();
    // The name is typed with surrounding spaces and in lower case.
    store->formasPago().setValue(QStringLiteral("NOMBRE"), QStringLiteral("  bizum  "));
    ASSERT_TRUE(store->Guardar());
    // Stored as BIZUM, at id 5 from the generator set in SetUp.
    EXPECT_EQ(stored("NOMBRE", 5), QStringLiteral("BIZUM"));
    // The new method gets kind S, the same kind an editor opens with when none is stored.
    EXPECT_EQ(stored("TIPO", 5), QStringLiteral("S"));
    EXPECT_EQ(store->formasPago().asInt("ID"), 5) << "the list stands on the new method";
}

TEST_F(PaymentMethodStoreTest, AFailureAtTheLastStepOfADeletionKeepsTheMethod) {
    // The trigger raises an exception before every delete on formaspago, so the last step of
    // Borrar fails.
    sql(QStringLiteral("create exception method_refused 'No se borra'"));
    sql(QStringLiteral("create trigger formaspago_refuse for formaspago before delete as begin exception "
                       "method_refused; end"));
    select(kTarjeta);
    ui->thenAnswer(Answer::Yes);
    // The confirmation is answered Yes and the failure reaches the caller as an fb::Error.
    EXPECT_THROW(store->Borrar(), fb::Error);
    EXPECT_EQ(methods(kTarjeta), 1);
    // After the failure the list is still on TARJETA.
    EXPECT_EQ(store->formasPago().asInt("ID"), kTarjeta) << "and it stays in the list";
}

} // namespace
