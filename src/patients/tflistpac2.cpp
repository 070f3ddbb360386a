/*
 * Shows the rows a listing search found in a read-only grid whose columns come from
 * listpacColumns(), and lets the user choose which are visible, export them or preview them as a
 * report. The dataset and the ListpacOutput are held by reference, so both must outlive the
 * dialog. The grid's hidden columns are the only record of what is visible: visibleFields,
 * Exportar, prepareReport and done all read them back from it. The output choices are read in the
 * constructor and written back in done, so they carry over to the next window opened on the same
 * ListpacOutput.
 */
#include "patients/tflistpac2.h"

#include "common/dialogparts.h"
#include "common/reporttitle.h"
#include "common/tpvexportar.h"
#include "common/tpvformutils.h"
#include "config/tpvconfig.h"
#include "patients/listpacfilter.h"
#include "patients/listpacreport.h"
#include "patients/tfwinclb.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "platform/report/report.h"
#include "platform/report/reportdata.h"
#include "platform/runtime/uiservice.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace pv {

TfListpac2::TfListpac2(fb::DataSet& rows, ListpacOutput& output, QWidget* parent)
    : QDialog(parent), rows_(rows), output_(output) {
    setObjectName(QStringLiteral("TfListpac2"));
    setWindowTitle(QStringLiteral("Listado de pacientes"));

    // The count is read once here and is not updated afterwards.
    count_ = new QLabel(QStringLiteral("%1 pacientes encontrados").arg(rows_.recordCount()), this);
    count_->setObjectName(QStringLiteral("LbNumero"));

    QStringList fields, captions;
    for (const ListpacColumn& c : listpacColumns()) {
        fields << c.field;
        captions << c.caption;
    }
    // The model wraps the caller's dataset by pointer; the destructor detaches it from the grid
    // before freeing it.
    model_ = std::make_unique<fb::DataSetModel>(&rows_);
    model_->setReadOnly(true);
    model_->setColumns(fields, captions);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgListado"));
    grid_->setModel(model_.get());
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();

    landscape_ = new QCheckBox(QStringLiteral("Apaisado"), this);
    landscape_->setObjectName(QStringLiteral("CbLandscape"));
    landscape_->setChecked(output_.landscape);
    fontSize_ = new QSpinBox(this);
    fontSize_->setObjectName(QStringLiteral("SeTamanoLetra"));
    // QSpinBox clamps setValue to this range, so a stored size of 20 shows as 16 and is saved back
    // as 16 in done.
    fontSize_->setRange(5, 16);
    fontSize_->setValue(output_.fontSize);

    QPushButton* columns = namedButton(this, "BbColumnas", QStringLiteral("Seleccionar columnas"));
    QPushButton* exportar = namedButton(this, "BbExportar", QStringLiteral("Exportar"));
    QPushButton* preview = namedButton(this, "BbVistaPrevia", QStringLiteral("Vista previa"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(columns, &QPushButton::clicked, this, &TfListpac2::SeleccionarColumnas);
    // The lambda calls Exportar with its default empty file name, because clicked's bool argument
    // cannot serve as a file name.
    connect(exportar, &QPushButton::clicked, this, [this] { Exportar(); });
    connect(preview, &QPushButton::clicked, this, &TfListpac2::VistaPrevia);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(count_);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Tamaño letra"), this));
    top->addWidget(fontSize_);
    top->addWidget(landscape_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttonRow({quit}, {columns, exportar, preview}));
    resize(900, 560);
    rememberWindowState(this, 1, {grid_});
    // Applies the visibility carried in output_; an empty list leaves every column shown.
    showColumns(output_.visible);
}

TfListpac2::~TfListpac2() {
    // The grid is a child widget deleted by the QDialog base after model_ is destroyed, so it must
    // drop the model first or it would keep a pointer to freed memory.
    grid_->setModel(nullptr);
    model_.reset();
}

void TfListpac2::showColumns(const QList<bool>& visible) {
    const int columns = static_cast<int>(listpacColumns().size());
    for (int i = 0; i < columns; ++i)
        grid_->setColumnHidden(i, i < visible.size() && !visible[i]);
}

QStringList TfListpac2::visibleFields() const {
    QStringList out;
    const auto& columns = listpacColumns();
    // Goes by the logical column index in listpacColumns order and keeps each field whose column
    // is not hidden.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!grid_->isColumnHidden(static_cast<int>(i)))
            out << columns[i].field;
    return out;
}

void TfListpac2::SeleccionarColumnas() {
    QStringList captions;
    QList<bool> ticked;
    const auto& columns = listpacColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        captions << columns[i].caption;
        ticked << !grid_->isColumnHidden(static_cast<int>(i));
    }
    // Hands the captions and current ticks to the chooser; only an accepted chooser is applied,
    // positionally through showColumns, so cancelling leaves the grid unchanged.
    TfWinclb chooser(captions, ticked, this);
    if (chooser.exec() == QDialog::Accepted)
        showColumns(chooser.ticked());
}

bool TfListpac2::Exportar(const QString& file) {
    TpvExportar exporter;
    exporter.Tabla = &rows_;
    exporter.Fichero = file;
    const auto& columns = listpacColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Every listing field goes to the exporter with a flag for whether its column is shown,
        // and the captions are added in the same order so the two lists stay aligned.
        exporter.CheckListBox.emplace_back(columns[i].field, !grid_->isColumnHidden(static_cast<int>(i)));
        exporter.slCaption << columns[i].caption;
    }
    return exporter.Exportar();
}

std::unique_ptr<report::Report> TfListpac2::prepareReport() {
    const QStringList fields = visibleFields();
    // Returns null after telling the user, so callers only need to test the pointer.
    if (fields.isEmpty()) {
        ui().info(QStringLiteral("No ha seleccionado ningún dato para imprimir."));
        return nullptr;
    }
    auto printed = std::make_unique<report::Report>();
    // Orientation and font size are taken from the controls as they are now, not from output_.
    printed->setTemplate(listpacTemplate(fields, landscape_->isChecked(), fontSize_->value()));
    printed->setVariable(QStringLiteral("titulo"), practiceTitle(QStringLiteral("Listado de pacientes")));
    printed->setDataSet(QStringLiteral("Pacientes"), std::make_unique<report::DataSetSource>(rows_));
    printed->prepare();
    return printed;
}

void TfListpac2::VistaPrevia() {
    // The report lives only inside this if; preview runs before it is destroyed.
    if (const std::unique_ptr<report::Report> printed = prepareReport())
        printed->preview(this);
}

void TfListpac2::done(int result) {
    // Every close that goes through done (Salir, Escape, the close box) stores the choices into
    // the shared output before the dialog closes.
    output_.landscape = landscape_->isChecked();
    output_.fontSize = fontSize_->value();
    // Rebuilt with exactly one entry per listing column, so showColumns hides nothing by mistake
    // next time.
    output_.visible.clear();
    for (int i = 0; i < static_cast<int>(listpacColumns().size()); ++i)
        output_.visible << !grid_->isColumnHidden(i);
    QDialog::done(result);
}

} // namespace pv
