// The SMS templates in a real database and the filling of their placeholders.

#include "messaging/smsplaceholders.h"
#include "messaging/smsplanstore.h"
#include "support/datamodulefixture.h"

#include "platform/fb/dataset.h"

using namespace pv;

namespace {

// Each case is filled through one loop, and its name is streamed into any failure. Placeholders
// are matched whatever their case, so [HORA], [hora] and [Hora] all become 09:30. Every occurrence
// is replaced. 5 March 2016 is a Saturday, so it comes out as "sabado 5/3/16": day and month
// without leading zeros and a two-digit year. Unknown tags such as [Otro] and an unclosed
// "[Medico" are left exactly as written.
TEST(SmsPlaceholders, EveryPlaceholderIsFilledWhateverItsCase) {
    const SmsPlaceholderValues perez{QStringLiteral("DR. PEREZ"), QDate(2016, 3, 5), QStringLiteral("09:30")};
    struct Case {
        const char* name;
        QString text;
        SmsPlaceholderValues values;
        QString expected;
    };
    // The third case leaves the doctor empty and uses 16 December 2026, a Wednesday. It shows that
    // two-digit days and months stay whole: 16/12/26 miercoles.
    const std::vector<Case> cases = {
        {"the reminder of a Saturday",
         QStringLiteral("Le recordamos su cita con [medico] el [DiaDeLaSemana] [Fecha] a las [Hora]"), perez,
         QStringLiteral("Le recordamos su cita con DR. PEREZ el sabado 5/3/16 a las 09:30")},
        {"every occurrence, any case", QStringLiteral("[HORA] [hora] [Hora] [FECHA]"), perez,
         QStringLiteral("09:30 09:30 09:30 5/3/16")},
        {"two-digit day and month",
         QStringLiteral("[Fecha] [DiaDeLaSemana]"),
         {{}, QDate(2026, 12, 16), QStringLiteral("18:05")},
         QStringLiteral("16/12/26 miercoles")},
        {"a text without placeholders", QStringLiteral("Sin datos [Otro]"), perez,
         QStringLiteral("Sin datos [Otro]")},
        {"an unclosed bracket stays", QStringLiteral("[Medico"), perez, QStringLiteral("[Medico")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillSmsPlaceholders(c.text, c.values), c.expected) << c.name;
}

TEST(SmsPlaceholders, WeekdaysAreWrittenWithoutAccents) {
    // Day 1 is Monday and day 7 is Sunday, the same numbering QDate::dayOfWeek uses.
    const QStringList expected = {"lunes", "martes", "miercoles", "jueves", "viernes", "sabado", "domingo"};
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(smsWeekdayName(d), expected.at(d - 1));
}

// The table is emptied before each test, so list() shows only the templates the test itself added.
class SmsPlanStoreTest : public pvtest::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        sql(QStringLiteral("delete from smsplan"));
    }
    // Each template is rendered as "nombre=texto" in the order list() returns them. Comparing
    // whole lists therefore checks that order too.
    QStringList names() {
        QStringList out;
        for (const SmsPlan& p : SmsPlanStore(*dm).list())
            out << p.nombre + u'=' + p.texto;
        return out;
    }
    // Creates a database exception and a before-trigger for the given event that raises it. The
    // store's statement then reaches the table and fails there. Because the create statements fail
    // on names that already exist, the caller must drop both before the next call.
    void refuseAtTheLastStep(const char* event) {
        sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
        sql(QStringLiteral(
                "create trigger smsplan_nunca for smsplan before %1 as begin exception NO_HOY; end")
                .arg(QLatin1String(event)));
    }
};

// add returns the new row's id, and add with only a name stores an empty text. saveText and rename
// take the value the caller last read and then the new one. That is why an empty previous text is
// passed for the template added without one.
TEST_F(SmsPlanStoreTest, TemplatesAreAddedSavedRenamedAndDeletedByNumber) {
    SmsPlanStore store(*dm);
    const int b = store.add(QStringLiteral("Recordatorio"), QStringLiteral("Cita el [Fecha]"));
    const int a = store.add(QStringLiteral("aviso de Cambio"));
    EXPECT_NE(a, b);
    EXPECT_EQ(names(), QStringList({"Recordatorio=Cita el [Fecha]", "aviso de Cambio="}));

    store.saveText(a, {}, QStringLiteral("Su cita cambia"));
    store.rename(b, QStringLiteral("Recordatorio"), QStringLiteral("Recordatorio cita"));
    EXPECT_EQ(names(), QStringList({"Recordatorio cita=Cita el [Fecha]", "aviso de Cambio=Su cita cambia"}));

    store.remove(b);
    EXPECT_EQ(names(), QStringList({"aviso de Cambio=Su cita cambia"}));
    // The count read through committed() shows that the remove reached the table itself, not only
    // the store's listing.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from smsplan")).toInt(), 1);
}

// A name or text that fits its column is kept whole; a longer one is refused with what to do, and
// nothing is written (never a template cut short of what the user wrote).
TEST_F(SmsPlanStoreTest, NamesAndTextsLongerThanTheirColumnsAreRefusedNotCut) {
    SmsPlanStore store(*dm);
    // 80 and 300 are exactly the column limits, so values of those lengths must come back uncut.
    const int id = store.add(QString(80, u'N'), QString(300, u'T'));
    EXPECT_EQ(names(), QStringList({QString(80, u'N') + u'=' + QString(300, u'T')}));
    struct Case {
        const char* name;
        std::function<void()> write;
        QString message;
    };
    // The refusal names both the length given and the limit, 301 against 300 and 81 against 80.
    const QString longText = QStringLiteral("El texto de la plantilla tiene 301 caracteres y caben 300.\n\n"
                                            "Acórtelo para poder guardarlo.");
    const QString longName = QStringLiteral("El nombre de la plantilla tiene 81 caracteres y caben 80.\n\n"
                                            "Acórtelo para poder guardarlo.");
    const std::vector<Case> cases = {
        {"a new template's text", [&] { store.add(QStringLiteral("Otra"), QString(301, u'x')); }, longText},
        {"a new template's name", [&] { store.add(QString(81, u'x')); }, longName},
        {"a saved text", [&] { store.saveText(id, QString(300, u'T'), QString(301, u'x')); }, longText},
        {"a new name", [&] { store.rename(id, QString(80, u'N'), QString(81, u'x')); }, longName},
    };
    // If a write returns instead of throwing, ADD_FAILURE records it. After every case the one
    // stored template must still be the 80-N/300-T row.
    for (const Case& c : cases) {
        try {
            c.write();
            ADD_FAILURE() << c.name << " was written";
        } catch (const fb::Error& e) {
            EXPECT_EQ(e.userText(), c.message) << c.name;
        }
        EXPECT_EQ(names(), QStringList({QString(80, u'N') + u'=' + QString(300, u'T')})) << c.name;
    }
}

// The row is changed behind the store's back. saveText and rename still pass the values the store
// read ("Texto leído", "Aviso"), which no longer match, so both are refused as Changed and the
// outside values stay.
TEST_F(SmsPlanStoreTest, AChangeElsewhereStopsTheSaveAndRenameAndWritesNothing) {
    SmsPlanStore store(*dm);
    const int id = store.add(QStringLiteral("Aviso"), QStringLiteral("Texto leído"));
    sql(QStringLiteral("update smsplan set texto='Cambiado fuera', nombre='Otro' where id=?"), {id});
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"text", [&] { store.saveText(id, QStringLiteral("Texto leído"), QStringLiteral("Mío")); }},
        {"name", [&] { store.rename(id, QStringLiteral("Aviso"), QStringLiteral("Mío")); }},
    };
    for (const Case& c : cases) {
        try {
            c.write();
            ADD_FAILURE() << c.name << " was written";
        } catch (const fb::RowChangedElsewhere& e) {
            EXPECT_EQ(e.kind(), fb::RowChangedElsewhere::Kind::Changed) << c.name;
        }
    }
    EXPECT_EQ(names(), QStringList({"Otro=Cambiado fuera"}));
}

// After an outside delete, saveText, rename and remove are each refused with kind Deleted. The
// final check shows none of them put the row back.
TEST_F(SmsPlanStoreTest, ATemplateDeletedElsewhereIsNeverSaved) {
    SmsPlanStore store(*dm);
    const int id = store.add(QStringLiteral("Aviso"), QStringLiteral("Texto"));
    sql(QStringLiteral("delete from smsplan where id=?"), {id});
    const std::vector<std::function<void()>> writes = {
        [&] { store.saveText(id, QStringLiteral("Texto"), QStringLiteral("Nuevo")); },
        [&] { store.rename(id, QStringLiteral("Aviso"), QStringLiteral("Nuevo")); },
        [&] { store.remove(id); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "written";
        } catch (const fb::RowChangedElsewhere& e) {
            EXPECT_EQ(e.kind(), fb::RowChangedElsewhere::Kind::Deleted);
        }
    }
    EXPECT_TRUE(names().isEmpty());
}

// For each event, the trigger is created, the write must throw, and then the trigger is dropped
// before its exception, because the trigger uses it. The original row must survive, and the
// refused add leaves no "Otra".
TEST_F(SmsPlanStoreTest, AWriteRefusedAtItsLastStepLeavesNothing) {
    SmsPlanStore store(*dm);
    const int id = store.add(QStringLiteral("Aviso"), QStringLiteral("Texto"));
    struct Case {
        const char* event;
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"insert", [&] { store.add(QStringLiteral("Otra"), QStringLiteral("x")); }},
        {"update", [&] { store.saveText(id, QStringLiteral("Texto"), QStringLiteral("Nuevo")); }},
        {"update", [&] { store.rename(id, QStringLiteral("Aviso"), QStringLiteral("Nuevo")); }},
        {"delete", [&] { store.remove(id); }},
    };
    for (const Case& c : cases) {
        refuseAtTheLastStep(c.event);
        EXPECT_THROW(c.write(), fb::Error) << c.event;
        sql(QStringLiteral("drop trigger smsplan_nunca"));
        sql(QStringLiteral("drop exception NO_HOY"));
        EXPECT_EQ(names(), QStringList({"Aviso=Texto"})) << c.event;
    }
}

} // namespace
