// The patient listing's windows: the controls read as a filter, "Limpiar", the favourites, the
// result window's count, columns, export and printout.

#include "searchfixture.h"

#include "config/tpvconfig.h"
#include "patients/listpacreport.h"
#include "patients/tflistpac.h"
#include "patients/tflistpac2.h"
#include "patients/tfwinclb.h"
#include "platform/fb/dataset.h"
#include "platform/report/report.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace pv;

namespace {

// Two insurers and two staff entries. Entry 11 gets an extra "A" argument, and
// ControlsMakeTheFilter expects it to be left out of ClbMedicos. Patient 3 has lopdno "S" and is
// listed only for the administrator. The listing window is created last, after its lists' rows
// exist.
class ListpacScreensTest : public pvtest::PatientSearchTest {
protected:
    void SetUp() override {
        PatientSearchTest::SetUp();
        addInsurer(1, QStringLiteral("PRIVADO"));
        addInsurer(2, QStringLiteral("ADESLAS"));
        addPractitioner(10, QStringLiteral("DRA. RUIZ"));
        addPractitioner(11, QStringLiteral("RECEPCION"), QStringLiteral("A"));
        addService(QStringLiteral("A"), QStringLiteral("Consulta"));
        addService(QStringLiteral("B"), QStringLiteral("Ecografía"));
        addPatient({.historia = 1, .app1 = "GARCIA", .nombre = "ANA", .sexo = "M", .seguro = 1});
        addPatient({.historia = 2, .app1 = "PEREZ", .nombre = "LUIS", .sexo = "H", .seguro = 2});
        addPatient({.historia = 3, .app1 = "VEGA", .nombre = "ROSA", .sexo = "M", .lopdno = "S"});
        // Ana's visit is dated today, so it falls in any period that covers the current date.
        // SearchesMaskedUnlessAdministrator relies on this.
        addVisit(1, QDateTime(clockToday(), QTime(9, 0)), 10, {"A"});
        listing = std::make_unique<TfListpac>();
    }
    void TearDown() override {
        listing.reset();
        PatientSearchTest::TearDown();
    }
    static QDate clockToday() { return QDate::currentDate(); }
    // When the widget is missing, the expectation records a failure naming it, and null is
    // returned.
    template <class T> T* child(const char* name) {
        T* found = listing->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Builds the radio button's object name from group and index. For example, ("RgSexo", 2)
    // checks "RgSexo2".
    void option(const char* group, int index) {
        child<QRadioButton>((QByteArray(group) + QByteArray::number(index)).constData())->setChecked(true);
    }
    // Requires exactly one item with that exact text before changing its check state.
    static void tick(QListWidget* list, const QString& text, bool on = true) {
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        items[0]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Runs the search and returns HISTORIA for every result row, in the result's order.
    QList<int> found() {
        EXPECT_TRUE(listing->search());
        QList<int> out;
        for (int r = 0; r < listing->result()->recordCount(); ++r)
            out << listing->result()->record(r).asInt("HISTORIA");
        return out;
    }

    std::unique_ptr<TfListpac> listing;
};

TEST_F(ListpacScreensTest, ControlsMakeTheFilter) {
    auto* seguros = child<QListWidget>("ClbSeguros");
    ASSERT_EQ(seguros->count(), 2);
    // ADESLAS was added with id 2 but comes first, because the list is sorted by name.
    EXPECT_EQ(seguros->item(0)->text(), "ADESLAS") << "insurers by name";
    auto* medicos = child<QListWidget>("ClbMedicos");
    ASSERT_EQ(medicos->count(), 1) << "practitioners only";

    option("RgSexo", 2);
    option("RgTelefono", 1);
    option("RgSeguro", 2);
    tick(seguros, QStringLiteral("PRIVADO"));
    child<QLineEdit>("EdCP")->setText(QStringLiteral("28001;28002"));
    option("RgUltimaVisita", 3);
    option("RgMedico", 1);
    tick(medicos, QStringLiteral("DRA. RUIZ"));
    child<QCheckBox>("CbSinVisitas")->setChecked(true);
    // The first argument picks the services grid (0 for servicios1, 1 for servicios2) and the
    // second the row. listpacCodes drops the blank rows between 0 and 3 and trims " B ", giving
    // {B, A}.
    listing->setServiceCode(0, 0, QStringLiteral(" B "));
    listing->setServiceCode(0, 3, QStringLiteral("A"));
    listing->setServiceCode(1, 0, QStringLiteral("A"));
    option("RgTiene1", 1);
    option("RgTodos2", 1);
    option("RgCombinar", 2);
    auto* order = child<QListWidget>("LbOrden");
    // Ticking the single order entry, HISTORIA, makes it descending.
    order->item(0)->setCheckState(Qt::Checked);

    const ListpacFilter f = listing->filter();
    EXPECT_EQ(f.sexo, ListpacSexo::Mujer);
    EXPECT_EQ(f.telefono, ListpacChoice::Si);
    EXPECT_EQ(f.seguro, ListpacChoice::No);
    EXPECT_EQ(f.seguros, QList<int>{1});
    EXPECT_EQ(f.codigosPostales, "28001;28002");
    EXPECT_EQ(f.ultimaVisita, ListpacDates::Entre);
    EXPECT_TRUE(f.medicosSeleccionados);
    EXPECT_EQ(f.medicos, QList<int>{10});
    EXPECT_TRUE(f.incluirSinVisitas);
    EXPECT_EQ(listpacCodes(f.servicios1.codes), (QStringList{"B", "A"}));
    EXPECT_FALSE(f.servicios1.tiene);
    EXPECT_TRUE(f.servicios1.todos);
    EXPECT_FALSE(f.servicios2.todos);
    EXPECT_EQ(f.combinar, ListpacCombine::O);
    ASSERT_EQ(f.orden.size(), 1u);
    EXPECT_EQ(f.orden[0].field, "HISTORIA");
    EXPECT_TRUE(f.orden[0].desc);
    // The description column is filled from the service table: code B shows "Ecografía".
    EXPECT_EQ(child<QTableWidget>("GrServicios1")->item(0, 1)->text(), "Ecografía")
        << "the code is looked up";

    // After Limpiar the order keeps one ascending entry and LbDisponibles holds the other 25,
    // which together make the 26 columns of listpacColumns. Servicios2 keeps ten empty rows.
    listing->Limpiar();
    const ListpacFilter clean = listing->filter();
    EXPECT_EQ(clean.sexo, ListpacSexo::Todos);
    EXPECT_EQ(clean.seguros, QList<int>{});
    EXPECT_TRUE(clean.codigosPostales.isEmpty());
    EXPECT_FALSE(clean.incluirSinVisitas);
    EXPECT_EQ(listpacCodes(clean.servicios1.codes), QStringList());
    EXPECT_EQ(clean.servicios2.codes.size(), 10) << "ten blank rows";
    EXPECT_EQ(clean.combinar, ListpacCombine::SinFiltro2);
    ASSERT_EQ(clean.orden.size(), 1u);
    EXPECT_FALSE(clean.orden[0].desc);
    EXPECT_EQ(child<QListWidget>("LbDisponibles")->count(), 25);
}

TEST_F(ListpacScreensTest, SearchesMaskedUnlessAdministrator) {
    // Patient 3 is missing from the unfiltered result because of its lopdno mark, and is missing
    // again once Mujer is chosen.
    EXPECT_EQ(found(), (QList<int>{1, 2}));
    option("RgSexo", 2);
    EXPECT_EQ(found(), (QList<int>{1}));
    listing->setServiceCode(0, 0, QStringLiteral("A"));
    // RgTiene1 asks for patients without service A in the period. Ana had A today, so nobody is
    // left.
    option("RgTiene1", 1);
    EXPECT_EQ(found(), QList<int>{}) << "Ana had service A this year";
    listing->Limpiar();
    // Signed in as administrator, the cleared filter lists patient 3 as well. The window stays on
    // its first page.
    signInAsAdministrator();
    EXPECT_EQ(found(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(child<QStackedWidget>("PcPaginas")->currentIndex(), 0);
}

TEST_F(ListpacScreensTest, FavouritesSaveLoadAndDelete) {
    // With no favourites saved, loading only shows a message.
    listing->CargarFavorito();
    EXPECT_EQ(ui->texts(), QStringList{"No tiene guardado ningún favorito."});
    ui->clear();

    option("RgSexo", 1);
    child<QLineEdit>("EdPoblacion")->setText(QStringLiteral("MADRID"));
    tick(child<QListWidget>("ClbSeguros"), QStringLiteral("ADESLAS"));
    child<QDateEdit>("DtUltima1")->setDate(QDate(2020, 5, 6));
    child<QCheckBox>("CbCalcular")->setChecked(true);
    listing->setServiceCode(0, 0, QStringLiteral("B"));
    listing->setServiceCode(1, 2, QStringLiteral("A"));
    auto* order = child<QListWidget>("LbOrden");
    auto* available = child<QListWidget>("LbDisponibles");
    // Double-clicking the first available field moves it into LbOrden as the second order entry.
    // This is why LbDisponibles later counts 24, and why item 1 is the one ticked descending.
    available->setCurrentRow(0); // "Apellidos y Nombre"
    Q_EMIT available->itemDoubleClicked(available->currentItem());
    order->item(1)->setCheckState(Qt::Checked);
    listing->output().fontSize = 11;
    listing->output().landscape = true;
    // The scripted UI answers the prompt for the favourite's name.
    ui->thenInput(QStringLiteral("Mujeres de Madrid"));
    listing->GuardarFavorito();
    EXPECT_EQ(listing->favourites(), QStringList{"Mujeres de Madrid"});
    // Each setting is stored as a row in favoritos keyed by nomform and nomobject. Filter 2's
    // service A shows up as a Servicios2 row with texto 'A'.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from favoritos where nomform='LISTPAC' and "
                                       "nomobject='Servicios2' and texto='A'")),
              QVariant(1));

    listing->Limpiar();
    // The output options are reset too, so a font size of 11 and landscape after loading can only
    // have come from the favourite.
    listing->output() = ListpacOutput();
    ui->clear();
    auto* favourites = child<QListWidget>("LbFavoritos");
    favourites->setCurrentRow(-1);
    listing->CargarFavorito();
    EXPECT_EQ(ui->texts(), QStringList{"Seleccione el favorito que desea cargar."});
    favourites->setCurrentRow(0);
    listing->CargarFavorito();
    const ListpacFilter f = listing->filter();
    // RgSexo1 was checked when saving, which reads back as Hombre.
    EXPECT_EQ(f.sexo, ListpacSexo::Hombre);
    EXPECT_EQ(f.poblaciones, "MADRID");
    EXPECT_EQ(f.seguros, QList<int>{2});
    EXPECT_EQ(f.ultimaDesde, QDate(2020, 5, 6));
    EXPECT_TRUE(f.calcularUltimaVisita);
    EXPECT_EQ(listpacCodes(f.servicios1.codes), QStringList{"B"});
    EXPECT_EQ(listpacCodes(f.servicios2.codes), QStringList{"A"});
    EXPECT_EQ(child<QTableWidget>("GrServicios2")->item(0, 1)->text(), "Consulta");
    ASSERT_EQ(f.orden.size(), 2u);
    EXPECT_EQ(f.orden[1].field, "APPNOM");
    EXPECT_TRUE(f.orden[1].desc);
    EXPECT_EQ(available->count(), 24);
    EXPECT_EQ(listing->output().fontSize, 11);
    EXPECT_TRUE(listing->output().landscape);

    ui->clear();
    favourites->setCurrentRow(-1);
    // Deleting with no selected favourite only shows a message. Answering No keeps the favourite.
    // Answering Yes removes it from the list and from favoritos.
    listing->EliminarFavorito();
    EXPECT_EQ(ui->texts(), QStringList{"Seleccione el favorito que desea eliminar."});
    favourites->setCurrentRow(0);
    ui->thenAnswer(Answer::No);
    listing->EliminarFavorito();
    EXPECT_EQ(listing->favourites().size(), 1);
    ui->thenAnswer(Answer::Yes);
    listing->EliminarFavorito();
    EXPECT_EQ(ui->shown().back().text, "¿ Seguro que quiere eliminar el favorito Mujeres de Madrid ?");
    EXPECT_EQ(listing->favourites(), QStringList());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from favoritos")), QVariant(0));
}

TEST_F(ListpacScreensTest, ResultWindowCountsExportsAndPrints) {
    // The practice name set here becomes the prefix of the printout's title.
    TpvConfig config{folder.path()};
    config.setRnom(QStringLiteral("Clínica Sur"));
    ASSERT_TRUE(listing->search());
    ListpacOutput output;
    // One flag per listpac column. Indices 0, 1 and 20 are HISTORIA, APPNOM and NOM_SEGURO, as
    // visibleFields confirms.
    output.visible = QList<bool>(26, false);
    output.visible[0] = output.visible[1] = output.visible[20] = true;
    {
        TfListpac2 result(*listing->result(), output);
        // Two patients, because patient 3 is masked for a user who is not the administrator.
        EXPECT_EQ(result.findChild<QLabel*>(QStringLiteral("LbNumero"))->text(), "2 pacientes encontrados");
        EXPECT_EQ(result.visibleFields(), (QStringList{"HISTORIA", "APPNOM", "NOM_SEGURO"}));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pacientes.csv"));
        ASSERT_TRUE(result.Exportar(file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Splitting on "\n" leaves "\r" at the end of each line. The export is CRLF, with ";"
        // after every field including the last.
        const QList<QByteArray> lines = f.readAll().split('\n');
        EXPECT_EQ(lines[0], "Historia;Apellidos y Nombre;Seguro;\r");
        EXPECT_EQ(lines[1], "1;GARCIA, ANA;PRIVADO;\r");

        const std::unique_ptr<report::Report> printed = result.prepareReport();
        ASSERT_NE(printed, nullptr);
        const QString page = printed->prepared().pageText(0);
        EXPECT_TRUE(page.startsWith(QStringLiteral("Clínica Sur - Listado de pacientes")))
            << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Historia\nApellidos y Nombre\nSeguro")))
            << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("PEREZ, LUIS\nADESLAS"))) << page.toStdString();
        EXPECT_TRUE(printed->problems().isEmpty()) << printed->problems().join(u'|').toStdString();
        {
            // With the practice name cleared, the title is just "Listado de pacientes". The name
            // is restored straight after so later reports are unchanged.
            const QString name = TpvConfig::instance().Rnom();
            TpvConfig::instance().setRnom(QString());
            const QString untitled = result.prepareReport()->prepared().pageText(0);
            TpvConfig::instance().setRnom(name);
            EXPECT_TRUE(untitled.startsWith(QStringLiteral("Listado de pacientes\n")))
                << untitled.toStdString();
        }

        // With every column hidden, prepareReport returns null and shows a message. The all-false
        // flags are what output holds after accept.
        result.showColumns(QList<bool>(26, false));
        EXPECT_EQ(result.prepareReport(), nullptr);
        EXPECT_EQ(ui->texts(), QStringList{"No ha seleccionado ningún dato para imprimir."});
        result.findChild<QCheckBox*>(QStringLiteral("CbLandscape"))->setChecked(true);
        result.findChild<QSpinBox*>(QStringLiteral("SeTamanoLetra"))->setValue(10);
        result.accept();
    }
    EXPECT_TRUE(output.landscape) << "the choices go back to the listing window";
    EXPECT_EQ(output.fontSize, 10);
    EXPECT_EQ(output.visible, QList<bool>(26, false));
}

// Portrait is 210 wide and landscape 297. For portrait, the last column's right edge plus 0.5 must
// be 190, that is 20 less than the width, so the three columns are spread across the page.
TEST(ListpacReportTest, ColumnsShareThePageInEitherOrientation) {
    for (bool landscape : {false, true}) {
        const report::ReportTemplate tpl =
            listpacTemplate({"HISTORIA", "APPNOM", "CALCULTVIS"}, landscape, 9);
        const report::TemplatePage& page = tpl.pages.at(0);
        EXPECT_EQ(page.setup.width, landscape ? 297 : 210);
        // Band 1 is expected to hold one object per field, in field order.
        const report::Band& rows = page.bands.at(1);
        ASSERT_EQ(rows.objects.size(), 3u);
        const report::ReportObject& last = rows.objects.back();
        EXPECT_NEAR(last.rect.right() + 0.5, page.setup.width - 20, 0.01) << "the columns fill the width";
        EXPECT_EQ(last.font.size, 9);
        EXPECT_EQ(last.text, "[Pacientes.\"CALCULTVIS\"]");
    }
}

TEST(TfWinclbTest, MarksUnmarksAndInverts) {
    // The second list gives each item's initial tick. invert flips each tick and markAll sets them
    // all.
    TfWinclb chooser({"Historia", "Sexo", "DNI"}, {true, false, true});
    EXPECT_EQ(chooser.ticked(), (QList<bool>{true, false, true}));
    chooser.invert();
    EXPECT_EQ(chooser.ticked(), (QList<bool>{false, true, false}));
    chooser.markAll(true);
    EXPECT_EQ(chooser.ticked(), (QList<bool>{true, true, true}));
    chooser.markAll(false);
    EXPECT_EQ(chooser.ticked(), (QList<bool>{false, false, false}));
}

} // namespace
