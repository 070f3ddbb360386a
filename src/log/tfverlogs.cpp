/*
 * A dialog that searches, shows, prints and exports the activity log kept in its own database.
 * open() must succeed before anything else works. It attaches the log database with a read-only
 * transaction, creates the data set with calculated user, address and process columns, binds it to
 * the grid and loads the user names. Buscar() rebuilds the query from the filter widgets through
 * buildLogQuery and reopens the data set. The grid's current row moves the data set's cursor,
 * which feeds the comment pane. Printing and CSV export both read that same data set; only
 * printing searches first when nothing is open.
 */
#include "log/tfverlogs.h"

#include "common/reporttitle.h"
#include "common/tpvcombobox.h"
#include "common/tpvedfecha.h"
#include "common/tpvexportar.h"
#include "common/tpvformutils.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tfverlogsprocesos.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "platform/fb/error.h"
#include "platform/report/report.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace pv {

// Builds the print layout in code: a page header with the title, the page counter, the column
// titles and a rule, and a master band that prints one line per row of the Logs data set.
report::ReportTemplate activityLogTemplate() {
    using namespace report;
    auto text = [](const char* name, double x, double y, double width, double height, const QString& content,
                   double size, bool bold = false) {
        return textLine(QLatin1String(name), QRectF(x, y, width, height), content, size, bold);
    };
    struct Column {
        const char* title;
        const char* field;
        double x, width;
    };
    // Each column starts where the previous one ends (0+28=28, 28+32=60, … 146+44=190), so
    // together they span the 190-wide rule drawn under the titles.
    const Column columns[] = {{"Fecha", "FECHA", 0, 28},
                              {"Usuario", "CALCUSUARIO", 28, 32},
                              {"PC", "PC", 60, 25},
                              {"IP", "CALCIP", 85, 25},
                              {"Proceso", "CALCPROCESO", 110, 36},
                              {"Comentario", "COMENTARIO", 146, 44}};
    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = 17;
    // [titulo] is filled from the report variable that prepareReport sets.
    header.objects.push_back(text("Titulo", 0, 0, 120, 7, QStringLiteral("[titulo]"), 12, true));
    ReportObject pageNumber =
        text("Pagina", 110, 0, 80, 6, QStringLiteral("[Now]   Pag. [Page] / [TotalPages]"), 9);
    pageNumber.halign = HAlign::Right;
    header.objects.push_back(pageNumber);
    Band rows;
    rows.type = BandType::MasterData;
    rows.name = QStringLiteral("MasterData1");
    rows.dataSet = QStringLiteral("Logs");
    rows.height = 5;
    for (const Column& c : columns) {
        header.objects.push_back(text(c.title, c.x, 10, c.width, 5, QString::fromUtf8(c.title), 9, true));
        // Each cell is one unit narrower than its column, which leaves a gap between columns; the
        // cell's content names its field in the Logs data set.
        ReportObject cell = text(c.field, c.x, 0.5, c.width - 1, 4.5,
                                 QStringLiteral("[Logs.\"%1\"]").arg(QLatin1String(c.field)), 8);
        cell.dateFormat = QStringLiteral("dd/MM/yyyy H:mm:ss");
        // Only the COMENTARIO cell gets word wrap and stretch; every other cell has both set to
        // false.
        cell.wordWrap = cell.stretch = std::strcmp(c.field, "COMENTARIO") == 0;
        rows.objects.push_back(cell);
    }
    header.objects.push_back(makeObject(ObjectType::Line, QStringLiteral("Linea"), QRectF(0, 16, 190, 0)));
    TemplatePage page;
    page.bands = {header, rows};
    ReportTemplate tpl;
    tpl.name = QStringLiteral("Registro de actividad");
    tpl.pages.push_back(page);
    return tpl;
}

QString logUserName(int user, const QHash<int, QString>& names) {
    if (user == -1)
        return QStringLiteral("Administrador");
    return names.value(user, QStringLiteral("???"));
}

QString logAddress(const QString& ip4, const QVariant& ip) {
    // The dotted address in IP4 wins; when it is empty, the numeric IP column is shown instead.
    return ip4.isEmpty() ? fb::value::toString(ip) : ip4;
}

Tfverlogs::Tfverlogs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfverlogs"));
    setWindowTitle(QStringLiteral("Registro de actividad"));
    // Every process starts selected, so the first search needs no picking.
    for (int code = 1; code <= kLogActionCount; ++code)
        processes_.insert(code);
    build();
    rememberWindowState(this, 1, {grid_});
}

// The report source and the model go first because both are built on the data set. The data set
// goes next, and the transaction it reads through goes last.
Tfverlogs::~Tfverlogs() {
    logRows_.reset();
    model_.reset();
    result_.reset();
    tr_.reset();
}

void Tfverlogs::build() {
    desde_ = new TpvEdFecha(this);
    desde_->setObjectName(QStringLiteral("EdDesde"));
    hasta_ = new TpvEdFecha(this);
    hasta_->setObjectName(QStringLiteral("EdHasta"));
    // Both dates start at today, so a search without changes shows today's entries.
    desde_->SetAsDate(clock().today());
    hasta_->SetAsDate(clock().today());
    usuario_ = new TpvComboBox(this);
    usuario_->setObjectName(QStringLiteral("CbUsuario"));
    ip_ = new QLineEdit(this);
    ip_->setObjectName(QStringLiteral("EdIp"));
    pc_ = new QLineEdit(this);
    pc_->setObjectName(QStringLiteral("EdPc"));

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Desde"), this), 0, 0);
    filters->addWidget(desde_, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Hasta"), this), 0, 2);
    filters->addWidget(hasta_, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Usuario"), this), 1, 0);
    filters->addWidget(usuario_, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("IP"), this), 1, 2);
    filters->addWidget(ip_, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("PC"), this), 1, 4);
    filters->addWidget(pc_, 1, 5);
    // Three "contains" fields; each non-blank one adds a further condition that must also hold.
    for (int i = 0; i < 3; ++i) {
        texts_[i] = new QLineEdit(this);
        texts_[i]->setObjectName(QStringLiteral("EdTexto%1").arg(i + 1));
        filters->addWidget(new QLabel(QStringLiteral("La descripción contiene"), this), 2 + i, 0);
        filters->addWidget(texts_[i], 2 + i, 1, 1, 5);
    }

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* search = button("BbBuscar", "Buscar");
    QPushButton* exportCsv = button("BbExportar", "Exportar CSV");
    print_ = button("BbImprimir", "Imprimir");
    QPushButton* pick = button("BbProcesos", "Seleccionar procesos");
    QPushButton* quit = button("BbSalir", "Salir");
    // As the dialog's default button, Enter in a filter field runs the search.
    search->setDefault(true);
    connect(print_, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(search, &QPushButton::clicked, this, [this] { Buscar(); });
    connect(exportCsv, &QPushButton::clicked, this, [this] { exportResult(); });
    connect(pick, &QPushButton::clicked, this, &Tfverlogs::pickProcesses);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgLogs"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setStretchLastSection(true);

    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QStringLiteral("MemoDescripcion"));
    comment_->setReadOnly(true);
    comment_->setMaximumHeight(70);
    auto* copy = new QToolButton(this);
    copy->setObjectName(QStringLiteral("SbCopiar"));
    copy->setText(QStringLiteral("Copiar"));
    copy->setToolTip(QStringLiteral("Copiar al portapapeles"));
    connect(copy, &QToolButton::clicked, this,
            [this] { QApplication::clipboard()->setText(comment_->toPlainText()); });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {search, exportCsv, print_, pick})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(quit);
    auto* commentRow = new QHBoxLayout;
    commentRow->addWidget(new QLabel(QStringLiteral("Descripción"), this));
    commentRow->addWidget(comment_, 1);
    commentRow->addWidget(copy);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);
    layout->addLayout(commentRow);
    resize(900, 600);
}

// On a failure to attach or to start the transaction, the error is shown and false is returned.
// result_ then stays empty, which Buscar, exportResult and showComment check before doing
// anything.
bool Tfverlogs::open(const QString& logDatabase, const fb::Credentials& credentials) {
    try {
        db_ = fb::Attachment::attach(logDatabase, credentials);
        tr_ = std::make_unique<fb::Transaction>(db_, fb::TransactionOptions::readOnlyCommitted());
    } catch (const fb::Error& e) {
        ui().ask(MessageKind::Error, QStringLiteral("Error"),
                 QStringLiteral("No se ha podido conectar con la base de datos ") + logDatabase +
                     lineBreak() + QStringLiteral("Revise su configuración en pulvana.ini") + lineBreak() +
                     QStringLiteral("Error : ") + e.userText(),
                 {Answer::Cancel}, Answer::Cancel);
        return false;
    }
    result_ = std::make_unique<fb::DataSet>(*tr_);
    // userNames_ is read each time the field is computed, so it uses whatever loadUsers has
    // stored.
    result_->addCalculatedField(QStringLiteral("CALCUSUARIO"), [this](const fb::RecordView& r) {
        return QVariant(logUserName(r.asInt("USUARIO"), userNames_));
    });
    result_->addCalculatedField(QStringLiteral("CALCIP"), [](const fb::RecordView& r) {
        return QVariant(logAddress(r.asString("IP4"), r.value("IP")));
    });
    result_->addCalculatedField(QStringLiteral("CALCPROCESO"), [](const fb::RecordView& r) {
        return QVariant(processText(r.asInt("ACCION")));
    });
    model_ = std::make_unique<fb::DataSetModel>(result_.get());
    model_->setColumns({QStringLiteral("FECHA"), QStringLiteral("CALCUSUARIO"), QStringLiteral("PC"),
                        QStringLiteral("CALCIP"), QStringLiteral("CALCPROCESO"),
                        QStringLiteral("COMENTARIO")},
                       {QStringLiteral("Fecha"), QStringLiteral("Usuario"), QStringLiteral("PC"),
                        QStringLiteral("IP"), QStringLiteral("Proceso"), QStringLiteral("Descripción")});
    model_->setReadOnly(true);
    grid_->setModel(model_.get());
    // The current row of the grid moves the data set's cursor, so showComment reads the selected
    // entry. With an invalid index the cursor stays where it is and the pane is only refreshed.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid())
                    result_->moveTo(index.row());
                showComment();
            });
    loadUsers();
    return true;
}

void Tfverlogs::loadUsers() {
    usuario_->Zap();
    usuario_->LoadInt(QStringLiteral("TODOS"), 0);
    usuario_->LoadInt(QStringLiteral("Administrador"), -1);
    // Without the main data module only the two fixed entries exist, and no user names are known.
    if (!Tdm::exists())
        return;
    for (const LogUser& user : logUsers(Tdm::instance().reading())) {
        // Every user's name is stored for the calculated column, but only offered users appear in
        // the combo box.
        userNames_.insert(user.id, user.name);
        if (user.offered)
            usuario_->LoadInt(user.name, user.id);
    }
    usuario_->setCurrentIndex(0);
}

// Reads the widgets as they currently are; Buscar checks that the resulting dates are valid.
LogFilter Tfverlogs::filter() const {
    LogFilter f;
    f.from = desde_->GetAsDate();
    f.to = hasta_->GetAsDate();
    f.user = usuario_->GetKeyInt();
    f.ip = ip_->text();
    f.pc = pc_->text();
    f.processes = processes_;
    for (QLineEdit* t : texts_)
        f.contains << t->text();
    return f;
}

bool Tfverlogs::Buscar() {
    // This fails when open() has not succeeded or when either date field rejects its text.
    if (!result_ || !desde_->accept() || !hasta_->accept())
        return false;
    const LogFilter f = filter();
    if (!f.from.isValid() || !f.to.isValid()) {
        ui().info(QStringLiteral("Indique las dos fechas de la búsqueda."));
        return false;
    }
    const std::optional<LogQuery> query = buildLogQuery(f);
    if (!query) {
        ui().info(QStringLiteral("Seleccione por lo menos un proceso."));
        // The picker opens for convenience, but false is still returned, so the user must start
        // the search again.
        pickProcesses();
        return false;
    }
    // The data set is closed before its SQL and parameters change, then reopened with the new
    // query.
    result_->close();
    result_->setSelectSql(query->sql);
    for (const auto& [name, value] : query->params)
        result_->setParam(name, value); // read committed: the latest entries of every workstation
    result_->open();
    // Refreshes the pane from the new result's current row, or clears it when there is none.
    showComment();
    return true;
}

std::unique_ptr<report::Report> Tfverlogs::prepareReport() {
    // Searches first when nothing is open, and returns nullptr if that search fails.
    if ((!result_ || !result_->isOpen()) && !Buscar())
        return nullptr;
    // Held in a member so the data source outlives this call and stays valid while the returned
    // report uses it; each call replaces the previous one.
    logRows_ = std::make_unique<report::DataSetSource>(*result_);
    auto printed = std::make_unique<report::Report>();
    printed->setTemplate(activityLogTemplate());
    printed->setVariable(QStringLiteral("titulo"), practiceTitle(QStringLiteral("Registro de actividad")));
    printed->setDataSet(QStringLiteral("Logs"), logRows_.get());
    printed->prepare();
    return printed;
}

void Tfverlogs::Imprimir() {
    // The report is owned here and destroyed once preview returns.
    if (const std::unique_ptr<report::Report> printed = prepareReport())
        printed->preview(this);
}

bool Tfverlogs::exportResult() {
    // Unlike printing, export never searches first; without an open result it returns false.
    if (!result_ || !result_->isOpen())
        return false;
    TpvExportar exporter;
    exporter.Tabla = result_.get();
    return exporter.Exportar();
}

void Tfverlogs::showComment() {
    // The pane is empty when there is no open result or no current row (currentRow below 0).
    comment_->setPlainText(result_ && result_->isOpen() && result_->currentRow() >= 0
                               ? result_->asString("COMENTARIO")
                               : QString());
}

void Tfverlogs::pickProcesses() {
    // The picker starts from the current selection, and cancelling leaves that selection
    // unchanged.
    TfVerlogsProcesos picker(processes_, this);
    if (picker.exec() == QDialog::Accepted)
        processes_ = picker.selection();
}

} // namespace pv
