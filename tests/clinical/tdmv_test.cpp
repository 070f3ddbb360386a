// The clinical store on a real database: saving a visit with a new or existing patient as one
// unit of work, the insurer copied to the patient only from the latest visit, moving through the
// visits with cancelled-data patients passed over, the deletion rules and what a deletion takes
// with it, and the calculated fields of the entries.

#include "clinicalfixture.h"

#include "common/writeproblem.h"
#include "log/logactions.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

using namespace pv;

namespace {

class TdmvTest : public pvtest::ClinicalTest {
protected:
    // The patient data of a new visit as the screen types them.
    static void typePatient(Tdmv& s, const QString& nombre, const QString& app1) {
        // Writes straight into the store's patient dataset; both tests that use it call
        // startNewPatient first, so the values land on the patient row being entered.
        fb::DataSet& p = s.IbdPac();
        p.setValue(QStringLiteral("NOMBRE"), nombre);
        p.setValue(QStringLiteral("APP1"), app1);
        // Only name, first surname and birth date are filled in, the same patient items the visit
        // screen's completeness check asks for, so a save built on this helper is not refused as
        // incomplete.
        p.setValue(QStringLiteral("FNACI"), QDate(1970, 1, 2));
    }
};

// A single save has to produce both rows. The new patient takes the next history number and the
// insurer data typed on the visit. The visit keeps today's date with the chosen time and is
// stamped with the user and kNow.
TEST_F(TdmvTest, NewVisitOfANewPatientTakesTheGeneratedHistoryAndGivesItsInsurer) {
    // The store is opened as practitioner kPerez, which is why the appended visit already carries
    // that practitioner in MEDICO.
    Tdmv& s = openStore(perez());
    s.appendVisit();
    EXPECT_TRUE(s.enteringVisit());
    EXPECT_EQ(s.IbdVisitas().asInt("MEDICO"), kPerez);
    EXPECT_EQ(s.IbdVisitas().asString("VISTO"), QStringLiteral("N"));
    // Starting a new patient is what makes the patient dataset writable; its consent flag starts
    // at "N" until the patient signs.
    s.startNewPatient();
    EXPECT_EQ(s.IbdPac().asString("LOPD"), QStringLiteral("N"));
    typePatient(s, QStringLiteral("MARTA"), QStringLiteral("LOPEZ"));
    s.setInsurer(kAsisa);
    s.IbdVisitas().setValue(QStringLiteral("TARIFA"), kRateB2);
    s.IbdVisitas().setValue(QStringLiteral("POLIZA"), QStringLiteral("P-77"));
    // Only the time is set here; the date part of FECHA comes from kNow, as the check further down
    // shows.
    s.setVisitTime(QTime(9, 45));
    s.save();

    const int id = s.visitId();
    EXPECT_GT(id, 0);
    // The failure test further down counts three seeded patients, so the generator's next value is
    // the historia 4 used by the patient queries that follow.
    EXPECT_EQ(count(QStringLiteral("select historia from visitas where id=?"), {id}),
              4); // the generator's next
    // APPNOM is composed from the typed fields as first surname, a comma and a space, then name.
    EXPECT_EQ(committed(QStringLiteral("select appnom from pacientes where historia=4")).toString(),
              QStringLiteral("LOPEZ, MARTA"));
    // Insurer, rate and policy were set only on the visit; they reach the patient row because this
    // new visit is the patient's latest one.
    EXPECT_EQ(count(QStringLiteral("select seguro from pacientes where historia=4")), kAsisa);
    EXPECT_EQ(count(QStringLiteral("select tarifa from pacientes where historia=4")), kRateB2);
    EXPECT_EQ(committed(QStringLiteral("select poliza from pacientes where historia=4")).toString(),
              QStringLiteral("P-77"));
    // Today's date from kNow joined to the 9:45 set through setVisitTime.
    EXPECT_EQ(committed(QStringLiteral("select fecha from visitas where id=?"), {id}).toDateTime(),
              QDateTime(kNow.date(), QTime(9, 45)));
    // USRINS and FECINS stamp the inserting user and the fixture's current moment kNow.
    EXPECT_EQ(count(QStringLiteral("select usrins from visitas where id=?"), {id}), kPerez);
    EXPECT_EQ(committed(QStringLiteral("select fecins from visitas where id=?"), {id}).toDateTime(), kNow);
}

TEST_F(TdmvTest, OnlyThePatientsLatestVisitGivesThePatientItsInsurer) {
    // Both visits belong to the same patient; "latest" is decided by visit date, 30 days back
    // against 2 days back.
    const int older = addVisit(kAna, kNow.addDays(-30));
    const int latest = addVisit(kAna, kNow.addDays(-2));
    Tdmv& s = openStore(administrator());

    ASSERT_TRUE(s.openVisit(older));
    s.setInsurer(kAsisa);
    s.save();
    EXPECT_EQ(count(QStringLiteral("select seguro from visitas where id=?"), {older}), kAsisa);
    // The older visit's new insurer stays on the visit alone: the patient row keeps kPrivado.
    EXPECT_EQ(count(QStringLiteral("select seguro from pacientes where historia=?"), {kAna}), kPrivado);

    ASSERT_TRUE(s.openVisit(latest));
    s.setInsurer(kAsisa);
    s.save();
    EXPECT_EQ(count(QStringLiteral("select seguro from pacientes where historia=?"), {kAna}), kAsisa);
    // The patient's change stamps the visit as changed by the user.
    EXPECT_EQ(count(QStringLiteral("select usrmod from visitas where id=?"), {latest}), -1);
}

// Moving a stored visit from 8:30 to 17:05 must leave its date part untouched.
TEST_F(TdmvTest, ChangingTheTimeAloneKeepsTheDate) {
    const int id = addVisit(kAna, QDateTime(QDate(2026, 3, 2), QTime(8, 30)));
    Tdmv& s = openStore(administrator());
    ASSERT_TRUE(s.openVisit(id));
    EXPECT_EQ(s.visitTime(), QTime(8, 30));
    // setVisitTime replaces only the time part; the stored date is carried into the new value.
    s.setVisitTime(QTime(17, 5));
    s.IbdVisitas().edit();
    s.save();
    EXPECT_EQ(committed(QStringLiteral("select fecha from visitas where id=?"), {id}).toDateTime(),
              QDateTime(QDate(2026, 3, 2), QTime(17, 5)));
}

// A trigger refuses every insert into visitas, so the patient insert made earlier in the same save
// is rolled back with it. The store keeps the visit and the patient in entering state, with the
// typed values, so a second save can succeed.
TEST_F(TdmvTest, AFailureAtTheLastStepOfASaveWritesNothingAndKeepsWhatWasTyped) {
    sql(QStringLiteral("create exception visit_refused 'refused'"));
    // The trigger fires before the insert and raises the exception just created, giving save an
    // fb::Error at its last write.
    sql(QStringLiteral(
        "create trigger visitas_refuse for visitas before insert as begin exception visit_refused; "
        "end"));
    Tdmv& s = openStore(perez());
    s.appendVisit();
    s.startNewPatient();
    typePatient(s, QStringLiteral("MARTA"), QStringLiteral("LOPEZ"));
    s.setInsurer(kPrivado);
    EXPECT_THROW(s.save(), fb::Error);
    // Three is the fixture's seeded patients; the new patient's insert did not survive the failed
    // unit of work.
    EXPECT_EQ(count(QStringLiteral("select count(*) from pacientes")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from visitas")), 0);
    // The screen-level state survives the throw: both the visit and the patient are still being
    // entered.
    EXPECT_TRUE(s.enteringVisit());
    EXPECT_TRUE(s.enteringPatient());
    EXPECT_EQ(s.IbdPac().asString("NOMBRE"), QStringLiteral("MARTA"));

    sql(QStringLiteral("drop trigger visitas_refuse"));
    s.save(); // tried again, it goes through whole
    // Exactly one visit is joined to the typed patient after the retry, so the failed attempt left
    // no visit of its own behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from visitas v join pacientes p on p.historia=v.historia "
                                   "where p.nombre='MARTA'")),
              1);
}

// choosePatient reports why a history number is refused, and only a Found answer assigns it. With
// 99 the answer is NotFound and historia() stays 0; with kAna it becomes kAna.
TEST_F(TdmvTest, ATypedHistoryNumberIsCheckedBeforeTheVisitTakesIt) {
    Tdmv& s = openStore(perez());
    s.appendVisit();
    struct Case {
        int historia;
        PatientCheck answer;
    };
    const Case cases[] = {
        {99, PatientCheck::NotFound},
        {kEva, PatientCheck::Inactive},
        {kLuis, PatientCheck::Cancelled},
        {kAna, PatientCheck::Found},
    };
    // The cases run in order on the same new visit, so the last one, kAna, is what the checks
    // after the loop see.
    for (const Case& c : cases) {
        EXPECT_EQ(s.choosePatient(c.historia), c.answer) << c.historia;
        EXPECT_EQ(s.historia(), c.answer == PatientCheck::Found ? c.historia : 0) << c.historia;
    }
    EXPECT_EQ(s.IbdVisitas().asInt("HISTORIA"), kAna);
    // Taking an existing patient copies its insurer onto the visit; the seeded patient's insurer
    // is kPrivado.
    EXPECT_EQ(s.IbdVisitas().asInt("SEGURO"), kPrivado);
}

TEST_F(TdmvTest, ATypedVisitNumberOfACancelledPatientIsHiddenFromAllButTheAdministrator) {
    const int ana = addVisit(kAna, kNow.addDays(-1));
    const int luis = addVisit(kLuis, kNow.addDays(-1));
    // A practitioner gets Hidden for a visit of a patient who cancelled their data, which is
    // different from NotFound for a number that does not exist.
    EXPECT_EQ(openStore(perez()).checkVisit(luis), VisitCheck::Hidden);
    // store refers to the store most recently opened, here the practitioner's from the previous
    // line.
    EXPECT_EQ(store->checkVisit(ana), VisitCheck::Found);
    EXPECT_EQ(store->checkVisit(9999), VisitCheck::NotFound);
    // The administrator is exempt from the cancellation rule and reaches the same visit.
    EXPECT_EQ(openStore(administrator()).checkVisit(luis), VisitCheck::Found);
}

TEST_F(TdmvTest, StepsPassOverCancelledPatientsAndCountThem) {
    // Visit ids come out consecutive, so v1 + 1 below is the first of the two visits of the
    // cancelled patient. addVisit without a practitioner gives kPerez, which is why the
    // practitioner's own last visit is v1.
    const int v1 = addVisit(kAna, kNow.addDays(-5));
    addVisit(kLuis, kNow.addDays(-4));
    addVisit(kLuis, kNow.addDays(-3));
    const int v4 = addVisit(kAna, kNow.addDays(-2), kRuiz);
    const int v5 = addVisit(kLuis, kNow.addDays(-1));

    Tdmv& s = openStore(office());
    // The last visit overall is v5, but it belongs to the cancelled patient, so the office user
    // lands on v4.
    EXPECT_EQ(s.lastVisit(), v4); // the office user sees every practitioner's but not Luis'
    // The second argument is the direction, forward when true. The third limits the walk to the
    // user's own visits, as the patientStep cases below show.
    const VisitStep forward = s.step(v1, true, false);
    EXPECT_EQ(forward.id, v4);
    // Two cancelled-patient visits lie between v1 and v4; the step reports how many it passed over
    // so the screen can say so.
    EXPECT_EQ(forward.hidden, 2);
    const VisitStep end = s.step(v4, true, false);
    EXPECT_EQ(end.id, 0);
    // Past v4 there is only v5, which is hidden: no target id, but it is still counted.
    EXPECT_EQ(end.hidden, 1);
    EXPECT_EQ(s.step(v1, false, false).id, 0);

    Tdmv& doctor = openStore(perez());
    EXPECT_EQ(doctor.lastVisit(), v1); // a practitioner's own
    // kPerez's only visit is v1, so a forward step limited to the user's own visits finds nothing.
    EXPECT_EQ(doctor.step(v1, true, true).id, 0);

    Tdmv& admin = openStore(administrator());
    EXPECT_EQ(admin.lastVisit(), v5);
    // The administrator does not pass over cancelled patients: the next visit is the one right
    // after v1, and nothing is counted as hidden.
    EXPECT_EQ(admin.step(v1, true, false).id, v1 + 1);
    EXPECT_EQ(admin.step(v1, true, false).hidden, 0);
}

TEST_F(TdmvTest, StepsWithinThePatient) {
    const int a1 = addVisit(kAna, kNow.addDays(-9), kPerez);
    const int a2 = addVisit(kAna, kNow.addDays(-8), kRuiz);
    // A visit of another patient sits between a2 and a3; patientStep never lands on it.
    addVisit(kEva, kNow.addDays(-7), kRuiz);
    const int a3 = addVisit(kAna, kNow.addDays(-6), kPerez);
    Tdmv& s = openStore(perez());
    // Any practitioner counts here, so the next visit after a1 is a2, which belongs to kRuiz.
    EXPECT_EQ(s.patientStep(kAna, a1, true, false), a2);
    // With own-only set, kRuiz's a2 is skipped and the step reaches a3.
    EXPECT_EQ(s.patientStep(kAna, a1, true, true), a3);
    EXPECT_EQ(s.patientStep(kAna, a3, false, true), a1);
    EXPECT_EQ(s.patientStep(kAna, a1, false, false), 0);
    EXPECT_EQ(s.patientLast(kAna, false), a3);
    // Eva's only visit belongs to kRuiz, so her last visit limited to the user's own is 0.
    EXPECT_EQ(s.patientLast(kEva, true), 0);
}

// Each case builds a fresh visit ten days old, lets its arrange step add the rows that matter, and
// asks a store opened as that case's user why the visit may not be deleted.
TEST_F(TdmvTest, DeletionRules) {
    struct Case {
        const char* name;
        std::function<void(int)> arrange;
        pv::ClinicalUser user;
        DeleteRefusal refusal;
    };
    const Case cases[] = {
        {"invoice issued at the visit",
         [this](int v) {
             // An invoice header whose idvisita is the visit refuses the deletion on its own.
             sql(QStringLiteral(
                     "insert into fracab (id, idempresa, idseguro, idvisita) values (50, 1, 1, ?)"),
                 {v});
         },
         administrator(), DeleteRefusal::Invoiced},
        {"a line already invoiced",
         [this](int v) {
             // A line whose idfra is non-zero belongs to an issued invoice and refuses the
             // deletion too.
             sql(QStringLiteral("insert into fralin (id, idfra, idvisita, idmedico, idempresa) values "
                                "(60, 9, ?, 1, 1)"),
                 {v});
         },
         administrator(), DeleteRefusal::Invoiced},
        {"only pending lines",
         [this](int v) {
             // A line with idfra 0 is still pending, so it does not block the deletion; the
             // deletion test below removes such lines with the visit.
             sql(QStringLiteral("insert into fralin (id, idfra, idvisita, idmedico, idempresa) values "
                                "(61, 0, ?, 1, 1)"),
                 {v});
         },
         administrator(), DeleteRefusal::None},
        {"old visit, a user", [](int) {}, perez({10, 0, 0, 0}), DeleteRefusal::SecurityPeriod},
        {"old visit, the administrator", [](int) {}, administrator(), DeleteRefusal::None},
    };
    for (const Case& c : cases) {
        // A new visit per case keeps one case's invoice rows from affecting the next.
        const int v = addVisit(kAna, kNow.addDays(-10));
        c.arrange(v);
        EXPECT_EQ(openStore(c.user).deleteRefusal(v), c.refusal) << c.name;
    }
}

// Removing a visit takes its pending invoice lines, its own custom values, its entries and its
// documents in the separate documents database. The diagnoses given at the visit stay, and one log
// line records the removal.
TEST_F(TdmvTest, ADeletionTakesLinesDocumentsCustomValuesAndEntriesButKeepsDiagnoses) {
    const int v = addVisit(kAna, kNow.addDays(-1));
    const int other = addVisit(kAna, kNow);
    sql(QStringLiteral(
            "insert into fralin (id, idfra, idvisita, idmedico, idempresa) values (61, 0, ?, 1, 1)"),
        {v});
    sql(QStringLiteral("insert into cpdatos (id, tabla, id1, id2, id3) values (1, 'PAX', ?, 0, 0)"), {v});
    // A custom value of another visit of the same patient must survive, hence the expected count
    // of one.
    sql(QStringLiteral("insert into cpdatos (id, tabla, id1, id2, id3) values (2, 'PAX', ?, 0, 0)"), {other});
    sql(QStringLiteral(
            "insert into resultados (id, visita, medico, parrafo, activo) values (1, ?, 1, 1, 'S')"),
        {v});
    // The diagnosis row is expected to remain after the removal.
    sql(QStringLiteral(
            "insert into ciepax (id, historia, idvis, usuario, coddiag) values (1, ?, ?, 1, 'A00')"),
        {kAna, v});
    // Documents live in the documents database; idtipo1 holds the history and idtipo2 the visit.
    sqlDocuments(QStringLiteral("insert into documentos (id, tipo, idtipo1, idtipo2, idtipo3) values "
                                "(1, 'VIS', ?, ?, 0)"),
                 {kAna, v});
    Tdmv& s = openStore(perez());
    s.removeVisit(v);
    EXPECT_EQ(count(QStringLiteral("select count(*) from visitas where id=?"), {v}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cpdatos")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from resultados")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ciepax")), 1);
    // The documents database is read through its own attachment and transaction, not the fixture's
    // main database.
    pv::fb::Attachment docs = pv::fb::Attachment::attach(run.PathDbDoc);
    pv::fb::Transaction tr(docs);
    EXPECT_EQ(pv::fb::queryValue(tr, QStringLiteral("select count(*) from documentos")).toInt(), 0);
    // The log line carries user, action code, history and visit.
    EXPECT_EQ(
        logged(),
        QStringList{
            QStringLiteral("%1|%2|HIST=%3 VISITA=%4").arg(kPerez).arg(LogVisitaBorrar).arg(kAna).arg(v)});

    // Removing a row that is no longer there raises RowChangedElsewhere rather than passing
    // silently.
    EXPECT_THROW(s.removeVisit(v), fb::RowChangedElsewhere); // gone already
}

// The trigger refuses only the final delete of the visit row. Everything removed before it is
// undone, including the documents in the other database, and nothing is logged.
TEST_F(TdmvTest, ADeletionFailingAtItsLastStepLeavesEverything) {
    const int v = addVisit(kAna, kNow.addDays(-1));
    sql(QStringLiteral(
            "insert into fralin (id, idfra, idvisita, idmedico, idempresa) values (61, 0, ?, 1, 1)"),
        {v});
    sqlDocuments(QStringLiteral("insert into documentos (id, tipo, idtipo1, idtipo2, idtipo3) values "
                                "(1, 'VIS', ?, ?, 0)"),
                 {kAna, v});
    sql(QStringLiteral("create exception visit_kept 'kept'"));
    // The trigger fires before delete, so the invoice line and document deletions have already
    // been issued when the exception comes.
    sql(QStringLiteral(
        "create trigger visitas_keep for visitas before delete as begin exception visit_kept; end"));
    Tdmv& s = openStore(administrator());
    EXPECT_THROW(s.removeVisit(v), fb::Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin")), 1);
    pv::fb::Attachment docs = pv::fb::Attachment::attach(run.PathDbDoc);
    pv::fb::Transaction tr(docs);
    // The document is still there, so the documents side was not committed ahead of the failing
    // step.
    EXPECT_EQ(pv::fb::queryValue(tr, QStringLiteral("select count(*) from documentos")).toInt(), 1);
    // The log entry is written only when the whole removal succeeds.
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(TdmvTest, DeletingAPatientTakesItsVisitsAndTheirEntries) {
    const int v = addVisit(kAna, kNow.addDays(-1));
    sql(QStringLiteral(
            "insert into resultados (id, visita, medico, parrafo, activo) values (1, ?, 1, 1, 'S')"),
        {v});
    // This is plain SQL, not the store: the cascade from patient to visits to entries happens in
    // the database itself.
    sql(QStringLiteral("delete from pacientes where historia=?"), {kAna});
    EXPECT_EQ(count(QStringLiteral("select count(*) from visitas")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from resultados")), 0);
}

// kRateB2 belongs to another insurer's rate list, while this visit is kPrivado. normaliseRate
// replaces it with 0, the default, and says so by returning true.
TEST_F(TdmvTest, ARateOfAnotherInsurerFallsBackToTheDefault) {
    const int v = addVisit(kAna, kNow.addDays(-1), kPerez, kPrivado);
    sql(QStringLiteral("update visitas set tarifa=? where id=?"), {kRateB2, v});
    Tdmv& s = openStore(administrator());
    ASSERT_TRUE(s.openVisit(v));
    EXPECT_TRUE(s.normaliseRate());
    EXPECT_EQ(s.IbdVisitas().asInt("TARIFA"), 0);
    s.save();
    EXPECT_EQ(count(QStringLiteral("select tarifa from visitas where id=?"), {v}), 0);

    // The second visit is of the insurer that owns kRateB2, so the same rate is valid there and
    // nothing is normalised.
    const int ok = addVisit(kAna, kNow, kPerez, kAsisa);
    sql(QStringLiteral("update visitas set tarifa=? where id=?"), {kRateB2, ok});
    ASSERT_TRUE(s.openVisit(ok));
    EXPECT_FALSE(s.normaliseRate());
}

// The security periods hold in the store, decided from the visit's stored date: a visit locked
// for changes keeps its own data and its observations follow their own lock; the administrator
// is exempt. A refused save writes nothing and keeps what was typed.
TEST_F(TdmvTest, AVisitLockedForChangesKeepsItsDataWhoeverSaves) {
    // One visit 40 days old is shared by every case. The date case is refused, so the visit stays
    // old, and the saved cases only change columns the later cases do not depend on.
    const int old = addVisit(kAna, kNow.addDays(-40));
    // From the expected outcomes, the second period locks the visit's own data and the third locks
    // its observations, each here 30 days.
    const SecurityPeriods visitLocked{0, 30, 0, 0}, notesLocked{0, 0, 30, 0}, both{0, 30, 30, 0};
    struct Case {
        const char* name;
        ClinicalUser user;
        const char* column;
        QVariant typed;
        bool refused;
    };
    const Case cases[] = {
        {"reason", perez(visitLocked), "MOTIVOC", QStringLiteral("Dolor"), true},
        {"insurer", perez(visitLocked), "SEGURO", kAsisa, true},
        {"date made recent", perez(visitLocked), "FECHA", kNow, true},
        {"observations", perez(visitLocked), "OBS", QStringLiteral("Nota 1"), false},
        {"observations locked too", perez(both), "OBS", QStringLiteral("Nota 2"), true},
        {"observations locked alone", perez(notesLocked), "OBS", QStringLiteral("Nota 3"), true},
        {"reason, observations locked", perez(notesLocked), "MOTIVOC", QStringLiteral("Fiebre"), false},
        {"administrator", administrator(), "MOTIVOC", QStringLiteral("Control"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString column = QString::fromLatin1(c.column);
        // The committed value is read before editing so a refused save can be checked against it.
        const QVariant before =
            committed(QStringLiteral("select %1 from visitas where id=?").arg(column), {old});
        // A new store per case, opened as that case's user.
        Tdmv& s = openStore(c.user);
        ASSERT_TRUE(s.openVisit(old));
        s.IbdVisitas().edit();
        s.IbdVisitas().setValue(column, c.typed);
        if (c.refused) {
            EXPECT_THROW(s.save(), WriteRefused);
            EXPECT_EQ(committed(QStringLiteral("select %1 from visitas where id=?").arg(column), {old}),
                      before);
            // The refused save leaves the typed value in the dataset and the store still pending,
            // so nothing the user typed is lost.
            EXPECT_EQ(s.IbdVisitas().value(column), c.typed);
            EXPECT_TRUE(s.pending());
        } else {
            s.save();
            // Both sides are compared as text because the typed values are of mixed types:
            // strings, an insurer id and a datetime.
            EXPECT_EQ(fb::value::toString(
                          committed(QStringLiteral("select %1 from visitas where id=?").arg(column), {old})),
                      c.typed.toString());
        }
    }

    // A stored rate of another insurer is shown as the default, but not made a change to write.
    sql(QStringLiteral("update visitas set tarifa=? where id=?"), {kRateB2, old});
    // Normalising the rate only changes what is shown: pending stays false, so opening a locked
    // visit with such a rate does not produce a write that the lock would refuse.
    Tdmv& s = openStore(perez(visitLocked));
    ASSERT_TRUE(s.openVisit(old));
    EXPECT_TRUE(s.normaliseRate());
    EXPECT_FALSE(s.pending());
}

TEST_F(TdmvTest, AConsentFlagOfAnOlderRowIsPutRightWhenTheVisitOpens) {
    // A null consent flag on the patient row is what opening the visit has to repair.
    sql(QStringLiteral("update pacientes set lopd=null where historia=?"), {kAna});
    const int v = addVisit(kAna, kNow.addDays(-1));
    Tdmv& s = openStore(perez());
    ASSERT_TRUE(s.openVisit(v));
    // The repair is already committed when openVisit returns, and the store is not left with a
    // pending change.
    EXPECT_EQ(committed(QStringLiteral("select lopd from pacientes where historia=?"), {kAna}).toString(),
              QStringLiteral("N"));
    EXPECT_FALSE(s.pending());
}

TEST_F(TdmvTest, EntriesCarryTheirPreviewEmptinessAndLock) {
    const int v = addVisit(kAna, kNow.addDays(-1));
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 Dolor\\par  abdominal\\par}";
    // The first entry is by the user with id 1 (the id the defaults test updates as the user whose
    // defaults are read through perez()), is three days old and has formatted RTF text.
    sql(QStringLiteral("insert into resultados (id, visita, medico, parrafo, fecha, activo, memo) values "
                       "(1, ?, 1, 1, ?, 'S', ?)"),
        {v, kNow.addDays(-3), rtf});
    // The second entry is by the administrator (-1), is dated kNow, and its memo holds nothing but
    // spaces and line breaks.
    sql(QStringLiteral("insert into resultados (id, visita, medico, parrafo, fecha, activo, memo) values "
                       "(2, ?, -1, 1, ?, 'S', ?)"),
        {v, kNow, QByteArray("  \r\n \r\n")});
    // With perez's second argument at 3, the three-day-old entry is locked and the one dated kNow
    // is not.
    Tdmv& s = openStore(perez({}, 3));
    ASSERT_TRUE(s.openVisit(v));
    s.reloadEntries();
    fb::DataSet& e = s.IbdResul();
    ASSERT_EQ(e.recordCount(), 2);
    // The preview is the memo's plain text, with its paragraph breaks turned into one space.
    EXPECT_EQ(e.value("CALCCONTENIDOMEMO").toString(), QStringLiteral("Dolor abdominal"));
    EXPECT_FALSE(e.value("VACIO").toBool());
    EXPECT_TRUE(e.value("CALCBLOQUEADO").toBool());
    EXPECT_EQ(e.value("CALCPAR").toString(), QStringLiteral("ANAMNESIS"));
    EXPECT_EQ(e.value("CALCMED").toString(), QStringLiteral("DRA. PEREZ"));
    // The display date is day/month/year with hours and minutes.
    EXPECT_EQ(e.value("CALCFECHADISPLAY").toString(), QStringLiteral("11/12/2026 10:00"));
    e.next();
    // A memo of whitespace only counts as empty.
    EXPECT_TRUE(e.value("VACIO").toBool());
    EXPECT_FALSE(e.value("CALCBLOQUEADO").toBool());
    EXPECT_EQ(e.value("CALCMED").toString(), QStringLiteral("Administrador"));
}

// The visit's invoice list holds its own invoice, plus the monthly invoice and the later visit's
// invoice that carry a line of this visit. Invoice 4 of the later visit has no such line and is
// left out.
TEST_F(TdmvTest, TheVisitsInvoicesIncludeMonthlyAndOtherVisitsInvoicesWithItsLines) {
    const int v = addVisit(kAna, kNow.addDays(-2));
    const int later = addVisit(kAna, kNow.addDays(-1));
    sql(QStringLiteral(
            "insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, rect, importe) values "
            "(1, 1, 1, ?, 'A', 7, 'N', 30)"),
        {v});
    // idvisita -1 marks an invoice not tied to a single visit.
    sql(QStringLiteral(
        "insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, rect, importe) values "
        "(2, 1, 2, -1, 'M', 3, 'N', 12.5)"));
    sql(QStringLiteral(
            "insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, rect, importe) values "
            "(3, 1, 1, ?, 'A', 8, 'S', 10)"),
        {later});
    sql(QStringLiteral("insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, rect) values "
                       "(4, 1, 1, ?, 'A', 9, 'N')"),
        {later});
    for (int fra : {2, 3})
        sql(QStringLiteral(
                "insert into fralin (id, idfra, idvisita, idmedico, idempresa) values (?, ?, ?, 1, 1)"),
            {fra * 10, fra, v});
    // Only invoice 1 has its own billing data row, which is what ownBillingData reports.
    sql(QStringLiteral("insert into datosfactura (idfra, nombre) values (1, 'EMPRESA')"));
    const auto invoices = openStore(administrator()).invoices(v);
    // The expected order is 3, 2, 1; importe is shown with two decimals, as 12.5 becoming "12.50"
    // shows.
    ASSERT_EQ(invoices.size(), 3u);
    EXPECT_EQ(invoices[0].id, 3);
    EXPECT_EQ(invoices[0].idVisita, later);
    EXPECT_EQ(invoices[0].rect, QStringLiteral("S"));
    EXPECT_EQ(invoices[1].id, 2);
    EXPECT_EQ(invoices[1].idVisita, -1);
    EXPECT_EQ(invoices[1].importe.toString(), QStringLiteral("12.50"));
    EXPECT_EQ(invoices[2].id, 1);
    EXPECT_TRUE(invoices[2].ownBillingData);
    EXPECT_FALSE(invoices[1].ownBillingData);
}

TEST_F(TdmvTest, TheMastersTheTabsReadLeaveTheReservedParagraphOut) {
    // Paragraph -1 is the reserved one; no list read below includes it or the templates and lines
    // that point to it.
    sql(QStringLiteral("insert into parrafos (id, nombre, recupera) values (-1, 'Parrafo oculto', '.')"));
    sql(QStringLiteral("insert into parrafos (id, nombre) values (2, 'ALERGIAS')"));
    // Templates are inserted out of order on purpose: the list comes back by orden, PRIMERA then
    // SEGUNDA.
    for (const char* row : {"(1, 1, 'SEGUNDA', 2)", "(2, 1, 'PRIMERA', 1)", "(3, -1, 'LOPD', 0)"})
        sql(QStringLiteral("insert into plantillas (id, idparrafo, nombre, orden) values ") +
            QLatin1String(row));
    sql(QStringLiteral("insert into informescab (id, nombre) values (1, 'INFORME')"));
    sql(QStringLiteral("insert into impresoscab (id, nombre) values (1, 'IMPRESO')"));
    for (const char* table : {"informeslin", "impresoslin"})
        for (const char* row : {"(1, 1, 2, 1)", "(2, 1, 1, 0)", "(3, 1, -1, 2)"})
            sql(QStringLiteral("insert into %1 (id, idcab, parrafo, orden) values ")
                    .arg(QLatin1String(table)) +
                QLatin1String(row));
    const QString teclas =
        QStringLiteral("insert into teclastxt2 (id, idmedico, tecla, txt) values (?, ?, ?, ?)");
    sql(teclas, {1, kPerez, QStringLiteral("A"), QStringLiteral("Alergia")});
    sql(teclas, {2, kRuiz, QStringLiteral("B"), QStringLiteral("Otro")});
    const QString hidden =
        QStringLiteral("insert into personalizado (id, tipo, idmed, idobj) values (?, ?, ?, ?)");
    // Three hidden-item rows of two types and two practitioners. Only kPerez's PAR row, object 2,
    // should come back for the store opened as kPerez.
    sql(hidden, {1, QStringLiteral("PAR"), kPerez, 2});
    sql(hidden, {2, QStringLiteral("HC"), kPerez, 1});
    sql(hidden, {3, QStringLiteral("PAR"), kRuiz, 1});
    const int v = addVisit(kAna, kNow.addDays(-1));
    // DESC is an SQL keyword, so the column name is quoted.
    sql(QStringLiteral("insert into ciedia (id, tipo, codigo, capitulo, seccion, \"DESC\") values "
                       "(1, 'C', 'A00', 1, 1, 'Cólera')"));
    const QString given =
        QStringLiteral("insert into ciepax (id, historia, idvis, usuario, coddiag) values (?, ?, ?, ?, ?)");
    // Three diagnoses for the visit: one by the administrator, one with an unknown code, and one
    // by a user id 99 that does not exist.
    sql(given, {1, kAna, v, -1, QStringLiteral("A00")});
    sql(given, {2, kAna, v, kPerez, QStringLiteral("ZZ9")});
    sql(given, {3, kAna, v, 99, QStringLiteral("A00")});

    Tdmv& s = openStore(perez());
    // Walks a dataset from first() until next() reports no more rows, collecting one field per
    // row, trimmed so that padding does not affect the comparison.
    auto column = [](fb::DataSet& rows, const char* field) {
        QStringList out;
        for (bool more = rows.first(); more; more = rows.next())
            out << rows.value(field).toString().trimmed();
        return out;
    };
    // ALERGIAS is listed even though kPerez has it among the hidden PAR items, so the paragraph
    // list itself is not filtered by them.
    EXPECT_EQ(column(s.IbqPar(), "NOMBRE"),
              QStringList({QStringLiteral("ALERGIAS"), QStringLiteral("ANAMNESIS")}));
    EXPECT_EQ(column(s.IbqPlan(1), "NOMBRE"),
              QStringList({QStringLiteral("PRIMERA"), QStringLiteral("SEGUNDA")}));
    EXPECT_EQ(column(s.IbqLinInf(1), "PARRAFO"), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(column(s.IbqImpresosl(1), "PARRAFO"), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    // Only kPerez's key text is returned; kRuiz's is left out.
    EXPECT_EQ(column(s.IbqTeclastxt(), "TXT"), QStringList{QStringLiteral("Alergia")});
    EXPECT_EQ(column(s.IbqPersonalizado(QStringLiteral("PAR")), "IDOBJ"), QStringList{QStringLiteral("2")});
    fb::DataSet& diagnoses = s.IbdCiepax(v);
    // An unknown code and an unknown user both read "No encontrado"; -1 reads "Administrador".
    EXPECT_EQ(
        column(diagnoses, "CALCDESDIA"),
        QStringList({QStringLiteral("Cólera"), QStringLiteral("No encontrado"), QStringLiteral("Cólera")}));
    EXPECT_EQ(column(diagnoses, "CALCNOMUSU"),
              QStringList({QStringLiteral("Administrador"), QStringLiteral("DRA. PEREZ"),
                           QStringLiteral("No encontrado")}));
    EXPECT_EQ(column(s.IbqVisHc(kAna), "ID"), QStringList{QString::number(v)});
}

TEST_F(TdmvTest, DefaultsAndListsOfTheUser) {
    // The stored rights have eight letters; writePermisos of what was read gives nine, so the
    // eight-letter form is widened when read.
    sql(QStringLiteral(
        "update medicos set permisos='SSSNSSSS', idimpreso=77, idinforme=2, idhistcli=3 where id=1"));
    const VisitUserDefaults d = openStore(perez()).userDefaults();
    EXPECT_EQ(writePermisos(d.rights), QStringLiteral("SSSSNSSSS"));
    EXPECT_EQ(d.idImpreso, 1); // a layout that no longer exists
    EXPECT_EQ(d.idInforme, 2);
    EXPECT_EQ(d.idHistcli, 3);
    // The administrator gets every right whatever is stored, and no default report (0).
    const VisitUserDefaults admin = openStore(administrator()).userDefaults();
    EXPECT_EQ(writePermisos(admin.rights), QStringLiteral("SSSSSSSSS"));
    EXPECT_EQ(admin.idInforme, 0);
    // store is the administrator's store opened just above; the administrator sees the cancelled
    // patient's name, with the history number in brackets.
    EXPECT_EQ(store->recentPatientText(kLuis), QStringLiteral("PEÑA, LUIS (2)"));
    EXPECT_EQ(store->recentPatientText(404), QStringLiteral("PACIENTE NO ENCONTRADO"));
    // A practitioner sees the cancellation text instead of the name, still followed by the history
    // number.
    EXPECT_EQ(openStore(perez()).recentPatientText(kLuis), QStringLiteral("Cancelación LOPD (2)"));
    EXPECT_EQ(store->defaultPaymentMethod(kPrivado), 1);
    EXPECT_EQ(store->defaultPaymentMethod(kAsisa), 4);
    EXPECT_EQ(store->diagnosisDescription(QStringLiteral("ZZ9")), QStringLiteral("No encontrado"));
}

} // namespace
