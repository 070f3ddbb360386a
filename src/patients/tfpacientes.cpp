/*
 * Shows the patient list in a read-only grid over Tdmpax's patient dataset, lets the user search
 * it and sort it by clicking column titles, and opens the patient file for new, edit, delete and
 * custom-field actions. Every change goes through refresh, which builds the query from sort_ and
 * the search text, reopens the dataset and selects the first row. Patients whose data were
 * cancelled are masked in the grid by row formatters and stopped by currentHidden before any
 * action would show them. sort_ keeps the active column and direction between refreshes. After an
 * edit or insert, the list is reloaded and the patient is found again by the active column's
 * value.
 */
#include "patients/tfpacientes.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "patients/customfields.h"
#include "patients/patientlist.h"
#include "patients/patientrules.h"
#include "patients/tdmpax.h"
#include "patients/tfintrocp.h"
#include "patients/tfpacientes2.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "platform/runtime/uiservice.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// kColumns and kTitles are parallel lists of 13 entries in the same order, and the widths set in
// the constructor follow that order too.
const QStringList kColumns = {"HISTORIA", "APPNOM",   "FNACI", "SEXO", "DNI",       "CALCDOC",  "DESACTIVADO",
                              "LOPDNO",   "TELEFONO", "MOVIL", "CP",   "POBLACION", "PROVINCIA"};
const QStringList kTitles = {"Historia", "Apellidos y nombre", "F.nacimiento", "Sexo",     "DNI",
                             "Doc.",     "Inactivo",           "LOPD",         "Teléfono", "Móvil",
                             "C.P.",     "Población",          "Provincia"};

QString flag(const QVariant& value, const QString& symbol) {
    // Gives the symbol when the value is the text "S" or a true boolean; "N", null or false give
    // an empty cell.
    return value.toString() == u"S" || (value.typeId() == QMetaType::Bool && value.toBool()) ? symbol
                                                                                             : QString();
}

} // namespace

TfPacientes::TfPacientes(Tdm& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), pax_(std::make_unique<Tdmpax>(dm)),
      customFields_(std::make_unique<CustomFieldStore>(dm.mainDatabase())) {
    setObjectName(QStringLiteral("TfPacientes"));
    setWindowTitle(QStringLiteral("Pacientes"));
    // Read once here; Nuevo, Editar and CamposPersonalizados use this cached answer for the life
    // of the window.
    customFieldsDefined_ = !customFields_->fields(QStringLiteral("HIST")).empty();

    model_ = std::make_unique<fb::DataSetModel>(&pax_->IbdPac());
    model_->setColumns(kColumns, kTitles);
    model_->setReadOnly(true);
    // Every personal column of a patient with cancelled data stays hidden from everyone but the
    // administrator; the name reads "Cancelación LOPD".
    auto masked = [](QString hidden, std::function<QString(const QVariant&)> shown) {
        return [hidden, shown](const fb::RecordView& row, const QVariant& value) {
            // The test is made per row from LOPDNO, so the same column can be masked in one row
            // and shown in the next.
            return patientHiddenFromUser(row.value("LOPDNO")) ? hidden : shown(value);
        };
    };
    auto text = [](const QVariant& v) { return v.toString().trimmed(); };
    model_->setRowFormatter(QStringLiteral("APPNOM"), masked(kCancelledName, text));
    for (const QString& column : kColumns) {
        // APPNOM, FNACI and SEXO are left out because each gets its own formatter, with the
        // cancelled-name text or its own display.
        if (isPersonalPatientColumn(column) && column != u"APPNOM" && column != u"FNACI" && column != u"SEXO")
            model_->setRowFormatter(column, masked(QString(), text));
    }
    model_->setRowFormatter(QStringLiteral("FNACI"), masked(QString(), [](const QVariant& v) {
                                return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
                            }));
    model_->setRowFormatter(
        QStringLiteral("SEXO"), masked(QString(), [](const QVariant& v) {
            const QString s = v.toString();
            // "H" shows as ♂ and "M" as ♀; any other value leaves the cell blank.
            return s == u"H" ? QStringLiteral("♂") : s == u"M" ? QStringLiteral("♀") : QString();
        }));
    model_->setFormatter(QStringLiteral("CALCDOC"),
                         [](const QVariant& v) { return flag(v, QStringLiteral("📎")); });
    model_->setFormatter(QStringLiteral("DESACTIVADO"),
                         [](const QVariant& v) { return flag(v, QStringLiteral("✖")); });
    model_->setFormatter(QStringLiteral("LOPDNO"),
                         [](const QVariant& v) { return flag(v, QStringLiteral("⊘")); });

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridPacientes"));
    grid_->setModel(model_.get());
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setCursor(Qt::PointingHandCursor); // a click on a title sorts
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int field = model_->fieldOfColumn(column);
        // A negative field means the column is bound to no dataset field, and the click is
        // ignored.
        if (field >= 0)
            sortBy(pax_->IbdPac().field(field).name);
    });
    connect(grid_, &QTableView::doubleClicked, this, &TfPacientes::Editar);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { pax_->IbdPac().moveTo(index.row()); });

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("EdBuscar"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited fires only for the user's typing, not for the setText in refresh, so trimming
        // there does not run this again. Emptying the box reloads the full list.
        upperCaseTyped(search_, t);
        if (t.isEmpty())
            refresh(); // the clear button
    });
    connect(search_, &QLineEdit::returnPressed, this, &TfPacientes::refresh);
    QPushButton* find = namedButton(this, "BbBuscar", QStringLiteral("Buscar"));
    connect(find, &QPushButton::clicked, this, &TfPacientes::refresh);

    QPushButton* add = namedButton(this, "BbNuevo", QStringLiteral("Nuevo"));
    QPushButton* edit = namedButton(this, "BbEditar", QStringLiteral("Editar"));
    QPushButton* remove = namedButton(this, "BbBorrar", QStringLiteral("Borrar"));
    QPushButton* custom = namedButton(this, "BbCp", QStringLiteral("C.P."));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(add, &QPushButton::clicked, this, &TfPacientes::Nuevo);
    connect(edit, &QPushButton::clicked, this, &TfPacientes::Editar);
    connect(remove, &QPushButton::clicked, this, &TfPacientes::Borrar);
    connect(custom, &QPushButton::clicked, this, &TfPacientes::CamposPersonalizados);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{add, edit, remove, custom})
        top->addWidget(w);
    top->addStretch();
    top->addWidget(search_, 1);
    top->addWidget(find);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttonRow({quit}));
    resize(1000, 600);
    const int widths[] = {70, 260, 90, 45, 95, 45, 60, 45, 100, 100, 60, 140, 110};
    for (int column = 0; column < int(std::size(widths)); ++column)
        grid_->setColumnWidth(column, widths[column]);
    // Row height follows the font, with 6 pixels of padding.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    enterStaysInTheField(this); // Enter in the search box searches, once
    rememberWindowState(this, 1, {grid_});

    // sortBy checks a clicked field with sort_.EsColOrdenable before changing the order.
    sort_.Columnas = {"HISTORIA",  "APPNOM",    "FNACI",    "DNI",  "CP",
                      "POBLACION", "PROVINCIA", "TELEFONO", "MOVIL"};
    sort_.ColActiva = QStringLiteral("HISTORIA");
    // The shared lists are loaded before the first refresh fills the grid.
    loadSharedLists();
    refresh();
}

void TfPacientes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero timer lets the message appear after the window is on screen, and shownOnce_ limits
    // it to the first show.
    if (!shownOnce_ && pax_->IbdPac().isEmpty())
        QTimer::singleShot(0, this, &TfPacientes::showEmptyMessage);
    shownOnce_ = true;
}

TfPacientes::~TfPacientes() {
    // Released in the body, so the model goes before pax_ and its dataset whatever order the
    // members are declared in.
    model_.reset();
}

void TfPacientes::loadSharedLists() {
    dm_.reloadSharedLists();
}

void TfPacientes::showEmptyMessage() {
    ui().info(QStringLiteral("No tiene ningún paciente.") + QStringLiteral("\r") +
              QStringLiteral("Para introducir un paciente haga clic en el botón \"Nuevo\"."));
}

bool TfPacientes::refresh() {
    // Trimmed first, so the box shows exactly the text that was searched.
    search_->setText(search_->text().trimmed());
    const PatientListQuery query = patientListQuery(dm_.mainDatabase(), sort_, search_->text());
    // On a problem the dataset is not reopened and the grid keeps its previous rows.
    if (!query.problem.isEmpty()) {
        ui().info(query.problem);
        return false;
    }
    if (sort_.ColActiva != query.column) { // a name typed on "Historia" searched the names
        sort_.ColActiva = query.column;
        sort_.Desc = false;
    }
    pax_->refreshDocumentFlags();
    OpenDataSetSql(pax_->IbdPac(), query.sql, query.params);
    sort_.ResaltaSortCol(*model_);
    // The dataset and grid both start on the first row; an empty result selects nothing.
    pax_->IbdPac().first();
    if (!pax_->IbdPac().isEmpty())
        grid_->selectRow(0);
    return true;
}

void TfPacientes::sortBy(const QString& field) {
    if (!sort_.EsColOrdenable(field))
        return;
    // The search is cleared so the new order applies to the whole list. Clicking the active column
    // again flips the direction; any other column starts ascending. The compare ignores case
    // because ColActiva is stored upper-case, so clicking Apellidos y nombre twice gives
    // ascending, then descending.
    search_->clear();
    if (sort_.ColActiva.compare(field, Qt::CaseInsensitive) == 0) {
        sort_.Desc = !sort_.Desc;
    } else {
        sort_.ColActiva = field.toUpper();
        sort_.Desc = false;
    }
    refresh();
}

void TfPacientes::locate(const QString& field, const QVariant& value) {
    fb::DataSet& pac = pax_->IbdPac();
    // When no record matches, the selection stays on the first row set by refresh.
    if (pac.locate(field, value))
        grid_->selectRow(pac.currentRow());
}

bool TfPacientes::currentHidden() {
    if (!patientHiddenFromUser(pax_->IbdPac().value("LOPDNO")))
        return false;
    // Returns true after showing the message, so callers only need to return.
    ui().info(QStringLiteral("Este paciente ha solicitado la cancelación de sus datos.") + lineBreak() +
              QStringLiteral("Sólo el administrador puede acceder a ellos."));
    return true;
}

void TfPacientes::Nuevo() {
    TfPacientes2 file(*pax_, *customFields_, customFieldsDefined_, true, this);
    file.exec();
    if (file.swAlta)
        return; // nothing was saved
    // Read before refresh, which reopens the dataset and moves to the first row; locate then finds
    // the patient again by this value.
    const QVariant value = pax_->IbdPac().value(sort_.ColActiva);
    refresh();
    locate(sort_.ColActiva, value);
}

void TfPacientes::Editar() {
    fb::DataSet& pac = pax_->IbdPac();
    if (pac.isEmpty() || currentHidden())
        return;
    // The file opens on the patient as it is now, not as the list read it.
    if (!pax_->reloadCurrent()) {
        ui().warning(QStringLiteral("Otro puesto ha borrado este paciente."));
        // The list is reloaded so the deleted patient's row disappears.
        refresh();
        return;
    }
    TfPacientes2 file(*pax_, *customFields_, customFieldsDefined_, false, this);
    file.exec();
    if (!file.swModificado)
        return;
    const QVariant value = pac.value(sort_.ColActiva);
    refresh();
    locate(sort_.ColActiva, value);
}

void TfPacientes::Borrar() {
    fb::DataSet& pac = pax_->IbdPac();
    if (pac.isEmpty()) {
        showEmptyMessage();
        return;
    }
    if (currentHidden())
        return;
    // The shared lists are reloaded after the delete, and the refresh leaves the first row
    // selected.
    deletePatient(*pax_);
    loadSharedLists();
    refresh();
}

void TfPacientes::CamposPersonalizados() {
    fb::DataSet& pac = pax_->IbdPac();
    if (pac.isEmpty())
        return;
    if (!customFieldsDefined_) {
        showNoPatientCustomFields();
        return;
    }
    if (currentHidden())
        return;
    // Custom values are keyed by the "HIST" kind and the patient's HISTORIA number.
    TfIntrocp values(*customFields_, QStringLiteral("HIST"), pac.asInt("HISTORIA"), this);
    values.setWindowTitle(QStringLiteral("Campos personalizados de ") + pac.asString("APPNOM"));
    values.exec();
}

} // namespace pv
