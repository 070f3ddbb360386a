// The patient data module on a real database: derived names on every post, history numbers and
// the documents flag.

#include "support/datamodulefixture.h"

#include "patients/tdmpax.h"
#include "platform/fb/dataset.h"

using namespace pv;

namespace {

// Each test gets a Tdmpax built on the fixture's data module, with the patient data set already
// open, so addPatient can append to it at once.
class TdmpaxTest : public pvtest::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        pax = std::make_unique<Tdmpax>(*dm);
        pax->IbdPac().open();
    }
    void TearDown() override {
        pax.reset();
        DataModuleTest::TearDown();
    }
    // Appends one row with the history number and the three name parts, then posts it through
    // pax->save(), which is where the derived names are filled. APP2 defaults to an empty string.
    void addPatient(int historia, const QString& nombre, const QString& app1, const QString& app2 = {}) {
        fb::DataSet& pac = pax->IbdPac();
        pac.append();
        pac.setValue(QStringLiteral("HISTORIA"), historia);
        pac.setValue(QStringLiteral("NOMBRE"), nombre);
        pac.setValue(QStringLiteral("APP1"), app1);
        pac.setValue(QStringLiteral("APP2"), app2);
        pax->save();
    }
    std::unique_ptr<Tdmpax> pax;
};

TEST_F(TdmpaxTest, EveryPostDerivesTheNames) {
    // The spaces around " ANA" and "GARCIA " must not reach the derived name: the committed APPNOM
    // is "GARCIA, ANA", with no empty second surname.
    addPatient(1, QStringLiteral(" ANA"), QStringLiteral("GARCIA "));
    EXPECT_EQ(committed(QStringLiteral("select appnom from pacientes where historia=1")).toString(),
              QStringLiteral("GARCIA, ANA"));
    // The second post is an edit of the same row, not an insert. It must derive again: APELLIDOS
    // joins both surnames once APP2 is trimmed, and the open data set's APPNOM shows the new
    // value, not only the committed row.
    fb::DataSet& pac = pax->IbdPac();
    pac.edit();
    pac.setValue(QStringLiteral("APP2"), QStringLiteral(" LÓPEZ"));
    pax->save();
    EXPECT_EQ(committed(QStringLiteral("select apellidos from pacientes where historia=1")).toString(),
              QStringLiteral("GARCIA LÓPEZ"));
    EXPECT_EQ(pac.asString("APPNOM"), QStringLiteral("GARCIA LÓPEZ, ANA"));
}

TEST_F(TdmpaxTest, HistoryNumbersFollowTheHighestAndRaiseTheGenerator) {
    // With no rows the proposal is 1. After the hand-numbered 500 it is 501, so it follows the
    // highest stored number and not the generator's 120.
    EXPECT_EQ(pax->proposedHistoryNumber(), 1) << "an empty table starts at 1";
    sql(QStringLiteral("set generator IDHISTORIA to 120"));
    addPatient(500, QStringLiteral("ANA"), QStringLiteral("RUIZ"));
    EXPECT_EQ(pax->proposedHistoryNumber(), 501);
    EXPECT_TRUE(pax->historyNumberInUse(500));
    EXPECT_FALSE(pax->historyNumberInUse(501));

    // NextGeneratorValue advances the generator. This call takes 501, so the next one gives 502
    // unless a lower save had moved it back.
    EXPECT_EQ(dm->NextGeneratorValue(QStringLiteral("IDHISTORIA")), 501)
        << "saving a patient numbered by hand raised the generator for the visit screen's next patient";
    addPatient(7, QStringLiteral("EVA"), QStringLiteral("SANZ"));
    EXPECT_EQ(dm->NextGeneratorValue(QStringLiteral("IDHISTORIA")), 502) << "a lower number never lowers it";
}

TEST_F(TdmpaxTest, TheDocumentsFlagMarksPatientsWithDocumentsOfTheirOwn) {
    addPatient(1, QStringLiteral("ANA"), QStringLiteral("RUIZ"));
    addPatient(2, QStringLiteral("EVA"), QStringLiteral("SANZ"));
    addPatient(3, QStringLiteral("LUIS"), QStringLiteral("VEGA"));
    // Patient 2 owns a 'PAX' document. Patient 3 is only named by a 'VIS' document, whose idtipo1
    // is 3 with a visit id of 9, and that must not count for the patient.
    sqlDocuments(
        QStringLiteral("insert into documentos (id, tipo, idtipo1, idtipo2) values (1, 'PAX', 2, 0)"));
    sqlDocuments(
        QStringLiteral("insert into documentos (id, tipo, idtipo1, idtipo2) values (2, 'VIS', 3, 9)"));
    // The flags are computed only when asked for. They are read into a map keyed by history
    // number, so the row order of the data set does not matter.
    pax->refreshDocumentFlags();
    fb::DataSet& pac = pax->IbdPac();
    std::map<int, bool> flags;
    for (int row = 0; row < pac.recordCount(); ++row)
        flags[pac.record(row).asInt("HISTORIA")] = pac.record(row).value("CALCDOC").toBool();
    EXPECT_EQ(flags, (std::map<int, bool>{{1, false}, {2, true}, {3, false}}))
        << "a visit's document is not the patient's own";
}

} // namespace
