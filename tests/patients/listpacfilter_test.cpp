// The patient listing's selection on a real database: every filter, the services and last-visit
// tests, the order and the masking of cancelled patients.

#include "searchfixture.h"

#include "patients/listpacfilter.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <functional>

using namespace pv;

namespace {

using Change = std::function<void(ListpacFilter&)>;

// A case applies change to a default ListpacFilter and expects these historias. Its name is
// printed on failure.
struct Case {
    const char* name;
    Change change;
    QList<int> expected; // in the listing's order
};

QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// Services are looked for in 2019 and 2020 unless a case says otherwise.
ListpacServices services(QStringList codes, bool tiene, bool todos) {
    return {d(2019, 1, 1), d(2020, 12, 31), tiene, todos, std::move(codes)};
}

// Patient 4 is inactive, and patient 5 is cancelled, so only the administrator sees it. Last
// visits are: 1 on 2020-03-05 (B, practitioner 11; A on 01-10 with 10), 2 on 2020-02-01 (A twice,
// 10), 3 on 2019-12-31 at 23:30 (B, C, 11), 5 on 2020-01-15 (A, B, 10), and 6 on 2020-06-30 at
// 18:00 (no services, 10; A in 2018 with 11). Patient 4 has no visits.
class ListpacFilterTest : public pvtest::PatientSearchTest {
protected:
    void SetUp() override {
        PatientSearchTest::SetUp();
        addInsurer(1, QStringLiteral("PRIVADO"));
        addInsurer(2, QStringLiteral("MUTUA SUR"));
        addPractitioner(10, QStringLiteral("DRA. RUIZ"));
        addPractitioner(11, QStringLiteral("DR. SOLA"));
        addPatient({.historia = 1,
                    .app1 = "GARCIA",
                    .nombre = "ANA",
                    .fnaci = d(1980, 5, 1),
                    .sexo = "M",
                    .cp = "28001",
                    .poblacion = "Madrid",
                    .telefono = "911",
                    .movil = "600",
                    .email = "a@x.es",
                    .seguro = 1,
                    .lopd = "S"});
        addPatient({.historia = 2,
                    .app1 = "PEREZ",
                    .nombre = "LUIS",
                    .fnaci = d(1990, 1, 1),
                    .sexo = "H",
                    .cp = "28002",
                    .poblacion = "MADRID",
                    .telefono = "",
                    .seguro = 2});
        addPatient({.historia = 3,
                    .app1 = "RUIZ",
                    .nombre = "EVA",
                    .fnaci = d(2000, 12, 31),
                    .sexo = "M",
                    .cp = "08001",
                    .poblacion = "Barcelona",
                    .movil = "611"});
        addPatient({.historia = 4, .app1 = "SANZ", .nombre = "JON", .sexo = "H", .desactivado = "S"});
        addPatient({.historia = 5,
                    .app1 = "VEGA",
                    .nombre = "ROSA",
                    .sexo = "M",
                    .cp = "28001",
                    .poblacion = "Getafe",
                    .seguro = 1,
                    .lopdno = "S"});
        addPatient({.historia = 6,
                    .app1 = "TORRES",
                    .nombre = "IKER",
                    .fnaci = d(1985, 6, 15),
                    .sexo = "H",
                    .cp = "28001",
                    .poblacion = "San Sebastián de los Reyes",
                    .email = "t@x.es",
                    .seguro = 1});
        for (const char* code : {"A", "B", "C"})
            addService(QLatin1String(code), QStringLiteral("Servicio ") + QLatin1String(code));
        addVisit(1, at(2020, 1, 10), 10, {"A"});
        addVisit(1, at(2020, 3, 5), 11, {"B"});
        addVisit(2, at(2020, 2, 1), 10, {"A", "A"});
        addVisit(3, at(2019, 12, 31, 23, 30), 11, {"B", "C"});
        addVisit(5, at(2020, 1, 15), 10, {"A", "B"});
        addVisit(6, at(2020, 6, 30, 18), 10);
        addVisit(6, at(2018, 5, 5), 11, {"A"});
    }
    static QDateTime at(int y, int m, int day, int h = 10, int min = 0) {
        return QDateTime(d(y, m, day), QTime(h, min));
    }

    // Each call replaces rows_, so a reference from an earlier call is no longer valid. The query
    // is masked according to the current sign-in.
    fb::DataSet& list(const ListpacFilter& filter) {
        rows_ = std::make_unique<fb::DataSet>(dm->reading());
        openListpac(*rows_, buildListpacQuery(filter, runState().isAdministrator()));
        return *rows_;
    }
    QList<int> historias(const ListpacFilter& filter) {
        fb::DataSet& rows = list(filter);
        QList<int> out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.record(r).asInt("HISTORIA");
        return out;
    }
    // Every case starts from a fresh default filter, so one case's changes never leak into the
    // next.
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            ListpacFilter filter;
            c.change(filter);
            EXPECT_EQ(historias(filter), c.expected) << c.name;
        }
    }
    // The last-visit column of each patient listed, "-" when empty.
    QStringList lastVisits(const ListpacFilter& filter) {
        fb::DataSet& rows = list(filter);
        QStringList out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out << QStringLiteral("%1:%2")
                       .arg(rows.record(r).asInt("HISTORIA"))
                       .arg(rows.record(r).isNull("CALCULTVIS")
                                ? QStringLiteral("-")
                                : rows.record(r).asDate("CALCULTVIS").toString(QStringLiteral("yyyy-MM-dd")));
        return out;
    }

    std::unique_ptr<fb::DataSet> rows_;
};

TEST_F(ListpacFilterTest, PersonalDataInsurerAndFlags) {
    using C = ListpacChoice;
    check({
        {"no filter", [](ListpacFilter&) {}, {1, 2, 3, 4, 6}},
        {"man", [](ListpacFilter& f) { f.sexo = ListpacSexo::Hombre; }, {2, 4, 6}},
        {"woman", [](ListpacFilter& f) { f.sexo = ListpacSexo::Mujer; }, {1, 3}},
        {"landline", [](ListpacFilter& f) { f.telefono = C::Si; }, {1}},
        {"no landline (empty or null)", [](ListpacFilter& f) { f.telefono = C::No; }, {2, 3, 4, 6}},
        {"mobile", [](ListpacFilter& f) { f.movil = C::Si; }, {1, 3}},
        {"no mobile", [](ListpacFilter& f) { f.movil = C::No; }, {2, 4, 6}},
        {"e-mail", [](ListpacFilter& f) { f.email = C::Si; }, {1, 6}},
        {"postcodes",
         [](ListpacFilter& f) {
             f.codigoPostal = C::Si;
             // The text is split on ";", trimmed and emptied of blanks, leaving 28001 and 08001.
             // Patient 5 also has 28001 but is masked.
             f.codigosPostales = QStringLiteral("28001; 08001 ;");
         },
         {1, 3, 6}},
        {"not these postcodes",
         [](ListpacFilter& f) {
             f.codigoPostal = C::No;
             // Patient 4, with no postcode, is not listed among those outside 28001. Only 2
             // (28002) and 3 (08001) are.
             f.codigosPostales = QStringLiteral("28001");
         },
         {2, 3}},
        {"postcode option without codes", [](ListpacFilter& f) { f.codigoPostal = C::Si; }, {1, 2, 3, 4, 6}},
        {"town inside, whatever the case",
         [](ListpacFilter& f) {
             f.poblacion = C::Si;
             // Matching is by containment regardless of case: "madr" matches both "Madrid" and
             // "MADRID", and "barc" matches "Barcelona".
             f.poblaciones = QStringLiteral("madr;barc");
         },
         {1, 2, 3}},
        {"town with accents",
         [](ListpacFilter& f) {
             f.poblacion = C::Si;
             f.poblaciones = QStringLiteral("sebastián");
         },
         {6}},
        {"none of the towns (no town passes)",
         [](ListpacFilter& f) {
             f.poblacion = C::No;
             // Here a missing town passes: patient 4, with no town, is listed next to Barcelona
             // and San Sebastián. Compare this with the postcode case above.
             f.poblaciones = QStringLiteral("madrid");
         },
         {3, 4, 6}},
        {"a quote is only text",
         [](ListpacFilter& f) {
             f.poblacion = C::Si;
             // The quote and the SQL-like text are matched as plain text. No town contains them,
             // so nothing is listed and the query still runs.
             f.poblaciones = QStringLiteral("O'Donnell') or (1=1");
         },
         {}},
        {"insurer",
         [](ListpacFilter& f) {
             f.seguro = C::Si;
             f.seguros = {1};
         },
         {1, 6}},
        {"not the insurer (none passes)",
         [](ListpacFilter& f) {
             f.seguro = C::No;
             // Patients with no insurer, 3 and 4, pass the "not insurer 1" test along with 2.
             f.seguros = {1};
         },
         {2, 3, 4}},
        {"insurer option without ticks", [](ListpacFilter& f) { f.seguro = C::Si; }, {1, 2, 3, 4, 6}},
        {"consent signed", [](ListpacFilter& f) { f.firmadoLopd = C::Si; }, {1}},
        {"consent not signed", [](ListpacFilter& f) { f.firmadoLopd = C::No; }, {2, 3, 4, 6}},
        {"cancelled, hidden from users", [](ListpacFilter& f) { f.cancelacionLopd = C::Si; }, {}},
        {"inactive", [](ListpacFilter& f) { f.inactivos = C::Si; }, {4}},
        {"active", [](ListpacFilter& f) { f.inactivos = C::No; }, {1, 2, 3, 6}},
        {"born before",
         [](ListpacFilter& f) {
             f.nacimiento = ListpacDates::AntesDe;
             // The comparison is strict: patient 2, born exactly on 1990-01-01, is not "before",
             // but is included by "from" and by "between". Patient 4 has no birth date and appears
             // in none of the three cases.
             f.nacimientoDesde = d(1990, 1, 1);
         },
         {1, 6}},
        {"born from",
         [](ListpacFilter& f) {
             f.nacimiento = ListpacDates::APartirDe;
             f.nacimientoDesde = d(1990, 1, 1);
         },
         {2, 3}},
        {"born between, both included",
         [](ListpacFilter& f) {
             f.nacimiento = ListpacDates::Entre;
             f.nacimientoDesde = d(1985, 6, 15);
             f.nacimientoHasta = d(1990, 1, 1);
         },
         {2, 6}},
        {"several at once",
         [](ListpacFilter& f) {
             // The conditions are combined with AND. Men are 2, 4 and 6, insurer 1 or 2 leaves 2
             // and 6, and both are active.
             f.sexo = ListpacSexo::Hombre;
             f.seguro = C::Si;
             f.seguros = {1, 2};
             f.inactivos = C::No;
         },
         {2, 6}},
    });
}

TEST_F(ListpacFilterTest, CancelledPatientsOnlyForTheAdministrator) {
    signInAsAdministrator();
    check({
        {"no filter", [](ListpacFilter&) {}, {1, 2, 3, 4, 5, 6}},
        {"cancelled", [](ListpacFilter& f) { f.cancelacionLopd = ListpacChoice::Si; }, {5}},
        {"services",
         [](ListpacFilter& f) {
             // For the administrator, patient 5 joins 1 as having both A and B in 2019–2020.
             f.servicios1 = services({"A", "B"}, true, true);
         },
         {1, 5}},
    });
    ListpacFilter none;
    // The count uses the same masking as the listing: 6 rows with it off, 5 with it on.
    EXPECT_EQ(countListpac(dm->reading(), buildListpacQuery(none, true)), 6);
    EXPECT_EQ(countListpac(dm->reading(), buildListpacQuery(none, false)), 5);
}

TEST_F(ListpacFilterTest, ServicesHasOrHasNotAllOrAny) {
    check({
        {"has all of A, B",
         [](ListpacFilter& f) {
             // Only patient 1 has both A and B in the period (5 also has them but is masked).
             f.servicios1 = services({"A", "B"}, true, true);
         },
         {1}},
        {"has any of A, B",
         [](ListpacFilter& f) {
             // Patients 1 and 2 have A, and 3 has B on 2019-12-31, which is inside the period.
             f.servicios1 = services({"A", "B"}, true, false);
         },
         {1, 2, 3}},
        {"has none of A, B (outside the period does not count)",
         [](ListpacFilter& f) {
             // Patient 6's service A is from 2018, outside the period, so 6 counts as having
             // neither service, as does 4, who has no visits.
             f.servicios1 = services({"A", "B"}, false, true);
         },
         {4, 6}},
        {"misses one of A, B",
         [](ListpacFilter& f) {
             // Missing at least one code: 2 has no B, 3 has no A, and 4 and 6 have neither in the
             // period.
             f.servicios1 = services({"A", "B"}, false, false);
         },
         {2, 3, 4, 6}},
        {"repeats and empty rows ignored",
         [](ListpacFilter& f) {
             // Blanks are dropped, " A " is trimmed and the repeat of A removed, so the result is
             // the same as {A, B}.
             f.servicios1 = services({"A", "", " A ", "B", ""}, true, true);
         },
         {1}},
        {"the last day of the period counts whole",
         [](ListpacFilter& f) {
             f.servicios1 = services({"C"}, true, true);
             // The visit at 23:30 on 2019-12-31 counts, so the hasta day is included up to its
             // end.
             f.servicios1.hasta = d(2019, 12, 31);
         },
         {3}},
        {"before the first day does not count",
         [](ListpacFilter& f) {
             f.servicios1 = services({"C"}, true, true);
             f.servicios1.desde = d(2020, 1, 1);
         },
         {}},
        {"no limits: every visit",
         [](ListpacFilter& f) {
             // With null dates there are no period limits. Patient 6's 2018 A now counts, leaving
             // only 3 (B, C) and 4 (no visits) without A.
             f.servicios1 = {QDate(), QDate(), false, true, {"A"}};
         },
         {3, 4}},
    });
}

TEST_F(ListpacFilterTest, ServicesTwoFiltersCombined) {
    check({
        {"1 O 2",
         [](ListpacFilter& f) {
             // Filter 1 gives {1}, filter 2 (any C) gives {3}, and O joins them.
             f.servicios1 = services({"A", "B"}, true, true);
             f.servicios2 = services({"C"}, true, false);
             f.combinar = ListpacCombine::O;
         },
         {1, 3}},
        {"1 Y 2",
         [](ListpacFilter& f) {
             // Filter 1 (any A) gives 1 and 2. Filter 2 (none of B) excludes 1 and 3. Y keeps only
             // 2.
             f.servicios1 = services({"A"}, true, false);
             f.servicios2 = services({"B"}, false, true);
             f.combinar = ListpacCombine::Y;
         },
         {2}},
        {"1 Y 2 with filter 1 failing",
         [](ListpacFilter& f) {
             // Filter 1 finds nobody (C only before 2020), so Y yields nothing whatever filter 2
             // allows.
             f.servicios1 = services({"C"}, true, true);
             f.servicios1.desde = d(2020, 1, 1);
             f.servicios2 = services({"A"}, false, true);
             f.combinar = ListpacCombine::Y;
         },
         {}},
        {"Sin filtro nº 2 ignores filter 2's codes",
         [](ListpacFilter& f) {
             f.servicios1 = services({"A"}, true, false);
             f.servicios2 = services({"B"}, true, false);
             f.combinar = ListpacCombine::SinFiltro2;
         },
         {1, 2}},
        {"filter 2 alone does nothing",
         [](ListpacFilter& f) {
             // With filter 1 empty, no service condition applies at all, even under Y.
             f.servicios2 = services({"B"}, true, false);
             f.combinar = ListpacCombine::Y;
         },
         {1, 2, 3, 4, 6}},
        {"filter 2 without codes",
         [](ListpacFilter& f) {
             // Filter 2 has no codes, so O reduces to filter 1 alone: any B gives 1 and 3.
             f.servicios1 = services({"B"}, true, false);
             f.combinar = ListpacCombine::O;
         },
         {1, 3}},
    });
}

TEST_F(ListpacFilterTest, LastVisitDatesPractitionersAndPatientsWithoutVisits) {
    const auto last = [](ListpacDates kind, QDate from, QDate to = {}, bool include = false) {
        return [=](ListpacFilter& f) {
            f.ultimaVisita = kind;
            f.ultimaDesde = from;
            f.ultimaHasta = to;
            f.incluirSinVisitas = include;
        };
    };
    const auto byDoctor10 = [](Change change) {
        return [=](ListpacFilter& f) {
            change(f);
            f.medicosSeleccionados = true;
            f.medicos = {10};
        };
    };
    check({
        {"before (a visit on the day is not before)", last(ListpacDates::AntesDe, d(2020, 2, 1)), {3}},
        {"before, with those without visits", last(ListpacDates::AntesDe, d(2020, 2, 1), {}, true), {3, 4}},
        {"from", last(ListpacDates::APartirDe, d(2020, 2, 1)), {1, 2, 6}},
        {"between, both days whole", last(ListpacDates::Entre, d(2020, 2, 1), d(2020, 6, 30)), {1, 2, 6}},
        {"between, narrower", last(ListpacDates::Entre, d(2020, 2, 2), d(2020, 6, 29)), {1}},
        {"last visit with practitioner 10", byDoctor10(last(ListpacDates::AntesDe, d(2020, 2, 1))), {1}},
        {"practitioner 10, with those without his visits",
         byDoctor10(last(ListpacDates::AntesDe, d(2020, 2, 1), {}, true)),
         {1, 3, 4}},
        {"practitioners chosen but none ticked",
         [&](ListpacFilter& f) {
             last(ListpacDates::AntesDe, d(2020, 2, 1))(f);
             f.medicosSeleccionados = true;
         },
         {3}},
        {"include without a date filter", last(ListpacDates::Todos, {}, {}, true), {1, 2, 3, 4, 6}},
    });

    ListpacFilter plain;
    // CALCULTVIS is null for every row when neither the tick nor a last-visit date filter asks for
    // it.
    EXPECT_EQ(lastVisits(plain), (QStringList{"1:-", "2:-", "3:-", "4:-", "6:-"}))
        << "not computed unless asked";
    ListpacFilter computed;
    computed.calcularUltimaVisita = true;
    EXPECT_EQ(lastVisits(computed),
              (QStringList{"1:2020-03-05", "2:2020-02-01", "3:2019-12-31", "4:-", "6:2020-06-30"}));
    ListpacFilter doctor;
    byDoctor10([](ListpacFilter& f) {
        f.ultimaVisita = ListpacDates::APartirDe;
        f.ultimaDesde = d(2000, 1, 1);
    })(doctor);
    // Only visits with practitioner 10 count here: patient 1's is 01-10 rather than 03-05, and
    // patient 3 is excluded.
    EXPECT_EQ(lastVisits(doctor), (QStringList{"1:2020-01-10", "2:2020-02-01", "6:2020-06-30"}))
        << "filtered on a date: computed even without the tick";
}

TEST_F(ListpacFilterTest, OrderAndColumns) {
    check({
        {"default", [](ListpacFilter&) {}, {1, 2, 3, 4, 6}},
        {"sex, then history descending",
         [](ListpacFilter& f) {
             // H sorts before M. Within H, history descending gives 6, 4, 2, and within M it gives
             // 3, 1.
             f.orden = {{"SEXO", false}, {"HISTORIA", true}};
         },
         {6, 4, 2, 3, 1}},
        {"name",
         [](ListpacFilter& f) {
             // A lower-case field name is accepted as an order field.
             f.orden = {{"appnom", false}};
         },
         {1, 2, 3, 4, 6}},
        {"insurer's name descending",
         [](ListpacFilter& f) {
             // PRIVADO (1, 6) comes before MUTUA SUR (2), and the patients with no insurer (3, 4)
             // come last.
             f.orden = {{"NOM_SEGURO", true}, {"HISTORIA", false}};
         },
         {1, 6, 2, 3, 4}},
        {"last visit",
         [](ListpacFilter& f) {
             f.calcularUltimaVisita = true;
             // The order is 06-30, 03-05, 02-01, 2019-12-31, and then patient 4 with a null date
             // last.
             f.orden = {{"CALCULTVIS", true}};
         },
         {6, 1, 2, 3, 4}},
    });
    // Order fields that are not plain names from listpacColumns make the query builder throw
    // fb::Error. This covers SQL text, OBS and a qualified name.
    for (const char* bad : {"HISTORIA; delete from pacientes", "OBS", "p.HISTORIA"}) {
        ListpacFilter f;
        f.orden = {{QLatin1String(bad), false}};
        EXPECT_THROW(buildListpacQuery(f, false), fb::Error) << bad;
    }

    // The result's columns are listpacColumns' fields in the same order. NOM_SEGURO comes from the
    // insurer and is null for patient 3, who has none.
    fb::DataSet& rows = list(ListpacFilter());
    QStringList fields;
    for (const ListpacColumn& c : listpacColumns())
        fields << c.field;
    EXPECT_EQ(rows.fieldNames(), fields);
    EXPECT_EQ(rows.record(0).asString("NOM_SEGURO"), "PRIVADO");
    EXPECT_EQ(rows.record(1).asString("NOM_SEGURO"), "MUTUA SUR");
    EXPECT_TRUE(rows.record(2).isNull("NOM_SEGURO"));
    // The caption lookup ignores the case of the field name.
    EXPECT_EQ(listpacCaption(QStringLiteral("calcultvis")), "Ultima Visita");
    EXPECT_EQ(listpacColumns().size(), 26u);
}

TEST(ListpacPiecesTest, SplitsTrimsAndDropsRepeats) {
    EXPECT_EQ(listpacPieces(QStringLiteral(" 28001;08001 ; ;")), (QStringList{"28001", "08001"}));
    EXPECT_EQ(listpacPieces(QString()), QStringList());
    // Codes are trimmed and blanks and exact repeats dropped, but case matters: "b" stays apart
    // from "B".
    EXPECT_EQ(listpacCodes({"A", " ", "B ", "A", "b"}), (QStringList{"A", "B", "b"}));
}

} // namespace
