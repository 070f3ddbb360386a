// "Visitas pendientes de facturar" on a real database: which visits each option lists and why,
// the filters, the grouping, the masking of cancelled patients, and the report it prints.

#include "billingfixture.h"

#include "billing/pendingvisits.h"
#include "billing/tfvisitaspendientes.h"
#include "support/pdftools.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace pv;

namespace {

class PendingVisitsTest : public pvtest::BillingTest {
protected:
    // Visits of December 2026: 1 with no service, 2 with a pending line, 3 invoiced, 4 whose only
    // invoice was corrected, 5 with a pending line of a cancelled patient, 6 of another year.
    void SetUp() override {
        BillingTest::SetUp();
        // Doctor 2 is DR. RUIZ; insurer 7 is ASISA.
        sql(QStringLiteral(
            "insert into medicos (id, nombre, activo, tipo) values (2, 'DR. RUIZ', 'S', 'M')"));
        sql(QStringLiteral("insert into seguros (id, nombre, formap) values (7, 'ASISA', 2)"));
        // The third argument is lopdno: patient 1 has 'N' and patient 2 has 'S', and patient 2 is
        // the one shown as cancelled.
        patient(1, "ANA GARCIA", "N");
        patient(2, "LUIS PEÑA", "S");
        visit(1, 1, "2026-12-01 09:00", kPerez, 1);
        visit(2, 1, "2026-12-02 09:00", 2, 7);
        visit(3, 1, "2026-12-03 09:00", kPerez, 7);
        visit(4, 1, "2026-12-04 09:00", 2, 1);
        visit(5, 2, "2026-12-31 20:00", kPerez, 1);
        visit(6, 1, "2025-12-31 09:00", kPerez, 1);
        // Invoice 1 is ordinary ('N'), invoice 2 is the one corrected ('S') and invoice 3 is its
        // corrective invoice ('R').
        invoice(1, 'N');
        invoice(2, 'S'); // corrected
        invoice(3, 'R'); // the corrective invoice
        // Visits 2, 5 and 6 have a pending line (idfra 0), visit 3 has a line on the ordinary
        // invoice 1, visit 4 has a line on the corrected invoice 2, and visit 1 has none.
        line(2, 0);
        line(3, 1);
        line(4, 2);
        line(5, 0);
        line(6, 0);
    }
    void patient(int historia, const char* appnom, const char* lopdno) {
        sql(QStringLiteral(
                "insert into pacientes (historia, nombre, app1, apellidos, appnom, lopd, lopdno, seguro, "
                "tarifa, poliza) values (?, 'X', 'X', 'X', ?, 'S', ?, 1, 0, '')"),
            {historia, QString::fromUtf8(appnom), QString::fromLatin1(lopdno)});
    }
    // The fecha text is parsed into a QDateTime so that it is bound as a timestamp with its hour.
    void visit(int id, int historia, const char* fecha, int medico, int seguro) {
        sql(QStringLiteral("insert into visitas (id, historia, fecha, medico, seguro, tarifa, poliza) values "
                           "(?, ?, ?, ?, ?, 0, '')"),
            {id, historia,
             QDateTime::fromString(QString::fromLatin1(fecha), QStringLiteral("yyyy-MM-dd HH:mm")), medico,
             seguro});
    }
    void invoice(int id, char rect) {
        // The headers are tied to no visit (idvisita 0) and their factura equals their id; visits
        // reach them only through their lines' idfra.
        sql(QStringLiteral(
                "insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, rect) values "
                "(?, 1, 1, 0, 'A', ?, ?)"),
            {id, id, QString(QLatin1Char(rect))});
    }
    void line(int visitId, int idfra) {
        sql(QStringLiteral(
                "insert into fralin (id, idfra, idvisita, codser, cant, pvp, idmedico, idempresa) values "
                "(gen_id(IDFRALIN, 1), ?, ?, 'CONS', 1, 30, 1, 1)"),
            {idfra, visitId});
    }
    // Covers the whole of December 2026 with the three options as given and no other filter.
    static PendingVisitsFilter december(bool without, bool pending, bool corrected) {
        PendingVisitsFilter f;
        f.from = QDate(2026, 12, 1);
        f.to = QDate(2026, 12, 31);
        f.withoutServices = without;
        f.notInvoiced = pending;
        f.corrected = corrected;
        return f;
    }
    // "visit:kind" per row, in the listing's order.
    QStringList listed(const PendingVisitsFilter& f) {
        QStringList out;
        for (const PendingVisitRow& row : pendingVisits(dm->reading(), f))
            out << QStringLiteral("%1:%2").arg(row.visit).arg(row.kind);
        return out;
    }
};

} // namespace

TEST_F(PendingVisitsTest, EachOptionListsItsVisitsFirstMatchWins) {
    struct Case {
        bool without, pending, corrected;
        QStringList expected;
    };
    // Visit 3 is never listed because its only line is on an ordinary invoice, and visit 6 falls
    // outside December. Each visit appears once, under the first kind that matches it.
    const Case cases[] = {
        // DR. RUIZ's visits, then DRA. PEREZ's.
        {true,
         true,
         true,
         {"2:Servicios sin facturar", "4:Servicios rectificados", "1:Sin ningun servicio",
          "5:Servicios sin facturar"}},
        {true, false, false, {"1:Sin ningun servicio"}},
        {false, true, false, {"2:Servicios sin facturar", "5:Servicios sin facturar"}},
        // Only visits with invoiced lines, none of them on an ordinary invoice.
        {false, false, true, {"4:Servicios rectificados"}},
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.join(u',').toStdString());
        EXPECT_EQ(listed(december(c.without, c.pending, c.corrected)), c.expected);
    }
}

TEST_F(PendingVisitsTest, FiltersAndGroupingChooseAndOrderTheRows) {
    PendingVisitsFilter f = december(true, true, true);
    // Only DR. RUIZ's visits, 2 and 4.
    f.medico = 2;
    EXPECT_EQ(listed(f), (QStringList{"2:Servicios sin facturar", "4:Servicios rectificados"}));
    f.medico = 0;
    // Insurer 7 has visits 2 and 3, and visit 3 is invoiced, so only 2 remains.
    f.seguro = 7;
    EXPECT_EQ(listed(f), (QStringList{"2:Servicios sin facturar"}));
    f.seguro = 0;
    f.to = QDate(2026, 12, 30); // visit 5 is on the 31st at 20:00
    EXPECT_FALSE(listed(f).join(u',').contains(QStringLiteral("5:")));

    f = december(true, true, true);
    // Grouped by insurer, ASISA's row comes before PRIVADO's, and the other column names the
    // doctor.
    f.groupByInsurer = true;
    const std::vector<PendingVisitRow> rows = pendingVisits(dm->reading(), f);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].groupName, QStringLiteral("ASISA"));
    EXPECT_EQ(rows[0].otherName, QStringLiteral("DR. RUIZ"));
    EXPECT_EQ(rows[1].groupName, QStringLiteral("PRIVADO"));
    EXPECT_EQ(pendingVisitsOtherCaption(f), QStringLiteral("Médico"));
    // The title gives both dates in dd/MM/yyyy.
    EXPECT_EQ(pendingVisitsTitle(f), QStringLiteral("Del 01/12/2026 hasta 31/12/2026"));
}

TEST_F(PendingVisitsTest, CancelledPatientsAreMaskedForAnyoneButTheAdministrator) {
    const auto patientOf = [this](int visitId) {
        for (const PendingVisitRow& row : pendingVisits(dm->reading(), december(true, true, true)))
            if (row.visit == visitId)
                return row.patient;
        return QString();
    };
    // With the run state as the fixture left it, the cancelled patient is shown by name.
    EXPECT_EQ(patientOf(5), QStringLiteral("LUIS PEÑA"));
    // Once the current user is kPerez, the cancelled patient's name is masked.
    pv::runState().CurrentUserId = kPerez;
    EXPECT_EQ(patientOf(5), QStringLiteral("Cancelación LOPD"));
    // A patient who is not cancelled is still shown by name.
    EXPECT_EQ(patientOf(1), QStringLiteral("ANA GARCIA"));
}

TEST_F(PendingVisitsTest, TheWindowPrintsTheGroupedListing) {
    // The PDF's text can only be read when the poppler tools are present.
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir folder;
    TfVisitasPendientes window(*dm, QStringLiteral("CONSULTA DEL SOL"));
    // RbSeguro groups by insurer, and with CbSinServicios unchecked visit 1 is left out.
    window.findChild<QRadioButton*>(QStringLiteral("RbSeguro"))->setChecked(true);
    window.findChild<QCheckBox*>(QStringLiteral("CbSinServicios"))->setChecked(false);
    const PendingVisitsFilter f = window.filter();
    // The window opens on the whole of 2026.
    EXPECT_EQ(f.from, QDate(2026, 1, 1));
    EXPECT_EQ(f.to, QDate(2026, 12, 31));
    // Sends the report to a PDF in a temporary folder that is removed with the test.
    window.setPdfOutput(folder.filePath(QStringLiteral("pendientes.pdf")));
    window.Ver();
    const QString text = pvtest::pdfPages(folder.filePath(QStringLiteral("pendientes.pdf"))).join(u'\n');
    // The header, the title, both insurer groups, the doctor column caption, a corrected visit's
    // kind and the cancelled patient's name, shown unmasked here, must all appear in the text.
    for (const char* expected :
         {"CONSULTA DEL SOL", "Visitas pendientes de facturar", "Del 01/01/2026 hasta 31/12/2026", "ASISA",
          "PRIVADO", "Médico", "Servicios rectificados", "LUIS PEÑA"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // With the without-services option off, visit 1's kind is absent.
    EXPECT_FALSE(text.contains(QStringLiteral("Sin ningun servicio")));
}
