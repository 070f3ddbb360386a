// The patient list and file on a real database: searching, new and edited patients, masking of
// cancelled data, deletion rules and custom fields through their windows.

#include "support/datamodulefixture.h"
#include "support/widgets.h"

#include "common/defaulttemplates.h"
#include "common/tsortcol.h"
#include "log/tpvlog.h"
#include "patients/customfields.h"
#include "patients/patientlist.h"
#include "patients/tdmpax.h"
#include "patients/tfcamposp.h"
#include "patients/tfintrocp.h"
#include "patients/tfpacientes.h"
#include "patients/tfpacientes2.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/report/report.h"
#include "platform/runtime/clock.h"
#include "support/pdftools.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace pv;

namespace {

// Three patients are inserted with raw SQL. APELLIDOS and APPNOM are given by hand, since a plain
// insert does not go through the module's post. Only patient 2 has LOPDNO 'S', and the masking
// test uses it.
class PatientScreensTest : public pvtest::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        // The run state is reset before and after each test, so a user id or report path set by
        // one test does not leak into the next.
        resetRunState();
        const char* rows[] = {
            "(1, 'ANA', 'GARCIA', 'LOPEZ', 'GARCIA LOPEZ', 'GARCIA LOPEZ, ANA', '11111111A', 'N', "
            "'1980-05-01')",
            "(2, 'LUIS', 'PEÑA', '', 'PEÑA', 'PEÑA, LUIS', '22222222B', 'S', '1975-02-03')",
            "(3, 'EVA', 'SANZ', 'GARCIA', 'SANZ GARCIA', 'SANZ GARCIA, EVA', '33333333C', 'N', '1990-12-24')",
        };
        for (const char* r : rows)
            sql(QStringLiteral("insert into pacientes (historia, nombre, app1, app2, apellidos, appnom, dni, "
                               "lopdno, fnaci) values ") +
                QString::fromUtf8(r));
    }
    void TearDown() override {
        log.reset();
        resetRunState();
        DataModuleTest::TearDown();
    }
    // The activity log's rows as "user|action|comment".
    QStringList logRows() {
        // Opens its own attachment on the log database and orders by fecha, so the rows come back
        // in the order they were written.
        fb::Attachment db = fb::Attachment::attach(run.PathDbLog);
        fb::Transaction tr(db);
        fb::Statement s(tr, QStringLiteral("select usuario, accion, comentario from tabla order by fecha"));
        s.execute();
        QStringList out;
        while (s.next())
            out << QStringLiteral("%1|%2|%3")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString());
        return out;
    }
    std::unique_ptr<TpvLog> log;
    // Column 1 of the list grid holds the patient's name. These are the display-role values, so
    // masked rows show their replacement text.
    static QStringList shownNames(TfPacientes& list) {
        QStringList names;
        auto* model = list.grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 1).data().toString();
        return names;
    }
};

// Each case gives the active column, the text, the expected start of a refusal (empty for a valid
// search), the expected row count and the column actually searched.
TEST_F(PatientScreensTest, SearchesOnTheActiveColumnAndRefusesTextsThatDoNotSuitIt) {
    TSortCol sort;
    sort.Columnas = {"HISTORIA", "APPNOM", "FNACI", "DNI"};
    const struct {
        const char* column;
        const char* text;
        const char* problemStart; // empty: a good search
        int rows;
        const char* searched; // the column searched
    } cases[] = {
        {"HISTORIA", "12A", "La búsqueda se realiza sobre la columna activa.\n\n12A no es un nº de historia",
         0, "HISTORIA"},
        {"HISTORIA", " 3 ", "", 1, "HISTORIA"},
        {"FNACI", "31/02/2020",
         "La búsqueda se realiza sobre la columna activa.\n\n31/02/2020 no es una fecha", 0, "FNACI"},
        {"FNACI", "24/12/1990", "", 1, "FNACI"},
        {"APPNOM", "gar", "", 2, "APPNOM"},
        {"APPNOM", "X' or 1=1 --", "", 0, "APPNOM"},
        {"DNI", "2222", "", 1, "DNI"},
        // Case and accents do not matter, either way round.
        {"APPNOM", "pena, luis", "", 1, "APPNOM"},
        {"APPNOM", "GARCÍA", "", 2, "APPNOM"},
        // A name typed while "Historia" is active searches the names.
        {"HISTORIA", "peña", "", 1, "APPNOM"},
    };
    // In turn: "12A" is not a number, " 3 " is trimmed to history 3, 31/02 is no date, and "gar"
    // finds both GARCIA surnames wherever they appear. The quoted text finds nothing rather than
    // every row, so it is matched as a plain value.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        sort.ColActiva = QString::fromLatin1(c.column);
        const PatientListQuery q = patientListQuery(dm->mainDatabase(), sort, QString::fromUtf8(c.text));
        // Only the start of the refusal is compared, so the rest of the message can vary.
        if (*c.problemStart) {
            EXPECT_TRUE(q.problem.startsWith(QString::fromUtf8(c.problemStart))) << q.problem.toStdString();
            continue;
        }
        ASSERT_TRUE(q.problem.isEmpty());
        EXPECT_EQ(q.column, QString::fromLatin1(c.searched));
        fb::DataSet found(dm->reading());
        // A failed open is accepted only where no rows are expected. Otherwise the count below
        // must match.
        ASSERT_TRUE(OpenDataSetSql(found, q.sql, q.params) || c.rows == 0);
        EXPECT_EQ(found.recordCount(), c.rows);
    }
}

// Enter in the search box searches once: it is not also taken by a button of the window.
TEST_F(PatientScreensTest, EnterInTheSearchBoxSearchesOnce) {
    // The counter is connected after the text is typed, so it counts only the model resets that
    // Return causes. Two resets mean one close and one reopen of the list.
    TfPacientes list(*dm);
    list.show();
    auto* search = list.findChild<QLineEdit*>(QStringLiteral("EdBuscar"));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("gar"));
    int readings = 0;
    QObject::connect(list.grid()->model(), &QAbstractItemModel::modelReset, [&readings] { ++readings; });
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(shownNames(list), (QStringList{"GARCIA LOPEZ, ANA", "SANZ GARCIA, EVA"}));
    EXPECT_EQ(readings, 2) << "one search: the list closed and read again";
    EXPECT_TRUE(list.isVisible()) << "Enter does not close the window";
}

TEST_F(PatientScreensTest, CancelledDataIsMaskedForUsersAndShownToTheAdministrator) {
    // Patient 2 gets contact data so the test can check that those columns are masked too.
    sql(QStringLiteral("update pacientes set telefono='987111', movil='600222', cp='24001', "
                       "poblacion='LEON', provincia='LEON' where historia=2"));
    {
        // This list is made under the default user and destroyed at the end of the block. It shows
        // the real name "PEÑA, LUIS", while the list made after switching to user 7 shows the
        // mask.
        TfPacientes list(*dm);
        EXPECT_EQ(shownNames(list), (QStringList{"GARCIA LOPEZ, ANA", "PEÑA, LUIS", "SANZ GARCIA, EVA"}));
    }
    runState().CurrentUserId = 7;
    TfPacientes list(*dm);
    EXPECT_EQ(shownNames(list), (QStringList{"GARCIA LOPEZ, ANA", "Cancelación LOPD", "SANZ GARCIA, EVA"}));
    // Every personal column is hidden: birth date, sex, DNI, phones, postal code, town, province.
    for (int column : {2, 3, 4, 8, 9, 10, 11, 12}) {
        EXPECT_EQ(list.grid()->model()->index(1, column).data().toString(), QString())
            << list.grid()->model()->headerData(column, Qt::Horizontal).toString().toStdString();
    }
    // The edit role is masked as well, so the real name is not exposed through the model's other
    // role.
    EXPECT_EQ(list.grid()->model()->index(1, 1).data(Qt::EditRole).toString(),
              QStringLiteral("Cancelación LOPD"));

    // Row 1 is patient 2 (rows are GARCIA, PEÑA, SANZ). Editar and Borrar each refuse with the
    // same message, hence two identical texts.
    list.pax().IbdPac().moveTo(1);
    ui->clear();
    list.Editar();
    list.Borrar();
    EXPECT_EQ(ui->texts(),
              QStringList(2, QStringLiteral("Este paciente ha solicitado la cancelación de sus datos.\n"
                                            "Sólo el administrador puede acceder a ellos.")));

    // Searching on any personal column never finds the patient.
    for (const auto& [column, text] :
         {std::pair{"APPNOM", "PEÑA"}, std::pair{"DNI", "22222222B"}, std::pair{"FNACI", "03/02/1975"},
          std::pair{"TELEFONO", "987111"}, std::pair{"MOVIL", "600222"}, std::pair{"CP", "24001"},
          std::pair{"POBLACION", "LEON"}, std::pair{"PROVINCIA", "LEON"}}) {
        // Each search uses the patient's own stored value in that column, and refresh must still
        // succeed with zero rows.
        list.sortColumn().ColActiva = QString::fromLatin1(column);
        list.searchBox()->setText(QString::fromUtf8(text));
        ASSERT_TRUE(list.refresh());
        EXPECT_EQ(list.pax().IbdPac().recordCount(), 0) << column;
    }
}

TEST_F(PatientScreensTest, ANewPatientTakesTheNextNumberAndRaisesTheGenerator) {
    // A log object is created so the save writes its activity row. The generator is set to 1,
    // below the existing histories.
    log = std::make_unique<TpvLog>(run.PathDbLog, fb::Credentials::configured());
    sql(QStringLiteral("set generator IDHISTORIA to 1"));
    TfPacientes list(*dm);
    CustomFieldStore store(dm->mainDatabase());
    TfPacientes2 file(list.pax(), store, false, true);
    EXPECT_EQ(file.windowTitle(), QStringLiteral("Nuevo paciente"));
    // 4 is the highest stored history (3) plus one, regardless of the generator's 1.
    EXPECT_EQ(pvtest::child<QLineEdit>(file, "EdHistoria")->text(), QStringLiteral("4"));
    // Every other field starts empty, the insurer included.
    for (QLineEdit* e : file.findChildren<QLineEdit*>()) {
        // Fields with an input mask are skipped, since a mask can put separator characters in an
        // otherwise empty field.
        if (e->objectName() != u"EdHistoria" && e->inputMask().isEmpty()) {
            EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        }
    }
    EXPECT_EQ(pvtest::child<QComboBox>(file, "CbSeguro")->currentIndex(), -1);

    // Saving with no name and no first surname is refused before anything is written.
    EXPECT_FALSE(file.Guardar());
    EXPECT_EQ(ui->texts().last(),
              QStringLiteral("Debe introducir el nombre y por lo menos el primer apellido del paciente."));

    pvtest::child<QLineEdit>(file, "EdNombre")->setText(QStringLiteral(" MARÍA "));
    pvtest::child<QLineEdit>(file, "EdApp1")->setText(QStringLiteral("D'ANGELO"));
    // History 2 already exists. The save is refused and the field returns to the proposal 4.
    pvtest::child<QLineEdit>(file, "EdHistoria")->setText(QStringLiteral("2"));
    EXPECT_FALSE(file.Guardar());
    EXPECT_EQ(ui->texts().last(), QStringLiteral("Este nº de historia ya existe. Seleccione otro."));
    EXPECT_EQ(pvtest::child<QLineEdit>(file, "EdHistoria")->text(), QStringLiteral("4"))
        << "the proposal comes back";

    pvtest::child<QLineEdit>(file, "EdHistoria")->setText(QStringLiteral("500"));
    // The name is trimmed to "MARÍA" and the apostrophe is kept as written. The unchosen insurer
    // (index -1) is stored as NULL, and LOPD is stored as 'N'.
    ASSERT_TRUE(file.Guardar());
    EXPECT_FALSE(file.swAlta) << "the window stays open for labels, photo and documents";
    EXPECT_EQ(file.windowTitle(), QStringLiteral("Historia 500 - D'ANGELO, MARÍA"));
    EXPECT_EQ(committed(QStringLiteral("select appnom from pacientes where historia=500")).toString(),
              QStringLiteral("D'ANGELO, MARÍA"));
    EXPECT_EQ(committed(QStringLiteral("select lopd from pacientes where historia=500")).toString(),
              QStringLiteral("N"));
    EXPECT_TRUE(committed(QStringLiteral("select seguro from pacientes where historia=500")).isNull());
    // After saving 500, with the generator at 1, the generator's next value is 501.
    EXPECT_EQ(dm->NextGeneratorValue(QStringLiteral("IDHISTORIA")), 501) << "the visit screen's next patient";
    // Exactly one activity row is written for the new patient, with the history number in its
    // comment.
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("-1|24|HIST=500")});
}

TEST_F(PatientScreensTest, TwoWorkstationsTakingTheSameNumberLeaveTheSecondInNewMode) {
    TfPacientes list(*dm);
    CustomFieldStore store(dm->mainDatabase());
    TfPacientes2 file(list.pax(), store, false, true);
    pvtest::child<QLineEdit>(file, "EdNombre")->setText(QStringLiteral("ANA"));
    pvtest::child<QLineEdit>(file, "EdApp1")->setText(QStringLiteral("ROS"));
    ASSERT_EQ(pvtest::child<QLineEdit>(file, "EdHistoria")->text(), QStringLiteral("4"));

    // The other attachment inserts history 4 without committing. Our save of the same number then
    // fails while that row is pending.
    fb::Attachment other = fb::Attachment::attach(run.PathDb);
    fb::Transaction otherTr(other);
    fb::Statement(otherTr, QStringLiteral("insert into pacientes (historia, nombre) values (4, 'OTRA')"))
        .execute();
    EXPECT_FALSE(file.Guardar());
    EXPECT_EQ(ui->texts().last(), QStringLiteral("Error al guardar la historia."));
    EXPECT_TRUE(file.swAlta) << "still a new patient";
    // After the failed insert the window stays in new mode and the list is back to the three
    // committed patients. Once the other transaction commits, its row is the one stored.
    EXPECT_EQ(list.pax().IbdPac().recordCount(), 3) << "the unsaved row is gone from the list";
    otherTr.commit();
    EXPECT_EQ(committed(QStringLiteral("select nombre from pacientes where historia=4")).toString(),
              QStringLiteral("OTRA"));
}

TEST_F(PatientScreensTest, EditingWritesTheFileBackAndMarksItChanged) {
    TfPacientes list(*dm);
    // Row 2 is patient 3. In edit mode the history field is disabled and the file starts
    // unmodified.
    list.pax().IbdPac().moveTo(2);
    CustomFieldStore store(dm->mainDatabase());
    TfPacientes2 file(list.pax(), store, false, false);
    EXPECT_EQ(file.windowTitle(), QStringLiteral("Historia 3 - SANZ GARCIA, EVA"));
    EXPECT_FALSE(pvtest::child<QLineEdit>(file, "EdHistoria")->isEnabled());
    EXPECT_FALSE(file.swModificado);
    // A surname of only spaces counts as empty, so APPNOM becomes "SANZ, EVA" with no second
    // surname.
    pvtest::child<QLineEdit>(file, "EdApp2")->setText(QStringLiteral("  "));
    pvtest::child<QComboBox>(file, "CbSexo")->setCurrentText(QStringLiteral("M"));
    ASSERT_TRUE(file.Guardar());
    EXPECT_EQ(committed(QStringLiteral("select appnom from pacientes where historia=3")).toString(),
              QStringLiteral("SANZ, EVA"));
    EXPECT_EQ(committed(QStringLiteral("select sexo from pacientes where historia=3")).toString(),
              QStringLiteral("M"));
}

// A birth date that is not a date, or one after today, keeps the file from being saved.
TEST_F(PatientScreensTest, AnImpossibleOrFutureBirthDateIsNotSaved) {
    // The clock is fixed at 13/12/2026 so "today" is known. 31/02 is not a date, 14/12/2026 is one
    // day ahead, and 13/12/2026 is today and is accepted.
    setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 13), QTime(9, 0))));
    TfPacientes list(*dm);
    list.pax().IbdPac().moveTo(2);
    CustomFieldStore store(dm->mainDatabase());
    TfPacientes2 file(list.pax(), store, false, false);
    auto* birth = file.findChild<QLineEdit*>(QStringLiteral("EdFnaci"));
    const struct {
        const char* typed;
        const char* message; // empty: saved
    } cases[] = {
        {"31022020", "La fecha introducida no es una fecha valida."},
        {"14122026", "La fecha de nacimiento no puede ser posterior a hoy."},
        {"13122026", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui->clear();
        birth->setText(QString::fromLatin1(c.typed));
        const bool saved = file.Guardar();
        EXPECT_EQ(saved, *c.message == '\0');
        EXPECT_EQ(ui->texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        // A refused save is asked a second time and still refused, and the committed birth date
        // stays as inserted.
        if (!saved) {
            EXPECT_FALSE(file.Guardar()) << "asked again, still refused";
            EXPECT_EQ(committed(QStringLiteral("select fnaci from pacientes where historia=3")).toDate(),
                      QDate(1990, 12, 24));
        }
    }
    // The clock is cleared before reading back the date saved by the last case, which was today's
    // date.
    setClock(nullptr);
    EXPECT_EQ(committed(QStringLiteral("select fnaci from pacientes where historia=3")).toDate(),
              QDate(2026, 12, 13));
}

// An e-mail that is not an address: the file says what is wrong beside it once it is typed, and
// refuses to save it with the same words; a stored one shows its fault when the file opens.
TEST_F(PatientScreensTest, AnEmailThatIsNotAnAddressIsToldAndNotSaved) {
    // An address with no domain is stored directly, to check the message shown as the file opens.
    sql(QStringLiteral("update pacientes set email='jose.nunez@' where historia=3"));
    TfPacientes list(*dm);
    list.pax().IbdPac().moveTo(2);
    CustomFieldStore store(dm->mainDatabase());
    TfPacientes2 file(list.pax(), store, false, false);
    auto* email = pvtest::child<QLineEdit>(file, "EdEmail");
    auto* beside = pvtest::child<QLabel>(file, "LbEmailProblema");
    const QString noDomain = QStringLiteral("El correo electrónico no es válido: falta el dominio después de "
                                            "la @ (por ejemplo, nombre@correo.es).");
    EXPECT_EQ(beside->text(), noDomain) << "the stored address, as the file opens";
    EXPECT_TRUE(beside->isVisibleTo(&file));

    // Typing clears the label. It comes back only on editingFinished, which the test emits itself.
    email->setFocus();
    email->selectAll();
    QTest::keyClicks(email, QStringLiteral("eva sanz@correo.es"));
    EXPECT_EQ(beside->text(), QString()) << "while typing, until the field is left";
    EXPECT_FALSE(beside->isVisibleTo(&file));
    Q_EMIT email->editingFinished();
    EXPECT_EQ(beside->text(), QStringLiteral("El correo electrónico no es válido: no puede tener espacios."));
    ui->clear();
    // The save refuses with the same words as the label, and the stored address is left unchanged.
    EXPECT_FALSE(file.Guardar());
    EXPECT_EQ(ui->texts(), QStringList({"El correo electrónico no es válido: no puede tener espacios."}));
    EXPECT_EQ(committed(QStringLiteral("select email from pacientes where historia=3")).toString(),
              QStringLiteral("jose.nunez@"));

    // Once the address is valid, the label is cleared and hidden, and the save shows no message at
    // all.
    email->setText(QStringLiteral("eva.sanz@correo.es"));
    Q_EMIT email->editingFinished();
    EXPECT_EQ(beside->text(), QString());
    EXPECT_FALSE(beside->isVisibleTo(&file));
    ui->clear();
    ASSERT_TRUE(file.Guardar());
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("select email from pacientes where historia=3")).toString(),
              QStringLiteral("eva.sanz@correo.es"));
}

TEST_F(PatientScreensTest, APatientChangedOnAnotherWorkstationIsReportedAndNothingIsHalfSaved) {
    TfPacientes list(*dm);
    list.pax().IbdPac().moveTo(2);
    CustomFieldStore store(dm->mainDatabase());
    TfPacientes2 file(list.pax(), store, false, false);
    pvtest::child<QLineEdit>(file, "EdNombre")->setText(QStringLiteral("EVA MARÍA"));

    // The other attachment updates the same row without committing, so our save meets its lock and
    // fails with an error.
    fb::Attachment other = fb::Attachment::attach(run.PathDb);
    fb::Transaction otherTr(other);
    fb::Statement(otherTr, QStringLiteral("update pacientes set movil='600' where historia=3")).execute();
    EXPECT_FALSE(file.Guardar());
    EXPECT_EQ(ui->shown().back().kind, MessageKind::Error);
    // After the failure the data set stays in Edit with the typed name, so the same save can be
    // run again. It succeeds once the other transaction is rolled back.
    EXPECT_EQ(list.pax().IbdPac().state(), fb::DataSetState::Edit) << "what was typed is kept to save again";
    EXPECT_EQ(list.pax().IbdPac().asString("NOMBRE"), QStringLiteral("EVA MARÍA"));
    otherTr.rollback();

    ASSERT_TRUE(file.Guardar()) << "once the other workstation let go, the same save goes through";
    EXPECT_EQ(committed(QStringLiteral("select nombre from pacientes where historia=3")).toString(),
              QStringLiteral("EVA MARÍA"));
}

TEST_F(PatientScreensTest, PhotosOfOtherKindsAreRefusedAndLabelsPrintThePatient) {
    TfPacientes list(*dm);
    list.pax().IbdPac().moveTo(0);
    CustomFieldStore store(dm->mainDatabase());
    TfPacientes2 file(list.pax(), store, false, false);
    QTemporaryDir files;
    // A valid PNG is still refused with a load error, and the file stays unmodified.
    QImage(40, 30, QImage::Format_RGB32).save(files.filePath(QStringLiteral("foto.png")));
    ui->thenPick(files.filePath(QStringLiteral("foto.png")));
    file.SeleccionarFoto();
    EXPECT_EQ(ui->texts().last(), QStringLiteral("Ha ocurrido un error al cargar la imagen."));
    EXPECT_FALSE(file.swModificado);

    // A 1338×746 JPEG is stored at 669×373, half of each side.
    QImage(1338, 746, QImage::Format_RGB32).save(files.filePath(QStringLiteral("FOTO.JPEG")), "JPEG");
    ui->thenPick(files.filePath(QStringLiteral("FOTO.JPEG")));
    file.SeleccionarFoto();
    EXPECT_TRUE(file.swModificado);
    ASSERT_TRUE(file.Guardar());
    const QImage stored = QImage::fromData(
        committed(QStringLiteral("select foto from pacientes where historia=1")).toByteArray(), "JPEG");
    EXPECT_EQ(stored.size(), QSize(669, 373));

    // The label pages are read back with the poppler tools, so the rest is skipped when they are
    // absent.
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "poppler-utils are not installed";
    // The default templates are written to the temporary folder, and the report path is pointed
    // there.
    writeMissingDefaultTemplates(files.path() + u'/');
    runState().PathFr3 = files.path() + u'/';
    const QString out = files.filePath(QStringLiteral("etiquetas.pdf"));
    // The printer chooser is replaced so printing writes a PDF without a dialog. It is restored to
    // nullptr right after printing.
    report::Report::setPrinterChooser([out](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    });
    // The answer "2" to the input prompt yields two label pages. The label rows are emptied once
    // printing ends.
    ui->thenInput(QStringLiteral("2"));
    file.ImprimirEtiquetas();
    report::Report::setPrinterChooser(nullptr);
    const QStringList pages = pvtest::pdfPages(out);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("GARCIA LOPEZ")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Historia nº 1")));
    EXPECT_EQ(dm->CdsEtiPac().rowCount(), 0) << "the label rows are emptied afterwards";
}

TEST_F(PatientScreensTest, APatientWithVisitsIsKeptAndOneWithoutGoesWithDocumentsAndValues) {
    // Patient 1 gets a visit. Patient 3 gets a custom-value row and its own document, which
    // deletion must remove along with it.
    sql(QStringLiteral("insert into visitas (id, historia, fecha, medico) values (1, 1, current_date, 1)"));
    sql(QStringLiteral("insert into cpdatos (id, tabla, id1, id2, id3) values (1, 'HIST', 3, 0, 0)"));
    sqlDocuments(
        QStringLiteral("insert into documentos (id, tipo, idtipo1, idtipo2) values (1, 'PAX', 3, 0)"));

    Tdmpax pax(*dm);
    pax.IbdPac().open();
    ASSERT_TRUE(pax.IbdPac().locate(QStringLiteral("HISTORIA"), 1));
    EXPECT_FALSE(deletePatient(pax));
    EXPECT_EQ(ui->texts().last(),
              QStringLiteral("Este paciente tiene 1 visita(s)\n\ny por lo tanto no se puede borrar"));

    ASSERT_TRUE(pax.IbdPac().locate(QStringLiteral("HISTORIA"), 3));
    // Answering No keeps the patient. The log is created only afterwards, so the single log row
    // belongs to the confirmed deletion.
    ui->thenAnswer(Answer::No);
    EXPECT_FALSE(deletePatient(pax));
    log = std::make_unique<TpvLog>(run.PathDbLog, fb::Credentials::configured());
    ui->thenAnswer(Answer::Yes);
    EXPECT_TRUE(deletePatient(pax));
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("-1|25|HIST=3 - SANZ GARCIA, EVA")});
    // Two patients remain, and neither the custom values nor the documents database keep any row
    // for patient 3.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from pacientes")).toInt(), 2);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from cpdatos")).toInt(), 0);
    pv::fb::Attachment docs = pv::fb::Attachment::attach(run.PathDbDoc);
    pv::fb::Transaction tr(docs);
    pv::fb::Statement count(tr, QStringLiteral("select count(*) from documentos"));
    ASSERT_TRUE(count.executeAndFetch());
    EXPECT_EQ(count.value(0).toInt(), 0);
}

TEST_F(PatientScreensTest, FieldsDefinedByTheAdministratorAppearInThePatientsValues) {
    CustomFieldStore store(dm->mainDatabase());
    {
        TfCamposp fields(store, QStringLiteral("HIST"));
        EXPECT_EQ(fields.windowTitle(), QStringLiteral("Campos personalizados de Pacientes"));
        // An empty name is refused. "Mutua" is saved and the window returns to the list page.
        fields.Nuevo();
        fields.Guardar();
        EXPECT_EQ(ui->texts().last(), QStringLiteral("Introduzca el nombre del campo."));
        fields.findChild<QLineEdit*>(QStringLiteral("EdNombre"))->setText(QStringLiteral("Mutua"));
        fields.Guardar();
        EXPECT_EQ(fields.page(), TfCamposp::ListPage);
        fields.Nuevo();
        fields.findChild<QLineEdit*>(QStringLiteral("EdNombre"))->setText(QStringLiteral("Hijos"));
        fields.findChild<QComboBox*>(QStringLiteral("CbTipo"))->setCurrentIndex(1);
        fields.Guardar();
        fields.Nuevo();
        // "mutua" differs from "Mutua" only in case and is still refused. The editor stays open,
        // and two fields remain.
        fields.findChild<QLineEdit*>(QStringLiteral("EdNombre"))->setText(QStringLiteral("mutua"));
        fields.Guardar();
        EXPECT_EQ(fields.page(), TfCamposp::EditorPage) << "a second field of the same name is refused";
        EXPECT_EQ(fields.fields().size(), 2u);
        fields.Cancelar();

        // A drop-down's option typed and entered is added once, and the window stays on it.
        fields.Nuevo();
        fields.findChild<QLineEdit*>(QStringLiteral("EdNombre"))->setText(QStringLiteral("Zona"));
        fields.findChild<QComboBox*>(QStringLiteral("CbTipo"))->setCurrentIndex(2);
        fields.Guardar();
        // Index 2 is the drop-down "Zona". The window is shown so the key events below reach the
        // option box.
        fields.selectField(2);
        fields.show();
        fields.EditarOpciones();
        ASSERT_EQ(fields.page(), TfCamposp::OptionsPage);
        auto* option = fields.findChild<QLineEdit*>(QStringLiteral("EdOpcion"));
        QTest::keyClicks(option, QStringLiteral("Norte"));
        ui->clear();
        // Enter adds the option once, with no message, and the window stays on the options page.
        QTest::keyClick(option, Qt::Key_Return);
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
        EXPECT_EQ(store.options(fields.fields()[2].id).size(), 1u);
        EXPECT_EQ(fields.page(), TfCamposp::OptionsPage);
    }
    // The values window for patient 1 lists the three fields, "Mutua" first. Its text goes to
    // TEXTO001, and the unset number field reads as 0.
    TfIntrocp values(store, QStringLiteral("HIST"), 1);
    ASSERT_EQ(values.grid()->rowCount(), 3);
    EXPECT_EQ(values.grid()->item(0, 0)->text(), QStringLiteral("Mutua"));
    qobject_cast<QLineEdit*>(values.grid()->cellWidget(0, 1))->setText(QStringLiteral("Sanitas"));
    ASSERT_TRUE(values.Guardar());
    EXPECT_EQ(store.values(QStringLiteral("HIST"), 1)[QStringLiteral("TEXTO001")].toString(),
              QStringLiteral("Sanitas"));
    EXPECT_EQ(store.values(QStringLiteral("HIST"), 1)[QStringLiteral("NUMERO001")].toInt(), 0);
}

} // namespace
